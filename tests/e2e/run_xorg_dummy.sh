#!/usr/bin/env bash
# Runs a command on a private X server with two monitors side by side:
#   run_xorg_dummy.sh [-3] COMMAND ARGS...
# A real Xorg with the dummy video driver: two RandR outputs, DUMMY0
# (1280x800 at 0,0, the primary) and DUMMY1 (1024x768 at 1280,0), on a
# screen of 2304x800. With -3, three: DUMMY2 (800x600 at 0,0), DUMMY0 (the
# primary, at 800,100) and DUMMY1 (at 2080,0), on a screen of 3104x900, so
# that the monitor on the left lies to the left of and above the primary. Xorg runs as an ordinary process (as nobody when
# started by root) that never touches the console, picks a free display
# number itself
# (-displayfd) and is stopped by its PID when the command ends; the command
# finds it in DISPLAY and gets its exit status returned.
# E2E_WM=openbox runs that window manager on it too (e2e_lib.sh start_wm).
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"
three=0
if [ "${1:-}" = "-3" ]; then
  three=1
  shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [-3] command args..." >&2; exit 2; }
if [ "$three" = 1 ]; then
  positions=("800 100" "2080 0")
  virtual="3104 900"
else
  positions=("0 0" "1280 0")
  virtual="2304 800"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-xorg-XXXXXX")
xorg_pid=""
cleanup() {
  e2e_keep $? "$work"
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  if [ -n "$xorg_pid" ]; then
    kill "$xorg_pid" 2>/dev/null || true
    wait "$xorg_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xorg, as nobody, reads the configuration and writes its log here.
chmod 0755 "$work"
mkdir "$work/conf.d" "$work/log"
[ "$(id -u)" = 0 ] && chown nobody:nogroup "$work/log"
cat >"$work/xorg.conf" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
  Option "AllowMouseOpenFail" "true"
EndSection

Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
  Option "monitor-DUMMY0" "mon0"
  Option "monitor-DUMMY1" "mon1"
  Option "monitor-DUMMY2" "mon2"
EndSection

Section "Monitor"
  Identifier "mon0"
  Modeline "1280x800_60" 83.50 1280 1352 1480 1680 800 803 809 831 -hsync +vsync
  Option "PreferredMode" "1280x800_60"
  Option "Position" "${positions[0]}"
  Option "Primary" "true"
EndSection

Section "Monitor"
  Identifier "mon1"
  Modeline "1024x768_60" 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync
  Option "PreferredMode" "1024x768_60"
  Option "Position" "${positions[1]}"
  Option "Enable" "true"
EndSection

Section "Monitor"
  Identifier "mon2"
  Modeline "800x600_60" 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync
  Option "PreferredMode" "800x600_60"
  Option "Position" "0 0"
  Option "Enable" "$([ "$three" = 1 ] && echo true || echo false)"
EndSection

Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "mon0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $virtual
  EndSubSection
EndSection
CONF
chmod 0644 "$work/xorg.conf"

as_nobody=()
[ "$(id -u)" = 0 ] && as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
"${as_nobody[@]}" /usr/lib/xorg/Xorg -displayfd 3 \
  -config "$work/xorg.conf" -configdir "$work/conf.d" -logfile "$work/log/xorg.log" \
  -noreset -nolisten tcp -novtswitch 3>"$work/display" 2>"$work/log/stderr" &
xorg_pid=$!
display_written() {
  [ -s "$work/display" ] && return 0
  kill -0 "$xorg_pid" 2>/dev/null || { echo "Xorg did not start:" >&2; tail -n 20 "$work/log/"* >&2; exit 1; }
  return 1
}
wait_until display_written || { echo "Xorg gave no display number" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
wait_until eval 'xdpyinfo >/dev/null 2>&1' || { echo "Xorg does not answer on $DISPLAY" >&2; exit 1; }
start_wm "$work"

set +e
"$@"
rc=$?
set -e
exit $rc
