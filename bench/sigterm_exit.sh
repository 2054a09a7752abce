#!/usr/bin/env bash
# How long the saver takes to end after SIGTERM, on a real X server (run
# under tests/e2e/run_xvfb.sh): vistrane-hack in another client's window,
# and vistrane /s full screen, each started RUNS times (default 20) and
# stopped once it has drawn; the time from the signal to the process's end,
# in milliseconds: minimum, median, maximum.
#   sigterm_exit.sh VISTRANE_HACK VISTRANE X_TEST_WINDOW [RUNS]
set -euo pipefail
hack=$1
vistrane=$2
helper=$3
runs=${4:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-sigterm-XXXXXX")
helper_pid=""
cleanup() {
  [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"

mkfifo "$work/commands"
"$helper" --geometry 640x480+0+0 <"$work/commands" >"$work/answers" &
helper_pid=$!
exec 7>"$work/commands"
until [ -s "$work/answers" ]; do sleep 0.01; done
win=$(head -n 1 "$work/answers")

# One run: start, wait for the third tick, signal, wait; prints the ms.
once() {
  : >"$work/trace"
  VISTRANE_TRACE=motion VISTRANE_TRACE_FILE="$work/trace" "$@" &
  local pid=$! t0 t1
  until [ "$(grep -c '"fn":"Step"' "$work/trace" || true)" -ge 3 ]; do sleep 0.01; done
  t0=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid"
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}

report() {
  local what=$1
  shift
  local times=()
  for _ in $(seq 1 "$runs"); do times+=("$(once "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | awk -v what="$what" '
    { t[NR] = $1 }
    END { printf "%-28s runs %d  min %.1f ms  median %.1f ms  max %.1f ms\n", what, NR, t[1] / 1000, t[int((NR + 1) / 2)] / 1000, t[NR] / 1000 }'
}

report "vistrane-hack --window-id" "$hack" --window-id "$win"
report "vistrane /s" "$vistrane" /s
echo quit >&7
