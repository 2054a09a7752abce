#!/usr/bin/env bash
# Configures and builds into build/ (or $VISTRANE_BUILD_DIR), with the
# build type $VISTRANE_BUILD_TYPE (RelWithDebInfo by default):
#
#   scripts/build.sh              everything (tests, benchmarks, fuzz corpus)
#   scripts/build.sh TARGET...    only these targets and what they need
#
# It configures only a folder that is not configured yet, or one of another
# build type: a configured folder reconfigures itself when a CMakeLists.txt
# changes. A new folder uses Ninja when it is installed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VISTRANE_BUILD_DIR:-$top/build}
type=${VISTRANE_BUILD_TYPE:-RelWithDebInfo}
"$top/scripts/deps.sh" "${VISTRANE_DEPS:-build}"

cache=$build/CMakeCache.txt
if [ ! -f "$cache" ]; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="$type" >/dev/null
elif ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$cache"; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE="$type" >/dev/null
fi

targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$("$top/scripts/jobs.sh")" "${targets[@]}"
