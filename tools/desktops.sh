#!/usr/bin/env bash
# The desktop matrix: the program tried as a person would try it, on real window managers.
#
#   tools/desktops.sh [--all] [--build DIR] [--keep] [MANAGER...]
#
# Managers: none openbox xfwm4 xfwm4-compositor icewm mutter kwin weston mutter-wayland.
# Without names it runs none, openbox, xfwm4, icewm and weston (the set ./test.sh runs); --all runs
# every one. For each manager it starts a private 1920 x 1080 server (Xvfb, or the XWayland of a
# headless Wayland compositor) on a display the server picks itself, the manager, and an xterm over
# the middle of the screen. Then both editions are run on a photograph from each entry side (the
# minute set with faketime) while desktop-sampler records where the X server really shows the main
# window; the xterm is raised in mid-slide; the box is answered with Return. A second run per
# edition clicks the close box with a 150 ms hold. The checks, one column each:
#
#   first   the first position the window is seen at is the traced position it was shown at
#   every   every position seen is a traced position (no clamp, hold or flash elsewhere)
#   above   the window is above the xterm after the xterm was raised
#   box     the saved-message box has the keyboard focus and Return closes it
#   exit    the program exits 0
#   stamp   the stamp is byte for byte the headless stamp of the same picture
#   close   the close box, held 150 ms, ends the run without a stamp
#
# A cell is "ok" or the number of failed runs out of all runs. The exit status is 0 only when every
# cell of every manager that could run is ok; a manager that cannot start is shown as such (and
# fails the matrix). Installs what is missing from Debian packages first.
set -uo pipefail
cd "$(dirname "$0")/.."
root_dir=$(pwd)

build=build
keep=0
managers=()
for arg in "$@"; do
  case "$arg" in
    --all) managers=(none openbox xfwm4 xfwm4-compositor icewm mutter kwin weston mutter-wayland) ;;
    --keep) keep=1 ;;
    --build=*) build="${arg#--build=}" ;;
    -h|--help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) managers+=("$arg") ;;
  esac
done
[ ${#managers[@]} -gt 0 ] || managers=(none openbox xfwm4 icewm weston)

# What the matrix needs beyond the build itself, by the command that shows it is there.
need_packages() {
  local -A by_command=(
    [Xvfb]=xvfb [xdotool]=xdotool [xterm]=xterm [faketime]=faketime [xprop]=x11-utils
    [dbus-run-session]=dbus-bin [dbus-launch]=dbus-x11
  )
  local m
  for m in "${managers[@]}"; do
    case "$m" in
      openbox) by_command[openbox]=openbox ;;
      xfwm4|xfwm4-compositor) by_command[xfwm4]=xfwm4 ;;
      icewm) by_command[icewm]=icewm ;;
      mutter|mutter-wayland) by_command[mutter]=mutter; by_command[Xwayland]=xwayland ;;
      kwin) by_command[kwin_x11]=kwin-x11 ;;
      weston) by_command[weston]=weston; by_command[Xwayland]=xwayland ;;
    esac
  done
  local missing=() c
  for c in "${!by_command[@]}"; do
    command -v "$c" >/dev/null 2>&1 || missing+=("${by_command[$c]}")
  done
  # The project's installer takes what is missing of a list.
  [ ${#missing[@]} -eq 0 ] || (source tools/setup.sh && pakkorin_apt_install "${missing[@]}")
}
need_packages

if [ ! -x "$build/pakkorin" ] || [ ! -x "$build/pakkorin-ura" ] || [ ! -x "$build/desktop-sampler" ]; then
  cmake --build "$build" -j "$(nproc)" --target pakkorin pakkorin-ura desktop-sampler >/dev/null || exit 1
fi
sampler="$root_dir/$build/desktop-sampler"
# The clock is set with libfaketime preloaded directly rather than through the faketime command:
# that command keeps a semaphore named by its process id in /dev/shm, and one left behind by a
# run that was killed makes a later command that gets the same id fail before the program starts.
faketime_lib=""
for f in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 /usr/local/lib/faketime/libfaketime.so.1; do
  if [ -e "$f" ]; then faketime_lib="$f"; break; fi
done
[ -n "$faketime_lib" ] || { echo "desktops.sh: libfaketime is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/pakkorin-desktops.XXXXXX)
pids=()

# Whether a child is still running (one that has ended but was not waited for is not).
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ "$state" != Z* ]]
}

# Ends a child and the process group it leads: asked first, killed if it is still there after
# three seconds, then waited for. Nothing here waits without a deadline.
stop_group() {
  local p="$1" what="${2:-process $1}" i
  kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null
  for i in $(seq 30); do
    running "$p" || break
    sleep 0.1
  done
  if running "$p"; then
    echo "desktops.sh: $what did not end within 3 s of being asked; killed" >&2
    kill -KILL -- "-$p" 2>/dev/null || kill -KILL "$p" 2>/dev/null
  fi
  wait "$p" 2>/dev/null
}

# An X client call that cannot hang the matrix when the server stops answering (a manager that
# stalls while it holds the server, say).
xcall() {
  timeout -k 1 5 env DISPLAY="$display" "$@"
}

cleanup() {
  local p
  for p in "${pids[@]}"; do stop_group "$p"; done
  if [ "$keep" = 1 ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
timeout -k 5 60 "$sampler" --write-photo "$work/photo.jpg" || exit 1

# Edition: executable, caption of the main window, stamp prefix.
declare -A exe=([standard]="$root_dir/$build/pakkorin" [reverse]="$root_dir/$build/pakkorin-ura")
declare -A caption=([standard]="パッコでパンチ！" [reverse]="裏パッコでパンチ！")
declare -A prefix=([standard]="パッコパンチ ～ " [reverse]="裏パッコパンチ ～ ")
# Entry side by the wall clock's quarter hour.
declare -A minute=([top]=00 [right]=15 [bottom]=30 [left]=45)
sides=(top right bottom left)

# The headless stamps, the reference for every desktop.
for ed in standard reverse; do
  mkdir -p "$work/headless-$ed"
  cp "$work/photo.jpg" "$work/headless-$ed/photo.jpg"
  timeout -k 5 60 env PAKKORIN_PLATFORM="headless:screen=1920x1080:answer=no" "${exe[$ed]}" "$work/headless-$ed/photo.jpg" >/dev/null 2>&1 ||
    { echo "desktops.sh: the headless reference run of the $ed edition failed" >&2; exit 1; }
done

# Waits up to a number of tenths of a second for a file to have something in it.
wait_for_file() {
  local file="$1" tenths="$2" i
  for i in $(seq "$tenths"); do
    [ -s "$file" ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts the server for a manager; sets display and server_pid, or returns 1.
start_server() {
  local m="$1" dir="$2"
  display=""
  server_pid=""
  unset XAUTHORITY
  case "$m" in
    weston)
      # Weston's headless backend has no seat, and this Xwayland aborts on synthetic input without
      # one; on its X11 backend, inside a private Xvfb, weston has a seat with a keyboard and a
      # pointer. The program still talks to weston's XWayland only.
      start_server none "$dir" || return 1
      local outer="$display"
      mkdir -p "$dir/xdg" && chmod 700 "$dir/xdg"
      DISPLAY="$outer" XDG_RUNTIME_DIR="$dir/xdg" setsid weston --backend=x11-backend.so --width=1920 --height=1080 --xwayland \
        --socket=wayland-desk --idle-time=0 --log="$dir/weston.log" >/dev/null 2>&1 &
      server_pid=$!
      pids+=("$server_pid")
      # Weston's XWayland takes the first free display and says which in its log.
      local i
      display=""
      for i in $(seq 100); do
        display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$dir/weston.log" 2>/dev/null | head -n1)
        [ -n "$display" ] && break
        sleep 0.1
      done
      [ -n "$display" ] || return 1
      ;;
    mutter-wayland)
      mkdir -p "$dir/xdg" && chmod 700 "$dir/xdg"
      # Mutter starts its Xwayland and runs the given command with DISPLAY pointing at it.
      XDG_RUNTIME_DIR="$dir/xdg" setsid dbus-run-session -- mutter --wayland --headless --virtual-monitor 1920x1080 \
        --wayland-display=wayland-desk -- sh -c "echo \$DISPLAY \$XAUTHORITY > '$dir/display'; exec sleep 100000" >"$dir/mutter.log" 2>&1 &
      server_pid=$!
      pids+=("$server_pid")
      wait_for_file "$dir/display" 150 || return 1
      read -r display xauthority <"$dir/display"
      # The Xwayland of mutter wants its cookie.
      export XAUTHORITY="$xauthority"
      ;;
    *)
      exec 3>"$dir/displayfd"
      setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
      server_pid=$!
      exec 3>&-
      pids+=("$server_pid")
      wait_for_file "$dir/displayfd" 100 || return 1
      display=":$(head -n1 "$dir/displayfd")"
      ;;
  esac
  # The server answers.
  for i in $(seq 100); do
    xcall xprop -root >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Starts the window manager on $display and waits until it has taken the screen.
start_manager() {
  local m="$1" dir="$2" cmd=()
  case "$m" in
    none|weston|mutter-wayland) return 0 ;;
    openbox) cmd=(openbox --sm-disable) ;;
    xfwm4) cmd=(xfwm4 --compositor=off --sm-client-disable) ;;
    xfwm4-compositor) cmd=(xfwm4 --compositor=on --sm-client-disable) ;;
    icewm) cmd=(icewm) ;;
    mutter) cmd=(dbus-run-session -- mutter --x11 --replace) ;;
    kwin) cmd=(dbus-run-session -- kwin_x11 --replace) ;;
  esac
  DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir/xdg" setsid "${cmd[@]}" >"$dir/manager.log" 2>&1 &
  pids+=("$!")
  mkdir -p "$dir/xdg" && chmod 700 "$dir/xdg"
  local i
  for i in $(seq 200); do
    xcall xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { sleep 1; return 0; }
    sleep 0.1
  done
  echo "desktops.sh: $m did not take the screen within 20 s (see $dir/manager.log)" >&2
  return 1
}

# Runs one edition from one side; writes the results of the checks into $run/result.
run_one() {
  local ed="$1" side="$2" run="$3" close_click="$4"
  mkdir -p "$run"
  cp "$work/photo.jpg" "$run/photo.jpg"
  local when="2026-12-11 10:${minute[$side]}:30"
  local extra=(--raise-after 4)
  [ "$close_click" = 1 ] && extra=(--click-close 150)
  # The sampler watches before the program starts, so that it sees the window's first frame.
  DISPLAY="$display" "$sampler" --caption "${caption[$ed]}" --out "$run/samples" --xterm "$xterm" \
    --timeout 20000 --announce "${extra[@]}" >"$run/sampler.out" 2>"$run/sampler.err" &
  local spid=$! w
  for w in $(seq 200); do grep -q watching "$run/sampler.out" 2>/dev/null && break; sleep 0.05; done
  # File times stay true (NO_FAKE_STAT): fontconfig, finding its font folders at shifted times,
  # would rewrite the machine's font caches with them and leave them stale for every other program.
  DISPLAY="$display" PAKKORIN_PLATFORM="x11:trace=$run/trace" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
    LD_PRELOAD="$faketime_lib" FAKETIME="@$when" setsid "${exe[$ed]}" "$run/photo.jpg" >"$run/stderr" 2>&1 &
  # The program leads a process group of its own: the whole group goes when the run hangs.
  local pid=$!
  local focus="" answered=0 i
  for i in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    if [ "$answered" = 0 ] && grep -q '^beep' "$run/trace" 2>/dev/null; then
      sleep 0.3
      focus=$(xcall xdotool getwindowfocus getwindowname 2>/dev/null)
      xcall xdotool key Return 2>/dev/null
      answered=1
    fi
    sleep 0.05
  done
  local rc
  if running "$pid"; then
    stop_group "$pid" "the program ($ed, $side)"
    rc=hang
  else
    wait "$pid" 2>/dev/null
    rc=$?
  fi
  for i in $(seq 20); do running "$spid" || break; sleep 0.05; done
  stop_group "$spid" "the sampler"
  echo "$focus" >"$run/focus"
  echo "$rc" >"$run/rc"

  local stamp="$run/${prefix[$ed]}photo.jpg"
  local traced shown
  traced=$(awk -F'\t' '$1=="move" && $2=="MainForm1" {print $3" "$4}' "$run/trace" 2>/dev/null | sort -u)
  shown=$(awk -F'\t' '$1=="show" && $2=="MainForm1" {exit} $1=="move" && $2=="MainForm1" {p=$3" "$4} END {print p}' "$run/trace" 2>/dev/null)
  local first every above box ex st cl
  if [ "$close_click" = 1 ]; then
    # Ended by itself, the close seen as the user's, and nothing saved.
    if [ "$rc" != hang ] && grep -q $'^close\tMainForm1\tuser' "$run/trace" 2>/dev/null && [ ! -e "$stamp" ]; then cl=ok; else
      cl=FAIL
      echo "close: ended with $rc; close lines: $(grep $'^close\tMainForm1' "$run/trace" 2>/dev/null | tr '\t\n' '  ')$([ -e "$stamp" ] && echo '; a stamp was saved')" >"$run/why"
    fi
    echo "close=$cl" >"$run/result"
    return
  fi
  # Each failed check leaves a line saying what was seen, for the table's reader.
  : >"$run/why"
  local first_seen
  first_seen=$(awk '$1!="#" && $4==1 {print $2" "$3; exit}' "$run/samples" 2>/dev/null)
  [ -n "$first_seen" ] && [ "$first_seen" = "$shown" ] && first=ok ||
    { first=FAIL; echo "first: first seen at '${first_seen:-nowhere}', shown at '$shown'" >>"$run/why"; }
  local strays
  strays=$(awk '$1!="#" && $4==1 {print $2" "$3}' "$run/samples" 2>/dev/null | sort -u | comm -23 - <(echo "$traced"))
  [ -n "$first_seen" ] && [ -z "$strays" ] && every=ok ||
    { every=FAIL; echo "every: seen where it was never moved: $(echo $strays | head -c 200)" >>"$run/why"; }
  echo "$strays" >"$run/strays"
  # Above the xterm from 100 ms after the raise on, and whenever something comes over it later
  # (a manager raising the window it activates, say), back above within 100 ms or gone by then.
  local stays_above
  stays_above=$(awk '$1=="#" && $2=="raise" {r=$3; next} $1=="#" && $2=="end" {e=$3; next} $1=="#" {next}
    r=="" || $1<r+100 {a=$5; next}
    !late {late=1; if (a!="1") {under=r+100}}
    $5=="1" && under!="" {if ($1-under>100) {bad=1; if (!why) why="under the xterm from " under " to " $1 " ms"}; under=""}
    $5!="1" && under=="" {under=$1}
    END {if (under!="" && (e=="" || e-under>100)) {bad=1; if (!why) why="under the xterm from " under " ms to the end"}
         if (r=="") print "never raised the xterm (fewer than 4 moves seen)"
         else if (!late) print "nothing seen from 100 ms after the raise at " r " ms on"
         else if (bad) print why
         else print "yes"}' "$run/samples" 2>/dev/null)
  [ "$stays_above" = yes ] && above=ok || { above=FAIL; echo "above: $stays_above" >>"$run/why"; }
  [ "$focus" = "パッコパンチ" ] && grep -q $'^msgbox\t.*\tOK$' "$run/trace" 2>/dev/null && box=ok ||
    { box=FAIL; echo "box: the focus was on '$focus'; box lines: $(grep -c $'^msgbox' "$run/trace" 2>/dev/null)" >>"$run/why"; }
  [ "$rc" = 0 ] && grep -q $'^exit\t0$' "$run/trace" 2>/dev/null && ex=ok ||
    { ex=FAIL; echo "exit: ended with $rc" >>"$run/why"; }
  cmp -s "$stamp" "$work/headless-$ed/${prefix[$ed]}photo.jpg" && st=ok ||
    { st=FAIL; echo "stamp: differs from the headless stamp, or is missing" >>"$run/why"; }
  echo "first=$first every=$every above=$above box=$box exit=$ex stamp=$st" >"$run/result"
}

checks=(first every above box exit stamp close)
declare -A table
overall=0
for m in "${managers[@]}"; do
  dir="$work/$m"
  mkdir -p "$dir/xdg"
  chmod 700 "$dir/xdg"
  pids_before=${#pids[@]}
  if ! start_server "$m" "$dir" || ! start_manager "$m" "$dir"; then
    table[$m]="could not start (see $dir)"
    overall=1
  else
    DISPLAY="$display" setsid xterm -geometry 100x40+560+300 -e sleep 100000 >/dev/null 2>&1 &
    pids+=("$!")
    xterm=""
    for i in $(seq 100); do
      xterm=$(xcall xdotool search --classname xterm 2>/dev/null | head -n1)
      [ -n "$xterm" ] && break
      sleep 0.1
    done
    [ -n "$xterm" ] || xterm=0
    sleep 0.5
    for ed in standard reverse; do
      for side in "${sides[@]}"; do
        run_one "$ed" "$side" "$dir/$ed-$side" 0
      done
      run_one "$ed" left "$dir/$ed-close" 1
    done
    # Each check over every run of this manager.
    for c in "${checks[@]}"; do
      total=0 failed=0
      for r in "$dir"/*/result; do
        v=$(tr ' ' '\n' <"$r" | sed -n "s/^$c=//p")
        [ -n "$v" ] || continue
        total=$((total + 1))
        [ "$v" = ok ] || failed=$((failed + 1))
      done
      if [ "$failed" = 0 ]; then table[$m,$c]=ok; else table[$m,$c]="$failed/$total"; overall=1; fi
    done
  fi
  # This manager's processes end before the next manager starts.
  for ((i = ${#pids[@]} - 1; i >= pids_before; --i)); do stop_group "${pids[$i]}" "a process of the $m cell"; done
  pids=("${pids[@]:0:$pids_before}")
done

printf '%-18s' manager
for c in "${checks[@]}"; do printf '%-8s' "$c"; done
echo
for m in "${managers[@]}"; do
  printf '%-18s' "$m"
  if [ -n "${table[$m]:-}" ]; then
    echo "${table[$m]}"
    continue
  fi
  for c in "${checks[@]}"; do printf '%-8s' "${table[$m,$c]}"; done
  echo
done
# What each failed run saw, so that a failure in a log can be understood without the run.
for m in "${managers[@]}"; do
  for w in "$work/$m"/*/why; do
    [ -s "$w" ] || continue
    sed "s|^|  $m $(basename "$(dirname "$w")"): |" "$w"
  done
done
[ "$overall" = 0 ] || [ "$keep" = 1 ] || echo "(run again with --keep to keep every run's samples and trace)"
exit $overall
