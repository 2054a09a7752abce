#!/usr/bin/env bash
# The time from starting the README's run command (scripts/run.sh /s) to the
# saver's first picture on the screen (the layer's first Present), on a
# private Xvfb, when nothing needs building: run_to_picture.sh [RUNS]
#
# Each run starts scripts/run.sh with the gdi trace going into a pipe and
# stops the saver (SIGTERM) at the first Present. It prints each run's time
# and, for comparison, the time of the build step alone (scripts/build.sh
# vistrane) and of the saver alone. Run it once the build folder is up to
# date (scripts/run.sh builds it), with the built-in film (an empty settings
# folder).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
if [ -z "${DISPLAY:-}" ] || [ "${RUN_TO_PICTURE_XVFB:-}" != 1 ]; then
  RUN_TO_PICTURE_XVFB=1 exec "$top/tests/e2e/run_xvfb.sh" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkfifo "$work/trace"
export VISTRANE_WINDIR=$work VISTRANE_TRACE=gdi VISTRANE_TRACE_FILE=$work/trace

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# COMMAND... : milliseconds from its start to its first Present.
to_picture() {
  local start pid line
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  while IFS= read -r line; do
    case $line in *'"fn":"Present"'*) break ;; esac
  done <"$work/trace"
  local ms=$(($(now_ms) - start))
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$ms"
}

"$top/scripts/build.sh" vistrane >/dev/null
saver=${VISTRANE_BUILD_DIR:-$top/build}/app/vistrane
for i in $(seq 1 "$runs"); do
  b0=$(now_ms)
  "$top/scripts/build.sh" vistrane >/dev/null
  build=$(($(now_ms) - b0))
  alone=$(to_picture "$saver" /s)
  whole=$(to_picture "$top/scripts/run.sh" /s)
  echo "run $i: scripts/run.sh /s to the picture $whole ms (the build step alone $build ms, the saver alone $alone ms)"
done
