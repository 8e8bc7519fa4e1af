#!/usr/bin/env bash
# Cross-builds both programs for 64-bit Windows (build-win/pakkorin.exe, build-win/pakkorin-ura.exe).
#
#   tools/windows/build.sh [--all] [CMAKE-ARGS...]
#
# First the dependencies, once: libjpeg-turbo, FreeType and libpng from Debian's source packages
# (fetched with a private apt configuration that touches nothing of the system's), GoogleTest from
# the build machine's libgtest-dev sources (when installed), each cross-built and installed into a
# folder of the cache named after its source version and its recipe, so a fresh clone or another
# worktree reuses it. zlib is Debian's libz-mingw-w64-dev. libjpeg-turbo is the very version the
# Linux build links (libjpeg62-turbo), with its SIMD code, so the two builds write the same stamp
# byte for byte.
#
# Then build-win/ is configured with cmake/toolchains/mingw-w64-x86_64.cmake and the two programs
# are built; --all builds everything, the suite included (tools/windows/test.sh does that).
#
#   PAKKORIN_WINDOWS_CACHE   the cache folder (default ${XDG_CACHE_HOME:-$HOME/.cache}/pakkorin/windows)
#   PAKKORIN_BUILD_WIN       the build folder (default build-win)
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"

cache="${PAKKORIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pakkorin/windows}"
build="${PAKKORIN_BUILD_WIN:-build-win}"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
jobs="$(nproc)"

# The source versions (Debian bookworm). libjpeg-turbo must stay the version of the Linux build's
# libjpeg62-turbo.
jpeg_version="1:2.1.5-2"
freetype_version="2.12.1+dfsg-5+deb12u4"
png_version="1.6.39-2+deb12u5"
# Bumped whenever a recipe below changes, so that the cache builds the dependency again.
recipe=1

all=0
if [ "${1:-}" = "--all" ]; then all=1; shift; fi

say() { echo "windows: $*" >&2; }
fail() { say "$*"; exit 1; }

for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix nasm cmake apt-get dpkg-source; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh windows installs it)"
done
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || fail "zlib for mingw-w64 is missing (tools/setup.sh windows installs libz-mingw-w64-dev)"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

mkdir -p "$cache"
# One build of the cache at a time (two worktrees may start at once).
exec 9>"$cache/.lock"
flock 9

# Debian's source index, through a private apt configuration in the cache: the system's own
# sources stay untouched and need no deb-src line.
apt_dir="$cache/apt"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)
apt_updated=0
apt_update() {
  [ $apt_updated -eq 1 ] && return 0
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$apt_dir/cache"
  cat >"$apt_dir/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
LIST
  say "reading Debian's source index"
  apt-get "${apt_options[@]}" -qq update >&2 || fail "apt-get update of the source index failed"
  apt_updated=1
}

# fetch PACKAGE VERSION DIR: the unpacked source, Debian's patches applied, in DIR.
fetch() {
  local package="$1" version="$2" dir="$3" work
  work="$(mktemp -d "$cache/fetch.XXXXXX")"
  apt_update
  say "fetching the source of $package $version"
  (cd "$work" && apt-get "${apt_options[@]}" -qq source "$package=$version" >&2) ||
    { rm -rf "$work"; fail "apt-get source $package=$version failed"; }
  local unpacked
  unpacked="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  [ -n "$unpacked" ] || { rm -rf "$work"; fail "no source tree for $package"; }
  rm -rf "$dir"
  mv "$unpacked" "$dir"
  rm -rf "$work"
}

# cross_build NAME SOURCE-DIR PREFIX [CMAKE-ARGS...]: configures, builds and installs a CMake
# project with the toolchain into PREFIX, which appears only once complete.
cross_build() {
  local name="$1" source="$2" prefix="$3"; shift 3
  local work="$cache/work/$name"
  rm -rf "$work" "$prefix.partial"
  say "building $name"
  cmake -S "$source" -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix.partial" -DPAKKORIN_WINDOWS_PREFIX=/usr/x86_64-w64-mingw32 \
    "${launcher[@]}" "$@" >"$cache/$name.log" 2>&1 &&
    cmake --build "$work" -j "$jobs" >>"$cache/$name.log" 2>&1 &&
    cmake --install "$work" >>"$cache/$name.log" 2>&1 ||
    { tail -n 40 "$cache/$name.log" >&2; fail "building $name failed ($cache/$name.log)"; }
  mv "$prefix.partial" "$prefix"
  rm -rf "$work"
}

# dependency NAME PACKAGE VERSION [CMAKE-ARGS...]: the installed prefix of a Debian source package.
prefixes=()
dependency() {
  local name="$1" package="$2" version="$3"; shift 3
  local prefix="$cache/$name-${version//:/_}-r$recipe"
  if [ ! -d "$prefix" ]; then
    local source="$cache/src/$package-${version//:/_}"
    mkdir -p "$cache/src"
    [ -d "$source" ] || fetch "$package" "$version" "$source"
    cross_build "$name" "$source" "$prefix" "$@"
  fi
  prefixes+=("$prefix")
}

dependency libjpeg-turbo libjpeg-turbo "$jpeg_version" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
dependency freetype freetype "$freetype_version" \
  -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
dependency libpng libpng1.6 "$png_version" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

# GoogleTest from the sources that libgtest-dev installs, the same version as the Linux suite's.
tests=OFF
gtest_version="$(dpkg-query -W -f='${Version}' libgtest-dev 2>/dev/null || true)"
if [ -n "$gtest_version" ] && [ -f /usr/src/googletest/CMakeLists.txt ]; then
  gtest_prefix="$cache/googletest-$gtest_version-r$recipe"
  [ -d "$gtest_prefix" ] || cross_build googletest /usr/src/googletest "$gtest_prefix" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  prefixes+=("$gtest_prefix")
  tests=ON
elif [ $all -eq 1 ]; then
  fail "libgtest-dev is missing, the suite cannot be built (tools/setup.sh test installs it)"
fi
flock -u 9

windows_prefix="$(IFS=';'; echo "${prefixes[*]}")"
say "configuring $build"
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAKKORIN_WINDOWS_PREFIX="$windows_prefix" "${launcher[@]}" \
  -DPAKKORIN_TESTS=$tests -DPAKKORIN_BENCH=OFF $([ "${CI:-}" = true ] && echo -DPAKKORIN_WERROR=ON) \
  "$@" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; fail "configuring $build failed"; }
if [ $all -eq 1 ]; then
  cmake --build "$build" -j "$jobs"
else
  cmake --build "$build" -j "$jobs" --target pakkorin pakkorin-ura
fi
say "built $build/pakkorin.exe and $build/pakkorin-ura.exe"
