#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time.
#
#   tests/fuzz/run_fuzzers.sh [seconds]      (default 60 per target)
#
# Environment: QZ_FUZZ_BUILD_DIR (default build/fuzz), QZ_FUZZ_TARGETS (a
# space-separated subset), QZ_FUZZ_WORKERS (parallel processes per target,
# default 1). Exits non-zero when any target finds a crash, a leak or a
# time-out; the target's log, with the crash report and the path of the
# reproducer, is printed and kept under <build>/tests/fuzz/logs/.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QZ_FUZZ_BUILD_DIR:-$root/build/fuzz}"
targets="${QZ_FUZZ_TARGETS:-fuzz_command_line fuzz_settings fuzz_reply}"
workers="${QZ_FUZZ_WORKERS:-1}"

cd "$root"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j 8 --target $targets

fuzz_dir="$build/tests/fuzz"
logs="$fuzz_dir/logs"
artifacts="$fuzz_dir/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"

declare -A max_len=([fuzz_command_line]=140000 [fuzz_settings]=4096 [fuzz_reply]=262144)

failed=0
for target in $targets; do
  corpus="$fuzz_dir/corpus/$target"
  mkdir -p "$corpus"
  log="$logs/$target.log"
  dict=()
  [[ -f "$root/tests/fuzz/$target.dict" ]] && dict=(-dict="$root/tests/fuzz/$target.dict")
  parallel=()
  if (( workers > 1 )); then
    parallel=(-jobs="$workers" -workers="$workers")
    rm -f "$fuzz_dir"/fuzz-*.log
  fi
  echo "== $target: ${seconds}s, $workers process(es), log $log"
  status=0
  (cd "$fuzz_dir" && "./$target" -max_total_time="$seconds" -timeout=20 \
      -max_len="${max_len[$target]}" -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "${dict[@]}" "${parallel[@]}" \
      "$corpus" "$root/tests/fuzz/corpus/$target") >"$log" 2>&1 || status=$?
  # With -jobs, each worker logs to fuzz-<n>.log in the working folder.
  if (( workers > 1 )); then
    cat "$fuzz_dir"/fuzz-*.log >>"$log" 2>/dev/null || true
  fi
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" |
         awk '{s += $2} END {print s + 0}')
  if (( status != 0 )) || grep -qE '^==[0-9]+==ERROR|^SUMMARY: |Test unit written' "$log"; then
    failed=1
    echo "!! $target FAILED (exit $status) after $runs executions; reproducer and report:"
    grep -E 'Test unit written to|^SUMMARY: ' "$log" || true
    echo "---- last lines of $log"
    tail -n 200 "$log"
  else
    echo "   $target: $runs executions, no finding"
  fi
done
exit "$failed"
