#!/usr/bin/env bash
# Prints how many compilers to run at once: one per processor, but no more
# than the memory that is free now holds at about 1 GiB each (the largest
# translation units need that much at -O2), and at least one.
# $VISTRANE_JOBS, when set, is the answer.
set -euo pipefail
if [ -n "${VISTRANE_JOBS:-}" ]; then
  echo "$VISTRANE_JOBS"
  exit 0
fi
cpus=$(nproc)
avail_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)
jobs=$cpus
if [ -n "$avail_kib" ]; then
  by_memory=$((avail_kib / (1024 * 1024)))
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
[ "$jobs" -lt 1 ] && jobs=1
echo "$jobs"
