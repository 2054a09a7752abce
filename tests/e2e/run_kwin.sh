#!/usr/bin/env bash
# Runs a command on a private KDE compositor (kwin_wayland, virtual
# backend: no devices, software rendering):
#
#   run_kwin.sh [-n COUNT] [-s WxH] [--scale S] COMMAND ARGS...
#
# COUNT outputs (2 unless given), Virtual-0, Virtual-1, ..., each WxH
# (1280x800 unless given; the virtual backend makes them all one size) and
# side by side from 0,0, at scale S (1 unless given). kwin runs as nobody
# when root starts it (as sway does, it will not run as root; the copy in
# /usr/bin carries a file capability that these machines' bounding set
# lacks, so a plain copy of it runs), inside a session bus of its own
# (dbus-run-session) that root's clients may use too. The command gets
#
#   WAYLAND_DISPLAY, XDG_RUNTIME_DIR   kwin's socket and runtime folder
#   DBUS_SESSION_BUS_ADDRESS           kwin's session bus
#   KWIN_PID                           kwin itself
#   COMPOSITOR_LOG                     its standard output and error
#   AS_COMPOSITOR                      a command that runs its arguments as
#                                      kwin's user: kwin lets only clients
#                                      it can identify (of its own user)
#                                      use its fake input, so run
#                                      kwin_input through it
#
# no DISPLAY, and its exit status returned; everything started here is
# stopped by its PID when it ends.
#
# Input: kwin_input (built beside the tests) keeps a fake input device open
# and takes commands on standard input, one a line (move X Y, rel DX DY,
# button N down|up, click N, key CODE, keydown CODE, keyup CODE; kwin_input.cpp
# lists them); for example
#
#   mkfifo "$dir/in"; exec 5<>"$dir/in"
#   $AS_COMPOSITOR kwin_input <&5 >"$dir/input.log" &
#   echo "move 100 100" >&5          # "done move 100 100" in input.log
#
# Screenshots: kwin_shot.py FILE.png [OUTPUT] takes the whole layout, or
# one output (Virtual-1), through KWin's ScreenShot2 interface.
#
# Outputs: kwin_outputs disable|enable NAME (built beside the tests)
# switches one off or on, as a monitor unplugged or plugged in.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
count=2
size=1280x800
scale=1
while [ $# -gt 0 ]; do
  case $1 in
    -n) count=$2; shift 2 ;;
    -s) size=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [-n COUNT] [-s WxH] [--scale S] command args..." >&2; exit 2; }
[[ $count =~ ^[1-9][0-9]*$ && $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "$0: bad -n or -s" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-kwin-XXXXXX")
session_pid=""
kwin_pid=""
cleanup() {
  e2e_keep $? "$work"
  [ -n "$kwin_pid" ] && kill "$kwin_pid" 2>/dev/null || true
  # dbus-run-session ends its bus when kwin has ended.
  [ -n "$session_pid" ] && wait "$session_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

e2e_compositor_dirs
printf '#!/bin/sh\nexec %s "$@"\n' "${as_nobody[*]}" >"$work/as-compositor"
chmod 0755 "$work/as-compositor"
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
bus="unix:path=$work/run/bus"
sed "s|@LISTEN@|<listen>$bus</listen>|" "$here/session_bus.conf" >"$work/bus.conf"
chmod 0644 "$work/bus.conf"
# The session's script: kwin's PID first, then kwin in its place.
cat >"$work/session.sh" <<EOF
#!/bin/sh
echo \$\$ >"$work/run/kwin.pid"
exec "$work/kwin_wayland" --virtual --width ${size%x*} --height ${size#*x} --scale $scale \
  --output-count $count --socket wayland-k --no-lockscreen --no-global-shortcuts --no-kactivities
EOF
chmod 0755 "$work/session.sh"

# Screenshots for any caller; fake input for kwin's own user's clients.
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
  "${as_nobody[@]}" dbus-run-session --config-file="$work/bus.conf" -- "$work/session.sh" >"$work/kwin.log" 2>&1 &
session_pid=$!
export XDG_RUNTIME_DIR="$work/run" WAYLAND_DISPLAY=wayland-k DBUS_SESSION_BUS_ADDRESS=$bus
export AS_COMPOSITOR="$work/as-compositor"
unset DISPLAY
kwin_answers() {
  kill -0 "$session_pid" 2>/dev/null || { echo "kwin did not start:" >&2; tail -n 20 "$work/kwin.log" >&2; exit 1; }
  [ -s "$work/run/kwin.pid" ] || return 1
  kwin_pid=$(cat "$work/run/kwin.pid")
  # Every output known to clients, and KWin's own name on the bus.
  [ "$(wayland-info 2>/dev/null | grep -c "interface: 'wl_output'")" = "$count" ] &&
    gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
      -m org.freedesktop.DBus.NameHasOwner org.kde.KWin 2>/dev/null | grep -q true
}
wait_until kwin_answers || { echo "kwin does not answer" >&2; tail -n 20 "$work/kwin.log" >&2; exit 1; }
export KWIN_PID=$kwin_pid COMPOSITOR_LOG=$work/kwin.log

set +e
"$@"
rc=$?
set -e
exit $rc
