# The configuration dialog's part of the end-to-end scripts, sourced after
# e2e_lib.sh by those that drive vistrane's dialog; they set vistrane (the
# program), ini (the settings file) and the folder $work/films first.
#
#   start TRACE ARGS...   starts vistrane in $work/films (where the chooser
#                         opens), its standard error in TRACE.err, and
#                         waits for its dialog; sets pid, xid, the window's
#                         X and Y, layout (the layer's DialogShown event)
#                         and trace (the file TRACE)
#   rect ID [N]           a control's rectangle on the screen: "x y w h"
#   control ID FIELD      a field of a control in the layout
#   click ID              clicks a control and waits until the dialog has
#                         taken the click (its Click event in $trace)
#   open_chooser          presses "Change..." and waits for the chooser
#   choices               how many times the chooser has returned (its
#                         GetOpenFileName events in $trace)
#   returned N            true once the chooser has returned N times and
#                         none of its windows shows any more (a click sent
#                         as it returns could still land on its window)
#   row_selected          true once GTK's chooser shows a row of its list
#                         selected (the film it was opened with)
#   message_shown         true while a message shows over the chooser (a
#                         small window named "Open" too); sets message and
#                         its M_X, M_Y, M_WIDTH and M_HEIGHT
#   refuse_line_break KIND  in the chooser (KIND fltk or gtk), open on a
#                         folder that holds the film and, next after it, a
#                         film whose name has a line break: picks that one
#                         and waits for the message that refuses it
#   keysyms TEXT          the keys that type TEXT (letters, digits, "-"), for
#                         one `xdotool key` with other keys: one client's
#                         keys reach the program in order, two clients'
#                         need not (and `xdotool type` takes every word
#                         after it as text)
#   colours               how many colours the rectangle on its standard
#                         input shows in $work/shot.png
#   ini_get SECTION KEY   a setting from $ini

# Starts vistrane (in the films folder, where the chooser opens) and waits
# until its dialog shows; sets pid, xid, the window's X and Y, layout (the
# layer's DialogShown event) and trace. The dialog then takes input; what it
# drew may reach the screen a little later.
start() {
  trace=$1
  shift
  : >"$trace"
  (cd "$work/films" && VISTRANE_TRACE_FILE="$trace" exec "$vistrane" "$@" 2>"$trace.err") &
  pid=$!
  wait_until dialog_shown || fail "no dialog"
  layout=$(jq -c 'select(.fn == "DialogShown")' "$trace" | tail -n 1)
  xid=$(jq -r 'select(.fn == "FltkDialogShown") | .xid' "$trace" | tail -n 1)
  [ -n "$xid" ] || fail "the FLTK backend did not show the dialog"
  eval "$(xdotool getwindowgeometry --shell "$xid")"
}
dialog_shown() {
  grep -q '"fn":"DialogShown"' "$trace" && return 0
  kill -0 "$pid" 2>/dev/null || fail "vistrane ended before its dialog showed"
  return 1
}


# A control's rectangle on the screen: "x y w h".
rect() { jq -r --argjson id "$1" --argjson n "${2:-0}" \
  '[.controls[] | select(.id == $id)][$n] | "\(.x) \(.y) \(.w) \(.h)"' <<<"$layout" |
  { read -r x y w h; echo "$((X + x)) $((Y + y)) $w $h"; }; }
control() { jq -r --argjson id "$1" --arg field "$2" '.controls[] | select(.id == $id) | .[$field]' <<<"$layout" | head -n 1; }

# A click reaches the program's dialog as a Click event in the trace;
# waiting for it keeps the next step from racing a busy program (and a click
# on a window that takes none, such as a dialog behind a chooser, fails here).
click() {
  local x y w h before
  read -r x y w h < <(rect "$1")
  before=$(clicks "$1")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  wait_until clicked "$1" "$before" || fail "the dialog did not take the click on control $1"
}
clicks() { grep -c "\"fn\":\"Click\",.*\"id\":$1," "$trace" || true; }
clicked() { [ "$(clicks "$1")" -gt "$2" ]; }

# How many colours a screen rectangle shows in the screenshot.
colours() {
  local x y w h
  read -r x y w h
  convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage -format '%k' info:
}

ini_get() { awk -v s="[$1]" -v k="$2" '$0 == s { on = 1; next } /^\[/ { on = 0 } on && index($0, k "=") == 1 { print substr($0, length(k) + 2); found = 1 } END { exit !found }' "$ini"; }


# Presses "Change..." and waits for the file chooser (a window named
# "Open", after the layer's FltkChooser event); sets chooser and its C_X,
# C_Y, C_WIDTH and C_HEIGHT, and puts the pointer over it (keys go where
# the pointer is). FLTK's chooser lists its folder before it shows; GTK's
# lists it later (file_chooser_test.sh waits for its selected row).
open_chooser() {
  click 1001
  wait_until chooser_shown || fail "the file chooser did not open"
  eval "$(xdotool getwindowgeometry --shell "$chooser" | sed 's/^/C_/')"
  pointer_over $((C_X + C_WIDTH / 2)) $((C_Y + C_HEIGHT / 2)) "$chooser"
}
chooser_shown() {
  grep -q '"fn":"FltkChooser","t":[0-9]*,"kind"' "$trace" || return 1
  chooser=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -n 1) && [ -n "$chooser" ]
}
chooser_closed() { ! xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; }
# The window's disappearance comes before the answer: the program writes its
# GetOpenFileName event once the chooser is gone and GTK has let go.
choices() { grep -c '"fn":"GetOpenFileName"' "$trace" || true; }
returned() { [ "$(choices)" -ge "$1" ] && chooser_closed; }

# pointer_over X Y WINDOW: moves the pointer to X,Y, over the visible
# WINDOW, and waits until the X server has it there (a window of GTK's has
# windows of its own inside, which the server names under the pointer).
pointer_over() {
  xdotool mousemove "$1" "$2"
  wait_until pointer_at "$1" "$2" || fail "the pointer did not reach $1,$2 over window $3"
}
pointer_at() {
  local X Y
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep '^[XY]=')"
  [ "${X:-}" = "$1" ] && [ "${Y:-}" = "$2" ]
}

# GTK's chooser lists its folder after it shows, and only then selects the
# film: a name typed before that would be replaced by the film's. A
# selected row runs across the list as a dark band (at least 10 lines of
# pixels, of the Name column, mostly dark); a save dialog selects no row,
# only the name's letters in its "Name:" field. Sets band (the dark lines).
row_selected() {
  xwd -root -silent | convert xwd:- png:"$work/chooser.png"
  band=$(convert "$work/chooser.png" -crop "440x380+$((C_X + 170))+$((C_Y + 90))" +repage -colorspace Gray \
    -threshold 60% -scale '1x380!' txt:- | awk -F'[(,)%]' 'NR > 1 && $5 + 0 < 30' | wc -l)
  [ "$band" -ge 10 ]
}

message_shown() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Open$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" | sed 's/^/M_/')"
    [ "$M_HEIGHT" -lt 250 ] && { message=$w; return 0; }
  done
  return 1
}

# The key after the selected film (GTK), or the first letters of the one
# name that starts so (FLTK), pick the film with a line break.
refuse_line_break() {
  local keys=(l i n Return)
  if [ "$1" = gtk ]; then
    wait_until row_selected || fail "no row selected in the chooser's list ($band dark lines)"
    keys=(Down Return)
  fi
  xdotool key --delay 20 "${keys[@]}"
  wait_until refused_in "$trace" || fail "the name with a line break was not refused"
  wait_until message_shown || fail "no message over the chooser"
}
refused_in() { grep -q '"fn":"FltkChooserRefused"' "$1"; }

keysyms() {
  local i c
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    [ "$c" = - ] && c=minus
    printf '%s ' "$c"
  done
}
