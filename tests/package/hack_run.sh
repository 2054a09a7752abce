#!/usr/bin/env bash
# An installed idle daemons' screen saver on the X server of run_xvfb.sh:
# it draws the sprite in the root window (something other than black on
# the screen), and SIGTERM ends it with status 0.
#
#   hack_run.sh PROGRAM ARGS...
set -euo pipefail
hack=$1
shift
args="$*"
. "$(dirname "$0")/../e2e/e2e_lib.sh"
e2e_start deb-hack
fail() { echo "FAIL: $hack $args: $* ($(cat "$work/stderr" 2>/dev/null))" >&2; exit 1; }

VISTRANE_TRACE=gdi VISTRANE_TRACE_FILE=$work/trace "$hack" "$@" 2>"$work/stderr" &
pid=$!
presented() {
  kill -0 "$pid" 2>/dev/null || fail "it ended by itself"
  local n
  n=$(grep -c '"fn":"Present"' "$work/trace" 2>/dev/null) || true
  [ "${n:-0}" -ge 3 ]
}
wait_until presented || fail "nothing presented"
drawn() {
  xwd -root -silent | convert xwd:- png:"$work/shot.png"
  [ "$(convert "$work/shot.png" -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" != 0 ]
}
wait_until drawn || fail "the screen stayed black"
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "status $rc after SIGTERM"
echo "$hack $args: drew on the root window ($(convert "$work/shot.png" -format '%k' info:) colours), ended by SIGTERM"
