#!/usr/bin/env bash
# vistrane-hack in windows that span two monitors (run under
# run_xorg_dummy.sh: DUMMY0 1280x800 at 0,0, DUMMY1 1024x768 at 1280,0), in
# fast mode with the built-in film (96 x 64): the sprite stays inside the
# monitor that shows the largest part of the window for 200 ticks, and the
# rest of the window is black.
#   - the root window: the primary monitor;
#   - a window of another program (x_test_window) at 1000,100, 1200 x 500:
#     the second monitor, which shows 920 x 500 of it.
# Usage: hack_monitors_test.sh VISTRANE_HACK X_TEST_WINDOW
set -euo pipefail
hack=$1
helper=$2
. "$(dirname "$0")/e2e_lib.sh"
e2e_start hack-monitors
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && grep -v '"Step"' "$work/trace" | tail -n 15 >&2; exit 1; }

mkdir -p "$work/windows"
printf '[Config]\r\nFast=1\r\n' >"$work/windows/vistrane.INI"
export VISTRANE_WINDIR="$work/windows"
unset XSCREENSAVER_WINDOW
helper_pid=""
e2e_also_cleanup='[ -n "$helper_pid" ] && kill $helper_pid 2>/dev/null || true'

steps_at_least() { [ "$(grep -c '"fn":"Step"' "$work/trace" || true)" -ge "$1" ]; }

# Runs vistrane-hack with these arguments for 200 ticks after the first
# three; the trace stays in $work/trace.
run_ticks() {
  : >"$work/trace"
  VISTRANE_TRACE=motion,window,gdi VISTRANE_TRACE_FILE="$work/trace" "$hack" "$@" 2>"$work/stderr" &
  pid=$!
  wait_drawn || fail "vistrane-hack $* did not draw: $(cat "$work/stderr")"
  wait_while_running steps_at_least 203 || fail "vistrane-hack $*: fewer than 203 ticks in $E2E_WAIT s"
  xwd -root -silent | convert xwd:- png:"$work/shot.png"
}

# The screen's part of the window, "X Y W H" in the window, from the trace.
part() {
  grep '"fn":"ScreenPart"' "$work/trace" | tail -n 1 | sed -E 's/.*"x":(-?[0-9]+),"y":(-?[0-9]+),"w":([0-9]+),"h":([0-9]+).*/\1 \2 \3 \4/'
}

# Every sprite rectangle of the run (position + 96 x 64, moved to root
# coordinates by the window's place WX WY and the part's X Y) lies inside
# the monitor MX MY MW MH.
expect_sprite_inside() {
  local wx=$1 wy=$2 mx=$3 my=$4 mw=$5 mh=$6 what=$7 px py pw ph
  read -r px py pw ph <<<"$(part)"
  awk -v ox=$((wx + px)) -v oy=$((wy + py)) -v mx="$mx" -v my="$my" -v mw="$mw" -v mh="$mh" -v what="$what" '
    /"fn":"Step"/ {
      match($0, /"pos":\[-?[0-9]+,-?[0-9]+\]/)
      split(substr($0, RSTART + 7, RLENGTH - 8), p, ",")
      x = ox + p[1]; y = oy + p[2]; n++
      if (x < mx || y < my || x + 96 > mx + mw || y + 64 > my + mh) {
        printf "FAIL: %s: the sprite at %d,%d (root) leaves the monitor %dx%d+%d+%d\n", what, x, y, mw, mh, mx, my > "/dev/stderr"
        bad = 1; exit 1
      }
    }
    END { if (bad) exit 1; if (n < 203) { printf "FAIL: %s: %d ticks\n", what, n > "/dev/stderr"; exit 1 } }' "$work/trace" ||
    fail "$what: the sprite left the monitor"
}

# What is not black in the shot, inside the rectangle X Y W H: "W H X Y" of
# its bounding box; "0 0 0 0" when all of it is black.
drawn_in() {
  convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage "$work/part.png"
  if [ "$(convert "$work/part.png" -format '%[max]' info:)" = 0 ]; then echo "0 0 0 0"; return; fi
  convert "$work/part.png" -trim -format '%w %h %X %Y' info:
}

# 1. The root window, across both monitors: the primary monitor's part.
run_ticks --root
[ "$(part)" = "0 0 1280 800" ] || fail "--root: the screen's part is $(part)"
expect_sprite_inside 0 0 0 0 1280 800 "--root"
read -r w _ _ _ <<<"$(drawn_in 0 0 1280 800)"
[ "$w" -gt 0 ] || fail "--root: nothing drawn on the primary monitor"
[ "$(drawn_in 1280 0 1024 768)" = "0 0 0 0" ] || fail "--root: the second monitor is not all black: $(drawn_in 1280 0 1024 768)"
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "--root: exit status $rc"

# 2. Another program's window with more of it on the second monitor.
mkfifo "$work/commands"
"$helper" --geometry 1200x500+1000+100 --colour 2040C0 <"$work/commands" >"$work/answers" &
helper_pid=$!
exec 7>"$work/commands"
wait_until test -s "$work/answers" || fail "x_test_window gave no window"
win=$(head -n 1 "$work/answers")
run_ticks --window-id "$win"
[ "$(part)" = "280 0 920 500" ] || fail "a window across both: the screen's part is $(part)"
expect_sprite_inside 1000 100 1280 0 1024 768 "a window across both"
read -r w _ _ _ <<<"$(drawn_in 1280 100 920 500)"
[ "$w" -gt 0 ] || fail "a window across both: nothing drawn on the second monitor"
[ "$(drawn_in 1000 100 280 500)" = "0 0 0 0" ] || fail "a window across both: its part on the primary monitor is not all black"
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "a window across both: exit status $rc"
echo quit >&7
exec 7>&-
wait "$helper_pid" 2>/dev/null || true
helper_pid=""

echo "vistrane-hack across two monitors: all checks passed"
