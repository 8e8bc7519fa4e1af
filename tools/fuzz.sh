#!/usr/bin/env bash
# Timed fuzzing: builds the libFuzzer targets with clang in build-fuzz/ and runs each for a bounded
# time, one after the other. Fails when any target finds a crash, a leak, a timeout or an
# out-of-memory. The suite itself only replays the committed corpora (deterministic); this is the
# opt-in search for new inputs (FUZZ_SECONDS=N ./test.sh, or by hand).
#
#   tools/fuzz.sh              every target (bmp, form, jpeg, region), about 60 s each
#   tools/fuzz.sh 60           the same
#   tools/fuzz.sh 3600 bmp     one target for an hour (a developer's long run)
#
# Seeds come from fuzz/corpus/TARGET (kept in git, never written by a run); what a run learns is
# kept in build-fuzz/corpus/TARGET and reused by the next run. Findings go to build-fuzz/findings/,
# each reproducible with: build-fuzz/fuzz_TARGET FILE. Once a finding is fixed, copy its input into
# fuzz/corpus/TARGET/ with the fix, so that the suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi

source tools/setup.sh
pakkorin_install fuzz
CC=clang CXX=clang++ pakkorin_configure build-fuzz -DPAKKORIN_FUZZ=ON -DPAKKORIN_TESTS=OFF -DPAKKORIN_BENCH=OFF
pakkorin_build build-fuzz "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p build-fuzz/findings
failed=()
for t in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$t" ]; then
    echo "fuzz.sh: no seeds in fuzz/corpus/$t" >&2
    exit 1
  fi
  mkdir -p "build-fuzz/corpus/$t"
  log="build-fuzz/findings/$t.log"
  echo "== fuzz $t for ${seconds} s"
  # A single input taking 20 s is a hang for someone who dropped a file on the icon; the memory
  # limit is the one every target must hold.
  if build-fuzz/"fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
      "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs|stat::average_exec_per_sec|stat::peak_rss_mb' "$log" | sed "s/^/   $t: /"
  else
    echo "!! $t found a problem; the end of $log:" >&2
    tail -n 40 "$log" >&2
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
