#!/usr/bin/env bash
# vistrane /s on a Wayland compositor (run under run_sway.sh: sway headless
# with HEADLESS-1, 1280x800 at 0,0, and HEADLESS-2, 1024x768 at 1280,0), with
# the built-in film and input from wl_input (a virtual pointer and keyboard
# of the tests' own) and wtype:
#   - both outputs black, the sprite on the first alone;
#   - a pointer movement of 3 pixels leaves it running, one of 4 ends it;
#   - a key sent with wtype ends it; SIGTERM ends it; each with status 0;
#   - an output added while it runs is covered; a new size of the first
#     reaches the program as WM_DISPLAYCHANGE;
#   - started by swayidle after an idle timeout, it shows and ends on a key.
# Usage: wayland_test.sh VISTRANE WL_INPUT
set -euo pipefail
vistrane=$1
wl_input=$2
. "$(dirname "$0")/e2e_lib.sh"
e2e_start wayland
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2; exit 1; }

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"
export SDL_VIDEODRIVER=wayland

# The tests' input device, kept open for the whole run.
mkfifo "$work/input"
"$wl_input" "$work/input" >"$work/input.log" 2>&1 &
input_pid=$!
idle_pid=""
e2e_also_cleanup='kill $input_pid ${idle_pid:-} 2>/dev/null || true'
exec 5<>"$work/input"
poll 500 grep -q '^ready' "$work/input.log" || fail "wl_input did not start: $(cat "$work/input.log")"
commands=0
done_all() { [ "$(grep -c '^done' "$work/input.log")" -ge "$commands" ]; }
# Sends a command to wl_input and waits until it is done.
input() {
  echo "$*" >&5
  commands=$((commands + 1))
  poll 500 done_all || fail "wl_input did not do: $*"
}
input extent 2304 800

# Starts the saver (with the pointer at X, Y) and waits for its first pictures.
start() {
  input move "$1" "$2"
  : >"$work/trace"
  VISTRANE_TRACE=motion,cursor,msg,gdi,window VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s &
  pid=$!
  wait_drawn || fail "vistrane did not draw"
}

shot() { grim "$work/shot.png"; }
brightest() { convert "$work/shot.png" -crop "$1" +repage -format '%[max]' info:; }
# What is not black on the first output: the sprite's box, "W H".
sprite_box() { convert "$work/shot.png" -crop 1280x800+0+0 +repage -trim -format '%w %h' info: 2>/dev/null; }
sprite_alone() {
  local w h
  read -r w h <<<"$(sprite_box)"
  [ "$w" -ge 48 ] && [ "$w" -le 104 ] && [ "$h" -ge 32 ] && [ "$h" -le 72 ]
}
# Until both outputs show what the saver shows (5 s at most: windows
# appear up to 2 s after they are made; a screenshot takes 0.2 s).
shows_saver() { shot && [ "$(brightest 1024x768+1280+0)" = 0 ] && sprite_alone; }
closed() { grep -q '"msg":"WM_CLOSE"' "$work/trace"; }

# 1. Black on both outputs, the sprite on the first.
start 1500 300
poll 25 shows_saver || fail "not black with the sprite: second output $(brightest 1024x768+1280+0), sprite $(sprite_box)"
grep -q '"fn":"SDL_Init".*"driver":"wayland".*"monitors":2' "$work/trace" || fail "not on Wayland with two outputs"
# Both windows are known to the compositor by the program's class.
app_ids=$(swaymsg -t get_tree -r | jq -r --argjson pid "$pid" '[.. | objects | select(.pid? == $pid) | .app_id] | join(" ")')
[ "$app_ids" = "vistrane vistrane" ] || fail "the saver's windows' app_id: \"$app_ids\""

# 2. The pointer, over the second output: 3 pixels from where it was
#    first seen, still running; 4, the end.
wait_for '"fn":"GetCursorPos","t":[0-9]*,"x":1500,"y":300' || fail "the first position is not where the pointer is"
input move 1502 301
wait_for '"fn":"GetCursorPos","t":[0-9]*,"x":1502,"y":301' || fail "the 3-pixel move did not arrive"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "a 3-pixel move ended the saver"
closed && fail "a 3-pixel move asked to close"
input move 1502 302
finish
[ "$rc" = 0 ] || fail "exit status after a 4-pixel move: $rc"
closed || fail "no WM_CLOSE after a 4-pixel move"

# 3. A key from wtype (which needs its keyboard in place before it types:
#    keys sent at once are lost).
start 600 400
poll 25 shows_saver || fail "the saver did not show"
wtype -s 500 a
finish
[ "$rc" = 0 ] || fail "exit status after a key from wtype: $rc"
grep -q '"msg":"WM_KEYDOWN"' "$work/trace" || fail "the key is not in the trace"

# 4. An output added while the saver runs is covered; SIGTERM then ends it.
start 600 400
poll 25 shows_saver || fail "the saver did not show"
swaymsg create_output >/dev/null
added=$(swaymsg -t get_outputs -r | jq -r 'map(select(.name != "HEADLESS-1" and .name != "HEADLESS-2")) | .[0].name')
covered() { grim -o "$added" "$work/added.png" && [ "$(convert "$work/added.png" -format '%[max]' info:)" = 0 ]; }
poll 25 covered || fail "the added output $added is not covered"
wait_for '"fn":"MonitorsChanged"' || fail "the new layout is not in the trace"
kill -0 "$pid" 2>/dev/null || fail "the saver ended when an output was added"
swaymsg output HEADLESS-1 mode 1024x768 >/dev/null
wait_for '"msg":"WM_DISPLAYCHANGE"' || fail "no WM_DISPLAYCHANGE after the first output's new size"
grep -q '"fn":"ResizeScreen","t":[0-9]*,"w":1024,"h":768' "$work/trace" || fail "the screen did not take the first output's new size"
kill -0 "$pid" 2>/dev/null || fail "the saver ended when the first output changed"
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
grep -q '"fn":"PostQuitMessage","t":[0-9]*,"code":0' "$work/trace" || fail "no quit with code 0"
swaymsg output "$added" unplug >/dev/null 2>&1 || swaymsg output "$added" disable >/dev/null
swaymsg output HEADLESS-1 mode 1280x800 >/dev/null

# 5. Started by swayidle after an idle second; a key ends it.
: >"$work/trace"
VISTRANE_TRACE=msg,gdi VISTRANE_TRACE_FILE="$work/trace" swayidle -w timeout 1 "$vistrane /s" 2>"$work/swayidle.log" &
idle_pid=$!
wait_for '"fn":"Present"' || fail "swayidle did not start the saver"
shot
poll 25 shows_saver || fail "the saver started by swayidle did not show"
input key 30
poll 500 grep -q '"fn":"PostQuitMessage","t":[0-9]*,"code":0' "$work/trace" || fail "the key did not end the saver started by swayidle"
grep -q '"msg":"WM_KEYDOWN"' "$work/trace" || fail "the key is not in the trace"
kill "$idle_pid"
wait "$idle_pid" 2>/dev/null || true
idle_pid=""

echo "vistrane /s on Wayland: all checks passed"
