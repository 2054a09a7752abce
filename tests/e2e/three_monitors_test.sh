#!/usr/bin/env bash
# vistrane /s on three monitors (run under run_xorg_dummy.sh -3: DUMMY2
# 800x600 at 0,0, DUMMY0 1280x800 at 800,100, the primary, and DUMMY1
# 1024x768 at 2080,0), so that the monitor on the left lies left of and
# above the primary in the program's coordinates; a red root window shows
# what no window covers:
#   - every monitor black, the sprite on the primary alone, the desktop
#     where no monitor is left red;
#   - on the left monitor the first position is negative; a 3-pixel move
#     leaves the saver running, a 4-pixel move ends it; a key with the
#     pointer on the right monitor and a click on the left one end it,
#     each with status 0;
#   - the right monitor switched off loses its cover and switched on again
#     gets one, while the saver runs on.
set -euo pipefail
vistrane=$1
. "$(dirname "$0")/e2e_lib.sh"
e2e_start three-monitors
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && grep -vE '"ch":"(gdi|motion)"' "$work/trace" | tail -n 20 >&2; exit 1; }

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"
xsetroot -solid red
e2e_also_cleanup='xrandr --output DUMMY1 --mode 1024x768_60 --pos 2080x0 >/dev/null 2>&1 || true'

. "$(dirname "$0")/x11_monitors_lib.sh"
windows_soon() {
  local count=$1
  windows_now() { [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" = "$count" ]; }
  wait_until windows_now
}

# 1. Every monitor black, the sprite on the primary alone.
start 300 300
grep -q '"fn":"SDL_Init".*"w":1280,"h":800,.*"monitors":3' "$work/trace" || fail "the saver did not start on three monitors"
black_soon 800x600+0+0 || fail "the left monitor is not black: $(brightest 800x600+0+0)"
black_soon 1024x768+2080+0 || fail "the right monitor is not black: $(brightest 1024x768+2080+0)"
for p in "400 700" "1000 50" "2500 850"; do
  [ "$(shot_pixel $p)" = FF0000 ] || fail "where no monitor is ($p): $(shot_pixel $p)"
done
read -r w h _ _ <<<"$(convert "$work/shot.png" -crop 1280x800+800+100 +repage -trim -format '%w %h %X %Y' info:)"
[ "$w" -ge 40 ] && [ "$w" -le 88 ] && [ "$h" -ge 20 ] && [ "$h" -le 56 ] || fail "what is not black on the primary: $w x $h"

# 2. On the left monitor, left of and above the primary: 3 pixels, then 4.
read -r x0 y0 <<<"$(first_position)"
[ "$x0 $y0" = "-500 200" ] || fail "the first position: $x0 $y0"
xdotool mousemove 302 301
wait_for '"fn":"GetCursorPos","t":[0-9]*,"x":-498,"y":201' || fail "the 3-pixel move did not arrive"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "a 3-pixel move ended the saver"
closed && fail "a 3-pixel move asked to close"
xdotool mousemove 302 302
finish
[ "$rc" = 0 ] || fail "exit status after a 4-pixel move: $rc"
shot
[ "$(shot_pixel 400 300)" = FF0000 ] || fail "the left monitor's window is still there"

# 3. A key with the pointer on the right monitor; a click on the left one.
start 2500 300
xdotool key a
finish
[ "$rc" = 0 ] || fail "exit status after a key: $rc"
grep -q '"msg":"WM_KEYDOWN"' "$work/trace" || fail "the key is not in the trace"
start 300 300
xdotool click 1
finish
[ "$rc" = 0 ] || fail "exit status after a click on the left monitor: $rc"
grep -q '"msg":"WM_LBUTTONDOWN"' "$work/trace" || fail "the click is not in the trace"

# 4. The right monitor off and on again.
start 1400 500
xrandr --output DUMMY1 --off
# The screen shrinks to the two monitors left.
windows_soon 2 || fail "the right monitor's cover stayed after it went: $(xdotool search --onlyvisible --pid "$pid" | wc -l) windows"
xrandr --output DUMMY1 --mode 1024x768_60 --pos 2080x0
black_soon 1024x768+2080+0 || fail "the right monitor is not covered again: $(brightest 1024x768+2080+0)"
windows_soon 3 || fail "not one window a monitor: $(xdotool search --onlyvisible --pid "$pid" | wc -l) windows"
kill -0 "$pid" 2>/dev/null || fail "the saver ended when the monitors changed"
closed && fail "the monitors' changes asked to close"
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
echo "vistrane /s on three monitors: all checks passed"
