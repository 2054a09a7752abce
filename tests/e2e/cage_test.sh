#!/usr/bin/env bash
# vistrane /s in cage, the kiosk compositor, which puts every window at 0, 0
# over all of its outputs (run under run_sway.sh: cage runs inside sway,
# through wlroots' Wayland backend, with two outputs of its own, each a
# window of sway's, and takes sway's pointer and keyboard as its own; as
# nobody, since cage will not run as root):
#   - with the pointer resting over cage as the saver starts, the saver
#     goes on (the windows' entries, from places that are no real ones,
#     make no movement);
#   - a nudge of one pixel is the first movement, 3 pixels from there leave
#     the saver running, a fourth ends it; a key ends it; each with the
#     quit message's code 0.
# Usage: cage_test.sh VISTRANE WL_INPUT
set -euo pipefail
vistrane=$1
wl_input=$2
. "$(dirname "$0")/e2e_lib.sh"
e2e_start cage
fail() { echo "FAIL (cage): $*" >&2; [ -f "$work/run/trace" ] && tail -n 20 "$work/run/trace" >&2; exit 1; }

# cage and the saver it runs write here.
chmod 0755 "$work"
mkdir -m 0777 "$work/run" "$work/run/windows"
as_nobody=()
[ "$(id -u)" = 0 ] && as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

e2e_input cage "$wl_input"
e2e_also_cleanup='kill $input_pid 2>/dev/null || true'
input extent 2304 800

trace=$work/run/trace
# cage with the saver in it, the pointer resting over cage (sway tiles
# cage's two outputs side by side on its first output).
start() {
  input move 600 400
  : >"$trace"
  chmod 0666 "$trace"
  env WLR_BACKENDS=wayland WLR_WL_OUTPUTS=2 WLR_RENDERER=pixman WLR_NO_HARDWARE_CURSORS=1 "${as_nobody[@]}" \
    cage -- env SDL_VIDEODRIVER=wayland VISTRANE_WINDIR="$work/run/windows" VISTRANE_TRACE=motion,cursor,msg,gdi,window \
    VISTRANE_TRACE_FILE="$trace" "$vistrane" /s >>"$work/cage.log" 2>&1 &
  pid=$!
  wait_until grep -q '"fn":"Present"' "$trace" || fail "the saver did not draw in cage: $(tail -n 5 "$work/cage.log")"
}
closed() { grep -q '"msg":"WM_CLOSE"' "$trace"; }
quit() { wait_until grep -q '"fn":"PostQuitMessage","t":[0-9]*,"code":0' "$trace"; }
# The last position the program read: "X Y".
last_position() { grep '"fn":"GetCursorPos"' "$trace" | tail -n 1 | sed -E 's/.*"x":(-?[0-9]+),"y":(-?[0-9]+).*/\1 \2/'; }
position() { wait_until grep -q "\"fn\":\"GetCursorPos\",\"t\":[0-9]*,\"x\":$1,\"y\":$2}" "$trace" || fail "the pointer did not reach $1, $2"; }

# 1. Resting, then nudged.
start
grep -q '"fn":"SDL_Init".*"driver":"wayland".*"monitors":2' "$trace" || fail "not on Wayland with two outputs: $(grep -m 1 SDL_Init "$trace")"
sleep 1
closed && fail "the saver ended itself with the pointer resting"
input rel 1 0
wait_until grep -q '"fn":"GetCursorPos"' "$trace" || fail "the nudge did not reach the saver"
read -r x y <<<"$(last_position)"
input rel 2 1
position $((x + 2)) $((y + 1))
sleep 0.3
closed && fail "a move of 3 pixels (after a nudge of one) asked to close"
input rel 0 1
quit || fail "a 4-pixel move did not end the saver"
finish

# 2. A key.
start
input key 30
quit || fail "a key did not end the saver"
grep -q '"msg":"WM_KEYDOWN"' "$trace" || fail "the key is not in the trace"
finish

echo "vistrane /s in cage: all checks passed"
