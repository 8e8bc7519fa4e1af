#!/usr/bin/env bash
# The whole program against plain libjpeg doing the same job, in alternating runs on this machine.
#
#   bench/whole-run.sh [BUILD_DIR] [RUNS]      (defaults: build, 11)
#
# Makes its test pictures with the build's own make-photo (photo-like, 4:2:0: a 6000 x 4000 JPEG of
# about 6.4 MB, a 1024 x 768 one and a 48 x 48 one), then times, for each, the standard edition on the
# headless screen against stamp-reference (libjpeg alone: cropped decode with the rows above
# skipped, rows streamed through the crest mask, the stamp's encoder settings). Prints the median
# wall and CPU times, the ratios to the reference and the median peak memory, and checks that both
# wrote the same stamp byte for byte. Then the run with no picture (a beep, two message boxes,
# closing), against starting a program that does nothing, and the CPU time from the start to the
# confirmation box (the second box: the program is stopped while it waits there for its answer).
# Last, where the build has first-frame and Xvfb is installed, the time from the start to the first
# frame on X11 (a private Xvfb; the server's own record of the first MapWindow and the first image
# put after it) for the 1024 x 768 picture.
# Wall times on a shared machine drift; the ratios and CPU times hold better.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
runs="${2:-11}"
for exe in pakkorin stamp-reference make-photo time-runs; do
  [ -x "$build/$exe" ] || { echo "whole-run.sh: $build/$exe is missing; build the targets pakkorin stamp-reference make-photo time-runs" >&2; exit 1; }
done
crest="$here/../app/crest-standard.bmp"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PAKKORIN_PLATFORM=headless

"$build/make-photo" 6000 4000 "$work/large.jpg" 91
"$build/make-photo" 1024 768 "$work/medium.jpg" 91
"$build/make-photo" 48 48 "$work/tiny.jpg" 91

for picture in large medium tiny; do
  file="$work/$picture.jpg"
  size=$(du -k "$file" | cut -f1)
  echo "== $picture.jpg (${size} KiB), $runs runs each, alternating"
  "$build/time-runs" "$runs" "libjpeg alone (reference)" "$build/stamp-reference" "$file" "$crest" "$work/reference.jpg" \
    --- "pakkorin, headless" "$build/pakkorin" "$file"
  if [ "$picture" = tiny ]; then
    echo "   (not compared: the window cannot be as small as this picture, so the stamp is larger and white around it)"
  elif cmp -s "$work/reference.jpg" "$work/パッコパンチ ～ $picture.jpg"; then
    echo "   the program's stamp equals the reference's byte for byte"
  else
    echo "   the program's stamp DIFFERS from the reference's" >&2
    exit 1
  fi
done

echo "== no picture (beep, two message boxes, close), $runs runs each, alternating"
"$build/time-runs" "$runs" "a program doing nothing" /bin/true --- "pakkorin, headless" "$build/pakkorin"
echo "== no picture, from the start to the confirmation box (bounds the first box), $runs runs"
"$build/time-runs" --until "(y/n)" "$runs" "pakkorin, headless" "$build/pakkorin"
if [ -x "$build/first-frame" ] && command -v Xvfb >/dev/null; then
  echo "== X11 under Xvfb, medium.jpg: from the start to the window mapped and its first frame, $runs runs"
  "$build/first-frame" "$runs" "$build/pakkorin" "$work/medium.jpg" 2> >(grep -v '^_XSERVTrans' >&2)
else
  echo "== X11 first frame: skipped (build the target first-frame and install xvfb)"
fi
