#!/usr/bin/env bash
# The Windows tests' session: a private X server and the build's wine
# prefix with its wineserver kept running, so that each program starts in
# a fraction of a second.
#
#   session.sh start BUILD_DIR   starts Xvfb (a display it picks itself) and
#                                wineserver -p; makes the prefix on first use
#   session.sh stop BUILD_DIR    stops both and removes the session's files
#   session.sh run BUILD_DIR CMD...  start, CMD, stop; CMD's status
#
# BUILD_DIR/wine-session/display holds the display's number for the tests
# (wine-run and the end-to-end scripts read it). Nothing started here keeps
# the caller's output open, so ctest does not wait on it.
set -euo pipefail
what=${1:-}
build=$(cd "${2:?usage: $0 start|stop|run BUILD_DIR [CMD...]}" && pwd)
session=$build/wine-session
export WINEPREFIX="${VISTRANE_WINEPREFIX:-$build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

stop() {
  if [ -f "$session/display" ]; then
    DISPLAY=":$(cat "$session/display")" wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  if [ -f "$session/xvfb.pid" ]; then
    kill "$(cat "$session/xvfb.pid")" 2>/dev/null || true
  fi
  rm -rf "$session"
}

start() {
  [ -f "$session/display" ] && stop
  mkdir -p "$session"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$session/display.tmp" \
    </dev/null >"$session/xvfb.log" 2>&1 &
  echo $! >"$session/xvfb.pid"
  for _ in $(seq 1 500); do
    [ -s "$session/display.tmp" ] && break
    sleep 0.01
  done
  [ -s "$session/display.tmp" ] || { echo "Xvfb did not start:" >&2; cat "$session/xvfb.log" >&2; exit 1; }
  tr -d '[:space:]' <"$session/display.tmp" >"$session/display"
  rm -f "$session/display.tmp"
  export DISPLAY=":$(cat "$session/display")"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "making the wine prefix $WINEPREFIX (once per build)" >&2
    wineboot -i </dev/null >"$session/wineboot.log" 2>&1 || true
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  # The system's own processes (the desktop, services) start with the first
  # program: here, with no output of the caller's to hold.
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

case "$what" in
  start) start ;;
  stop) stop ;;
  run)
    shift 2
    start
    trap stop EXIT
    set +e
    "$@"
    rc=$?
    set -e
    exit $rc
    ;;
  *) echo "usage: $0 start|stop|run BUILD_DIR [CMD...]" >&2; exit 2 ;;
esac
