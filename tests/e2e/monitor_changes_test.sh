#!/usr/bin/env bash
# vistrane /s while the monitors change under it (run under
# run_xorg_dummy.sh: DUMMY0 1280x800 at 0,0, the primary, and DUMMY1
# 1024x768 at 1280,0), with a red root window:
#   monitor_changes_test.sh VISTRANE [STORMS] [CHANGES]
#   - another monitor made the primary, and a monitor added to the left of
#     the primary (which moves it to the right), are no input: the saver
#     runs on, and the pointer's place stays where the program saw it (a
#     3-pixel move from its first position leaves it running, a 4-pixel
#     one ends it);
#   - the monitor under the pointer switched off (the second one, or the
#     primary, at a place that the monitor left keeps or not) is no input,
#     although the X server moves the pointer onto the monitor left: the
#     program's cursor stays where it was, 3 pixels from there leave the
#     saver running, 4 end it;
#   - STORMS storms (6 unless given) of CHANGES changes each (12 unless
#     given): the second monitor switched off and on, to the right or the
#     left, the primary switched, the primary's size changed, with gaps of
#     0 to 150 ms; after each, within a second or so, the saver's windows
#     are exactly the monitors (one on each, none elsewhere, each monitor
#     black at its corners), and the saver still runs.
set -euo pipefail
vistrane=$1
storms=${2:-6}
changes=${3:-12}
. "$(dirname "$0")/e2e_lib.sh"
e2e_start monitor-changes
# A failure tells how the saver ended, if it did, and what it read of the
# pointer, the monitors and the focus on the way.
fail() {
  echo "FAIL: $*" >&2
  if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
    local status=0
    wait "$pid" || status=$?
    echo "vistrane ended with status $status" >&2
  fi
  if [ -f "$work/trace" ]; then
    grep -vE '"ch":"(gdi|motion)"' "$work/trace" | tail -n 30 >&2
    echo "-- the pointer, the monitors, the focus and the end:" >&2
    grep -E 'GetCursorPos|Pointer|CursorMoved|Monitors|ScreenMoved|Focus|WM_ACTIVATE"|WM_KEYDOWN|BUTTONDOWN|WM_CLOSE|XError|SDL_QUIT' "$work/trace" | tail -n 40 >&2
  fi
  exit 1
}

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"
xsetroot -solid red
restore() { xrandr --output DUMMY0 --primary --mode 1280x800_60 --pos 0x0 --output DUMMY1 --mode 1024x768_60 --pos 1280x0 >/dev/null 2>&1 || true; }
e2e_also_cleanup=restore

. "$(dirname "$0")/x11_monitors_lib.sh"
running() { kill -0 "$pid" 2>/dev/null && ! grep -q '"msg":"WM_CLOSE"' "$work/trace"; }

# The monitors as RandR has them and the saver's visible windows, each as
# "W H X Y", sorted.
monitors() { xrandr --listmonitors | sed -nE 's|^ *[0-9]+: [+*]*[^ ]+ ([0-9]+)/[0-9]+x([0-9]+)/[0-9]+\+(-?[0-9]+)\+(-?[0-9]+).*|\1 \2 \3 \4|p' | sort; }
windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "$WIDTH $HEIGHT $X $Y"
  done | sort
}
# Every monitor black a pixel inside each corner (the sprite is far smaller
# than any monitor, and keeps off the corners' pixels most of the time: one
# corner of the primary may show it).
corners_black() {
  local w h x y lit=0 c
  xwd -root -silent | convert xwd:- png:"$work/shot.png"
  while read -r w h x y; do
    for c in "$((x + 1)),$((y + 1))" "$((x + w - 2)),$((y + 1))" "$((x + 1)),$((y + h - 2))" "$((x + w - 2)),$((y + h - 2))"; do
      [ "$(convert "$work/shot.png" -format "%[hex:p{$c}]" info:)" = 000000 ] || lit=$((lit + 1))
    done
  done < <(monitors)
  [ "$lit" -le 1 ]
}
covers_exact() { [ "$(windows)" = "$(monitors)" ] && corners_black; }

# 1. Another primary, then a monitor to the left of the primary.
start 600 400
read -r x0 y0 <<<"$(first_position)"
xrandr --output DUMMY1 --primary
sleep 1.5
running || fail "the saver ended when another monitor became the primary"
xrandr --output DUMMY1 --left-of DUMMY0
E2E_WAIT=5 wait_until covers_exact || fail "after a monitor to the left: windows $(windows | tr '\n' ';') monitors $(monitors | tr '\n' ';')"
sleep 1.5
running || fail "the saver ended when a monitor came to the left of the primary"
xdotool mousemove_relative 2 1
wait_for "\"fn\":\"GetCursorPos\",\"t\":[0-9]*,\"x\":$((x0 + 2)),\"y\":$((y0 + 1))" || fail "the 3-pixel move is not 3 pixels from the first position $x0,$y0"
sleep 0.3
running || fail "a 3-pixel move ended the saver after the monitors changed"
xdotool mousemove_relative 0 1
finish
[ "$rc" = 0 ] || fail "exit status after a 4-pixel move: $rc"
restore

# 2. The monitor under the pointer goes: pointer, monitor switched off, and
# the way the 3 and 4 pixels go (towards the monitor left: the pointer
# cannot leave it).
rows=("1500 300 DUMMY1 -1 -1" "600 400 DUMMY0 1 1" "1200 700 DUMMY0 -1 -1")
for row in "${rows[@]}"; do
  read -r px py output sx sy <<<"$row"
  start "$px" "$py"
  read -r x0 y0 <<<"$(first_position)"
  [ "$x0 $y0" = "$px $py" ] || fail "the first position at $px,$py: $x0,$y0"
  xrandr --output "$output" --off
  E2E_WAIT=5 wait_until covers_exact || {
    running || fail "the saver ended when $output went with the pointer at $px,$py"
    fail "after $output went: windows $(windows | tr '\n' ';') monitors $(monitors | tr '\n' ';')"
  }
  sleep 0.5
  running || fail "the saver ended when $output went with the pointer at $px,$py (now $(xdotool getmouselocation))"
  xdotool mousemove_relative -- "$((2 * sx))" "$sy"
  wait_for "\"fn\":\"GetCursorPos\",\"t\":[0-9]*,\"x\":$((x0 + 2 * sx)),\"y\":$((y0 + sy))" ||
    fail "after $output went, the 3-pixel move is not 3 pixels from the first position $x0,$y0"
  sleep 0.3
  running || fail "a 3-pixel move ended the saver after $output went"
  xdotool mousemove_relative -- 0 "$sy"
  finish
  [ "$rc" = 0 ] || fail "exit status after a 4-pixel move once $output went: $rc"
  restore
  E2E_WAIT=5 wait_until eval '[ "$(monitors | wc -l)" = 2 ]' || fail "the monitors did not come back"
done

# 3. Storms of changes.
start 600 400
total=0
for storm in $(seq 1 "$storms"); do
  for _ in $(seq 1 "$changes"); do
    case $((RANDOM % 6)) in
      0) xrandr --output DUMMY1 --off ;;
      1) xrandr --output DUMMY1 --mode 1024x768_60 --right-of DUMMY0 ;;
      2) xrandr --output DUMMY1 --mode 1024x768_60 --left-of DUMMY0 ;;
      3) xrandr --output DUMMY1 --primary ;;
      4) xrandr --output DUMMY0 --primary ;;
      5) xrandr --output DUMMY0 --mode "$([ $((RANDOM % 2)) = 0 ] && echo 1024x768 || echo 1280x800_60)" ;;
    esac >/dev/null 2>&1 || true
    total=$((total + 1))
    sleep "0.$(printf '%03d' $((RANDOM % 150)))"
  done
  E2E_WAIT=5 wait_until covers_exact || fail "after storm $storm: windows $(windows | tr '\n' ';') monitors $(monitors | tr '\n' ';')"
  running || fail "the saver ended in storm $storm"
done
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
echo "monitor changes: all checks passed ($total changes in $storms storms)"
