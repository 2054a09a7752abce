#!/usr/bin/env bash
# The file chooser of vistrane's configuration dialog on a real X server
# (run under run_xvfb.sh): file_chooser_test.sh VISTRANE fltk|gtk
# ("fltk": FLTK's own chooser, asked for with VISTRANE_FILE_CHOOSER=fltk;
# "gtk": GTK 2's, which must then be installed).
#
# The settings name an existing film in a folder of its own.
# 1. The chooser opens in the film's folder with the film selected (GTK:
#    its row selected in the list, as an open dialog shows it); OK
#    untouched (Return) gives the same path back, and the dialog's OK keeps
#    it in the settings.
# 2. A name typed there, of a file that does not exist, replaces the
#    selected one and is taken in that folder.
# 3. A name that makes a path of 260 bytes or more is refused with a
#    message over the chooser, which then comes back; cancelling it leaves
#    the film as it was.
# 4. So is a film whose name has a line break, picked in the chooser.
# 5. A film named in upper case ("UPPER.KFM") is listed and can be picked.
# No run has GTK complain on standard error (Gtk-CRITICAL, Gtk-WARNING).
set -euo pipefail
vistrane=$(realpath "$1")
kind=$2
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/dialog_lib.sh"
e2e_start chooser
fail() {
  echo "FAIL ($kind chooser): $*" >&2
  for t in "$work"/trace*; do [ -f "$t" ] && { echo "--- $t" >&2; tail -n 12 "$t" >&2; }; done
  exit 1
}
case $kind in
  fltk) export VISTRANE_FILE_CHOOSER=fltk ;;
  gtk)
    unset VISTRANE_FILE_CHOOSER
    # grep -q would stop at the first match and leave ldconfig writing to a
    # closed pipe: under pipefail its SIGPIPE would count as "not found".
    ldconfig -p | grep 'libgtk-x11-2\.0\.so\.0 ' >/dev/null || fail "GTK 2 is not installed (libgtk2.0-0)"
    ;;
  *) echo "usage: $0 VISTRANE fltk|gtk" >&2; exit 2 ;;
esac
mkdir -p "$work/win" "$work/films/sub" "$work/home/.local/share"
# GTK keeps the chooser's look (a location field or not, ...) in the
# user's folders: these are the test's own, so it starts from GTK's
# defaults.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export VISTRANE_WINDIR=$work/win VISTRANE_TRACE=dialog
ini=$work/win/vistrane.INI
film=$work/films/sub/current.kfm
echo film >"$film"
echo film >"$work/films/sub/another.kfm"
printf '[Film]\nName=%s\n' "$film" >"$ini"

# Each run starts from GTK's defaults: a run that used the location field
# leaves it on for the next.
fresh() { rm -rf "$work/home/.config/gtk-2.0"; start "$@"; }

# The path the chooser gave back last, from the trace ("" for none).
chosen() { jq -r 'select(.fn == "GetOpenFileName") | if .result then .path else "" end' "$trace" | tail -n 1; }

chooser_ready() {
  [ "$kind" = gtk ] || return 0
  wait_until row_selected || fail "no row selected in the chooser's list ($band dark lines)"
}

# ---- 1. the film selected in its folder; OK untouched ---------------------------
fresh "$work/trace1" /c
open_chooser
chooser_ready
xdotool key Return
wait_until returned 1 || fail "OK untouched did not close the chooser"
wait_until chooser_closed || fail "the chooser returned and still shows"
[ "$(chosen)" = "$film" ] || fail "OK untouched gave \"$(chosen)\", not $film"
click 1
finish
[ "$rc" = 0 ] || fail "exit status after OK: $rc"
[ "$(ini_get Film Name)" = "$film" ] || fail "the settings' film is now \"$(ini_get Film Name)\""

# ---- 2. a new name in that folder -------------------------------------------------
fresh "$work/trace2" /c
open_chooser
chooser_ready
# GTK's way to a name of one's own: Ctrl+L, its location field, with the
# selected file's name in it, selected. The keys go in one stream: the
# chooser takes each in turn, so none waits for the one before.
keys=($(keysyms newfilm) Return)
[ "$kind" = gtk ] && keys=(ctrl+l "${keys[@]}")
xdotool key --delay 20 "${keys[@]}"
wait_until returned 1 || fail "a typed name did not close the chooser"
[ "$(chosen)" = "$work/films/sub/newfilm.kfm" ] || fail "a typed name gave \"$(chosen)\""
click 2
finish

# ---- 3. a path too long for the settings ----------------------------------------------
# The film in a folder whose path leaves room for its own name alone
# (255 bytes in all); a longer name typed there makes 260 or more.
base=$work/films/
name=${film##*/}
long=$base$(printf 'd%.0s' $(seq 1 $((255 - ${#base} - ${#name} - 1))))
mkdir -p "$long"
cp "$film" "$long/"
film=$long/$name
[ ${#film} = 255 ] || fail "the film in the long folder has a path of ${#film} bytes"
printf '[Film]\nName=%s\n' "$film" >"$ini"
path=$long/a-longer-name.kfm
fresh "$work/trace3" /c
open_chooser
chooser_ready
keys=($(keysyms a-longer-name) Return)
[ "$kind" = gtk ] && keys=(ctrl+l "${keys[@]}")
xdotool key --delay 20 "${keys[@]}"
refused() { grep -q '"fn":"FltkChooserRefused"' "$work/trace3"; }
wait_until refused || fail "the long path was not refused"
grep '"fn":"FltkChooserRefused"' "$work/trace3" | grep -q "${#path} bytes long, and a path of at most 259 bytes" ||
  fail "the refusal: $(grep '"fn":"FltkChooserRefused"' "$work/trace3")"
# The message shows (a window of its own, small beside the chooser); its
# button closes it, and the chooser comes back.
wait_until message_shown || fail "no message over the chooser"
pointer_over $((M_X + M_WIDTH / 2)) $((M_Y + M_HEIGHT / 2)) "$message"
xdotool key Return
chooser_back() { ! message_shown && xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; }
wait_until chooser_back || fail "the chooser did not come back after the message"
[ "$(choices)" = 0 ] || fail "the chooser returned: $(chosen)"
chooser=$(xdotool search --onlyvisible --name '^Open$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$chooser" | sed 's/^/C_/')"
pointer_over $((C_X + C_WIDTH / 2)) $((C_Y + C_HEIGHT / 2)) "$chooser"
xdotool key Escape
wait_until returned 1 || fail "Escape did not close the chooser"
[ "$(choices)" = 1 ] && [ -z "$(chosen)" ] || fail "cancelling the chooser chose something"
[ "$(jq -r 'select(.fn == "DialogShown") | .controls[0].text' "$work/trace3" | tail -n 1)" = "$film" ] || fail "the path field changed"
click 1
finish
[ "$rc" = 0 ] || fail "exit status after OK: $rc"
[ "$(ini_get Film Name)" = "$film" ] || fail "after the refusal the settings' film is \"$(ini_get Film Name)\""

# ---- 4. a name with a line break ----------------------------------------------------
# A film whose name has a line break, beside the current one: the first
# letters typed in the chooser complete to its name (GTK's location field
# and FLTK's name field both complete a name that only one file starts
# with), and OK takes it. The settings cannot hold it: the chooser refuses
# it with a message and comes back, as for the long path.
film=$work/films/sub/current.kfm
broken=$work/films/sub/$'line\nbreak.kfm'
echo film >"$broken"
printf '[Film]\nName=%s\n' "$film" >"$ini"
fresh "$work/trace4" /c
open_chooser
refuse_line_break "$kind"
grep '"fn":"FltkChooserRefused"' "$work/trace4" | grep -q 'has a line break in it' ||
  fail "the refusal: $(grep '"fn":"FltkChooserRefused"' "$work/trace4")"
[ "$(jq -r 'select(.fn == "FltkChooserRefused") | .chosen' "$work/trace4")" = "$broken" ] ||
  fail "the chooser gave \"$(jq -r 'select(.fn == "FltkChooserRefused") | .chosen' "$work/trace4")\", not the name with a line break"
pointer_over $((M_X + M_WIDTH / 2)) $((M_Y + M_HEIGHT / 2)) "$message"
xdotool key Return
wait_until chooser_back || fail "the chooser did not come back after the message"
[ "$(choices)" = 0 ] || fail "the chooser returned: $(chosen)"
chooser=$(xdotool search --onlyvisible --name '^Open$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$chooser" | sed 's/^/C_/')"
pointer_over $((C_X + C_WIDTH / 2)) $((C_Y + C_HEIGHT / 2)) "$chooser"
xdotool key Escape
wait_until returned 1 || fail "Escape did not close the chooser"
[ "$(choices)" = 1 ] && [ -z "$(chosen)" ] || fail "cancelling the chooser chose something"
click 1
finish
[ "$rc" = 0 ] || fail "exit status after OK: $rc"
[ "$(ini_get Film Name)" = "$film" ] || fail "after the refusal the settings' film is \"$(ini_get Film Name)\""
# ---- 5. a film named in upper case ---------------------------------------------------
# Beside the settings' film, which comes before it in any order of names;
# the key after the film's row (GTK), or the first letters completing the
# one name that starts so (FLTK), picks it only if the chooser lists it.
mkdir -p "$work/films/case"
film=$work/films/case/Aardvark.kfm
echo film >"$film"
echo film >"$work/films/case/UPPER.KFM"
printf '[Film]\nName=%s\n' "$film" >"$ini"
fresh "$work/trace5" /c
open_chooser
chooser_ready
keys=(U P Return)
[ "$kind" = gtk ] && keys=(Down Return)
xdotool key --delay 20 "${keys[@]}"
wait_until returned 1 || fail "the chooser did not close"
[ "$(chosen)" = "$work/films/case/UPPER.KFM" ] || fail "a film named in upper case: the chooser gave \"$(chosen)\""
click 2
finish
# No run made GTK complain on standard error (as a widget destroyed twice
# does: "Gtk-CRITICAL").
! grep -E 'Gtk-(CRITICAL|WARNING)' "$work"/trace*.err >&2 || fail "GTK complained on standard error"
echo "file chooser ($kind): all checks passed"
