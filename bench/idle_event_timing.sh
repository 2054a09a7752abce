#!/usr/bin/env bash
# How exactly the compositor's idle event follows the timeout, as the
# watcher hears it and as swayidle (another client of the same protocol)
# does, side by side:
#
#   bench/idle_event_timing.sh SETUP VISTRANE_IDLE INPUT [RUNS] [TIMEOUT]
#
# SETUP: sway (INPUT: wl_input) or kwin (INPUT: kwin_input); the script
# starts the compositor itself (tests/e2e's runners). RUNS times (8 unless
# given), each after a pause of a random part of a second (the compositor's
# timers may round to its own clock): a key, done once the input client's
# round trip to the compositor is (the last input); then the time from it
# to the watcher's saver command (which notes the time and ends) and to
# swayidle's timeout command, minus TIMEOUT (2 s unless given), in ms.
# Negative: the idle event came before the timeout.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
e2e=$top/tests/e2e
setup=$1
idle=$2
input_client=$3
runs=${4:-8}
timeout=${5:-2}
if [ "${IDLE_TIMING_INSIDE:-}" != 1 ]; then
  export IDLE_TIMING_INSIDE=1
  case $setup in
    sway) exec dbus-run-session -- "$e2e/run_sway.sh" "$0" "$@" ;;
    kwin) exec "$e2e/run_kwin.sh" "$0" "$@" ;;
    *) echo "usage: $0 sway|kwin VISTRANE_IDLE INPUT [RUNS] [TIMEOUT]" >&2; exit 2 ;;
  esac
fi
. "$e2e/e2e_lib.sh"
e2e_start "bench-idle-timing-$setup"
input_pid=""
idle_pid=""
swayidle_pid=""
e2e_also_cleanup='kill ${idle_pid:-} ${swayidle_pid:-} ${input_pid:-} 2>/dev/null || true'
mkfifo "$work/in"
exec 5<>"$work/in"
case $setup in
  sway) "$input_client" "$work/in" >"$work/input.log" 2>&1 & ;;
  kwin) $AS_COMPOSITOR "$input_client" <&5 >"$work/input.log" 2>&1 & ;;
esac
input_pid=$!
wait_until grep -q '^ready' "$work/input.log"
[ "$setup" = sway ] && echo "extent 2304 800" >&5
now_ns() { date +%s%N; }
keys_done() { grep -c '^done key' "$work/input.log" || true; }

printf '#!/bin/sh\ndate +%%s%%N >>"%s/watcher"\n' "$work" >"$work/saver.sh"
chmod +x "$work/saver.sh"
"$idle" --timeout "$timeout" --command "$work/saver.sh" 2>"$work/idle.log" &
idle_pid=$!
swayidle -w timeout "$timeout" "date +%s%N >>'$work/swayidle'" >/dev/null 2>&1 &
swayidle_pid=$!
wait_until grep -q watching "$work/idle.log"
sleep 1
for _ in $(seq 1 "$runs"); do
  before=$(keys_done)
  echo "key 30" >&5
  until [ "$(keys_done)" -gt "$before" ]; do sleep 0.001; done
  now_ns >>"$work/keys"
  sleep "$((timeout + 1)).$((RANDOM % 1000))"
done
kill "$idle_pid" "$swayidle_pid"
wait "$idle_pid" "$swayidle_pid" 2>/dev/null || true
idle_pid=""
swayidle_pid=""
echo "$setup: $(head -n 1 "$work/idle.log")"
paste "$work/keys" "$work/watcher" "$work/swayidle" | awk -v t="$timeout" -v setup="$setup" '
  function ms(a, b) { return int((b - a) / 1e6 - t * 1000) }
  { w = ms($1, $2); s = ms($1, $3); all = all sprintf(" %+d/%+d", w, s)
    if (NR == 1 || w < wmin) wmin = w; if (NR == 1 || w > wmax) wmax = w
    if (NR == 1 || s < smin) smin = s; if (NR == 1 || s > smax) smax = s }
  END { printf "%s: idle event after the last input minus %d s, %d runs: watcher %+d to %+d ms, swayidle %+d to %+d ms (watcher/swayidle:%s)\n",
        setup, t, NR, wmin, wmax, smin, smax, all }'
