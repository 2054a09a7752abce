#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs every test:
#   1. the ordinary build (build/): unit, conformance, end-to-end (Xvfb),
#      valgrind memcheck and short benchmark runs;
#   2. a checked build (build-asan/, AddressSanitizer + UndefinedBehavior-
#      Sanitizer): every test but those on a real X server, under valgrind
#      and the benchmarks;
#   3. the fuzz targets (build-fuzz/, clang + libFuzzer), each for
#      $VISTRANE_FUZZ_SECONDS seconds (60 by default).
# VISTRANE_QUICK=1 runs the first stage only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

echo "== build and test" >&2
VISTRANE_DEPS=test "$top/scripts/build.sh"
ctest --test-dir "${VISTRANE_BUILD_DIR:-$top/build}" --output-on-failure -j "$jobs"

[ "${VISTRANE_QUICK:-0}" = 1 ] && exit 0

echo "== checked build (AddressSanitizer, UndefinedBehaviorSanitizer)" >&2
asan=$top/build-asan
cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DVISTRANE_SANITIZE=ON -DVISTRANE_BENCH=OFF >/dev/null
cmake --build "$asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs" -LE "e2e|bench|memcheck"

echo "== fuzzing" >&2
"$top/scripts/fuzz.sh"
