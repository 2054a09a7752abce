#!/usr/bin/env bash
# vistrane-idle on a real session, with the real saver (vistrane /s, the
# built-in film) and real input, run under one of the tests' servers:
#
#   run_xvfb.sh      idle_watch_test.sh x11    VISTRANE_IDLE VISTRANE
#   run_sway.sh      idle_watch_test.sh sway   VISTRANE_IDLE VISTRANE WL_INPUT
#   run_kwin.sh      idle_watch_test.sh kwin   VISTRANE_IDLE VISTRANE KWIN_INPUT
#   run_mutter.sh    idle_watch_test.sh mutter VISTRANE_IDLE VISTRANE
#
# With a timeout of 2 s:
#   - it names its source (MIT-SCREEN-SAVER, org_kde_kwin_idle,
#     ext-idle-notify-v1, org.gnome.Mutter.IdleMonitor);
#   - the saver starts after 2 idle seconds and shows; a key ends it; after
#     2 idle seconds more it starts again, and a key ends it again;
#   - a player's inhibition through org.freedesktop.ScreenSaver (which the
#     watcher serves, nobody else on these sessions does) keeps it from
#     starting; UnInhibit lets it start; so does the player leaving the bus;
#   - on X11, `xset s off` keeps it from starting, `xset s on` lets it;
#   - a second watcher on the same session says so and ends with 0;
#   - SIGTERM while the saver runs ends both, with status 0.
set -euo pipefail
kind=$1
idle=$2
vistrane=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
e2e_start "idle-$kind"
fail() {
  echo "FAIL ($kind): $*" >&2
  echo "--- watcher:" >&2; cat "$work/idle.log" >&2 || true
  echo "--- starts:" >&2; cat "$work/starts" >&2 || true
  exit 1
}

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"
timeout=2
case $kind in
  x11) source_name=MIT-SCREEN-SAVER ;;
  sway) source_name=org_kde_kwin_idle ;;
  kwin) source_name=ext-idle-notify-v1 ;;
  mutter) source_name=org.gnome.Mutter.IdleMonitor ;;
  *) echo "usage: $0 x11|sway|kwin|mutter VISTRANE_IDLE VISTRANE [INPUT]" >&2; exit 2 ;;
esac
[ "$kind" = x11 ] || export SDL_VIDEODRIVER=wayland
# The watcher serves org.freedesktop.ScreenSaver on these sessions: not
# where a desktop named here would serve it.
unset XDG_CURRENT_DESKTOP

# The input device of the session, kept open for the whole run.
input_pid=""
inhibit_pid=""
idle_pid=""
e2e_also_cleanup='kill ${idle_pid:-} ${inhibit_pid:-} ${input_pid:-} 2>/dev/null || true'
if [ "$kind" != x11 ]; then
  e2e_input "$kind" "${4:-}"
  [ "$kind" = sway ] && { echo "extent 2304 800" >&5; }
fi
# A key, as the user presses it.
key() {
  if [ "$kind" = x11 ]; then xdotool key a; else echo "key 30" >&5; fi
}
# Ends the Nth saver with keys, as a user does: a compositor gives a new
# window the keyboard a little after its first picture, and a key before
# that goes elsewhere, so another follows each second, 10 at most.
end_saver() {
  local try
  for try in $(seq 1 10); do
    key
    E2E_WAIT=1 wait_until saver_ended "$1" && { echo "saver $1 ended by key $try" >>"$work/keys"; return 0; }
  done
  fail "keys did not end saver $1"
}

# The saver, as the watcher runs it: each start noted, its trace apart.
cat >"$work/saver.sh" <<EOF
#!/bin/sh
n=\$(( \$(wc -l <"$work/starts") + 1 ))
echo "\$n \$\$" >>"$work/starts"
VISTRANE_TRACE=gdi,msg VISTRANE_TRACE_FILE="$work/trace.\$n" exec "$vistrane" /s
EOF
chmod +x "$work/saver.sh"
: >"$work/starts"
starts() { wc -l <"$work/starts"; }
started() { [ "$(starts)" -ge "$1" ]; }
# The saver of the Nth start has drawn its first picture.
drawn() { [ -f "$work/trace.$1" ] && grep -q '"fn":"Present"' "$work/trace.$1"; }
saver_pid() { sed -n "$1s/.* //p" "$work/starts"; }
saver_ended() { ! kill -0 "$(saver_pid "$1")" 2>/dev/null; }
said() { grep -q -- "$1" "$work/idle.log"; }

"$idle" --timeout $timeout --command "$work/saver.sh" 2>"$work/idle.log" &
idle_pid=$!
wait_until said "watching" || fail "no start-up line"
said "^vistrane-idle: watching $source_name, $timeout s\$" || fail "not watching $source_name: $(head -n 1 "$work/idle.log")"

# 1. Idle: the saver starts and shows; a key ends it, the watcher stays.
wait_until started 1 || fail "the saver did not start after $timeout idle seconds"
wait_until drawn 1 || fail "the saver started but drew nothing"
end_saver 1
grep -q '"msg":"WM_KEYDOWN"' "$work/trace.1" || fail "the key is not in the saver's trace"
kill -0 "$idle_pid" || fail "the watcher ended with the saver"

# 2. Idle again: it starts again; a key ends it.
wait_until started 2 || fail "the saver did not start again"
wait_until drawn 2 || fail "the second saver drew nothing"
end_saver 2

# 3. A player's inhibition holds the saver back; UnInhibit lets it start.
inhibit() {
  mkfifo "$work/inhibit.in.$1"
  "$here/screensaver_inhibit.py" <"$work/inhibit.in.$1" >"$work/inhibit.$1" 2>&1 &
  inhibit_pid=$!
  exec 6>"$work/inhibit.in.$1"
  wait_until grep -q '^cookie' "$work/inhibit.$1" || fail "Inhibit failed: $(cat "$work/inhibit.$1")"
  key
}
inhibit a
sleep $((timeout * 2 + 1))
[ "$(starts)" = 2 ] || fail "the saver started while a player inhibits it"
said "holding back: an inhibition through org.freedesktop.ScreenSaver (idle-test: playing a film)" ||
  fail "the watcher did not say why it holds back"
echo release >&6
wait_until grep -q '^released' "$work/inhibit.a" || fail "UnInhibit failed: $(cat "$work/inhibit.a")"
wait_until started 3 || fail "the saver did not start after UnInhibit"
wait_until drawn 3 || fail "the third saver drew nothing"
end_saver 3
exec 6>&-
wait "$inhibit_pid" || true

# 4. The player leaves the bus without UnInhibit: its inhibition goes.
inhibit b
sleep $((timeout + 1))
[ "$(starts)" = 3 ] || fail "the saver started while a second player inhibits it"
kill "$inhibit_pid"
wait "$inhibit_pid" 2>/dev/null || true
inhibit_pid=""
exec 6>&-
wait_until started 4 || fail "the saver did not start after the player left the bus"
wait_until drawn 4 || fail "the fourth saver drew nothing"
end_saver 4

n=4
# 5. X11: xset s off holds it back, xset s on lets it start.
if [ "$kind" = x11 ]; then
  xset s off
  key
  sleep $((timeout * 2 + 1))
  [ "$(starts)" = $n ] || fail "the saver started after xset s off"
  said "holding back: the X server's screen saver is off (xset s off)" || fail "no word of xset s off"
  xset s on
  n=$((n + 1))
  wait_until started $n || fail "the saver did not start after xset s on"
  wait_until drawn $n || fail "the saver drew nothing after xset s on"
  end_saver $n
fi

# 6. A second watcher on the same session steps aside.
set +e
"$idle" --timeout $timeout --command "$work/saver.sh" 2>"$work/second.log"
second=$?
set -e
[ "$second" = 0 ] || fail "the second watcher ended with status $second"
grep -q "another vistrane-idle watches this session (pid $idle_pid); not watching" "$work/second.log" ||
  fail "the second watcher said: $(cat "$work/second.log")"

# 7. SIGTERM while the saver runs ends both.
n=$((n + 1))
wait_until started $n || fail "the saver did not start before SIGTERM"
wait_until drawn $n || fail "the last saver drew nothing"
kill -TERM "$idle_pid"
rc=0
wait "$idle_pid" || rc=$?
idle_pid=""
[ "$rc" = 0 ] || fail "status $rc after SIGTERM"
wait_until saver_ended $n || fail "the saver outlived the watcher"
[ "$(starts)" = $n ] || fail "more savers than idle times: $(starts)"

cat "$work/keys"
echo "vistrane-idle on $kind: all checks passed"
