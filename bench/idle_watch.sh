#!/usr/bin/env bash
# What vistrane-idle costs, and how soon the saver shows, on a private
# session of each kind:
#
#   bench/idle_watch.sh SETUP VISTRANE_IDLE VISTRANE [INPUT] [RUNS] [SECONDS]
#
# SETUP: x11 (Xvfb), sway (INPUT: wl_input), kwin (INPUT: kwin_input) or
# mutter; the script starts the setup's server itself (tests/e2e's
# runners). It measures
#   - the delay from the timeout (the last input + 2 s) to the saver's
#     first picture (the layer's first Present), RUNS times (5 unless
#     given): median, least and most, in ms;
#   - the watcher's own CPU time (user + system, from /proc) over SECONDS
#     (10 unless given) with a timeout of 600 s, while the user is active
#     (a key every half second) and while they are idle (no input): ms of
#     CPU, and the watcher's wake-ups (voluntary context switches).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
e2e=$top/tests/e2e
setup=$1
idle=$2
vistrane=$3
input_client=""
case $setup in sway | kwin) input_client=$4; shift ;; esac
runs=${4:-5}
seconds=${5:-10}
if [ "${IDLE_WATCH_INSIDE:-}" != 1 ]; then
  export IDLE_WATCH_INSIDE=1
  case $setup in
    x11) exec dbus-run-session -- "$e2e/run_xvfb.sh" "$0" "$@" ;;
    sway) exec dbus-run-session -- "$e2e/run_sway.sh" "$0" sway "$idle" "$vistrane" "$input_client" "$runs" "$seconds" ;;
    kwin) exec "$e2e/run_kwin.sh" "$0" kwin "$idle" "$vistrane" "$input_client" "$runs" "$seconds" ;;
    mutter) exec "$e2e/run_mutter.sh" "$0" "$@" ;;
    *) echo "usage: $0 x11|sway|kwin|mutter VISTRANE_IDLE VISTRANE [INPUT] [RUNS] [SECONDS]" >&2; exit 2 ;;
  esac
fi
. "$e2e/e2e_lib.sh"
e2e_start "bench-idle-$setup"
fail() { echo "idle_watch.sh ($setup): $*" >&2; exit 1; }
[ "$setup" = x11 ] || export SDL_VIDEODRIVER=wayland
export VISTRANE_WINDIR=$work

input_pid=""
idle_pid=""
e2e_also_cleanup='kill ${idle_pid:-} ${input_pid:-} 2>/dev/null || true'
if [ "$setup" != x11 ]; then
  e2e_input "$setup" "$input_client"
fi
key() { if [ "$setup" = x11 ]; then xdotool key a; else echo "key 30" >&5; fi; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The saver as the watcher runs it, its trace into a FIFO that this script
# reads: the first Present is its first picture.
mkfifo "$work/trace"
cat >"$work/saver.sh" <<EOF
#!/bin/sh
VISTRANE_TRACE=gdi VISTRANE_TRACE_FILE="$work/trace" exec "$vistrane" /s
EOF
chmod +x "$work/saver.sh"

timeout=2
"$idle" --timeout $timeout --command "$work/saver.sh" 2>"$work/idle.log" &
idle_pid=$!
wait_until grep -q watching "$work/idle.log"
delays=()
for _ in $(seq 1 "$runs"); do
  key
  start=$(now_ms)
  exec 7<"$work/trace"
  while IFS= read -r line <&7; do
    case $line in *'"fn":"Present"'*) break ;; esac
  done
  delays+=($(($(now_ms) - start - timeout * 1000)))
  # Keys until the saver has ended (a compositor gives its window the
  # keyboard a little after the first picture); the trace drained.
  cat <&7 >/dev/null &
  drain=$!
  until ! kill -0 "$drain" 2>/dev/null; do key; sleep 0.5; done
  exec 7<&-
done
kill -TERM "$idle_pid"
wait "$idle_pid" || true
sorted=$(printf '%s\n' "${delays[@]}" | sort -n)
echo "$setup: $(head -n 1 "$work/idle.log")"
echo "$setup: timeout to first picture, $runs runs: median $(sed -n "$(((runs + 1) / 2))p" <<<"$sorted") ms, least $(head -n 1 <<<"$sorted") ms, most $(tail -n 1 <<<"$sorted") ms (all: ${delays[*]})"

# CPU while waiting, with a timeout that does not come.
cpu_ms() { awk '{ print int(($14 + $15) * 1000 / '"$(getconf CLK_TCK)"') }' "/proc/$1/stat"; }
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
"$idle" --timeout 600 --command "$work/saver.sh" 2>"$work/idle.log" &
idle_pid=$!
wait_until grep -q watching "$work/idle.log"
sleep 1
for mode in active idle; do
  c0=$(cpu_ms "$idle_pid")
  s0=$(switches "$idle_pid")
  end=$(($(now_ms) + seconds * 1000))
  while [ "$(now_ms)" -lt "$end" ]; do
    [ "$mode" = active ] && key
    sleep 0.5
  done
  echo "$setup: watcher while the user is $mode, ${seconds} s: $(($(cpu_ms "$idle_pid") - c0)) ms of CPU, $(($(switches "$idle_pid") - s0)) wake-ups"
done
kill -TERM "$idle_pid"
wait "$idle_pid" || true
idle_pid=""
