#!/usr/bin/env bash
# Two monitors side by side on one 3840 x 1080 X screen, the primary one on the right. The program
# places, slides and rests its window by the primary monitor's coordinates (its top-left corner is
# the program's 0, 0, so the X server shows every traced position 1920 pixels further right), and
# the saved-message box is centred on the primary monitor.
#   x11_two_monitors.sh PAKKORIN DESKTOP-SAMPLER
set -euo pipefail
exe="$1"
sampler="$2"
for c in Xvfb xdotool xwininfo; do
  command -v "$c" >/dev/null || { echo "$c is missing"; exit 1; }
done
# The clock is set with libfaketime preloaded directly rather than through the faketime command:
# that command keeps a semaphore named by its process id in /dev/shm, and one left behind by a
# run that was killed makes a later command that gets the same id fail before the program starts.
faketime_lib=""
for f in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 /usr/local/lib/faketime/libfaketime.so.1; do
  if [ -e "$f" ]; then faketime_lib="$f"; break; fi
done
[ -n "$faketime_lib" ] || { echo "libfaketime is missing"; exit 1; }
out=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$out"
}
trap cleanup EXIT
exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 3840x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$out/display")"
"$sampler" --monitors "0,0,1920,1080 *1920,0,1920,1080" >"$out/monitors" &
pids+=("$!")
for _ in $(seq 100); do grep -q ready "$out/monitors" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$out/monitors"
"$sampler" --write-photo "$out/photo.jpg"
offset=1920

run_side() {
  local side="$1" minute="$2" dir="$out/$1"
  mkdir -p "$dir"
  cp "$out/photo.jpg" "$dir/photo.jpg"
  # The sampler hears of every new window before the program starts, so that it sees the first
  # frame however the two are scheduled; it ends when the window goes.
  "$sampler" --caption "パッコでパンチ！" --out "$dir/samples" --timeout 30000 --announce >"$dir/sampler.out" &
  local spid=$!
  local i
  for i in $(seq 300); do grep -q watching "$dir/sampler.out" 2>/dev/null && break; sleep 0.05; done
  grep -q watching "$dir/sampler.out" || { echo "$side: the sampler did not start"; exit 1; }
  # File times stay true (NO_FAKE_STAT), so that fontconfig never rewrites the machine's font
  # caches with shifted times (which would leave them stale for every other program).
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
    LD_PRELOAD="$faketime_lib" FAKETIME="@2026-12-11 10:$minute:30" \
    PAKKORIN_PLATFORM="x11:trace=$dir/trace" setsid "$exe" "$dir/photo.jpg" 2>"$dir/stderr" &
  local pid=$! # the program's, in a process group of its own
  local box="" id="" focus
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    if [ -z "$box" ] && grep -q '^beep' "$dir/trace" 2>/dev/null; then
      # The box is answered once it is shown and holds the keyboard focus.
      [ -n "$id" ] || id=$(xdotool search --onlyvisible --name '^パッコパンチ$' 2>/dev/null | head -n1 || true)
      focus=$(xdotool getwindowfocus 2>/dev/null || true)
      if [ -n "$id" ] && [ "$focus" = "$id" ]; then
        box=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x+int(w/2), y+int(h/2)}')
        xdotool key Return
      fi
    fi
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then kill -- "-$pid"; echo "$side: the run did not end"; exit 1; fi
  wait "$pid"
  wait "$spid" || true

  # Every position the server showed is a traced one, 1920 pixels to the right; the first is the
  # one the window was shown at.
  local traced shown first strays
  traced=$(awk -F'\t' -v o=$offset '$1=="move" && $2=="MainForm1" {print $3+o" "$4}' "$dir/trace" | sort -u)
  shown=$(awk -F'\t' -v o=$offset '$1=="show" && $2=="MainForm1" {exit} $1=="move" && $2=="MainForm1" {p=$3+o" "$4} END {print p}' "$dir/trace")
  first=$(awk '$1!="#" && $4==1 {print $2" "$3; exit}' "$dir/samples")
  [ "$first" = "$shown" ] || { echo "$side: first seen at '$first', shown at '$shown'"; exit 1; }
  strays=$(awk '$1!="#" && $4==1 {print $2" "$3}' "$dir/samples" | sort -u | comm -23 - <(echo "$traced"))
  [ -z "$strays" ] || { echo "$side: seen at untraced positions: $strays"; exit 1; }
  # At rest within 31 pixels past the primary monitor's centre, by its own width.
  local width rest
  width=$(awk -F'\t' '$1=="size" && $2=="MainForm1" {w=$3} END {print w}' "$dir/trace")
  rest=$(awk -F'\t' '$1=="move" && $2=="MainForm1" {l=$3} END {print l}' "$dir/trace")
  local cx=$(((1920 - width) / 2))
  if [ "$rest" -lt $((cx - 31)) ] || [ "$rest" -gt $((cx + 31)) ]; then
    echo "$side: came to rest at $rest, not by the primary monitor's centre $cx"
    exit 1
  fi
  # The box is centred on the primary monitor.
  read -r bx by <<<"$box"
  if [ $((bx - (offset + 960))) -lt -1 ] || [ $((bx - (offset + 960))) -gt 1 ] || [ $((by - 540)) -lt -1 ] || [ $((by - 540)) -gt 1 ]; then
    echo "$side: the box's centre is at $box, not at the primary monitor's centre $((offset + 960)) 540"
    exit 1
  fi
  grep -q $'^exit\t0$' "$dir/trace"
}
run_side left 45
run_side right 15
echo "placed, slid and rested by the primary monitor; the box centred on it"
