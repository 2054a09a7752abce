#!/usr/bin/env bash
# vistrane-hack on a real X server (run under run_xvfb.sh), with the built-in
# film, in windows that another program made (x_test_window, which holds the
# button presses on its window as an idle daemon may):
#   1. --window-id: the sprite inside the window and nothing outside it, the
#      child covering all of it; clicks and keys still reach the window's
#      owner and do not end the saver; the cursor is not hidden; the frames
#      per second in the corner;
#   2. the window shrinks and grows: the sprite's range follows it;
#   3. SIGTERM: status 0, the child window gone (the time it took is printed);
#   4. a preview window of 200 x 150;
#   5. --root with XSCREENSAVER_WINDOW: that window;
#   6. --root without it: the root window;
#   7. neither: a window of its own, which follows its size and ends with q;
#   8. a window that does not exist: status 1 and why;
#   9. named vistrane as an idle daemon runs it, with the daemons' standard
#      options: -display chooses the X server, the rest are ignored;
#      messages name it vistrane.
set -euo pipefail
[ -n "${VISTRANE_TEST_TRACE:-}" ] && set -x
hack=$1
helper=$2
. "$(dirname "$0")/e2e_lib.sh"
e2e_start vistrane-hack
helper_pid=""
e2e_also_cleanup='[ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null || true; exec 7>&- 2>/dev/null || true'
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && grep -v '"Step"' "$work/trace" | tail -n 15 >&2; exit 1; }

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"
unset XSCREENSAVER_WINDOW

# ---- the other program's window -------------------------------------------

# Makes the window (x_test_window GEOMETRY); its identifier goes to win.
open_window() {
  stop_window
  rm -f "$work/commands" "$work/answers"
  mkfifo "$work/commands"
  : >"$work/answers"
  "$helper" --geometry "$1" --colour 2040C0 <"$work/commands" >"$work/answers" &
  helper_pid=$!
  exec 7>"$work/commands"
  wait_until test -s "$work/answers" || true
  win=$(head -n 1 "$work/answers")
  [[ $win == 0x* ]] || fail "x_test_window gave no window"
}

stop_window() {
  if [ -n "$helper_pid" ]; then
    echo quit >&7 || true
    exec 7>&-
    wait "$helper_pid" 2>/dev/null || true
    helper_pid=""
  fi
}

answered_after() { [ "$(wc -l <"$work/answers")" -gt "$1" ]; }

# Sends a command to x_test_window and prints its answer.
ask() {
  local before
  before=$(wc -l <"$work/answers")
  echo "$1" >&7
  wait_until answered_after "$before" || true
  tail -n 1 "$work/answers"
}

# ---- the saver -------------------------------------------------------------

steps() { grep -c '"fn":"Step"' "$work/trace" || true; }
steps_at_least() { [ "$(steps)" -ge "$1" ]; }
display_changes_at_least() { [ "$(grep -c '"msg":"WM_DISPLAYCHANGE"' "$work/trace" || true)" -ge "$1" ]; }

# Starts vistrane-hack with these arguments and waits for its first ticks.
start() {
  : >"$work/trace"
  VISTRANE_TRACE=motion,msg,window,gdi VISTRANE_TRACE_FILE="$work/trace" "$hack" "$@" 2>"$work/stderr" &
  pid=$!
  wait_drawn || fail "vistrane-hack $*: no ticks, or it ended first: $(cat "$work/stderr")"
}


# SIGTERM, and how long the end took, in milliseconds, into ms.
terminate() {
  local t0
  t0=$(date +%s%N)
  kill -TERM "$pid"
  finish
  ms=$((($(date +%s%N) - t0) / 1000000))
}


# ---- pictures ----------------------------------------------------------------

shot() { xwd -root -silent | convert xwd:- png:"$work/shot.png"; }
# What is not black, as W H X Y (0 0 0 0 when everything is black).
drawn() {
  local box
  box=$(convert "$work/shot.png" -format '%@' info:)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "0 0 0 0"; return; }
  if [ "$(convert "$work/shot.png" -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" = 0 ]; then
    echo "0 0 0 0"
  else
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
  fi
}
# Pixels of this colour in the shot (or in a part: WxH+X+Y).
count_colour() {
  local img="$work/shot.png"
  [ -n "${2:-}" ] && { convert "$img" -crop "$2" +repage "$work/part.png"; img="$work/part.png"; }
  convert "$img" -fill black +opaque "#$1" -fill white -opaque "#$1" -format '%[fx:round(mean*w*h)]' info:
}
# The sprite is on the screen, all of it inside the rectangle X Y W H, and
# the window's own colour shows nowhere (the child covers all of the window).
expect_inside() {
  local x=$1 y=$2 w=$3 h=$4 what=$5 dw dh dx dy
  read -r dw dh dx dy <<<"$(drawn)"
  [ "$dw" -gt 0 ] || fail "$what: nothing drawn"
  [ "$dx" -ge "$x" ] && [ "$dy" -ge "$y" ] && [ $((dx + dw)) -le $((x + w)) ] && [ $((dy + dh)) -le $((y + h)) ] ||
    fail "$what: drawn ${dw}x${dh}+${dx}+${dy}, outside ${w}x${h}+${x}+${y}"
  [ "$(count_colour 2040C0)" = 0 ] || fail "$what: the window's own colour shows ($(count_colour 2040C0) pixels)"
}

# The sprite's positions (x y, one a line) after the trace's Nth line (1 by
# default) that holds the text.
positions_after() {
  awk -v text="$1" -v n="${2:-1}" '
    index($0, text) { seen++ }
    seen >= n && /"fn":"Step"/ {
      match($0, /"pos":\[-?[0-9]+,-?[0-9]+\]/)
      p = substr($0, RSTART + 7, RLENGTH - 8)
      sub(",", " ", p)
      print p
    }' "$work/trace"
}
# Every position after the text's Nth line lies within 0..MAXX, 0..MAXY.
expect_within() {
  local text=$1 maxx=$2 maxy=$3 what=$4 nth=${5:-1} n=0 x y
  while read -r x y; do
    n=$((n + 1))
    [ "$x" -ge 0 ] && [ "$x" -le "$maxx" ] && [ "$y" -ge 0 ] && [ "$y" -le "$maxy" ] || fail "$what: position $x $y beyond $maxx $maxy"
  done < <(positions_after "$text" "$nth")
  [ "$n" -gt 0 ] || fail "$what: no step"
}

children() { xwininfo -id "$1" -children | sed -n -E 's/^ *([0-9]+) child(ren)?[:.]?.*/\1/p' | head -n 1; }
child_of() { xwininfo -id "$1" -children | grep -m 1 '"vistrane"' | awk '{print $1}'; }

# ---- 1. --window-id ----------------------------------------------------------
open_window 400x300+100+100
start --window-id "$win" --bouncing --fps
sleep 1.3  # a second of ticks for the frames per second
shot
expect_inside 100 100 400 300 "--window-id"
[ "$(count_colour FFFFFF 60x30+100+370)" -gt 0 ] || fail "no frames per second in the lower left corner"
child=$(child_of "$win")
[ -n "$child" ] || fail "no child window in $win"
# The child takes no input: presses go on to the window's owner.
xwininfo -id "$child" -events | sed -n '/Someone wants/,/Do not propagate/p' | grep -E -q 'KeyPress|ButtonPress|PointerMotion' &&
  fail "the child selects input: $(xwininfo -id "$child" -events)"
# (The layer itself makes one WM_MOUSEMOVE as the window appears.)
moves=$(grep -c '"msg":"WM_MOUSEMOVE"' "$work/trace" || true)
xdotool mousemove 300 250
xdotool click 1
xdotool key a
[ "$(ask events)" = "buttons 1 keys 1" ] || fail "the window's owner got: $(ask events)"
[ "$(ask cursor)" = "cursor shown" ] || fail "the cursor is hidden over the window"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "input ended vistrane-hack"
grep -q '"msg":"WM_CLOSE"' "$work/trace" && fail "input asked vistrane-hack to close"
grep -q '"msg":"WM_KEYDOWN"\|"msg":"WM_LBUTTONDOWN"' "$work/trace" && fail "the program saw input"
[ "$(grep -c '"msg":"WM_MOUSEMOVE"' "$work/trace" || true)" = "$moves" ] || fail "the program saw the pointer move"

# ---- 2. the window shrinks, then grows ------------------------------------------
# The built-in film is 96 x 64: a range of 0..104 x 0..86 in 200 x 150.
ask "resize 200 150" >/dev/null
wait_for '"msg":"WM_DISPLAYCHANGE"' || fail "no WM_DISPLAYCHANGE after the window shrank"
before=$(steps)
wait_while_running steps_at_least $((before + 5)) || fail "no ticks after the window shrank"
shot
expect_inside 100 100 200 150 "after shrinking"
expect_within WM_DISPLAYCHANGE 104 86 "after shrinking"

ask "resize 500 400" >/dev/null
wait_while_running display_changes_at_least 2 || fail "no WM_DISPLAYCHANGE after the window grew"
# In 500 x 400 the range is 0..404 x 0..336; the sprite goes beyond the old
# one within a few seconds, whatever its heading.
grown() { [ -n "$(positions_after WM_DISPLAYCHANGE 2 | awk '$1 > 104 || $2 > 86' | head -n 1)" ]; }
wait_while_running grown || fail "the sprite stayed in the old range after the window grew"
expect_within WM_DISPLAYCHANGE 404 336 "after growing" 2
shot
expect_inside 100 100 500 400 "after growing"

# ---- 3. SIGTERM ------------------------------------------------------------------
terminate
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
grep -q '"fn":"Signal"' "$work/trace" || fail "the signal is not in the trace"
grep -q '"fn":"PostQuitMessage","t":[0-9]*,"code":0' "$work/trace" || fail "no quit with code 0"
[ "$(children "$win")" = 0 ] || fail "the child window stayed: $(xwininfo -id "$win" -children)"
echo "SIGTERM to exit: $ms ms"

# ---- 4. a preview window ----------------------------------------------------------
open_window 200x150+600+500
start --window-id "$win"
shot
expect_inside 600 500 200 150 "a 200 x 150 preview"
expect_within SDL_CreateWindowFrom 104 86 "a 200 x 150 preview"
terminate
[ "$rc" = 0 ] || fail "exit status of the preview after SIGTERM: $rc"

# ---- 5. --root with XSCREENSAVER_WINDOW ----------------------------------------------
open_window 300x200+50+400
XSCREENSAVER_WINDOW=$win start --root
shot
expect_inside 50 400 300 200 "--root with XSCREENSAVER_WINDOW"
[ -n "$(child_of "$win")" ] || fail "--root with XSCREENSAVER_WINDOW: no child in $win"
terminate
[ "$rc" = 0 ] || fail "exit status of --root after SIGTERM: $rc"
stop_window

# ---- 6. --root without it: the root window ---------------------------------------------
start -root
xwininfo -root -children | grep '"vistrane"' | grep -q '1024x768+0+0' || fail "no screen-sized window in the root: $(xwininfo -root -children)"
shot
read -r dw _ _ _ <<<"$(drawn)"
[ "$dw" -gt 0 ] || fail "--root: nothing drawn"
terminate
[ "$rc" = 0 ] || fail "exit status of -root after SIGTERM: $rc"

# ---- 7. a window of its own ---------------------------------------------------------------
start --wandering
own_window() { own=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) && [ -n "$own" ]; }
wait_while_running own_window || fail "no window of its own"
eval "$(xdotool getwindowgeometry --shell "$own")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "its own window is ${WIDTH}x${HEIGHT}"
xdotool windowsize "$own" 300 200
wait_for '"msg":"WM_DISPLAYCHANGE"' || fail "its own window's new size did not reach the program"
before=$(steps)
wait_while_running steps_at_least $((before + 3)) || fail "no ticks after its own window's new size"
expect_within WM_DISPLAYCHANGE 220 152 "its own window, 300 x 200"
# Only the press: the window is gone before a release could reach it.
xdotool keydown --window "$own" q
finish
[ "$rc" = 0 ] || fail "exit status after q: $rc"

# ---- 8. no such window ------------------------------------------------------------------------
rc=0
"$hack" --window-id 0x7ffffff0 >"$work/out" 2>"$work/stderr" || rc=$?
[ "$rc" = 1 ] || fail "a window that does not exist: status $rc"
grep -q "there is no window 0x7ffffff0" "$work/stderr" || fail "a window that does not exist: $(cat "$work/stderr")"

# ---- 9. as an idle daemon starts it: named vistrane, the standard options -------------------
mkdir -p "$work/libexec"
cp "$hack" "$work/libexec/vistrane"
daemon_hack=$work/libexec/vistrane
display=$DISPLAY
unset DISPLAY
hack=$daemon_hack start -root -mono -install -noinstall -visual default -delay 10000 -no-fps -pair \
  -display "$display" -geometry 640x480 -fg white -bg black -sync
export DISPLAY=$display
xwininfo -root -children | grep '"vistrane"' | grep -q '1024x768+0+0' || fail "-display: no screen-sized window in the root"
terminate
[ "$rc" = 0 ] || fail "exit status with the standard options after SIGTERM: $rc"
rc=0
"$daemon_hack" --zoom 3 -mono x >"$work/out" 2>"$work/stderr" || rc=$?
[ "$rc" = 2 ] || fail "an unknown option: status $rc"
[ "$(head -n 1 "$work/stderr")" = "vistrane: The following arguments were not expected: --zoom 3 x" ] ||
  fail "an unknown option: $(cat "$work/stderr")"
[ "$("$daemon_hack" --version)" = "$("$hack" --version | sed 's/^vistrane-hack /vistrane /')" ] ||
  fail "--version: $("$daemon_hack" --version)"

echo "vistrane-hack: all checks passed"
