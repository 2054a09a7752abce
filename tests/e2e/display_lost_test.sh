#!/usr/bin/env bash
# vistrane /s whose display server dies under it (kill -9) ends with status
# 1 and one line on standard error that names the display:
#   display_lost_test.sh VISTRANE x11       on an Xvfb of the test's own
#   display_lost_test.sh VISTRANE wayland   under run_sway.sh, killing sway
set -euo pipefail
vistrane=$1
kind=$2
. "$(dirname "$0")/e2e_lib.sh"
e2e_start display-lost
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2; exit 1; }

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"

server_pid=""
case $kind in
  x11)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    server_pid=$!
    e2e_also_cleanup='kill -9 $server_pid 2>/dev/null || true'
    wait_until test -s "$work/display" || fail "Xvfb gave no display number"
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    name=$DISPLAY
    ;;
  wayland)
    # run_sway.sh's sway: its IPC socket is named after its PID.
    server_pid=$(basename "$SWAYSOCK" | sed -E 's/^sway-ipc\.[0-9]+\.([0-9]+)\.sock$/\1/')
    [ -n "$server_pid" ] && kill -0 "$server_pid" || fail "no sway to kill ($SWAYSOCK)"
    export SDL_VIDEODRIVER=wayland
    name=$WAYLAND_DISPLAY
    ;;
  *) fail "unknown kind $kind" ;;
esac

: >"$work/trace"
VISTRANE_TRACE=motion,gdi VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s 2>"$work/stderr" &
pid=$!
wait_drawn || fail "vistrane did not draw"
kill -9 "$server_pid"
finish
[ "$rc" = 1 ] || fail "exit status when the display went: $rc (standard error: $(cat "$work/stderr"))"
[ "$(wc -l <"$work/stderr")" = 1 ] || fail "standard error is not one line: $(cat "$work/stderr")"
grep -q "^vistrane: lost the display: .*\"$name\"" "$work/stderr" || fail "the line does not name $name: $(cat "$work/stderr")"
echo "display lost ($kind): all checks passed"
