#!/usr/bin/env bash
# What holds vistrane-idle back, on a real session, with real input and a
# saver that only notes its starts (idle_watch_test.sh runs the real one):
#
#   run_xvfb.sh    idle_inhibitors_test.sh x11    VISTRANE_IDLE
#   run_sway.sh    idle_inhibitors_test.sh sway   VISTRANE_IDLE WL_INPUT   WL_IDLE_INHIBIT
#   run_kwin.sh    idle_inhibitors_test.sh kwin   VISTRANE_IDLE KWIN_INPUT WL_IDLE_INHIBIT
#   run_mutter.sh  idle_inhibitors_test.sh mutter VISTRANE_IDLE
#
# With a timeout of 2 s, each "hold" below sends a key, waits more than
# twice the timeout and checks that no saver started; each "let go" checks
# that one starts after it:
#   - sway, kwin: a window that holds Wayland's idle inhibitor (the
#     compositor then sends no idle event, and the watcher, hearing
#     nothing, starts nothing and does not wake to look: 5 context
#     switches at most); destroying the inhibitor lets go, and so does the
#     window's end;
#   - kwin: Plasma's workspace (a stand-in owning org.freedesktop.ScreenSaver
#     and PowerDevil's policy agent): the watcher leaves the name to it,
#     also when the workspace takes it later (XDG_CURRENT_DESKTOP=KDE), and
#     reads a player's inhibition from the policy agent (HasInhibition 4,
#     asked once, then again at InhibitionsChanged); a sleep-only
#     inhibition (1) does not hold;
#   - mutter: GNOME's session manager (a stand-in): an inhibitor with the
#     idle flag (8) holds, through mutter's own idle watches, which follow
#     the manager's InhibitedActions, and through the watcher's own
#     IsInhibited 8 where the manager does not announce that property
#     (asked once, then again at InhibitorRemoved); a suspend-only one (4)
#     does not hold (mutter 43 offers no Wayland idle inhibitor: on GNOME
#     players inhibit through the session manager);
#   - x11: logind (a stand-in on a private system bus, reached through
#     DBUS_SYSTEM_BUS_ADDRESS) with the real systemd-inhibit: --what=idle
#     holds (BlockInhibited asked once, then again at PropertiesChanged)
#     until its command ends or it is killed, --what=sleep does not; when
#     the system bus goes, the watcher goes on without it.
set -euo pipefail
kind=$1
idle=$2
input_client=${3:-}
inhibit_client=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
e2e_start "idle-inhibit-$kind"
fail() {
  echo "FAIL ($kind): $*" >&2
  for f in "$work"/*.log; do echo "--- $(basename "$f"):" >&2; cat "$f" >&2; done
  exit 1
}
case $kind in x11 | sway | kwin | mutter) ;; *) echo "usage: $0 x11|sway|kwin|mutter VISTRANE_IDLE [INPUT] [WL_IDLE_INHIBIT]" >&2; exit 2 ;; esac
timeout=2
unset XDG_CURRENT_DESKTOP

input_pid=""
idle_pid=""
standin_pid=""
bus_pid=""
player_pid=""
e2e_also_cleanup='kill ${idle_pid:-} ${standin_pid:-} ${player_pid:-} ${input_pid:-} ${bus_pid:-} 2>/dev/null || true'
if [ "$kind" != x11 ]; then
  e2e_input "$kind" "$input_client"
fi
# A key, as the user presses it, and done (the compositor has it) before
# anything else happens: an inhibitor made while the compositor has not yet
# seen the user's return would keep the last idle time going.
# Whether COMMAND's output has grown past N (run anew each time).
more_than() { [ "$("${@:2}")" -gt "$1" ]; }
lines() { grep -c -- "$1" "$2" || true; }
keys_done() { lines '^done key' "$work/input.log"; }
key() {
  if [ "$kind" = x11 ]; then
    xdotool key a
  else
    local before
    before=$(keys_done)
    echo "key 30" >&5
    wait_until more_than "$before" keys_done || fail "the input client did not send a key"
  fi
}

# The saver: notes its start, then waits until the test ends it (as the
# user's input would), or the watcher does.
cat >"$work/saver.sh" <<EOF
#!/bin/sh
n=\$(( \$(wc -l <"$work/starts") + 1 ))
mkfifo "$work/end.\$n"
echo "\$n \$\$" >>"$work/starts"
read -r _ <"$work/end.\$n"
EOF
chmod +x "$work/saver.sh"
: >"$work/starts"
starts() { wc -l <"$work/starts"; }
started() { [ "$(starts)" -ge "$1" ]; }
end_saver() { echo >"$work/end.$1"; }
said() { grep -q -- "$1" "$work/idle.log"; }
wakeups() { awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$idle_pid/status"; }

# A new watcher, just after the user's key: one started while the user has
# been idle for longer than the timeout may hear of idleness at once, before
# the step after it has set up what it means to test.
start_watcher() {
  [ -z "$idle_pid" ] || stop_watcher
  key
  : >"$work/idle.log"
  "$idle" --timeout $timeout --command "$work/saver.sh" 2>"$work/idle.log" 6>&- 7>&- &
  idle_pid=$!
  wait_until said "watching" || fail "the watcher did not start"
}
stop_watcher() {
  kill -TERM "$idle_pid"
  wait "$idle_pid" || fail "the watcher ended with status $? after SIGTERM"
  idle_pid=""
}

# The Nth start: the saver comes (within the tests' patience), and is ended.
lets_go() {
  wait_until started "$1" || fail "no saver started after $2"
  end_saver "$1"
}
# Holds: after a key and twice the timeout, still N starts. The watcher's
# wake-ups over that time are in $woke.
holds() {
  local before
  before=$(wakeups)
  key
  sleep $((timeout * 2 + 1))
  [ "$(starts)" = "$1" ] || fail "a saver started while $2 held it back"
  woke=$(($(wakeups) - before))
}
# How often a stand-in has been asked so far.
asked() { lines "^asked $1" "$work/standin.log"; }

# A stand-in desktop service (desktop_standin.py KIND [--late]), fed from a
# FIFO on descriptor 7 (which every other process started here is started
# without, as each player's FIFO on descriptor 6 is).
standin() {
  # Before any watcher, which would serve org.freedesktop.ScreenSaver.
  [ -z "$idle_pid" ] || stop_watcher
  rm -f "$work/standin.in"
  mkfifo "$work/standin.in"
  "$here/desktop_standin.py" "$@" <"$work/standin.in" >"$work/standin.log" 2>&1 &
  standin_pid=$!
  exec 7>"$work/standin.in"
  wait_until grep -q '^ready' "$work/standin.log" || fail "the stand-in ($*) did not start"
}
stop_standin() {
  echo quit >&7
  exec 7>&-
  wait "$standin_pid" || true
  standin_pid=""
}
# Tells the stand-in COMMAND and waits for a new line that starts with
# ANSWER.
tell() {
  local before
  before=$(lines "^$2" "$work/standin.log")
  echo "$1" >&7
  wait_until more_than "$before" lines "^$2" "$work/standin.log" ||
    fail "the stand-in did not answer \"$1\" with \"$2\""
}
n=0

# 1. Wayland's idle inhibitor.
if [ "$kind" = sway ] || [ "$kind" = kwin ]; then
  start_watcher
  mkfifo "$work/player.in"
  "$inhibit_client" <"$work/player.in" >"$work/player.log" 2>&1 7>&- &
  player_pid=$!
  exec 6>"$work/player.in"
  wait_until grep -q '^inhibiting' "$work/player.log" || fail "the inhibiting window did not start"
  holds $n "a window's Wayland idle inhibitor"
  # The compositor sent nothing (not even for the key), and the watcher
  # did not wake to look for itself.
  [ "$woke" -le 5 ] || fail "the watcher woke $woke times while the compositor held the idle event back"
  said "holding back" && fail "the watcher held back by itself: $(cat "$work/idle.log")"
  echo "$kind: $woke wake-ups of the watcher over $((timeout * 2 + 1)) s held back by Wayland's idle inhibitor"
  echo release >&6
  wait_until grep -q '^released' "$work/player.log" || fail "the window did not destroy its inhibitor"
  n=$((n + 1))
  lets_go $n "the inhibitor was destroyed"
  key
  echo inhibit >&6
  wait_until more_than 1 lines '^inhibiting' "$work/player.log" || fail "no second inhibitor"
  holds $n "a window's second idle inhibitor"
  exec 6>&-
  wait "$player_pid" || fail "the inhibiting window failed: $(cat "$work/player.log")"
  n=$((n + 1))
  player_pid=""
  lets_go $n "the inhibiting window ended"
fi

# 2. Plasma's workspace: org.freedesktop.ScreenSaver and the policy agent.
if [ "$kind" = kwin ]; then
  standin kde
  start_watcher
  said "org.freedesktop.ScreenSaver belongs to another program" || fail "the watcher did not see Plasma's org.freedesktop.ScreenSaver"
  tell "owner org.freedesktop.ScreenSaver" owner
  grep -q "^owner org.freedesktop.ScreenSaver $(sed -n 's/^unique //p' "$work/standin.log")\$" "$work/standin.log" ||
    fail "the workspace lost org.freedesktop.ScreenSaver"
  # A player's inhibition, through the workspace's org.freedesktop.ScreenSaver.
  mkfifo "$work/inhibit.in"
  "$here/screensaver_inhibit.py" <"$work/inhibit.in" >"$work/inhibit.log" 2>&1 7>&- &
  player_pid=$!
  exec 6>"$work/inhibit.in"
  wait_until grep -q '^cookie' "$work/inhibit.log" || fail "Inhibit failed: $(cat "$work/inhibit.log")"
  grep -q '^inhibited idle-test:4$' "$work/standin.log" || fail "the workspace did not pass the inhibition on"
  before=$(asked "HasInhibition 4")
  holds $n "a player's inhibition through Plasma's workspace"
  said "holding back: an inhibition of KDE's power management" || fail "the watcher did not say why it holds back"
  [ "$(($(asked "HasInhibition 4") - before))" = 1 ] ||
    fail "the policy agent was asked $(($(asked "HasInhibition 4") - before)) times while it held, not once"
  echo release >&6
  wait_until grep -q '^released' "$work/inhibit.log" || fail "UnInhibit failed"
  n=$((n + 1))
  lets_go $n "the player's UnInhibit"
  exec 6>&-
  wait "$player_pid" || true
  player_pid=""
  # A sleep inhibition (InterruptSession) is not the screen's.
  tell "inhibit 1" "inhibited test:1"
  key
  n=$((n + 1))
  lets_go $n "idling with only a sleep inhibition"
  grep -q '^asked HasInhibition 4 : false' "$work/standin.log" || fail "the policy agent was not asked for ChangeScreenSettings"
  stop_watcher
  stop_standin

  # The workspace takes the name after the watcher has started.
  standin kde --late
  XDG_CURRENT_DESKTOP=KDE start_watcher
  said "org.freedesktop.ScreenSaver is left to the KDE desktop (XDG_CURRENT_DESKTOP=KDE)" ||
    fail "the watcher did not leave the name to KDE's workspace"
  tell serve-screensaver "owned org.freedesktop.ScreenSaver"
  grep -q '^name-failed' "$work/standin.log" && fail "the workspace could not take its name"
  tell "inhibit 4" "inhibited test:4"
  holds $n "an inhibition of the policy agent's own"
  tell uninhibit "inhibited nothing"
  n=$((n + 1))
  lets_go $n "the policy agent's inhibition ended"
  stop_watcher
  stop_standin
fi

# 3. GNOME's session manager. mutter itself follows its InhibitedActions
# and holds its idle watches back while they have the idle flag (8), so the
# watcher then hears of no idle time at all; with a session manager that
# does not announce the property, the watcher's own IsInhibited holds.
if [ "$kind" = mutter ]; then
  standin gnome
  start_watcher
  said "serving org.freedesktop.ScreenSaver" || fail "the watcher did not serve org.freedesktop.ScreenSaver on plain mutter"
  # An inhibitor without the idle flag (suspend only) does not hold.
  tell "inhibit 4" "inhibited 4"
  key
  n=$((n + 1))
  lets_go $n "idling with a suspend-only inhibitor"
  grep -q '^asked IsInhibited 8 : false' "$work/standin.log" || fail "the session manager was not asked for the idle flag"
  tell uninhibit "inhibited 0"
  # One with the idle flag holds (mutter's idle watch), until it goes.
  tell "inhibit 8" "inhibited 8"
  holds $n "an idle inhibitor of the session manager, through mutter"
  tell uninhibit "inhibited 0"
  n=$((n + 1))
  lets_go $n "the idle inhibitor ended"
  stop_standin

  # The inhibitor comes first: the user has been idle for longer than the
  # timeout already, so a new watcher's first idle event may come at once.
  standin gnome --quiet
  tell "inhibit 8" "inhibited 8"
  before=$(asked "IsInhibited 8")
  start_watcher
  holds $n "an idle inhibitor of the session manager"
  said "holding back: an idle inhibitor of GNOME's session manager" || fail "the watcher did not say why it holds back"
  [ "$(($(asked "IsInhibited 8") - before))" = 1 ] ||
    fail "the session manager was asked $(($(asked "IsInhibited 8") - before)) times while it held, not once"
  tell uninhibit "inhibited 0"
  n=$((n + 1))
  lets_go $n "the idle inhibitor ended (InhibitorRemoved)"
  stop_watcher
  stop_standin
fi

# 4. logind on a private system bus, with the real systemd-inhibit.
if [ "$kind" = x11 ]; then
  sed "s|@LISTEN@|<listen>unix:path=$work/system_bus</listen>|" "$here/system_bus.conf" >"$work/system_bus.conf"
  dbus-daemon --config-file="$work/system_bus.conf" --nofork --print-address=1 >"$work/system_bus.address" 2>/dev/null &
  bus_pid=$!
  wait_until [ -s "$work/system_bus.address" ] || fail "the private system bus did not start"
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus
  standin logind
  start_watcher
  # systemd-inhibit WHAT: an inhibitor held while its command (cat) reads
  # the FIFO on descriptor 6.
  inhibit() {
    rm -f "$work/inhibit.in"
    mkfifo "$work/inhibit.in"
    systemd-inhibit --what="$1" --who=idle-test --why="playing a film" cat <"$work/inhibit.in" >"$work/inhibit.log" 2>&1 7>&- &
    player_pid=$!
    exec 6>"$work/inhibit.in"
    wait_until grep -q "^inhibited $1\$" "$work/standin.log" || fail "systemd-inhibit --what=$1 did not take: $(cat "$work/inhibit.log")"
  }
  # Not idle: no hold.
  inhibit sleep
  key
  n=$((n + 1))
  lets_go $n "idling with a sleep inhibitor"
  exec 6>&-
  wait "$player_pid" || fail "systemd-inhibit failed: $(cat "$work/inhibit.log")"
  # Idle: held until systemd-inhibit's command ends.
  inhibit idle
  before=$(asked "BlockInhibited")
  holds $n "systemd-inhibit --what=idle"
  said "holding back: an idle inhibitor of logind (systemd-inhibit --what=idle)" || fail "the watcher did not say why it holds back"
  [ "$(($(asked "BlockInhibited") - before))" = 1 ] ||
    fail "logind was asked $(($(asked "BlockInhibited") - before)) times while it held, not once"
  # Over X11 the watcher looks for the user's return once a second (a
  # round trip to the X server, a few context switches): far fewer than
  # a loop that polls would make.
  [ "$woke" -le $(((timeout * 2 + 1) * 10)) ] || fail "the watcher woke $woke times while logind held it back"
  echo "x11: $woke context switches of the watcher over $((timeout * 2 + 1)) s held back by logind"
  exec 6>&-
  wait "$player_pid" || fail "systemd-inhibit failed: $(cat "$work/inhibit.log")"
  n=$((n + 1))
  lets_go $n "systemd-inhibit's command ended"
  # idle among others, and systemd-inhibit killed.
  inhibit shutdown:sleep:idle
  holds $n "systemd-inhibit --what=shutdown:sleep:idle"
  kill -KILL "$player_pid"
  wait "$player_pid" 2>/dev/null || true
  exec 6>&-
  n=$((n + 1))
  lets_go $n "systemd-inhibit was killed"
  # The system bus goes: the watcher goes on.
  stop_standin
  kill "$bus_pid"
  wait "$bus_pid" 2>/dev/null || true
  bus_pid=""
  key
  wait_until said "the system bus is gone" || fail "no word of the system bus's end"
  key
  n=$((n + 1))
  lets_go $n "the system bus had gone"
  kill -0 "$idle_pid" || fail "the watcher ended with the system bus"
  stop_watcher
fi

[ "$(starts)" = $n ] || fail "$(starts) savers started, not $n"
echo "vistrane-idle's inhibitors on $kind: all checks passed"
