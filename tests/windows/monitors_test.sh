#!/usr/bin/env bash
# vistrane.scr /s under wine on two monitors (a real Xorg with two RandR
# outputs, run_xorg_dummy.sh: 1280x800 at 0,0, the primary, and 1024x768 at
# 1280,0; wine takes its monitors from RandR): the sprite plays on the
# primary, the other monitor is black while the saver runs and shows the
# desktop again when it ends; a key, a button or a movement of 4 pixels
# (not 3) over the other monitor ends it, and so does a sudden long step
# of the cursor; the covers follow the layout as the system's display
# settings change it (a monitor removed, added at another place, added
# back), and a change of layout does not end it, nor do the system's moves
# of the cursor that come with it (the monitor under the cursor removed or
# moved; the primary's cursor moved for a moment by wine): 3 pixels from
# where the cursor was do not end it then, 4 do.
#   run_xorg_dummy.sh monitors_test.sh BUILD_DIR VISTRANE_SCR WIN_PROBE
# A wine prefix of its own (BUILD_DIR/wineprefix-xorg), with a wineserver
# on this display, apart from the other tests' session on Xvfb.
export VISTRANE_WINE_DISPLAY=$DISPLAY
export VISTRANE_WINEPREFIX=${VISTRANE_WINEPREFIX_XORG:-$1/wineprefix-xorg}
. "$(dirname "$0")/wine_e2e.sh"
own_session

desktop=336699
xsetroot -solid "#$desktop"
rm -rf "$(settings_dir)"  # the built-in film
layout=$(probe monitors | tr '\n' ' ')
check '[ "$layout" = "0 0 1280 800 1280 0 1024 768 " ]' "wine sees the monitors as $layout"

export VISTRANE_TRACE=window,cursor
export VISTRANE_TRACE_FILE=$(windows_path "$work/trace")

shot() { xwd -root -silent | convert xwd:- "$work/shot.png"; }
# area W H X Y: the colours of that part of the last screenshot ("1 000000":
# all black).
area() { convert "$work/shot.png" -crop "$1x$2+$3+$4" +repage -format '%k %[hex:p{0,0}]' info:; }
black() { shot && [ "$(area "$@")" = "1 000000" ]; }
wait_black() {
  for _ in $(seq 1 100); do black "$@" && return 0; sleep 0.1; done
  return 1
}
# Covers the layer made and has not removed, from the trace.
covers() {
  local made gone
  made=$(grep -c '"fn":"CoverMonitor"' "$work/trace" || true)
  gone=$(grep -c '"fn":"UncoverMonitor"' "$work/trace" || true)
  echo $((made - gone))
}
start_at() {
  rm -f "$work/trace"
  xdotool mousemove "$1" "$2"
  scr /s
  wait_black 1024 768 1280 0 || fail "the second monitor is not black: $(area 1024 768 1280 0)"
}

# The covers, and a movement over the second monitor.
start_at 1500 300
check '[ "$(area 1280 800 0 0 | cut -d" " -f1)" -gt 4 ]' "no sprite on the primary monitor: $(area 1280 800 0 0)"
check '[ "$(pixel 0 0)" = 000000 ] && [ "$(pixel 1279 799)" = 000000 ]' "the primary monitor's corners are not black"
check '[ "$(pixel 1800 790)" = "$desktop" ]' "below the second monitor, where no monitor is, the desktop is covered"
xdotool mousemove 1502 301
check 'running 1' "a movement of 3 pixels over the second monitor ended the saver"
xdotool mousemove 1503 301
ended 20 || fail "a movement of 4 pixels over the second monitor did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a movement: $rc"
check '[ "$(pixel 1500 300)" = "$desktop" ]' "the second monitor does not show the desktop after the end"
check '[ "$(covers)" = 0 ]' "$(covers) covers left after the end"

# A sudden long step of the cursor (from the second monitor to the
# primary) with the layout as it was is a movement: it waits to see
# whether the layout changes, and then ends the saver.
start_at 1500 300
xdotool mousemove 600 400
ended 20 || fail "a long step of the cursor did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a long step: $rc"
check 'tr -d "\r" <"$work/trace" | grep -q "\"fn\":\"CursorStepWaited\""' "the long step did not wait for a change of the layout"

# A key and a button with the pointer over the second monitor.
start_at 1500 300
xdotool key a
ended 20 || fail "a key over the second monitor did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a key: $rc"
start_at 1500 300
xdotool click 1
ended 20 || fail "a click on the second monitor did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a click: $rc"

# The layout changes while the saver runs, the pointer still on the
# primary.
start_at 600 400
change() {
  probe display "$@" || fail "the system refused the display change $*"
}
wait_layout() {
  for _ in $(seq 1 100); do [ "$(probe monitors | tr '\n' ' ')" = "$1" ] && return 0; sleep 0.1; done
  fail "the layout did not become $1"
}
wait_covers() {
  for _ in $(seq 1 100); do [ "$(covers)" = "$1" ] && return 0; sleep 0.1; done
  fail "$(covers) covers, not $1"
}
change 2 0 0 0 0           # removed
wait_layout "0 0 1280 800 "
wait_covers 0
check 'running 0' "removing a monitor ended the saver"
change 2 0 800 1024 768    # added below the primary
wait_layout "0 0 1280 800 0 800 1024 768 "
wait_covers 1
wait_black 1024 768 0 800 || fail "the monitor added below is not black: $(area 1024 768 0 800)"
check '[ "$(pixel 1100 1000)" = "$desktop" ]' "beside the monitor added below, where no monitor is, the desktop is covered"
check '[ "$(pixel 0 0)" = 000000 ] && [ "$(pixel 1279 799)" = 000000 ]' "the primary monitor's corners are not black after the change"
check 'running 0' "adding a monitor ended the saver"
change 2 0 0 0 0
wait_layout "0 0 1280 800 "
change 2 1280 0 1024 768   # back where it was
wait_layout "0 0 1280 800 1280 0 1024 768 "
wait_covers 1
wait_black 1024 768 1280 0 || fail "the monitor added back is not black: $(area 1024 768 1280 0)"
check 'running 0' "the changes of layout ended the saver"
xdotool key a
ended 20 || fail "a key did not end the saver after the changes"
check '[ "$rc" = 0 ]' "the saver's status after the changes: $rc"
check '[ "$(covers)" = 0 ]' "$(covers) covers left after the end"
# The system's moves of the cursor for a change of the layout: the cursor
# at X, Y, the change (win_probe display), the layout then and the covers
# left. The cursor ends on the primary's right edge, so the 3 and 4 pixels
# go left and up.
trace_text() { tr -d '\r' <"$work/trace"; }
first_position() { trace_text | grep -m 1 '"fn":"GetCursorPos"' | sed -E 's/.*"x":(-?[0-9]+),"y":(-?[0-9]+).*/\1 \2/'; }
# How many of the positions read so far lie 4 pixels or more from X, Y.
far_reads() {
  trace_text | sed -nE 's/.*"fn":"GetCursorPos".*"x":(-?[0-9]+),"y":(-?[0-9]+).*/\1 \2/p' |
    awk -v x="$1" -v y="$2" '{ d = ($1 > x ? $1 - x : x - $1) + ($2 > y ? $2 - y : y - $2); if (d >= 4) n++ } END { print n + 0 }'
}
read_at() {
  for _ in $(seq 1 100); do
    trace_text | grep -q "\"fn\":\"GetCursorPos\",\"t\":[0-9]*,\"x\":$1,\"y\":$2" && return 0
    sleep 0.1
  done
  return 1
}
rows=(
  "1500 300|2 0 0 0 0|0 0 1280 800 |0"                       # the monitor under the cursor removed
  "1500 300|2 0 800 1024 768|0 0 1280 800 0 800 1024 768 |1"  # the monitor under the cursor moved below
  "600 400|2 0 800 1024 768|0 0 1280 800 0 800 1024 768 |1"   # the other one moved, the cursor on the primary
)
for row in "${rows[@]}"; do
  IFS='|' read -r at what after left <<<"$row"
  read -r x y <<<"$at"
  start_at "$x" "$y"
  read -r x0 y0 <<<"$(first_position)"
  check '[ "$x0 $y0" = "$x $y" ]' "the first position at $x,$y: $x0,$y0"
  # shellcheck disable=SC2086
  change $what
  wait_layout "$after"
  wait_covers "$left"
  check 'running 1' "the change $what ended the saver with the cursor at $x,$y"
  check '[ "$(far_reads "$x0" "$y0")" = 0 ]' "after the change $what the saver read the cursor 4 pixels or more from $x0,$y0: $(trace_text | grep GetCursorPos | tail -n 3)"
  xdotool mousemove_relative -- -2 -1
  read_at "$((x0 - 2))" "$((y0 - 1))" || fail "after the change $what, the 3-pixel move is not 3 pixels from $x0,$y0: $(trace_text | grep GetCursorPos | tail -n 1)"
  check 'running 1' "a 3-pixel move after the change $what ended the saver"
  xdotool mousemove_relative -- 0 -1
  ended 20 || fail "a 4-pixel move after the change $what did not end the saver"
  check '[ "$rc" = 0 ]' "the saver's status after the change $what: $rc"
  [ "$left" = 0 ] || change 2 0 0 0 0
  change 2 1280 0 1024 768
  wait_layout "0 0 1280 800 1280 0 1024 768 "
done
echo "monitors: the second monitor black while the saver runs, ended there by a key, a button, 4 pixels (not 3) and a long step; covers followed a monitor removed, added below, added back; the cursor moved by the system for a change of the layout, no end, and 3 pixels (not 4) from where it was after it"
