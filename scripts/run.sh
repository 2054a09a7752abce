#!/usr/bin/env bash
# Builds the saver (installing what it needs) and runs it with the given
# arguments: "/s" runs the saver, "/c" or nothing opens its configuration.
# Only the saver and what it needs are built; scripts/test.sh builds the
# rest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" vistrane >&2
exec "${VISTRANE_BUILD_DIR:-$top/build}/app/vistrane" "$@"
