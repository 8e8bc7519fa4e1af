#!/usr/bin/env bash
# Runs the whole cross-built suite (build-win/, made by tools/windows/build.sh --all) under Wine.
#
#   tools/windows/test.sh [CTEST-ARGS...]
#
# The Wine prefix lives in the build folder (build-win/wine-prefix) and is made once: a 64-bit
# prefix without the Mono and Gecko installers, with the Japanese fonts of fonts-ipafont-gothic
# (IPA P Gothic and IPA Gothic) in its Fonts folder, so that the system's font list has Japanese
# faces, and linked behind the faces of the system's own captions and boxes, so that their
# Japanese texts are drawn and not shown as empty squares. With no window manager on the test
# display, Wine draws the windows' frames itself (as the system does), so the boxes have their
# caption and border.
# Tests write into the prefix's C: drive, so each build folder has its own. For the run a
# persistent wineserver is kept (so that each test program does not start one) and a private Xvfb
# on a display it picks itself; the tests labelled win32 (real windows) use it, the others run on
# the headless screen as on Linux.
#
#   PAKKORIN_BUILD_WIN   the build folder (default build-win)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${PAKKORIN_BUILD_WIN:-build-win}"

say() { echo "windows tests: $*" >&2; }
fail() { say "$*"; exit 1; }

[ -f "$build/CTestTestfile.cmake" ] || fail "no suite in $build (tools/windows/build.sh --all builds it)"
for tool in wine wineboot wineserver Xvfb ctest; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh windows installs it)"
done
fonts=(/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf)
for font in "${fonts[@]}"; do
  [ -f "$font" ] || fail "$font is missing (tools/setup.sh windows installs fonts-ipafont-gothic)"
done

export WINEPREFIX="$PWD/$build/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine turns the arguments into the program's UTF-16 command line through the locale's codeset.
export LC_ALL=C.UTF-8

# The prefix, made once for this Wine and this font.
recipe=2 # raise when the prefix is made differently
key="$(wine --version 2>/dev/null) $(cat "${fonts[@]}" | sha256sum | cut -c1-16) r$recipe"
if [ "$(cat "$WINEPREFIX/.pakkorin-prefix" 2>/dev/null)" != "$key" ]; then
  say "making the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] || fail "wineboot did not make a prefix in $WINEPREFIX"
  cp "${fonts[@]}" "$WINEPREFIX/drive_c/windows/Fonts/"
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 \
    || fail "cannot set Wine's window frames in $WINEPREFIX"
  for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d "ipagp.ttf,IPAPGothic" /f >/dev/null 2>&1 \
      || fail "cannot link the Japanese font in $WINEPREFIX"
  done
  wineserver -w
  echo "$key" >"$WINEPREFIX/.pakkorin-prefix"
fi

out="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT

exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || { cat "$out/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$out/display")"

# The suite has the prefix to itself: Wine programs run by hand in it share its server, and one
# that ends the server (wineserver -k) ends the tests' programs with it. The run waits a while for
# such a session to end, then says so.
if ! timeout 60 wineserver -w; then
  fail "Wine programs are still running in $WINEPREFIX; end them (WINEPREFIX=$WINEPREFIX wineserver -k) or run them in a prefix of their own"
fi
wineserver -p
# The first program of a session starts Wine's own background processes (services, the desktop);
# started here, they hold no pipe of a test open (CTest waits for a test's output to close).
wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || fail "Wine cannot run a program in $WINEPREFIX"

# The test lists, read from each test program under Wine (CTest keeps them until the program
# changes). Reading one has been seen to fail once, with no output, right after the prefix was
# made; a list that cannot be read is asked for once more, and a program that fails twice fails
# the run with what it said.
discover() { (cd "$build" && ctest -N >"$out/discovery.log" 2>&1); }
if ! discover; then
  say "reading the test lists failed; reading them once more. What failed:"
  grep -A 8 "Error running test executable" "$out/discovery.log" | sed 's/^/  /' >&2 || true
  discover || { cat "$out/discovery.log" >&2; fail "the test lists cannot be read under Wine"; }
fi
started=$SECONDS
say "running the suite under Wine (display $DISPLAY)"
(cd "$build" && ctest -j "$(nproc)" --output-on-failure --timeout 300 "$@")
say "passed in $((SECONDS - started)) s"
