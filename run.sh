#!/usr/bin/env bash
# Quick start: ./run.sh PICTURE
# Installs what is missing for running, builds the two programs only (build/pakkorin and
# build/pakkorin-ura) and runs the standard edition on the picture: on the desktop when a display
# can be opened, on the headless screen otherwise.
set -euo pipefail
# The picture's path is taken as given, from the folder run.sh was started in.
here="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$here"
  source tools/setup.sh
  pakkorin_install run
  # An existing build folder keeps its settings (test.sh's included); a new one gets the defaults.
  [ -f build/CMakeCache.txt ] || pakkorin_configure build
  pakkorin_build build pakkorin pakkorin-ura
)
if [ $# -eq 0 ]; then
  echo "usage: ./run.sh PICTURE   (a .bmp, .jpg or .jpeg file)" >&2
fi
exec "$here/build/pakkorin" "$@"
