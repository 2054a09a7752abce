#!/usr/bin/env bash
# Configures and builds into build/ (or $VISTRANE_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VISTRANE_BUILD_DIR:-$top/build}
"$top/scripts/deps.sh" "${VISTRANE_DEPS:-build}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${VISTRANE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" -j "$(nproc)"
