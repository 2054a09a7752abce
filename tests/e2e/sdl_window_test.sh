#!/usr/bin/env bash
# The SDL backend on a real X server (run under run_xvfb.sh): the demo's
# full-screen window covers the screen and shows its rectangle; a key, a
# click and SIGTERM each end it through its own paths; without a display it
# says so and ends with status 1.
set -euo pipefail
demo=$1
. "$(dirname "$0")/e2e_lib.sh"
e2e_start sdl-demo
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2; exit 1; }

# Starts the demo and waits for its first picture (the trace's first
# present after the window was made).
start() {
  : >"$work/trace"
  VISTRANE_TRACE=gdi,window,msg VISTRANE_TRACE_FILE="$work/trace" "$demo" &
  pid=$!
  wait_while_running presented || fail "no picture"
}
presented() { grep -q '"fn":"SDL_CreateWindow"' "$work/trace" && grep -q '"fn":"Present"' "$work/trace"; }


# 1. The window covers the screen; the rectangle shows; a key ends the run.
start
geometry=$(xdotool search --pid "$pid" | head -n 1 | xargs -r xdotool getwindowgeometry --shell)
echo "$geometry" | grep -q '^WIDTH=1024$' || fail "window geometry: $geometry"
echo "$geometry" | grep -q '^HEIGHT=768$' || fail "window geometry: $geometry"
echo "$geometry" | grep -q '^X=0$' || fail "window geometry: $geometry"
# The X server shows what SDL sent soon after the present.
shown() { [ "$(pixel 150 150)" = "FF0000" ]; }
wait_until shown || fail "inside the rectangle: $(pixel 150 150)"
[ "$(pixel 299 199)" = "FF0000" ] || fail "the rectangle's last pixel: $(pixel 299 199)"
[ "$(pixel 300 150)" = "000000" ] || fail "right of the rectangle: $(pixel 300 150)"
[ "$(pixel 1023 767)" = "000000" ] || fail "the screen's last pixel: $(pixel 1023 767)"
xdotool mousemove 10 10
xdotool key a
finish
[ "$rc" = 5 ] || fail "exit status after a key: $rc"
grep -q '"msg":"WM_CLOSE"' "$work/trace" || fail "no WM_CLOSE in the trace"

# 2. A click ends it (WM_SETCURSOR and the button message arrive).
start
xdotool mousemove 500 400 click 1
finish
[ "$rc" = 6 ] || fail "exit status after a click: $rc"

# 3. SIGTERM closes the window: the program ends through WM_CLOSE.
start
kill -TERM "$pid"
finish
[ "$rc" = 5 ] || fail "exit status after SIGTERM: $rc"
grep -q '"fn":"Signal"' "$work/trace" || fail "the signal is not in the trace"

# 4. Without a display the backend cannot start: one line on standard
# error, and status 1.
DISPLAY= WAYLAND_DISPLAY= timeout 10 "$demo" 2>"$work/stderr" && rc=0 || rc=$?
[ "$rc" = 1 ] || fail "exit status without a display: $rc"
[ "$(wc -l <"$work/stderr")" = 1 ] && grep -q '^sdl_window_demo: cannot open a display: ' "$work/stderr" ||
  fail "without a display: $(cat "$work/stderr")"

echo "sdl window: all checks passed"
