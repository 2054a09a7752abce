#!/usr/bin/env bash
# vistrane /s on a Wayland compositor with two outputs side by side, the
# first at 0,0 (run under run_sway.sh, run_kwin.sh or run_mutter.sh
# [--shell]), with the built-in film and input from the compositor's own
# kind of virtual devices:
#   - both outputs black, the sprite on the first alone (gnome-shell: the
#     Activities overview, open as it starts, left for the saver; sway: both
#     windows known by the program's class);
#   - with the pointer resting on the second output at the start, a nudge
#     of one pixel leaves the saver running (it is where the first movement
#     finds the pointer), 3 pixels more too, a fourth ends it;
#   - a key sent right after the first picture (and the keyboard) ends it,
#     so does one already down as it starts and let go after, and a click,
#     each with status 0;
#   - the second output switched off and on again while it runs (sway: an
#     output added): the saver goes on and covers it; SIGTERM then ends it
#     with status 0;
#   - the compositor logged no warning while the saver ran.
# sway also: the first output's new size reaches the program as
# WM_DISPLAYCHANGE, a key from wtype ends the saver, and swayidle starts it.
# Usage: wayland_saver_test.sh sway VISTRANE WL_INPUT
#        wayland_saver_test.sh kwin VISTRANE KWIN_INPUT KWIN_OUTPUTS
#        wayland_saver_test.sh mutter|gnome-shell VISTRANE
set -euo pipefail
kind=$1
vistrane=$2
input_tool=${3:-}
outputs_tool=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
e2e_start "wayland-$kind"
fail() {
  echo "FAIL ($kind): $*" >&2
  [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2
  exit 1
}

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"
export SDL_VIDEODRIVER=wayland

# The outputs: names and sizes (kwin's virtual backend makes both one size).
case $kind in
  sway) first=HEADLESS-1 second=HEADLESS-2 second_size=1024x768 ;;
  kwin) first=Virtual-0 second=Virtual-1 second_size=1280x800 ;;
  mutter | gnome-shell) first=Meta-0 second=Meta-1 second_size=1024x768 ;;
  *) echo "usage: $0 sway|kwin|mutter|gnome-shell VISTRANE [TOOLS...]" >&2; exit 2 ;;
esac
second_rect=$second_size+1280+0

# The input device, kept open for the whole run.
e2e_input "$kind" "$input_tool"
e2e_also_cleanup='kill $input_pid ${idle_pid:-} 2>/dev/null || true'
[ "$kind" = sway ] && input extent 2304 800

shot() {
  case $kind in
    sway) grim ${2:+-o "$2"} "$1" ;;
    kwin) "$here/kwin_shot.py" "$@" ;;
    *) "$here/mutter_shot.py" "$@" ;;
  esac
}
output() {
  case $kind in
    sway) swaymsg output "$2" "$1" >/dev/null ;;
    kwin) "$outputs_tool" "$1" "$2" ;;
    *) "$here/mutter_monitors.py" "$1" "$2" ;;
  esac
}

# What the compositor logged before the saver first ran is not the saver's.
log_start=$(wc -l <"$COMPOSITOR_LOG")

# Starts the saver (with the pointer at X, Y) and waits for its first
# pictures; "first" waits for the first picture alone, "nowait" for
# nothing.
start() {
  input move "$1" "$2"
  : >"$work/trace"
  VISTRANE_TRACE=motion,cursor,msg,gdi,window VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s &
  pid=$!
  case ${3:-} in
    first) wait_for '"fn":"Present"' || fail "vistrane did not draw" ;;
    nowait) ;;
    *) wait_drawn || fail "vistrane did not draw" ;;
  esac
}

brightest() { convert "$work/shot.png" -crop "$1" +repage -format '%[max]' info:; }
# What is not black on the first output: the sprite's box, "W H".
sprite_box() { convert "$work/shot.png" -crop 1280x800+0+0 +repage -trim -format '%w %h' info: 2>/dev/null; }
sprite_alone() {
  local w h
  read -r w h <<<"$(sprite_box)"
  [ "$w" -ge 48 ] && [ "$w" -le 104 ] && [ "$h" -ge 32 ] && [ "$h" -le 72 ]
}
# Until both outputs show what the saver shows (windows appear up to 2 s
# after they are made on a loaded machine).
shows_saver() { shot "$work/shot.png" && [ "$(brightest "$second_rect")" = 0 ] && sprite_alone; }
closed() { grep -q '"msg":"WM_CLOSE"' "$work/trace"; }
# Waits for the program to read the pointer at X, Y.
position() { wait_for "\"fn\":\"GetCursorPos\",\"t\":[0-9]*,\"x\":$1,\"y\":$2}" || fail "the pointer did not reach $1, $2"; }
overview() {
  gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.freedesktop.DBus.Properties.Get \
    org.gnome.Shell OverviewActive | grep -q true
}

# 1. Black on both outputs, the sprite on the first; the pointer resting
#    on the second output from the start.
if [ "$kind" = gnome-shell ]; then overview || fail "gnome-shell did not start in the overview"; fi
start 1500 300
wait_until shows_saver || fail "not black with the sprite: second output $(brightest "$second_rect"), sprite $(sprite_box)"
grep -q '"fn":"SDL_Init".*"driver":"wayland".*"monitors":2' "$work/trace" || fail "not on Wayland with two outputs"
if [ "$kind" = sway ]; then
  # Both windows are known to the compositor by the program's class.
  app_ids=$(swaymsg -t get_tree -r | jq -r --argjson pid "$pid" '[.. | objects | select(.pid? == $pid) | .app_id] | join(" ")')
  [ "$app_ids" = "vistrane vistrane" ] || fail "the saver's windows' app_id: \"$app_ids\""
fi
if [ "$kind" = gnome-shell ]; then ! overview || fail "the overview is still open"; fi

# 2. A nudge of one pixel is the first movement: it only tells where the
#    pointer is. 3 pixels from there, still running; 4, the end.
input rel 1 0
position 1501 300
input rel 2 1
position 1503 301
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "a move of 3 pixels (after a nudge of one) ended the saver"
closed && fail "a move of 3 pixels (after a nudge of one) asked to close"
input rel 0 1
finish
[ "$rc" = 0 ] || fail "exit status after a 4-pixel move: $rc"
closed || fail "no WM_CLOSE after a 4-pixel move"

# 3. A key right after the first picture, once the saver's windows have
#    the keyboard (one pressed and let go before that is the compositor's
#    to give elsewhere); a key already down as the saver starts, let go once
#    its windows have the keyboard (the compositor tells of it only as one
#    of them takes the keyboard); a click.
start 600 400 first
wait_until grep -q '"fn":"FocusGained"' "$work/trace" || fail "the saver's windows did not get the keyboard"
input key 30
finish
[ "$rc" = 0 ] || fail "exit status after a key: $rc"
grep -q '"msg":"WM_KEYDOWN"' "$work/trace" || fail "the key is not in the trace"
input keydown 31
start 600 400 nowait
wait_until grep -q '"fn":"FocusGained"' "$work/trace" || fail "the saver's windows did not get the keyboard"
input keyup 31
finish
[ "$rc" = 0 ] || fail "exit status after a key held as the saver started: $rc"
grep -q '"fn":"KeyHeld","t":[0-9]*,"vk":83}' "$work/trace" || fail "the key held as the saver started (s) was not taken"
grep -q '"msg":"WM_KEYDOWN"' "$work/trace" || fail "the key held as the saver started is not in the trace"
start 600 400
input click 1
finish
[ "$rc" = 0 ] || fail "exit status after a click: $rc"
grep -q '"msg":"WM_LBUTTONDOWN"' "$work/trace" || fail "the click is not in the trace"

# 4. The second output switched off and on again: covered again (sway,
#    whose headless outputs stay on: one added is covered, and the first
#    output's new size reaches the program); SIGTERM.
start 600 400
covered() { shot "$work/out.png" "$1" && [ "$(convert "$work/out.png" -format '%[max]' info:)" = 0 ]; }
if [ "$kind" = sway ]; then
  swaymsg create_output >/dev/null
  added=$(swaymsg -t get_outputs -r | jq -r 'map(select(.name != "HEADLESS-1" and .name != "HEADLESS-2")) | .[0].name')
  wait_until covered "$added" || fail "the added output $added is not covered"
  wait_for '"fn":"MonitorsChanged"' || fail "the new layout is not in the trace"
  swaymsg output HEADLESS-1 mode 1024x768 >/dev/null
  wait_for '"msg":"WM_DISPLAYCHANGE"' || fail "no WM_DISPLAYCHANGE after the first output's new size"
  grep -q '"fn":"ResizeScreen","t":[0-9]*,"w":1024,"h":768' "$work/trace" || fail "the screen did not take the first output's new size"
else
  output disable "$second"
  wait_for '"fn":"MonitorsChanged"' || fail "the output's going is not in the trace"
  output enable "$second"
  wait_until covered "$second" || fail "$second, switched on again, is not covered"
  [ "$(grep -c '"fn":"MonitorsChanged"' "$work/trace")" -ge 2 ] || fail "the output's coming back is not in the trace"
fi
kill -0 "$pid" 2>/dev/null || fail "the saver ended as the outputs changed"
closed && fail "a change of the outputs asked to close"
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
grep -q '"fn":"PostQuitMessage","t":[0-9]*,"code":0' "$work/trace" || fail "no quit with code 0"

# 5. Nothing of the saver's in the compositor's log: mutter's and
#    gnome-shell's warnings and criticals, kwin's complaints of its clients,
#    wlroots' errors. Left out, as no client's doing: kwin reads its tiles'
#    settings for every output that comes, and finds none for the virtual
#    ones; mutter 43 fails assertions as it moves a full-screen window off
#    a monitor that goes, and as it raises a window that asks to be full
#    screen before it first shows while other windows are stacked (it
#    stacks a window only once it has shown it), as full-screen windows
#    of SDL and GTK do; it carries on. gnome-shell stores its state in
#    dconf, whose service the tests' private session bus does not start.
ignore='^$'
case $kind in
  sway) warning='\[ERROR\]' ;;
  kwin) warning='kwin_[a-z_]*: |^kf\.|^qt\.' ignore='Parse error in tiles configuration' ;;
  *)
    warning='WARNING \*\*|CRITICAL \*\*|[Ww]arning:'
    ignore="meta_window_set_stack_position_no_sync: assertion 'window->stack_position >= 0'"
    ignore+="|meta_monitor_manager_get_logical_monitor_from_number: assertion|meta_workspace_get_work_area_for_monitor: assertion 'logical_monitor != NULL'"
    ignore+="|dconf-WARNING \*\*: .*failed to commit changes to dconf: .*ca\.desrt\.dconf was not provided"
    ;;
esac
tail -n +"$((log_start + 1))" "$COMPOSITOR_LOG" | grep -Ev "$ignore" >"$work/log" || true
if grep -E "$warning" "$work/log" >"$work/warnings"; then
  fail "the compositor logged while the saver ran: $(head -n 5 "$work/warnings")"
fi

if [ "$kind" = sway ]; then
  # 6. A key from wtype (a keyboard of its own, which is the seat's for a
  #    moment before it has a keymap: SDL must not crash on that).
  start 600 400
  wtype -s 500 a
  finish
  [ "$rc" = 0 ] || fail "exit status after a key from wtype: $rc"
  grep -q '"msg":"WM_KEYDOWN"' "$work/trace" || fail "the key from wtype is not in the trace"
  # 7. Started by swayidle after an idle second; a key ends it.
  swaymsg output HEADLESS-1 mode 1280x800 >/dev/null
  : >"$work/trace"
  VISTRANE_TRACE=msg,gdi VISTRANE_TRACE_FILE="$work/trace" swayidle -w timeout 1 "$vistrane /s" 2>"$work/swayidle.log" &
  idle_pid=$!
  wait_for '"fn":"Present"' || fail "swayidle did not start the saver"
  wait_until shows_saver || fail "the saver started by swayidle did not show"
  input key 30
  wait_until grep -q '"fn":"PostQuitMessage","t":[0-9]*,"code":0' "$work/trace" || fail "the key did not end the saver started by swayidle"
  kill "$idle_pid"
  wait "$idle_pid" 2>/dev/null || true
  idle_pid=""
fi

echo "vistrane /s on $kind: all checks passed"
