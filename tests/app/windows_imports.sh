#!/usr/bin/env bash
# A Windows program ships alone: it imports only DLLs of the system itself (no C++ runtime, zlib or
# thread library beside it), and it is a windowed program, so that no console opens with it.
#
#   tests/app/windows_imports.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump="$1"; shift
system_dlls=" kernel32.dll user32.dll gdi32.dll shell32.dll msvcrt.dll advapi32.dll ole32.dll comctl32.dll comdlg32.dll imm32.dll msimg32.dll shlwapi.dll uxtheme.dll dwmapi.dll winmm.dll ws2_32.dll ntdll.dll "
failures=0
for exe in "$@"; do
  headers="$("$objdump" -p "$exe")"
  while read -r dll; do
    lower="$(tr '[:upper:]' '[:lower:]' <<<"$dll")"
    [[ "$system_dlls" == *" $lower "* ]] || { echo "FAIL $(basename "$exe") needs $dll"; failures=$((failures + 1)); }
  done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
  grep -Eq '^Subsystem\s+0*2\b' <<<"$headers" || { echo "FAIL $(basename "$exe") is not a windowed program"; grep '^Subsystem' <<<"$headers"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "only the system's DLLs, windowed"
