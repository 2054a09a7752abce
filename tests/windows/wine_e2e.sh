# The Windows end-to-end scripts' common part; each sources it first, with
# its arguments: BUILD_DIR VISTRANE_SCR WIN_PROBE.
#
#   scr ARGS...            starts vistrane.scr with ARGS in the background
#                          ($pid), its output in $work/scr.out
#   probe ARGS...          runs win_probe and prints what it printed
#   ended SECONDS          waits that long at most for $pid to end; true
#                          when it did, with its status in $rc
#   running SECONDS        true when $pid still runs after that long
#   settings_file          the settings file the saver reads and writes
#   pixel X Y              a pixel of the screen as RRGGBB
#   check COND MESSAGE     fails the test with MESSAGE unless COND holds
#   wait_until CMD...      runs CMD every 50 ms until it succeeds, for
#                          $E2E_WAIT s (30 unless set) at most; fails when
#                          it never did (a loaded machine holds wine back:
#                          wait for what it does, not for a fixed time)
#   own_session            a wineserver of the script's own, until it ends
#
# The session (session.sh) gives the display and the prefix, unless the
# script names its own (VISTRANE_WINE_DISPLAY and VISTRANE_WINEPREFIX, with
# a wineserver of its own: own_session); $work is a fresh folder, removed
# at the end with anything still running.
set -euo pipefail
build=$1
vistrane_scr=$2
win_probe=$3
wine_run=$build/wine-run
if [ -n "${VISTRANE_WINE_DISPLAY:-}" ]; then
  export DISPLAY=$VISTRANE_WINE_DISPLAY
else
  [ -f "$build/wine-session/display" ] || { echo "no wine session: run the tests with ctest (its fixture starts one)" >&2; exit 1; }
  export DISPLAY=":$(cat "$build/wine-session/display")"
fi
export WINEPREFIX="${VISTRANE_WINEPREFIX:-$build/wineprefix}"
work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-wine-e2e-XXXXXX")
pid=""
rc=""

own_server=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  if [ -n "$own_server" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

check() {
  local message=$2
  eval "$1" || fail "$message"
}

# A wineserver of the script's own prefix on its own display, kept running
# until the script ends (the prefix is made on first use, once).
own_session() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "making the wine prefix $WINEPREFIX (once per build)" >&2
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i </dev/null >"$work/wineboot.log" 2>&1 || true
    wineserver -w
  fi
  own_server=yes
  wineserver -p </dev/null >/dev/null 2>&1
  "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1
}

scr() {
  "$wine_run" "$vistrane_scr" "$@" >"$work/scr.out" 2>&1 &
  pid=$!
}

probe() { "$wine_run" "$win_probe" "$@"; }

ended() {
  local tries=$(( $1 * 20 ))
  for _ in $(seq 1 "$tries"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      set +e
      wait "$pid"
      rc=$?
      set -e
      pid=""
      return 0
    fi
    sleep 0.05
  done
  return 1
}

running() {
  sleep "$1"
  kill -0 "$pid" 2>/dev/null
}

# %APPDATA%\Vistrane\vistrane.INI of the prefix's user.
settings_dir() { echo "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Vistrane"; }
settings_file() { echo "$(settings_dir)/vistrane.INI"; }

E2E_WAIT=${E2E_WAIT:-30}
wait_until() {
  local deadline=$((${EPOCHREALTIME//[^0-9]/} + E2E_WAIT * 1000000))
  until "$@"; do
    [ "${EPOCHREALTIME//[^0-9]/}" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

pixel() { xwd -root -silent | convert xwd:- -format "%[hex:p{$1,$2}]" info:; }

# The path of a file of this machine as the Windows programs see it.
windows_path() { echo "Z:$(echo "$1" | tr '/' '\\')"; }
