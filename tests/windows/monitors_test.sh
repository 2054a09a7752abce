#!/usr/bin/env bash
# vistrane.scr /s under wine on two monitors (a real Xorg with two RandR
# outputs, run_xorg_dummy.sh: 1280x800 at 0,0, the primary, and 1024x768 at
# 1280,0; wine takes its monitors from RandR): the sprite plays on the
# primary, the other monitor is black while the saver runs and shows the
# desktop again when it ends; a key, a button or a movement of 4 pixels
# (not 3) over the other monitor ends it; the covers follow the layout as
# the system's display settings change it (a monitor removed, added at
# another place, added back), and a change of layout does not end it.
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

export VISTRANE_TRACE=window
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
echo "monitors: the second monitor black while the saver runs, ended there by a key, a button and 4 pixels (not 3); covers followed a monitor removed, added below, added back"
