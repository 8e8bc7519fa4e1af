#!/usr/bin/env bash
# The Windows program under Wine, on the names the system itself hands it:
#   1. the system's own example C:\My Pictures\cat.jpg, unquoted (two arguments, joined again) and
#      quoted (one argument), loads the picture and stamps it in C:\My Pictures;
#   2. pictures whose folder and names are Japanese, or beyond any ANSI code page, are loaded and
#      stamped next to themselves under the right names, whatever the system's code page.
# A loaded 24 x 16 picture makes a stamp of the window's smallest client size, 106 x 16; one that
# was not found, a white 600 x 600 stamp.
#
#   tests/app/windows_names.sh PAKKORIN.exe PICTURE
set -euo pipefail
exe="$1"
picture="$2"
source "$(dirname "$0")/program_runner.sh"
title="パッコパンチ"
prefix="パッコパンチ ～ "
loaded="106 x 16 のパッコパンチ形式で保存しました。"
tab=$'\t'
drive_c="${WINEPREFIX:-$HOME/.wine}/drive_c"
[ -d "$drive_c" ] || { echo "no Wine prefix at ${WINEPREFIX:-$HOME/.wine}"; exit 1; }
pictures="$drive_c/My Pictures"
[ ! -e "$pictures" ] || { echo "$pictures exists already; it is this test's own"; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp" "$pictures"' EXIT

failures=0
# check NAME STAMP ARG...: one run; the picture loads and its stamp is STAMP.
check() {
  local name="$1" stamp="$2"; shift 2
  rm -f "$stamp"
  if ! PAKKORIN_PLATFORM="headless:answer=no:trace=$tmp/trace" run_program "$exe" "$@" >"$tmp/out" 2>&1; then
    echo "FAIL $name: the run failed"; cat "$tmp/out"; failures=$((failures + 1)); return
  fi
  if ! grep -qxF "msgbox${tab}${title}${tab}${loaded}${tab}OK" "$tmp/trace"; then
    echo "FAIL $name: the picture was not loaded"; grep '^msgbox' "$tmp/trace"; failures=$((failures + 1)); return
  fi
  [ -s "$stamp" ] || { echo "FAIL $name: no stamp $stamp"; ls -la "$(dirname "$stamp")"; failures=$((failures + 1)); return; }
  echo "ok $name"
}

mkdir -p "$pictures"
cp "$picture" "$pictures/cat.jpg"
check "unquoted C:\\My Pictures\\cat.jpg" "$pictures/${prefix}cat.jpg" 'C:\My' 'Pictures\cat.jpg'
check "quoted C:\\My Pictures\\cat.jpg" "$pictures/${prefix}cat.jpg" 'C:\My Pictures\cat.jpg'

folder="$tmp/写真 フォルダ"
mkdir -p "$folder"
for name in "ねこ ～ 表.jpg" "고양이 🐈.JPG"; do
  cp "$picture" "$folder/$name"
  check "$name" "$folder/$prefix${name%.*}.jpg" "$(program_path "$folder/$name")"
done
# Nothing but the pictures and their stamps.
expected="$(printf '%s\n' "ねこ ～ 表.jpg" "고양이 🐈.JPG" "${prefix}ねこ ～ 表.jpg" "${prefix}고양이 🐈.jpg" | sort)"
[ "$(ls -A "$folder" | sort)" = "$expected" ] || { echo "FAIL: the folder holds"; ls -A "$folder"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1
