#!/usr/bin/env bash
# The configuration dialog of the real vistrane on a real X server (run
# under run_xvfb.sh): dialog_test.sh VISTRANE [ARGUMENT]
#
# 1. The dialog opens (with ARGUMENT, or with none); a screenshot shows
#    every visible control of template 131 and none of the hidden ones.
# 2. xdotool selects "Wandering" and "Fast", presses "Change...", types a
#    name into FLTK's own file chooser and confirms, and presses OK: the
#    settings file holds the six keys with those values.
# 3. A second run ("/c"), whose buttons are changed and which is closed
#    with Escape, leaves the settings file byte for byte as it was.
# 4. So does SIGTERM while the dialog shows.
# 5. OK after a change, with a read-only settings file, shows a message box
#    that says so; its OK ends the program with status 1 and the file as it
#    was.
#
# Widgets are found from the layout that the program traces (pixels in the
# dialog's client area) and the window's place on the screen.
set -euo pipefail
vistrane=$(realpath "$1")
argument=${2:-}
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/dialog_lib.sh"
e2e_start vistrane
fail() {
  echo "FAIL: $*" >&2
  for t in "$work"/trace*; do [ -f "$t" ] && { echo "--- $t" >&2; tail -n 20 "$t" >&2; }; done
  exit 1
}
mkdir -p "$work/win" "$work/films"
export VISTRANE_WINDIR=$work/win VISTRANE_FILE_CHOOSER=fltk VISTRANE_TRACE=dialog
ini=$work/win/vistrane.INI

# ---- 1. the dialog and what it shows -------------------------------------------
start "$work/trace1" ${argument:+"$argument"}
[ "$(xdotool getwindowname "$xid")" = "Vistrane configuration" ] || fail "caption: $(xdotool getwindowname "$xid")"
[ "$WIDTH" = "$(jq .w <<<"$layout")" ] && [ "$HEIGHT" = "$(jq .h <<<"$layout")" ] || fail "window size ${WIDTH}x$HEIGHT"
[ "$(jq '.controls | length' <<<"$layout")" = 18 ] || fail "the template has 18 controls"
[ "$(jq .focus <<<"$layout")" = 1001 ] || fail "\"Change...\" does not have the focus first"
# The X server draws what the program sent in its own time: the screenshot
# is taken again until it shows the dialog as it should be, or time is up.
drawn() {
  local i id visible n shown
  xwd -root -silent | convert xwd:- png:"$work/shot.png"
  for i in $(seq 0 17); do
    id=$(jq ".controls[$i].id" <<<"$layout")
    visible=$(jq ".controls[$i].visible" <<<"$layout")
    n=$(jq -r '(.controls | map(.id))[0:'"$i"'] | map(select(. == '"$id"')) | length' <<<"$layout")
    shown=$(rect "$id" "$n" | colours)
    if [ "$visible" = true ]; then
      [ "$shown" -ge 2 ] || { why="visible control $((i + 1)) (id $id) shows nothing"; return 1; }
    else
      [ "$shown" = 1 ] || { why="hidden control $((i + 1)) (id $id) shows $shown colours"; return 1; }
    fi
  done
}
wait_until drawn || fail "$why"

# ---- 2. Wandering, Fast, a new film, OK -----------------------------------------
click 1005
click 1007
open_chooser
# With no film named yet the chooser opens in the folder of the films that
# come with the program, with that folder in its name field; a name typed
# after it (which does not exist) is taken. One stream of keys: the chooser
# takes them in turn.
xdotool key --delay 20 End $(keysyms myfilm) Return
wait_until returned 1 || fail "the file chooser did not close"
films=$(jq -r 'select(.fn == "FltkChooser" and .kind != null) | .dir' "$work/trace1" | tail -n 1)
[ -f "$films/goldfish.kfm" ] || fail "with no film named the chooser opened in \"$films\", not the films' folder"
click 1
finish
[ "$rc" = 0 ] || fail "exit status after OK: $rc"
[ -f "$ini" ] || fail "OK wrote no settings file"
want_film=$films/myfilm.kfm
for row in "Config Fast 1" "Config Bouncing 0" "Config AutoReverse 0" "Film Name $want_film" "Network Left " "Network Right "; do
  read -r section key value <<<"$row"
  got=$(ini_get "$section" "$key") || fail "no $section $key in the settings file: $(cat "$ini")"
  [ "$got" = "${value:-}" ] || fail "$section $key is \"$got\", not \"${value:-}\""
done

# ---- 3. Escape writes nothing ----------------------------------------------------
cp "$ini" "$work/before.INI"
start "$work/trace2" /c
[ "$(control 1005 check)" = 1 ] && [ "$(control 1004 check)" = 0 ] || fail "the stored motion does not show"
[ "$(control 1007 check)" = 1 ] || fail "the stored Fast does not show"
[ "$(control 1000 text)" = "$want_film" ] || fail "the stored film does not show: $(control 1000 text)"
click 1004
click 1008
pointer_over $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) "$xid"  # keys go where the pointer is
xdotool key Escape
finish
[ "$rc" = 0 ] || fail "exit status after Escape: $rc"
cmp -s "$ini" "$work/before.INI" || fail "Escape changed the settings file"
grep -q '"fn":"EndDialog".*"result":2' "$work/trace2" || fail "the dialog did not end as Cancel"

# ---- 4. SIGTERM ends the dialog as Cancel -----------------------------------------
start "$work/trace3" ${argument:+"$argument"}
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
cmp -s "$ini" "$work/before.INI" || fail "SIGTERM changed the settings file"

# ---- 5. OK with a read-only settings file: a message, status 1 --------------------
chmod 0444 "$ini"
start "$work/trace4" ${argument:+"$argument"}
click 1004
click 1
boxes() { [ "$(grep -c '"fn":"DialogShown"' "$work/trace4")" -ge 2 ]; }
wait_until boxes || fail "no message box after OK"
layout=$(jq -c 'select(.fn == "DialogShown")' "$work/trace4" | tail -n 1)
xid=$(jq -r 'select(.fn == "FltkDialogShown") | .xid' "$work/trace4" | tail -n 1)
eval "$(xdotool getwindowgeometry --shell "$xid")"
[ "$(xdotool getwindowname "$xid")" = "Vistrane" ] || fail "message box caption: $(xdotool getwindowname "$xid")"
want="The settings could not be saved to $ini: Access is denied."
[ "$(jq -r '.controls[0].text' <<<"$layout")" = "$want" ] || fail "message: $(jq -r '.controls[0].text' <<<"$layout")"
text_drawn() { xwd -root -silent | convert xwd:- png:"$work/shot.png"; [ "$(rect -1 | colours)" -ge 2 ]; }
wait_until text_drawn || fail "the message box shows no text"
click 1
finish
[ "$rc" = 1 ] || fail "exit status after a failed save: $rc"
cmp -s "$ini" "$work/before.INI" || fail "the read-only settings file changed"
chmod 0644 "$ini"

echo "configuration dialog${argument:+ $argument}: all checks passed"
