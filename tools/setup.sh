#!/usr/bin/env bash
# Installs the Debian packages that one purpose needs, only those that are missing, and builds.
#
#   tools/setup.sh [PURPOSE...]     install for these purposes (default: run)
#   source tools/setup.sh           only defines the functions (run.sh and test.sh do this)
#
# Purposes:
#   run      compilers, CMake, libjpeg-turbo, FreeType, fontconfig, the Japanese fonts, Xlib with
#            the Shape extension, libpng: enough to build and run both programs
#   test     adds GoogleTest, Google Benchmark, XTEST, Xvfb, xdotool, faketime and python3
#   fuzz     adds clang and its fuzzer runtime, checked by linking a tiny fuzz target
#   package  adds the tools that make and check the Debian package (dpkg-dev, lintian, appstream,
#            desktop-file-utils, man-db)
#   windows  adds the Windows cross-build and its tests: mingw-w64 (the POSIX-threads compilers),
#            its zlib, nasm for libjpeg-turbo's SIMD code, dpkg-dev for the dependencies' source
#            packages, Wine, Xvfb and the Japanese fonts put into the Wine prefix, and the build
#            machine's own C++ compiler (the icon tool runs where the build runs)
#
# Quiet when nothing is missing; when an installation fails it says which packages and stops.

PAKKORIN_PACKAGES_run=(
  build-essential cmake pkg-config
  libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libpng-dev
)
PAKKORIN_PACKAGES_test=(
  libgtest-dev libbenchmark-dev libxtst-dev
  xvfb x11-utils xdotool faketime python3
)
# libclang-rt-dev follows the distribution's default clang, whatever its version.
PAKKORIN_PACKAGES_fuzz=(clang libclang-rt-dev)
PAKKORIN_PACKAGES_package=(dpkg-dev lintian appstream desktop-file-utils man-db)
PAKKORIN_PACKAGES_windows=(
  g++ g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  nasm dpkg-dev xz-utils wine wine64 xvfb fonts-ipafont-gothic
)

pakkorin_say() { echo "setup: $*" >&2; }

# pakkorin_missing PACKAGE...: prints those not installed.
pakkorin_missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# pakkorin_apt_install PACKAGE...: installs them (as root, or through sudo), loudly on failure.
pakkorin_apt_install() {
  [ $# -gt 0 ] || return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      pakkorin_say "missing Debian packages: $*; install them as root (apt-get install $*)"
      return 1
    fi
    sudo=(sudo)
  fi
  pakkorin_say "installing $*"
  local log
  log="$(mktemp)"
  if ! { "${sudo[@]}" apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
           -o DPkg::Lock::Timeout=900 "$@"; } >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    rm -f "$log"
    pakkorin_say "FAILED to install: $*"
    return 1
  fi
  rm -f "$log"
}

# clang's fuzzer runtime is found by linking a fuzz target, not by a package version: where the
# default runtime package does not carry it, the one matching the installed clang is tried.
pakkorin_fuzzer_links() {
  local dir ok=1
  dir="$(mktemp -d)"
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$dir/t.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/t.cpp" -o "$dir/t" >"$dir/log" 2>&1 && ok=0
  [ $ok -eq 0 ] || cp "$dir/log" "${TMPDIR:-/tmp}/pakkorin-fuzz-link.log"
  rm -rf "$dir"
  return $ok
}

pakkorin_install_fuzzer_runtime() {
  pakkorin_fuzzer_links && return 0
  local major
  major="$(clang++ -dumpversion | cut -d. -f1)"
  pakkorin_apt_install $(pakkorin_missing "libclang-rt-$major-dev") || true
  if ! pakkorin_fuzzer_links; then
    cat "${TMPDIR:-/tmp}/pakkorin-fuzz-link.log" >&2
    pakkorin_say "FAILED: clang $major cannot link a fuzz target (-fsanitize=fuzzer); install clang's fuzzer runtime"
    return 1
  fi
}

# pakkorin_install [PURPOSE...]: what the purposes need (default: run). Every purpose includes run.
pakkorin_install() {
  local purposes=("${@:-run}") wanted=("${PAKKORIN_PACKAGES_run[@]}") purpose
  for purpose in "${purposes[@]}"; do
    case "$purpose" in
      run) ;;
      test) wanted+=("${PAKKORIN_PACKAGES_test[@]}") ;;
      fuzz) wanted+=("${PAKKORIN_PACKAGES_fuzz[@]}") ;;
      package) wanted+=("${PAKKORIN_PACKAGES_package[@]}") ;;
      windows) wanted+=("${PAKKORIN_PACKAGES_windows[@]}") ;;
      *) pakkorin_say "unknown purpose '$purpose' (run, test, fuzz, package, windows)"; return 1 ;;
    esac
  done
  local missing
  mapfile -t missing < <(pakkorin_missing "${wanted[@]}")
  pakkorin_apt_install "${missing[@]}" || return 1
  if [[ " ${purposes[*]} " == *" fuzz "* ]]; then
    pakkorin_install_fuzzer_runtime || return 1
  fi
}

# pakkorin_configure DIR [CMAKE-ARGS...]: configures DIR (quietly unless it fails); ccache is used
# when it is there. Warnings are errors under CI.
pakkorin_configure() {
  local dir="$1"; shift
  local args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if command -v ccache >/dev/null; then
    args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  [ "${CI:-}" = true ] && args+=(-DPAKKORIN_WERROR=ON)
  local log
  log="$(mktemp)"
  if ! cmake -S . -B "$dir" "${args[@]}" "$@" >"$log" 2>&1; then
    cat "$log" >&2; rm -f "$log"
    pakkorin_say "FAILED to configure $dir"
    return 1
  fi
  rm -f "$log"
}

# pakkorin_build DIR [TARGET...]: builds the targets (default: everything) on every core.
pakkorin_build() {
  local dir="$1"; shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  pakkorin_install "$@"
fi
