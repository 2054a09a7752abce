# The end-to-end scripts' common part; each sources it first:
#
#   . "$(dirname "$0")/e2e_lib.sh"
#   e2e_start NAME        a fresh folder in $work, removed at the end, with
#                         the process under test ($pid) killed if it still
#                         runs; a script sets e2e_also_cleanup to a command
#                         of its own for more
#   e2e_keep STATUS DIR   when STATUS is not 0 and $E2E_KEEP names a folder,
#                         copies DIR (traces, logs, screenshots) into it
#                         before it is removed: what a failed run saw
#   finish                waits ($E2E_WAIT s at most) for $pid to end; its
#                         exit status goes to rc
#   pixel X Y             a pixel of the screen as RRGGBB
#   start_wm DIR          when $E2E_WM is "openbox", starts that window
#                         manager on $DISPLAY (its home in DIR) and waits
#                         until it manages the screen; its PID in wm_pid
#                         (the X servers' runners call it and stop it)
#   poll TRIES CMD...     runs CMD every 10 ms until it succeeds, TRIES
#                         times at most; fails when it never did
#   wait_until CMD...     runs CMD every 10 ms until it succeeds, for
#                         $E2E_WAIT seconds (30 unless set) of wall-clock
#                         time at most; fails when it never did. A loaded
#                         machine can hold a program back for seconds: wait
#                         for what it does, never for a fixed time
#   wait_while_running CMD...  as wait_until, but gives up as soon as $pid
#                         has ended (CMD asked once more then)
#   wait_for PATTERN      waits ($E2E_WAIT s at most) for a line of
#                         $work/trace that matches; fails as soon as $pid
#                         has ended without writing one
#   wait_drawn            waits ($E2E_WAIT s at most) for the saver's third
#                         tick and a present in $work/trace (channels motion
#                         and gdi); fails when $pid ends without them
#   e2e_input KIND CLIENT the compositor's input device for the tests, kept
#                         open on descriptor 5 for the whole run: sway's
#                         and cage's wl_input (CLIENT, given its FIFO),
#                         kwin's kwin_input (CLIENT, as the compositor's
#                         user through $AS_COMPOSITOR), mutter's and
#                         gnome-shell's mutter_input.py; its output in
#                         $work/input.log, its PID in input_pid; waits
#                         until it is ready
#   input CMD...          sends a command to that device and waits until
#                         it is done
#   e2e_compositor_dirs   the Wayland runners' $work/run (the compositor's
#                         XDG_RUNTIME_DIR) and $work/home, 0700; as root
#                         they are nobody's and as_nobody is the command
#                         prefix that runs the compositor as nobody (sway
#                         and kwin will not run as root), else as_nobody
#                         is empty
#
# Each script defines fail, which finish calls when the process does not end.

e2e_also_cleanup=":"
E2E_WAIT=${E2E_WAIT:-30}

e2e_keep() {
  [ "$1" != 0 ] && [ -n "${E2E_KEEP:-}" ] && cp -r --no-preserve=mode "$2" "$E2E_KEEP/" 2>/dev/null
  return 0
}

e2e_cleanup() {
  e2e_keep $? "$work"
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  eval "$e2e_also_cleanup"
  rm -rf "$work"
}

e2e_start() {
  e2e_name=$1
  work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-$1-XXXXXX")
  pid=""
  trap e2e_cleanup EXIT
}

finish() {
  rc=0
  wait_until e2e_ended || fail "$e2e_name did not end"
  wait "$pid" || rc=$?
  pid=""
}

poll() {
  local tries=$1
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" && return 0
    sleep 0.01
  done
  return 1
}

wait_until() {
  local deadline=$((${EPOCHREALTIME//[^0-9]/} + E2E_WAIT * 1000000))
  until "$@"; do
    [ "${EPOCHREALTIME//[^0-9]/}" -lt "$deadline" ] || return 1
    sleep 0.01
  done
}

e2e_ended() { ! kill -0 "$pid" 2>/dev/null; }

# Runs CMD as wait_until does, but gives up as soon as $pid has ended: CMD
# is then asked once more, as what the process wrote before it ended counts.
wait_while_running() {
  local deadline=$((${EPOCHREALTIME//[^0-9]/} + E2E_WAIT * 1000000))
  until "$@"; do
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      "$@"
      return
    fi
    [ "${EPOCHREALTIME//[^0-9]/}" -lt "$deadline" ] || return 1
    sleep 0.01
  done
}

wait_for() { wait_while_running grep -q "$1" "$work/trace"; }

e2e_drawn() { [ "$(grep -c '"fn":"Step"' "$work/trace")" -ge 3 ] && grep -q '"fn":"Present"' "$work/trace"; }
wait_drawn() { wait_while_running e2e_drawn; }

pixel() { xwd -root -silent | convert xwd:- -format "%[hex:p{$1,$2}]" info:; }

wm_pid=""
start_wm() {
  [ "${E2E_WM:-}" = openbox ] || return 0
  mkdir -p "$1/wm-home"
  HOME="$1/wm-home" openbox --sm-disable >"$1/wm.log" 2>&1 &
  wm_pid=$!
  wm_running() {
    kill -0 "$wm_pid" 2>/dev/null || { echo "openbox did not start:" >&2; cat "$1/wm.log" >&2; exit 1; }
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
  }
  wait_until wm_running "$1" || { echo "openbox does not manage the screen" >&2; exit 1; }
}

e2e_compositor_dirs() {
  chmod 0755 "$work"
  mkdir -m 0700 "$work/run" "$work/home"
  as_nobody=()
  if [ "$(id -u)" = 0 ]; then
    chown nobody:nogroup "$work/run" "$work/home"
    as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
}

e2e_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_input() {
  mkfifo "$work/input"
  exec 5<>"$work/input"
  case $1 in
    sway | cage) "$2" "$work/input" >"$work/input.log" 2>&1 & ;;
    kwin) $AS_COMPOSITOR "$2" <&5 >"$work/input.log" 2>&1 & ;;
    mutter | gnome-shell) "$e2e_lib_dir/mutter_input.py" <&5 >"$work/input.log" 2>&1 & ;;
    *) echo "e2e_input: no input device for $1" >&2; return 2 ;;
  esac
  input_pid=$!
  e2e_inputs=0
  wait_until grep -qs '^ready' "$work/input.log" || fail "the input device did not start: $(cat "$work/input.log")"
}
e2e_inputs_done() { [ "$(grep -c '^done' "$work/input.log")" -ge "$e2e_inputs" ]; }
input() {
  echo "$*" >&5
  e2e_inputs=$((e2e_inputs + 1))
  wait_until e2e_inputs_done || fail "the input device did not do: $*"
}
