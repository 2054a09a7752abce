#!/usr/bin/env bash
# vistrane-idle's refusals and its ways round failure, on X11 (run under
# dbus-run-session and run_xvfb.sh):
#   - bad command lines (an unknown option, a timeout of 0, a negative or
#     a huge one, a command that does not exist), and a session with no
#     source of idleness: a clear message, status 2 or 1, no saver started
#     and nothing left running;
#   - another screen-saver daemon in the session (xfce4-screensaver by its
#     bus name, XScreenSaver by its root-window property): it says so and
#     ends with 0;
#   - a saver that fails or crashes: said on standard error, and the watch
#     re-armed (no new start before the user comes back and leaves again);
#   - --once: one saver, then the end, with 0.
# Usage: idle_cases_test.sh VISTRANE_IDLE
set -euo pipefail
idle=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
e2e_start idle-cases
fail() { echo "FAIL: $*" >&2; cat "$work/out" >&2 2>/dev/null || true; exit 1; }

# A saver that notes each start, then does what $work/behaviour says.
cat >"$work/saver.sh" <<EOF
#!/bin/sh
echo "\$\$" >>"$work/starts"
case \$(cat "$work/behaviour") in
  fail) exit 3 ;;
  crash) kill -SEGV \$\$ ;;
  *) sleep 1 ;;
esac
EOF
chmod +x "$work/saver.sh"
: >"$work/starts"
echo run >"$work/behaviour"
starts() { wc -l <"$work/starts"; }
started() { [ "$(starts)" -ge "$1" ]; }

# 1. Refusals: status, and a word of the message.
while IFS='|' read -r status words args; do
  [ -n "$status" ] || continue
  set +e
  # shellcheck disable=SC2086
  timeout 10 "$idle" $args >"$work/out" 2>&1
  rc=$?
  set -e
  [ "$rc" = "$status" ] || fail "vistrane-idle $args: status $rc, not $status"
  grep -q -- "$words" "$work/out" || fail "vistrane-idle $args: no \"$words\" in its message"
done <<EOF
2|not expected|--bogus
2|not in range|--timeout 0
2|not in range|--timeout -5
2|not in range|--timeout 86401
2|not in range|--timeout 99999999999
2|not in range|--timeout soon
2|required|--command
1|no such program|--command /nonexistent/saver
1|no such program on PATH|--command no-such-saver-here
EOF
set +e
env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent timeout 10 \
  "$idle" --command "$work/saver.sh" >"$work/out" 2>&1
rc=$?
set -e
[ "$rc" = 1 ] || fail "with no session: status $rc"
grep -q "nothing in this session tells when the user is idle" "$work/out" || fail "with no session: no message"
[ "$(starts)" = 0 ] || fail "a refused command line started a saver"

# 2. Another screen-saver daemon: by its bus name, by XScreenSaver's mark.
/usr/bin/python3 -c '
import sys
from gi.repository import Gio, GLib
loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "org.xfce.ScreenSaver", Gio.BusNameOwnerFlags.NONE,
                 None, lambda *a: print("owned", flush=True), lambda *a: loop.quit())
loop.run()' >"$work/xfce.log" 2>&1 &
xfce_pid=$!
e2e_also_cleanup='kill $xfce_pid 2>/dev/null || true'
wait_until grep -q owned "$work/xfce.log" || fail "the stand-in daemon did not start"
set +e
timeout 10 "$idle" --timeout 1 --command "$work/saver.sh" >"$work/out" 2>&1
rc=$?
set -e
[ "$rc" = 0 ] || fail "beside xfce4-screensaver: status $rc"
grep -q "xfce4-screensaver (org.xfce.ScreenSaver on the session bus) runs this session's screen saver; not watching" "$work/out" ||
  fail "beside xfce4-screensaver: no word of it"
kill "$xfce_pid"
wait "$xfce_pid" 2>/dev/null || true
xprop -root -f _SCREENSAVER_VERSION 8s -set _SCREENSAVER_VERSION 6.06
set +e
timeout 10 "$idle" --timeout 1 --command "$work/saver.sh" >"$work/out" 2>&1
rc=$?
set -e
xprop -root -remove _SCREENSAVER_VERSION
[ "$rc" = 0 ] || fail "beside XScreenSaver: status $rc"
grep -q "XScreenSaver (_SCREENSAVER_VERSION on the root window) runs this session's screen saver" "$work/out" ||
  fail "beside XScreenSaver: no word of it"
[ "$(starts)" = 0 ] || fail "a saver started beside another daemon"

# 3. A saver that fails, then one that crashes: each said, each re-armed.
xdotool mousemove 10 10
"$idle" --timeout 1 --command "$work/saver.sh" 2>"$work/out" &
pid=$!
echo fail >"$work/behaviour"
wait_until started 1 || fail "the saver did not start"
wait_until grep -q "the saver ended with status 3; watching again" "$work/out" || fail "no word of the failure"
sleep 2.5
[ "$(starts)" = 1 ] || fail "the watcher started the saver again without the user coming back"
echo crash >"$work/behaviour"
xdotool mousemove 20 20
wait_until started 2 || fail "the saver did not start after the user came back and left"
wait_until grep -q "the saver was killed by signal 11" "$work/out" || fail "no word of the crash"
kill -0 "$pid" || fail "the watcher ended with a failed saver"
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "status $rc after SIGTERM"

# 4. --once: one saver, then the end.
echo run >"$work/behaviour"
xdotool mousemove 30 30
set +e
timeout 20 "$idle" --once --timeout 1 --command "$work/saver.sh" >"$work/out" 2>&1
rc=$?
set -e
[ "$rc" = 0 ] || fail "--once: status $rc"
[ "$(starts)" = 3 ] || fail "--once: $(starts) starts in all, not 3"

echo "vistrane-idle's refusals and failures: all checks passed"
