#!/usr/bin/env bash
# Installs what is missing, then checks everything a change must pass:
#   1. the normal build (build/) and its whole suite, in parallel (the X11 tests start a private
#      Xvfb each; every fuzz target replays its committed corpus);
#   2. the desktop matrix (tools/desktops.sh): both editions on real window managers and XWayland,
#      judged by where the X server shows the window;
#   3. the same suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), built
#      while steps 1, 2 and 4 run;
#   4. the Debian package: made, checked by lintian, appstreamcli and desktop-file-validate,
#      installed, both installed programs run headless on a picture, removed again;
#   5. the Windows cross-build (build-win/, tools/windows/build.sh, built while steps 1 to 4 run)
#      and its whole suite under Wine (tools/windows/test.sh);
#   6. only with FUZZ_SECONDS=N (N > 0): every fuzz target searches for N seconds (clang).
# Under CI=true warnings are errors. Every step is timed.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

fuzz_seconds="${FUZZ_SECONDS:-0}"
purposes=(run test package windows)
[ "$fuzz_seconds" -gt 0 ] && purposes+=(fuzz)
pakkorin_install "${purposes[@]}"

started=$SECONDS
step() { echo "== [$((SECONDS - started)) s] $*"; }

step "normal build"
pakkorin_configure build -DPAKKORIN_TESTS=ON -DPAKKORIN_BENCH=ON
pakkorin_build build

# The sanitizer build compiles while the normal suite and the package checks run: those mostly
# wait on servers, files and dpkg. It runs at a lower priority, so that the suite's X11 tests and
# the desktop matrix, which watch a window move in real time, get the cores when they need them.
step "sanitizer build, in the background (build-asan/build.log)"
mkdir -p build-asan
# Its own process group, so that a failure below stops the whole build, compilers included.
setsid nice -n 5 tools/sanitize.sh build >build-asan/build.log 2>&1 </dev/null &
asan_build=$!
# The Windows build too (its dependencies come from the cache after the first time); it yields
# the cores to the sanitizer build as well.
step "Windows build, in the background (build-win/build.log)"
mkdir -p build-win
setsid nice -n 10 tools/windows/build.sh --all >build-win/build.log 2>&1 </dev/null &
windows_build=$!
trap 'kill -- -$asan_build 2>/dev/null || true; kill -- -$windows_build 2>/dev/null || true' EXIT

step "normal suite"
(cd build && ctest -j "$(nproc)" --output-on-failure --timeout 300)

step "desktop matrix: both editions under no manager, openbox, xfwm4, icewm and weston + XWayland"
tools/desktops.sh

step "Debian package"
tools/package.sh --install build

step "waiting for the sanitizer build"
if ! wait $asan_build; then
  tail -n 60 build-asan/build.log >&2
  echo "test.sh: the sanitizer build failed (build-asan/build.log)" >&2
  exit 1
fi
step "sanitizer suite"
tools/sanitize.sh test

step "waiting for the Windows build"
if ! wait $windows_build; then
  tail -n 60 build-win/build.log >&2
  echo "test.sh: the Windows build failed (build-win/build.log)" >&2
  exit 1
fi
trap - EXIT
step "Windows suite under Wine"
tools/windows/test.sh

if [ "$fuzz_seconds" -gt 0 ]; then
  step "fuzzing, $fuzz_seconds s a target"
  tools/fuzz.sh "$fuzz_seconds"
fi
step "all passed"
