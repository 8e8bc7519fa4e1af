#!/usr/bin/env bash
# Makes the Debian package from a configured build folder and checks it:
#
#   tools/package.sh [BUILD-DIR]            build the .deb (cpack -G DEB) and check it with lintian,
#                                           appstreamcli and desktop-file-validate
#   tools/package.sh --install [BUILD-DIR]  also install it (as root, or through sudo), run both
#                                           installed programs headless on a picture, check their
#                                           stamps, and remove the package again
#
# The package lands in BUILD-DIR/package/. Fails on any lintian error, any invalid launcher or
# metainfo, and any installed run that does not end in its stamp.
set -euo pipefail
cd "$(dirname "$0")/.."

install=0
if [ "${1:-}" = --install ]; then install=1; shift; fi
build="$(realpath "${1:-build}")"
[ -f "$build/CPackConfig.cmake" ] || { echo "package.sh: $build is not a configured build folder" >&2; exit 1; }

cmake --build "$build" -j "$(nproc)" --target pakkorin pakkorin-ura pakkorin_icons pakkorin_docs
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package" >"$build/package.log" 2>&1) ||
  { cat "$build/package.log" >&2; echo "package.sh: cpack failed" >&2; exit 1; }
deb="$(ls "$build"/package/pakkorin_*.deb)"
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

tmp="$(mktemp -d)"
cleanup() { rm -rf "$tmp"; }
trap cleanup EXIT
dpkg-deb -x "$deb" "$tmp/root"

echo "== desktop-file-validate"
for f in "$tmp"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$f"
  echo "$(basename "$f"): $(grep '^Exec=' "$f")"
done
echo "== appstreamcli validate"
appstreamcli validate --no-net "$tmp"/root/usr/share/metainfo/*.metainfo.xml
echo "== lintian"
# Errors fail; warnings and notes are shown for people to judge.
lintian --fail-on error --display-info "$deb"
echo "lintian: no errors"

[ $install -eq 1 ] || exit 0

# Outside CI, a machine where this cannot be tried is told so, and the rest stands.
cannot_try() {
  echo "package.sh: $1; the installed package is not tried" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 0
}
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || cannot_try "installing needs root or password-less sudo"
  sudo=(sudo -n)
fi
if dpkg-query -W -f='${Status}' pakkorin 2>/dev/null | grep -q "install ok installed"; then
  cannot_try "a pakkorin package is installed already, and is kept"
fi
echo "== installing"
# apt-get installs through dpkg, waits for the package lock and brings any dependency missing.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=900 "$deb" >"$tmp/install.log" 2>&1 </dev/null ||
  { cat "$tmp/install.log" >&2; echo "package.sh: installing failed" >&2; exit 1; }
remove() {
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq -o DPkg::Lock::Timeout=900 pakkorin \
    >"$tmp/remove.log" 2>&1 </dev/null || { cat "$tmp/remove.log" >&2; echo "package.sh: removing failed" >&2; }
  cleanup
}
trap remove EXIT

# Each installed edition, started as its launcher starts it, saves its stamp next to the picture.
check_run() {
  local program="$1" picture="$2" stamp="$3" size="$4"
  local dir="$tmp/run-$program"
  mkdir -p "$dir"
  cp "$picture" "$dir/"
  local input="$dir/$(basename "$picture")"
  local status=0
  (cd "$dir" && PAKKORIN_PLATFORM="headless:trace=$dir/trace.txt" timeout 60 \
     "/usr/bin/$program" "$input" </dev/null >"$dir/out.txt" 2>&1) || status=$?
  if [ $status -ne 0 ] || [ ! -s "$dir/$stamp" ] || [ "$(head -c 2 "$dir/$stamp" | od -An -tx1 | tr -d ' ')" != ffd8 ] ||
     ! grep -q "^msgbox.*$size .*保存しました。" "$dir/trace.txt"; then
    cat "$dir/out.txt" "$dir/trace.txt" >&2 || true
    echo "package.sh: the installed $program did not stamp $(basename "$picture") (exit $status)" >&2
    exit 1
  fi
  echo "/usr/bin/$program $(basename "$picture"): $stamp, $(stat -c %s "$dir/$stamp") bytes, $size"
}
echo "== installed runs"
check_run pakkorin app/crest-reverse.bmp "パッコパンチ ～ crest-reverse.jpg" "600 x 600"
check_run pakkorin-ura fuzz/corpus/jpeg/baseline420.jpg "裏パッコパンチ ～ baseline420.jpg" "106 x 16"
man -w pakkorin pakkorin-ura >/dev/null
echo "== removing"
