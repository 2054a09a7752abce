#!/usr/bin/env bash
# The tests' own tools on kwin and mutter (run under run_kwin.sh -n 3 -s
# 800x600, or run_mutter.sh -m 1280x800 -m 1024x768 -m 640x480):
#   - every kind of input (absolute and relative moves, a button, a key)
#     reaches the compositor: each one ends an idle time that the
#     compositor itself reports (kwin: its idle protocol, through swayidle;
#     mutter: its idle monitor's GetIdletime);
#   - a screenshot of the whole layout and one of the third output have
#     their sizes.
# Usage: compositor_tools_test.sh kwin KWIN_INPUT | compositor_tools_test.sh mutter
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kind=$1
. "$here/e2e_lib.sh"
e2e_start "tools-$kind"
fail() { echo "FAIL ($kind): $*" >&2; cat "$work/input.log" >&2 || true; exit 1; }

idle_pid=""
case $kind in
  kwin) whole=2400x600 one=800x600 third=Virtual-2 ;;
  mutter) whole=2944x800 one=640x480 third=Meta-2 ;;
  *) echo "usage: $0 kwin KWIN_INPUT | mutter" >&2; exit 2 ;;
esac
e2e_input "$kind" "${2:-}"
e2e_also_cleanup='kill $input_pid ${idle_pid:-} 2>/dev/null || true'

# The compositor's idle time, and whether an input ended it.
if [ "$kind" = kwin ]; then
  : >"$work/idle"
  swayidle -w timeout 1 "echo idle >>$work/idle" resume "echo resumed >>$work/idle" 2>"$work/swayidle.log" &
  idle_pid=$!
  idled() { [ "$(grep -c idle "$work/idle")" -ge "$1" ]; }
  resumed() { [ "$(grep -c resumed "$work/idle")" -ge "$1" ]; }
else
  idletime() {
    gdbus call --session -d org.gnome.Mutter.IdleMonitor -o /org/gnome/Mutter/IdleMonitor/Core \
      -m org.gnome.Mutter.IdleMonitor.GetIdletime | sed 's/.* \([0-9]*\),)$/\1/'
  }
  idled() { [ "$(idletime)" -ge 1000 ]; }
  resumed() { [ "$(idletime)" -lt 1000 ]; }
fi

n=0
for command in "move 300 200" "rel 7 -5" "click 1" "button 3 down" "button 3 up" "key 30" "keydown 42" "keyup 42"; do
  n=$((n + 1))
  wait_until idled $n || fail "no idle time before $command"
  input "$command"
  wait_until resumed $n || fail "$command did not reach the compositor"
done

shot() { if [ "$kind" = kwin ]; then "$here/kwin_shot.py" "$@"; else "$here/mutter_shot.py" "$@"; fi; }
shot "$work/whole.png" || fail "no screenshot of the layout"
[ "$(identify -format '%wx%h' "$work/whole.png")" = "$whole" ] || fail "the layout's screenshot is $(identify -format '%wx%h' "$work/whole.png"), not $whole"
shot "$work/one.png" "$third" || fail "no screenshot of $third"
[ "$(identify -format '%wx%h' "$work/one.png")" = "$one" ] || fail "$third's screenshot is $(identify -format '%wx%h' "$work/one.png"), not $one"

echo quit >&5
wait "$input_pid" || fail "the input client ended with status $?"
input_pid=""
echo "$kind's input and screenshots: all checks passed"
