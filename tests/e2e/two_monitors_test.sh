#!/usr/bin/env bash
# vistrane /s on an X server with two monitors of different sizes (run under
# run_xorg_dummy.sh: DUMMY0 1280x800 at 0,0, the primary, and DUMMY1
# 1024x768 at 1280,0), with the built-in film and a red root window, so that
# what no window covers shows:
#   - both monitors black, the sprite on the primary alone, the strip below
#     the second monitor (no monitor shows it) left red;
#   - on the second monitor a 3-pixel move leaves the saver running, a
#     4-pixel move, a key and a click each end it, with status 0, and its
#     black window is gone at the end;
#   - a monitor added while the saver runs is covered, and
#     one taken away loses its window; a new size of the primary monitor
#     reaches the program as WM_DISPLAYCHANGE, and the window follows it;
#   - with the primary monitor on the right, the program's coordinates start
#     at its origin, and positions on the left-hand monitor are negative.
set -euo pipefail
vistrane=$1
. "$(dirname "$0")/e2e_lib.sh"
e2e_start two-monitors
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2; exit 1; }

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"
xsetroot -solid red

. "$(dirname "$0")/x11_monitors_lib.sh"

# 1. Both monitors black, the sprite on the primary alone.
start 1500 300
black_soon 1024x768+1280+0 || fail "the second monitor is not black: $(brightest 1024x768+1280+0)"
[ "$(shot_pixel 1300 790)" = "FF0000" ] || fail "below the second monitor, where no monitor is: $(shot_pixel 1300 790)"
read -r w h x y <<<"$(convert "$work/shot.png" -crop 1280x800+0+0 +repage -trim -format '%w %h %X %Y' info:)"
[ "$w" -ge 48 ] && [ "$w" -le 104 ] && [ "$h" -ge 32 ] && [ "$h" -le 72 ] || fail "what is not black on the primary: $w x $h"
[ "$(shot_pixel 0 0)" = "000000" ] && [ "$(shot_pixel 1279 799)" = "000000" ] || fail "the primary's corners are not black"

# 2. On the second monitor: 3 pixels from the first position, still
#    running; 4, the end.
read -r x0 y0 <<<"$(first_position)"
[ "$x0 $y0" = "1500 300" ] || fail "the first position: $x0 $y0"
xdotool mousemove 1502 301
wait_for '"fn":"GetCursorPos","t":[0-9]*,"x":1502,"y":301' || fail "the 3-pixel move did not arrive"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "a 3-pixel move ended the saver"
closed && fail "a 3-pixel move asked to close"
xdotool mousemove 1502 302
finish
[ "$rc" = 0 ] || fail "exit status after a 4-pixel move: $rc"
closed || fail "no WM_CLOSE after a 4-pixel move"
shot
[ "$(shot_pixel 1800 400)" = "FF0000" ] || fail "the second monitor's window is still there: $(shot_pixel 1800 400)"

# 3. A key, with the pointer on the second monitor.
start 2000 600
xdotool key a
finish
[ "$rc" = 0 ] || fail "exit status after a key: $rc"
grep -q '"msg":"WM_KEYDOWN"' "$work/trace" || fail "the key is not in the trace"

# 4. A click on the second monitor.
start 2000 600
xdotool click 1
finish
[ "$rc" = 0 ] || fail "exit status after a click: $rc"
grep -q '"msg":"WM_LBUTTONDOWN"' "$work/trace" || fail "the click is not in the trace"

# 5. Monitors that come and go while the saver runs.
xrandr --output DUMMY1 --off
start 600 400
grep -q '"fn":"SDL_Init".*"monitors":1' "$work/trace" || fail "the saver did not start on one monitor"
xrandr --output DUMMY1 --mode 1024x768_60 --right-of DUMMY0
black_soon 1024x768+1280+0 || fail "the added monitor is not covered"
kill -0 "$pid" 2>/dev/null || fail "the saver ended when a monitor was added"
xrandr --output DUMMY1 --off
wait_for '"fn":"MonitorsChanged".*"monitors":\[\[0,0,1280,800\]\]' || fail "the monitor taken away is still covered"
xrandr --output DUMMY0 --mode 1024x768
wait_for '"msg":"WM_DISPLAYCHANGE"' || fail "no WM_DISPLAYCHANGE after the primary monitor's new size"
grep -q '"fn":"ResizeScreen","t":[0-9]*,"w":1024,"h":768' "$work/trace" || fail "the screen did not take the new size"
kill -0 "$pid" 2>/dev/null || fail "the saver ended when the monitors changed"
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
xrandr --output DUMMY0 --mode 1280x800_60 --output DUMMY1 --mode 1024x768_60 --right-of DUMMY0

# 6. The primary monitor on the right: the program's screen is DUMMY1's,
#    its origin (0, 0) for the program though it is 1280,0 for the X server,
#    so that positions on DUMMY0 are negative.
xrandr --output DUMMY1 --primary
start 1500 300
grep -q '"fn":"SDL_Init".*"w":1024,"h":768,.*"monitors":2' "$work/trace" || fail "the screen is not the primary monitor's"
black_soon 1280x800+0+0 || fail "the monitor on the left is not black: $(brightest 1280x800+0+0)"
read -r w _ x _ <<<"$(convert "$work/shot.png" -crop 1024x768+1280+0 +repage -trim -format '%w %h %X %Y' info:)"
[ "$w" -ge 48 ] && [ "$w" -le 104 ] || fail "the sprite is not on the primary monitor"
read -r x0 y0 <<<"$(first_position)"
[ "$x0 $y0" = "220 300" ] || fail "the first position in the program's coordinates: $x0 $y0"
xdotool mousemove 100 300
wait_for '"fn":"GetCursorPos","t":[0-9]*,"x":-1180,"y":300' || fail "no negative position for the monitor on the left"
finish
[ "$rc" = 0 ] || fail "exit status after a move onto the monitor on the left: $rc"
xrandr --output DUMMY0 --primary

echo "vistrane /s on two monitors: all checks passed"
