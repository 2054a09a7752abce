#!/usr/bin/env bash
# vistrane with no display to open: in saver mode ("/s") and in
# configuration mode ("/c", no argument) it prints one line on standard
# error, "vistrane: cannot open a display: REASON", and ends with status 1,
# having written no settings. Needs no X server.
set -euo pipefail
vistrane=$1
. "$(dirname "$0")/e2e_lib.sh"
e2e_start no-display
fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number with no X server behind it.
n=4000
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
mkdir "$work/runtime" "$work/windir"
chmod 700 "$work/runtime"

# environment | what the reason says
cases=(
  "-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR|neither DISPLAY nor WAYLAND_DISPLAY is set"
  "-u WAYLAND_DISPLAY DISPLAY=:$n XDG_RUNTIME_DIR=$work/runtime|no X server answers at DISPLAY=\":$n\""
  "-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:$n|no X server answers at DISPLAY=\":$n\""
  "-u DISPLAY WAYLAND_DISPLAY=nowhere-0 XDG_RUNTIME_DIR=$work/runtime|no Wayland compositor at WAYLAND_DISPLAY=\"nowhere-0\""
)
row=0
for c in "${cases[@]}"; do
  row=$((row + 1))
  environment=${c%%|*}
  reason=${c#*|}
  for args in /s /c /C ""; do
    # shellcheck disable=SC2086
    env -u SDL_VIDEODRIVER $environment VISTRANE_WINDIR="$work/windir" timeout 20 "$vistrane" $args \
      >"$work/stdout" 2>"$work/stderr" && rc=0 || rc=$?
    what="row $row, vistrane ${args:-(no argument)}"
    [ "$rc" = 1 ] || fail "$what: exit status $rc, stderr: $(cat "$work/stderr")"
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "$what: not one line on stderr: $(cat "$work/stderr")"
    grep -q '^vistrane: cannot open a display: ' "$work/stderr" || fail "$what: $(cat "$work/stderr")"
    [ "$args" = /s ] && { grep -qF "$reason" "$work/stderr" || fail "$what: the reason: $(cat "$work/stderr")"; }
    [ ! -s "$work/stdout" ] || fail "$what: output on stdout: $(cat "$work/stdout")"
    [ -z "$(ls -A "$work/windir")" ] || fail "$what: settings were written: $(ls -A "$work/windir")"
  done
done
echo "no display: all checks passed"
