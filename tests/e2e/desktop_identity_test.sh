#!/usr/bin/env bash
# Every window of vistrane is known to the desktop as "vistrane" with the
# program's icon, on an X server with two monitors (run under
# run_xorg_dummy.sh: DUMMY0 1280x800 at 0,0, DUMMY1 1024x768 at 1280,0):
#   desktop_identity_test.sh VISTRANE VISTRANE_HACK
#
# 1. The configuration dialog opens centred on the monitor that has the
#    pointer (each of the two in turn); its WM_CLASS is "vistrane" in both
#    parts and its _NET_WM_ICON the program's icon (32 x 32, its pixels
#    those of icon 128: not empty, not one colour).
# 2. So are the file chooser's windows, FLTK's own and GTK's, and the
#    message each shows over itself when it refuses a film.
# 3. So are the saver's windows: the one on the primary monitor and the
#    black one on the other; and vistrane-hack's window of its own
#    (--window), whatever the executable is called.
set -euo pipefail
vistrane=$(realpath "$1")
hack=$(realpath "$2")
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/dialog_lib.sh"
e2e_start identity
fail() {
  echo "FAIL: $*" >&2
  for t in "$work"/trace*; do [ -f "$t" ] && { echo "--- $t" >&2; tail -n 12 "$t" >&2; }; done
  exit 1
}
mkdir -p "$work/win" "$work/films" "$work/home"
export VISTRANE_WINDIR=$work/win VISTRANE_TRACE=dialog HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# identified WINDOW WHAT: WM_CLASS "vistrane", "vistrane" and the program's
# icon as _NET_WM_ICON (width, height, then the pixels), within the wait: a
# window may take its icon a moment after it shows.
identity() {
  local class icon colours
  class=$(xprop -id "$1" WM_CLASS)
  [ "$class" = 'WM_CLASS(STRING) = "vistrane", "vistrane"' ] || { why=$class; return 1; }
  icon=$(xprop -id "$1" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //')
  IFS=', ' read -r -a values <<<"$icon"
  [ "${values[0]:-}" = 32 ] && [ "${values[1]:-}" = 32 ] || { why="no 32 x 32 icon: ${icon:0:80}"; return 1; }
  [ "${#values[@]}" -ge $((2 + 32 * 32)) ] || { why="the icon has ${#values[@]} values"; return 1; }
  colours=$(printf '%s\n' "${values[@]:2:1024}" | sort -u | wc -l)
  [ "$colours" -ge 4 ] || { why="the icon shows $colours colours"; return 1; }
}
identified() { wait_until identity "$1" || fail "$2: $why"; }

# 1. The dialog, with the pointer on each monitor in turn.
for monitor in "0 0 1280 800" "1280 0 1024 768"; do
  read -r mx my mw mh <<<"$monitor"
  xdotool mousemove $((mx + 100)) $((my + 100))
  start "$work/trace-$mx" /c
  geometry=$(xwininfo -id "$xid")
  ax=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$geometry")
  ay=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$geometry")
  want_x=$((mx + (mw - WIDTH) / 2))
  want_y=$((my + (mh - HEIGHT) / 2))
  [ "$ax" = "$want_x" ] && [ "$ay" = "$want_y" ] ||
    fail "the dialog opened at $ax,$ay, not centred on the monitor at $mx,$my ($want_x,$want_y)"
  identified "$xid" "the dialog (pointer at $((mx + 100)),$((my + 100)))"
  kill -TERM "$pid"
  finish
done

# 2. The file chooser, FLTK's own and GTK's, open on a film beside one
# whose name has a line break, which it refuses with a message.
mkdir -p "$work/films/sub"
echo film >"$work/films/sub/current.kfm"
echo film >"$work/films/sub/"$'line\nbreak.kfm'
printf '[Film]\nName=%s\n' "$work/films/sub/current.kfm" >"$work/win/vistrane.INI"
for kind in fltk gtk; do
  if [ "$kind" = fltk ]; then export VISTRANE_FILE_CHOOSER=fltk; else unset VISTRANE_FILE_CHOOSER; fi
  start "$work/trace-$kind" /c
  open_chooser
  identified "$chooser" "the $kind chooser"
  refuse_line_break "$kind"
  identified "$message" "the $kind chooser's message"
  kill -TERM "$pid"
  finish
done
unset VISTRANE_FILE_CHOOSER
rm "$work/win/vistrane.INI"

# 3. The saver's windows on both monitors, and the hack's own window.
saver_windows() { [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ]; }
xdotool mousemove 100 100
"$vistrane" /s &
pid=$!
wait_until saver_windows || fail "the saver's two windows did not show"
for w in $(xdotool search --onlyvisible --pid "$pid"); do identified "$w" "the saver's window $w"; done
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "the saver ended with status $rc"

"$hack" --window &
pid=$!
hack_window() { xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; }
wait_until hack_window || fail "vistrane-hack --window showed no window"
identified "$(xdotool search --onlyvisible --pid "$pid" | head -n 1)" "vistrane-hack's window"
kill -TERM "$pid"
finish

echo "desktop identity: all checks passed"
