# The configuration dialog's part of the end-to-end scripts, sourced after
# e2e_lib.sh by those that drive vistrane's dialog; they set vistrane (the
# program), ini (the settings file) and the folder $work/films first.
#
#   start TRACE ARGS...   starts vistrane in $work/films (where the chooser
#                         opens) and waits for its dialog; sets pid, xid,
#                         the window's X and Y, and layout (the layer's
#                         DialogShown event)
#   rect ID [N]           a control's rectangle on the screen: "x y w h"
#   control ID FIELD      a field of a control in the layout
#   click ID              clicks a control
#   colours               how many colours the rectangle on its standard
#                         input shows in $work/shot.png
#   ini_get SECTION KEY   a setting from $ini

# Starts vistrane (in the films folder, where the chooser opens) and waits
# until its dialog shows; sets pid, xid, the window's X and Y, and layout
# (the layer's DialogShown event).
start() {
  local trace=$1
  shift
  : >"$trace"
  (cd "$work/films" && VISTRANE_TRACE_FILE="$trace" exec "$vistrane" "$@") &
  pid=$!
  for _ in $(seq 1 500); do
    grep -q '"fn":"DialogShown"' "$trace" && break
    kill -0 "$pid" 2>/dev/null || fail "vistrane ended before its dialog showed"
    sleep 0.01
  done
  layout=$(jq -c 'select(.fn == "DialogShown")' "$trace" | tail -n 1)
  [ -n "$layout" ] || fail "no dialog"
  xid=$(jq -r 'select(.fn == "FltkDialogShown") | .xid' "$trace" | tail -n 1)
  [ -n "$xid" ] || fail "the FLTK backend did not show the dialog"
  eval "$(xdotool getwindowgeometry --shell "$xid")"
  sleep 0.2  # the X server shows what FLTK drew
}


# A control's rectangle on the screen: "x y w h".
rect() { jq -r --argjson id "$1" --argjson n "${2:-0}" \
  '[.controls[] | select(.id == $id)][$n] | "\(.x) \(.y) \(.w) \(.h)"' <<<"$layout" |
  { read -r x y w h; echo "$((X + x)) $((Y + y)) $w $h"; }; }
control() { jq -r --argjson id "$1" --arg field "$2" '.controls[] | select(.id == $id) | .[$field]' <<<"$layout" | head -n 1; }

click() {
  local x y w h
  read -r x y w h < <(rect "$1")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  sleep 0.2
}

# How many colours a screen rectangle shows in the screenshot.
colours() {
  local x y w h
  read -r x y w h
  convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage -format '%k' info:
}

ini_get() { awk -v s="[$1]" -v k="$2" '$0 == s { on = 1; next } /^\[/ { on = 0 } on && index($0, k "=") == 1 { print substr($0, length(k) + 2); found = 1 } END { exit !found }' "$ini"; }


# Presses "Change..." and waits for the file chooser (a window named
# "Open"); sets chooser and its C_X, C_Y, C_WIDTH and C_HEIGHT, and puts
# the pointer over it (keys go where the pointer is).
open_chooser() {
  click 1001
  chooser=""
  for _ in $(seq 1 500); do
    chooser=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -n 1) && [ -n "$chooser" ] && break
    sleep 0.01
  done
  [ -n "$chooser" ] || fail "the file chooser did not open"
  sleep 0.5  # the chooser lists its folder
  eval "$(xdotool getwindowgeometry --shell "$chooser" | sed 's/^/C_/')"
  xdotool mousemove $((C_X + C_WIDTH / 2)) $((C_Y + C_HEIGHT / 2))
  sleep 0.1
}
chooser_closed() { ! xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; }
