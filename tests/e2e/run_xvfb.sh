#!/usr/bin/env bash
# Runs a command on a private X server: run_xvfb.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND ARGS...
# XVFB_ARGS, when set, adds options of Xvfb's own (e.g. "-extension MIT-SHM").
# E2E_WM=openbox runs that window manager on it too (e2e_lib.sh start_wm).
# Xvfb picks a free display number itself (-displayfd); the command finds it
# in DISPLAY. The server is stopped by its PID when the command ends, and
# the command's exit status is returned.
# The server is given $E2E_WAIT s (30 unless set; e2e_lib.sh) to start: on a
# loaded machine a large screen can take several.
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"
size=1024x768x24
if [ "${1:-}" = "-s" ]; then
  size=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s WxHxD] command args..." >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-xvfb-XXXXXX")
xvfb_pid=""
cleanup() {
  e2e_keep $? "$work"
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck disable=SC2086
Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset ${XVFB_ARGS:-} 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display_written() {
  [ -s "$work/display" ] && return 0
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  return 1
}
wait_until display_written || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
start_wm "$work"

set +e
"$@"
rc=$?
set -e
exit $rc
