#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/ and runs each for
# $VISTRANE_FUZZ_SECONDS seconds (60 by default), all at once. A crash, a
# sanitizer report, a leak or a timeout fails the run; the input that
# caused it is left in build-fuzz/findings/NAME/.
#
#   scripts/fuzz.sh [TARGET...]      (default: every target)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VISTRANE_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${VISTRANE_FUZZ_SECONDS:-60}
"$top/scripts/deps.sh" fuzz

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTRANE_FUZZ=ON \
  -DVISTRANE_TESTS=OFF -DVISTRANE_BENCH=OFF >/dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(sed -n 's/^vistrane_fuzz_target(\([a-z_]*\).*/\1/p' "$top/fuzz/CMakeLists.txt"))
cmake --build "$build" -j "$("$top/scripts/jobs.sh")" --target "${targets[@]/#/fuzz_}"

pids=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz/run-corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  cp -n "$build/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  if [ -d "$top/tests/fuzz_regressions/$t" ]; then cp -n "$top/tests/fuzz_regressions/$t"/* "$corpus"/ 2>/dev/null || true; fi
  (
    cd "$findings"
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$build/findings/$t.log" 2>&1
  ) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$t.log")
    echo "fuzz $t: no finding in ${runs:-?} runs"
  else
    echo "fuzz $t: FAILED (log: $build/findings/$t.log, input in $build/findings/$t/)" >&2
    tail -n 40 "$build/findings/$t.log" >&2
    status=1
  fi
done
exit $status
