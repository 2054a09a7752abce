#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs every test:
#   1. the ordinary build (build/, RelWithDebInfo): unit, conformance,
#      end-to-end (Xvfb), valgrind memcheck and short benchmark runs;
#   2. a Release build (build-release/) and its tests, the same set: the
#      build type that optimises most must build and pass too;
#   3. the Windows build (build-windows/, mingw-w64): vistrane.scr, the
#      cross-built unit tests and the end-to-end tests under wine, in a
#      private X server and a wine prefix of the build's own;
#   4. the release files (scripts/release.sh, into build-package/dist) and
#      the Debian package installed on this machine, run and purged
#      (tests/package, its tests one at a time);
#   5. a checked build (build-asan/, AddressSanitizer + UndefinedBehavior-
#      Sanitizer): every test but those on a real X server, under valgrind
#      and the benchmarks, and then the idle watcher's end-to-end tests;
#   6. the fuzz targets (build-fuzz/, clang + libFuzzer), each for
#      $VISTRANE_FUZZ_SECONDS seconds (60 by default).
# VISTRANE_QUICK=1 runs the first stage only. Compilers run as many at once
# as memory allows (scripts/jobs.sh); tests one per processor.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=$(nproc)

echo "== build and test" >&2
VISTRANE_DEPS=test "$top/scripts/build.sh"
ctest --test-dir "${VISTRANE_BUILD_DIR:-$top/build}" --output-on-failure -j "$tests"

[ "${VISTRANE_QUICK:-0}" = 1 ] && exit 0

echo "== Release build and test" >&2
VISTRANE_DEPS=test VISTRANE_BUILD_TYPE=Release VISTRANE_BUILD_DIR=$top/build-release "$top/scripts/build.sh"
ctest --test-dir "$top/build-release" --output-on-failure -j "$tests"

echo "== Windows build (mingw-w64) and its tests under wine" >&2
windows=$top/build-windows
cmake -S "$top" -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$windows" -j "$("$top/scripts/jobs.sh")"
ctest --test-dir "$windows" --output-on-failure

echo "== release files (scripts/release.sh) and the Debian package installed, run and purged" >&2
cmake -S "$top/tests/package" -B "$top/build-package" >/dev/null
ctest --test-dir "$top/build-package" --output-on-failure

echo "== checked build (AddressSanitizer, UndefinedBehaviorSanitizer)" >&2
asan=$top/build-asan
cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DVISTRANE_SANITIZE=ON -DVISTRANE_BENCH=OFF >/dev/null
cmake --build "$asan" -j "$("$top/scripts/jobs.sh")"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan" --output-on-failure -j "$tests" -LE "e2e|bench|memcheck"
# The idle watcher's bus, Wayland and X11 code runs only on a real session:
# its end-to-end tests run checked too.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan" --output-on-failure -j "$tests" -R "^e2e_idle_"

echo "== fuzzing" >&2
"$top/scripts/fuzz.sh"
