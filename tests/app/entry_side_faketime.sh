#!/usr/bin/env bash
# The entry side comes from the local wall clock's minute: under faketime at each quarter hour
# the program places its window beyond the edge the minute hand points to.
set -euo pipefail
exe="$1"
# The clock is set with libfaketime preloaded directly rather than through the faketime command:
# that command keeps a semaphore named by its process id in /dev/shm, and one left behind by a
# run that was killed makes a later command that gets the same id fail before the program starts.
faketime_lib=""
for f in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 /usr/local/lib/faketime/libfaketime.so.1; do
  if [ -e "$f" ]; then faketime_lib="$f"; break; fi
done
[ -n "$faketime_lib" ] || { echo "libfaketime is missing"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
check() {
  local when="$1" want="$2"
  # libfaketime is preloaded; a sanitizer build must be told that this is fine. The wall clock
  # stands still at the given second (a time without "@"), so a loaded machine that takes a
  # while to start the program cannot carry 10:07:59 over into minute 8; the monotonic clock the
  # event loop uses keeps running. File times stay true (NO_FAKE_STAT): fontconfig, finding its
  # font folders at shifted times, would rewrite the machine's font caches with them, and every
  # program started afterwards would find the caches stale and read all the fonts again.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  PAKKORIN_PLATFORM="headless:screen=1920x1080:trace=$out/trace.txt:answer=no" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 LD_PRELOAD="$faketime_lib" FAKETIME="$when" \
    "$exe" >/dev/null 2>&1 || true
  # The constructor's placement is the last move before the window is first shown.
  local got
  got=$(awk -F'\t' '$1=="show" && $2=="MainForm1" {exit} $1=="move" && $2=="MainForm1" {p=$3" "$4} END {print p}' "$out/trace.txt")
  if [ "$got" != "$want" ]; then echo "at $when: placed at '$got', expected '$want'"; exit 1; fi
}
check "2026-12-11 10:00:30" "660 -620"   # top
check "2026-12-11 10:15:30" "2540 240"   # right
check "2026-12-11 10:30:30" "660 1700"   # bottom
check "2026-12-11 10:45:30" "-620 240"   # left
check "2026-12-11 10:07:59" "660 -620"   # still the top
check "2026-12-11 10:08:00" "2540 240"   # the right from minute 8
echo "entry side follows the wall clock"
