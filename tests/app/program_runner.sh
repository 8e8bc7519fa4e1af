# Sourced by the program's script tests: runs the program under test, natively or, for a Windows
# program (NAME.exe), under Wine with its paths as the program sees them (the Z: drive is "/").
#   program_path PATH   prints PATH as the program must be given it
#   run_program EXE ARG...   runs EXE with the arguments as they are
program_is_windows() { [[ "$exe" == *.exe ]]; }
program_path() {
  if program_is_windows; then
    local p="$1"
    printf 'Z:%s' "${p//\//\\}"
  else
    printf '%s' "$1"
  fi
}
run_program() {
  if program_is_windows; then
    wine "$@"
  else
    "$@"
  fi
}
