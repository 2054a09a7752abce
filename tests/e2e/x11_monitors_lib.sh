# The X11 monitor checks' common part (two and three monitors, monitor
# changes), sourced after e2e_lib.sh:
#
#   start X Y           the saver (built-in film, traced into $work/trace)
#                       with the pointer at (X, Y) of the desktop, until it
#                       draws; its PID in pid
#   shot                a screenshot of the whole desktop, $work/shot.png
#   brightest WxH+X+Y   the largest value of any channel in that part of
#                       the last shot: 0 when it is all black
#   shot_pixel X Y      a pixel of the last shot as RRGGBB
#   black_soon WxH+X+Y  waits ($E2E_WAIT s at most) until that part of the
#                       screen is all black
#   first_position      "X Y" of the first cursor position the saver read
#   closed              whether the saver has asked to close (WM_CLOSE)
#
# Each script defines fail, and $vistrane names the saver.

start() {
  xdotool mousemove "$1" "$2"
  : >"$work/trace"
  VISTRANE_TRACE=motion,cursor,msg,gdi,window VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s &
  pid=$!
  wait_drawn || fail "vistrane did not draw"
}

shot() { xwd -root -silent | convert xwd:- png:"$work/shot.png"; }
brightest() { convert "$work/shot.png" -crop "$1" +repage -format '%[max]' info:; }
shot_pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info:; }
black_soon() {
  local part=$1
  black_now() { shot && [ "$(brightest "$part")" = 0 ]; }
  wait_until black_now
}

first_position() {
  wait_for '"fn":"GetCursorPos"' || fail "no cursor position recorded"
  grep -m 1 '"fn":"GetCursorPos"' "$work/trace" | sed -E 's/.*"x":(-?[0-9]+),"y":(-?[0-9]+).*/\1 \2/'
}
closed() { grep -q '"msg":"WM_CLOSE"' "$work/trace"; }
