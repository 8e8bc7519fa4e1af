#!/usr/bin/env bash
# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer, built in build-asan/: any
# leak, bad access or undefined behaviour fails its test. Assertions stay on in this build, and the
# fuzz targets replay their corpora under the sanitizers too.
#
#   tools/sanitize.sh          configure, build and run the suite
#   tools/sanitize.sh build    configure and build only (test.sh overlaps this with other work)
#   tools/sanitize.sh test     run the suite of an existing build
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
stage="${1:-all}"

# The options also hold while the build lists the tests, which runs the test programs.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

if [ "$stage" = all ] || [ "$stage" = build ]; then
  # Line tables are all a sanitizer report needs, and they keep this second build quick.
  pakkorin_configure build-asan -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DPAKKORIN_SANITIZE=ON -DPAKKORIN_TESTS=ON -DPAKKORIN_BENCH=OFF
  pakkorin_build build-asan
fi
if [ "$stage" = all ] || [ "$stage" = test ]; then
  cd build-asan
  ctest -j "$(nproc)" --output-on-failure --timeout 600
fi
