#!/usr/bin/env bash
# The headless stamps of the committed pictures are byte for byte the ones listed in
# stamp-checksums.txt, for the edition under test; the same list holds for the Linux and the
# Windows build.
#
#   tests/app/stamp_checksums.sh PROGRAM EDITION SOURCE_DIR
set -euo pipefail
exe="$1"
edition="$2"
source_dir="$3"
source "$(dirname "$0")/program_runner.sh"
prefix="パッコパンチ ～ "
[ "$edition" = reverse ] && prefix="裏$prefix"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
checked=0
while read -r which picture sum; do
  [[ -z "$which" || "$which" == \#* || "$which" != "$edition" ]] && continue
  dir="$tmp/$checked"
  mkdir "$dir"
  name="$(basename "$picture")"
  cp "$source_dir/$picture" "$dir/$name"
  PAKKORIN_PLATFORM="headless:answer=no" run_program "$exe" "$(program_path "$dir/$name")" >"$tmp/out" 2>&1 ||
    { cat "$tmp/out"; echo "the run on $picture failed"; exit 1; }
  stamp="$dir/$prefix${name%.*}.jpg"
  [ -f "$stamp" ] || { echo "no stamp of $picture"; exit 1; }
  actual="$(sha256sum "$stamp" | cut -d' ' -f1)"
  [ "$actual" = "$sum" ] || { echo "the stamp of $picture is $actual, expected $sum"; exit 1; }
  checked=$((checked + 1))
done <"$(dirname "$0")/stamp-checksums.txt"
[ "$checked" -gt 0 ] || { echo "no checksum listed for $edition"; exit 1; }
echo "$checked stamp(s) as listed"
