#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs them.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   each target SECONDS long (default 1200),
#                                            then a table of runs, seconds and findings
#   scripts/fuzz.sh ci                       each target a short fixed run through CTest (label fuzz)
#
# ZRN_FUZZ_RUNS=N stops a target after N runs (before SECONDS are up);
# ZRN_FUZZ_NO_BUILD=1 runs the targets already built;
# ZRN_FUZZ_JOBS=N runs N targets at once (default 1); ZRN_FUZZ_BUILD_DIR
# moves the build. The corpus grows in <build>/fuzz/corpus/<target>, seeded
# from tests/fuzz/corpus/<target>; a finding is saved in <build>/fuzz/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZRN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
work="$build/fuzz"

if [[ -z "${ZRN_FUZZ_NO_BUILD:-}" ]]; then
  bash "$root/scripts/setup.sh"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DZRN_FUZZ=ON -DZRN_BUILD_TESTS=OFF \
    -DZRN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_PROJECT_INCLUDE="$root/tests/fuzz/build_hook.cmake" >/dev/null
  cmake --build "$build" --target fuzz_targets --parallel "$(nproc)"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if [[ "${1:-}" == "ci" ]]; then
  exec ctest --test-dir "$build" -L fuzz --output-on-failure
fi

seconds="${1:-1200}"
[[ $# -gt 0 ]] && shift
if [[ $# -gt 0 ]]; then targets=("$@"); else mapfile -t targets < "$work/targets.txt"; fi
runs_flag=()
[[ -n "${ZRN_FUZZ_RUNS:-}" ]] && runs_flag=(-runs="$ZRN_FUZZ_RUNS")
mkdir -p "$work/logs"

run_target() {
  local name=$1 log="$work/logs/$1.log"
  local -a extra=()
  read -r -a extra < "$work/options/$name" || true
  mkdir -p "$work/corpus/$name"
  local start=$SECONDS status=0
  # The process grows by AddressSanitizer's own bookkeeping over a long run
  # (about 2 KB per run for the JSON readers, while their live heap stays
  # flat), so a long run gets more room; one allocation is still capped at 2 GiB.
  "$build/bin/fuzz_$name" -max_total_time="$seconds" "${runs_flag[@]}" -timeout=10 -rss_limit_mb=6144 \
    -malloc_limit_mb=2048 \
    -print_final_stats=1 -dict="$root/tests/fuzz/launcher.dict" -artifact_prefix="$work/artifacts/$name-" \
    "${extra[@]}" "$work/corpus/$name" "$root/tests/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  echo "$((SECONDS - start)) $status" > "$work/logs/$name.time"
}

jobs_max="${ZRN_FUZZ_JOBS:-1}"
for name in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $jobs_max ]]; do wait -n || true; done
  run_target "$name" &
done
wait

printf '%-24s %12s %8s %10s %8s  %s\n' target runs seconds runs/s corpus findings
failed=0
for name in "${targets[@]}"; do
  log="$work/logs/$name.log"
  read -r took status < "$work/logs/$name.time"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  runs=${runs:-0}
  corpus=$(find "$work/corpus/$name" -type f | wc -l)
  finding="none"
  if [[ $status -ne 0 ]]; then
    failed=1
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    kind=$(grep -m1 -oE 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer|libFuzzer): [a-z-]+|runtime error|fuzz oracle failed: .*' "$log" || true)
    finding="1: ${kind:-exit $status} ${artifact:-} (log: $log)"
  fi
  printf '%-24s %12s %8s %10s %8s  %s\n' "$name" "$runs" "$took" "$((runs / (took > 0 ? took : 1)))" "$corpus" "$finding"
done
exit $failed
