#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VISTRANE_BUILD_DIR:-$top/build}
VISTRANE_DEPS=test "$top/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
