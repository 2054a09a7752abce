#!/usr/bin/env bash
# Runs a command on a private GNOME compositor (mutter, headless: no
# devices, software rendering):
#
#   run_mutter.sh [--shell] [-m WxH]... COMMAND ARGS...
#
# One virtual monitor for each -m, side by side from 0,0 in that order
# (Meta-0, Meta-1, ...); 1280x800 and 1024x768 when none is given. mutter
# runs as nobody when root starts it, inside a session bus of its own
# (dbus-run-session) that root's clients may use too, with pipewire and
# wireplumber beside it for screen casts. --shell runs gnome-shell (GNOME's
# desktop, on mutter) in mutter's place, with a system bus of its own
# (it will not start without one); it starts in the Activities overview.
# The command gets
#
#   WAYLAND_DISPLAY, XDG_RUNTIME_DIR   mutter's socket and runtime folder
#   DBUS_SESSION_BUS_ADDRESS           mutter's session bus
#   MUTTER_PID                         mutter (or gnome-shell) itself
#   COMPOSITOR_LOG                     its standard output and error
#
# no DISPLAY, and its exit status returned; everything started here is
# stopped by its PID when it ends.
#
# Input: mutter_input.py keeps a remote-desktop session open (mutter's
# org.gnome.Mutter.RemoteDesktop, with a screen cast of the whole layout
# for absolute moves) and takes commands on standard input, one a line
# (move X Y, rel DX DY, button N down|up, click N, key CODE, keydown CODE,
# keyup CODE; the script lists them); for example
#
#   mkfifo "$dir/in"; exec 5<>"$dir/in"
#   mutter_input.py <&5 >"$dir/input.log" &
#   echo "move 100 100" >&5          # "done move 100 100" in input.log
#
# It sends a warm-up event at start (mutter makes its virtual devices at
# the first event, and a client that is already running loses that one).
#
# Screenshots: mutter_shot.py FILE.png [MONITOR] takes the whole layout, or
# one monitor (Meta-1), from a screen cast through pipewire.
#
# Monitors: mutter_monitors.py disable|enable NAME switches one off or on,
# as a monitor unplugged or plugged in.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
monitors=()
compositor=mutter
while [ $# -gt 0 ]; do
  case $1 in
    --shell) compositor=gnome-shell; shift ;;
    -m)
      [[ ${2:-} =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "$0: bad -m ${2:-}" >&2; exit 2; }
      monitors+=(--virtual-monitor "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--shell] [-m WxH]... command args..." >&2; exit 2; }
[ ${#monitors[@]} -gt 0 ] || monitors=(--virtual-monitor 1280x800 --virtual-monitor 1024x768)
count=$((${#monitors[@]} / 2))

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-mutter-XXXXXX")
session_pid=""
cleanup() {
  e2e_keep $? "$work"
  local p
  # mutter last: dbus-run-session ends its bus when mutter has ended.
  for p in pipewire wireplumber system_bus mutter; do
    [ -s "$work/run/$p.pid" ] && kill "$(cat "$work/run/$p.pid")" 2>/dev/null || true
  done
  [ -n "$session_pid" ] && wait "$session_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

e2e_compositor_dirs
bus="unix:path=$work/run/bus"
sed "s|@LISTEN@|<listen>$bus</listen>|" "$here/session_bus.conf" >"$work/bus.conf"
chmod 0644 "$work/bus.conf"
# The session's script: pipewire and wireplumber (and gnome-shell's system
# bus), then mutter in its place, each PID written down.
system_bus=""
if [ "$compositor" = gnome-shell ]; then
  system_bus="dbus-daemon --config-file=$work/bus.conf --address=unix:path=$work/run/system_bus --fork --print-pid >$work/run/system_bus.pid
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/run/system_bus"
fi
cat >"$work/session.sh" <<EOF
#!/bin/sh
pipewire >"$work/run/pipewire.log" 2>&1 &
echo \$! >"$work/run/pipewire.pid"
# wireplumber gives up at once when pipewire does not answer yet (and
# without it no screen cast reaches gst-launch-1.0).
while kill -0 \$(cat "$work/run/pipewire.pid") && ! pw-cli info 0 >/dev/null 2>&1; do sleep 0.01; done
wireplumber >"$work/run/wireplumber.log" 2>&1 &
echo \$! >"$work/run/wireplumber.pid"
$system_bus
echo \$\$ >"$work/run/mutter.pid"
exec $compositor --headless --wayland --no-x11 --wayland-display=wayland-m ${monitors[*]}
EOF
chmod 0755 "$work/session.sh"

env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  "${as_nobody[@]}" dbus-run-session --config-file="$work/bus.conf" -- "$work/session.sh" >"$work/mutter.log" 2>&1 &
session_pid=$!
export XDG_RUNTIME_DIR="$work/run" WAYLAND_DISPLAY=wayland-m DBUS_SESSION_BUS_ADDRESS=$bus
unset DISPLAY
mutter_answers() {
  kill -0 "$session_pid" 2>/dev/null || { echo "mutter did not start:" >&2; tail -n 20 "$work/mutter.log" >&2; exit 1; }
  [ -S "$work/run/wayland-m" ] && [ -S "$work/run/pipewire-0" ] || return 1
  # pipewire's session manager, every monitor known to clients, and the
  # remote-desktop service on the bus.
  pw-cli ls Client 2>/dev/null | grep -q 'application.name = "WirePlumber"' || return 1
  [ "$(wayland-info 2>/dev/null | grep -c "interface: 'wl_output'")" = "$count" ] &&
    gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
      -m org.freedesktop.DBus.NameHasOwner org.gnome.Mutter.RemoteDesktop 2>/dev/null | grep -q true
}
wait_until mutter_answers || { echo "mutter does not answer" >&2; tail -n 20 "$work/mutter.log" >&2; exit 1; }
MUTTER_PID=$(cat "$work/run/mutter.pid")
export MUTTER_PID COMPOSITOR_LOG=$work/mutter.log

set +e
"$@"
rc=$?
set -e
exit $rc
