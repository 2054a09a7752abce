#!/usr/bin/env bash
# Runs a command on a private Wayland compositor with two outputs side by
# side:   run_sway.sh COMMAND ARGS...
# sway, headless (no devices, software rendering), with HEADLESS-1
# (1280x800 at 0,0) and HEADLESS-2 (1024x768 at 1280,0), an XDG_RUNTIME_DIR
# of its own, no Xwayland, and no direct scan-out: sway would otherwise
# show a full-screen window's own picture on its output, and screenshots
# would keep the output's last composed picture instead. sway refuses to run
# as root, so root starts it as nobody; root's clients may still connect. The command gets WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR, SWAYSOCK and COMPOSITOR_LOG (sway's standard output and
# error), no DISPLAY, and its exit status returned; sway is stopped by its
# PID when it ends.
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"
[ $# -gt 0 ] || { echo "usage: $0 command args..." >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-sway-XXXXXX")
sway_pid=""
cleanup() {
  e2e_keep $? "$work"
  if [ -n "$sway_pid" ]; then
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

e2e_compositor_dirs
cat >"$work/sway.conf" <<'CONF'
output HEADLESS-1 mode 1280x800 position 0 0
output HEADLESS-2 mode 1024x768 position 1280 0
default_border none
default_floating_border none
xwayland disable
CONF
chmod 0644 "$work/sway.conf"

env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" WLR_BACKENDS=headless \
  WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_nobody[@]}" sway -D noscanout -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
export XDG_RUNTIME_DIR="$work/run"
export WAYLAND_DISPLAY=""
sway_answers() {
  kill -0 "$sway_pid" 2>/dev/null || { echo "sway did not start:" >&2; tail -n 20 "$work/sway.log" >&2; exit 1; }
  local sock
  sock=$(ls "$work/run"/sway-ipc.*."$sway_pid".sock 2>/dev/null || true)
  [ -n "$sock" ] && SWAYSOCK=$sock swaymsg -t get_version >/dev/null 2>&1 && export SWAYSOCK=$sock
}
wait_until sway_answers || { echo "sway does not answer" >&2; tail -n 20 "$work/sway.log" >&2; exit 1; }
both_outputs_active() {
  [ "$(swaymsg -t get_outputs -r | jq 'map(select(.active)) | length')" = 2 ]
}
# A missing output is left for the test itself to report.
wait_until both_outputs_active || true
WAYLAND_DISPLAY=$(cd "$work/run" && ls wayland-* | grep -v '\.lock$' | head -n 1)
export WAYLAND_DISPLAY COMPOSITOR_LOG=$work/sway.log
unset DISPLAY

set +e
"$@"
rc=$?
set -e
exit $rc
