#!/usr/bin/env bash
# The desktop files a package ships: each launcher starts its own edition with one picture (%f, so
# a file manager opening several pictures starts one program, one window and one stamp for each,
# never one program with the paths joined into a name that does not exist), both validate, and so
# do the AppStream metainfo and the manual page.
#   desktop_files.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
src="$1" build="$2"
fail=0
for program in pakkorin pakkorin-ura; do
  f="$src/packaging/$program.desktop"
  exec_line="$(grep '^Exec=' "$f")"
  if [ "$exec_line" != "Exec=$program %f" ]; then
    echo "$f: '$exec_line', expected 'Exec=$program %f'"; fail=1
  fi
  grep -q '^MimeType=image/jpeg;image/bmp;$' "$f" || { echo "$f: the picture types are not image/jpeg and image/bmp"; fail=1; }
  grep -q "^Icon=$program$" "$f" || { echo "$f: the icon is not $program"; fail=1; }
done
missing=()
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "not installed: ${missing[*]} (tools/setup.sh package installs them)"
  [ $fail -eq 0 ] && exit 77 || exit 1
fi
desktop-file-validate "$src"/packaging/*.desktop || fail=1
appstreamcli validate --no-net "$build"/packaging/*.metainfo.xml || fail=1
# man reports every formatting problem of the page as a warning on stderr.
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$build/packaging/doc/pakkorin.1" 2>&1 >/dev/null)"
[ -z "$warnings" ] || { echo "manual page: $warnings"; fail=1; }
exit $fail
