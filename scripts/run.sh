#!/usr/bin/env bash
# Builds the saver (installing what it needs) and runs it with the given
# arguments: "/s" runs the saver, "/c" or nothing opens its configuration.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" >&2
exec "${VISTRANE_BUILD_DIR:-$top/build}/app/vistrane" "$@"
