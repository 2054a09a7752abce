#!/usr/bin/env bash
# What vistrane /s costs while it plays the built-in film on a private
# display server: CPU (the scheduler's count from /proc/PID/task/*/schedstat,
# all threads, and user + system clock ticks from /proc/PID/stat, as a
# share of one core), ticks (the motion trace's Step events), and wake-ups
# (voluntary context switches of all threads, /proc/PID/task/*/status),
# measured for SECONDS after the first second (which holds the start-up
# and the first full screen).
#   [ROUNDS=N (default 7)] [SERVER=xvfb|xorg|sway|kwin|mutter] [WAKE_FLOOR=bench_wake_floor] [TICKS=trace|clock] \
#     idle_cpu.sh VISTRANE [SECONDS (default 30)] [timer|fast (default timer)]
# timer: the settings as a fresh installation has them, so a timer tick at
# the built-in film's period (125 ms). fast: "Fast" set to 1, so a tick on
# every idle pass, paced to the display's refresh (60 Hz under Xvfb).
# SERVER: Xvfb of 1024 x 768 (the default, tests/e2e/run_xvfb.sh), X11 with
# two monitors (xorg: a real Xorg with the dummy driver, run_xorg_dummy.sh)
# or Wayland with the same two outputs (sway: sway headless, run_sway.sh;
# mutter: mutter headless, run_mutter.sh) or two of 1280 x 800 (kwin:
# kwin_wayland --virtual, run_kwin.sh), SDL on its Wayland driver.
# ROUNDS: the measurement N times, each with a new vistrane, then the
# median, the middle half (from the first quarter to the third) and the
# least and most of each figure. The machine's load moves a round's figures
# by a tenth and more: take 7 rounds of 30 s or more, and compare figures of
# the same run. WAKE_FLOOR: bench_wake_floor, which only wakes at the ticks'
# period, runs beside vistrane in each round: what one wake-up costs on this
# machine, the least any tick can cost, and each round sets its tick against
# it (the two see the same load). Beside them runs bench_wake_floor --write,
# which after each wake-up also writes one small request to a peer asleep
# in poll, as a present wakes the display server: the least that a tick
# which shows its picture can cost; the tick less that is the saver's own.
# TICKS=clock (timer mode only): no trace; the ticks are the measured time
# over the timer's period, since the trace's write costs as much as a
# fifth of a tick. The run then starts measuring 2 s after vistrane
# started, and a run whose ticks cannot be counted is that much less
# checked: use it beside a traced run, which counts them.
# Without the server it says so and exits 0.
set -euo pipefail
vistrane=$1
seconds=${2:-30}
mode=${3:-timer}
rounds=${ROUNDS:-7}
count=${TICKS:-trace}
server=${SERVER:-xvfb}
floor=${WAKE_FLOOR:-}
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${IDLE_CPU_INNER:-}" ]; then
  e2e=$here/../tests/e2e
  case $server in
    xvfb) need=Xvfb run=("$e2e/run_xvfb.sh") ;;
    xorg) need=/usr/lib/xorg/Xorg run=("$e2e/run_xorg_dummy.sh") ;;
    sway) need=sway run=(env SDL_VIDEODRIVER=wayland "$e2e/run_sway.sh") ;;
    kwin) need=kwin_wayland run=(env SDL_VIDEODRIVER=wayland "$e2e/run_kwin.sh") ;;
    mutter) need=mutter run=(env SDL_VIDEODRIVER=wayland "$e2e/run_mutter.sh") ;;
    *) echo "idle_cpu.sh: SERVER xvfb, xorg, sway, kwin or mutter, not $server" >&2; exit 2 ;;
  esac
  if ! command -v "$need" >/dev/null; then
    echo "idle_cpu.sh: skipped: no $need"
    exit 0
  fi
  IDLE_CPU_INNER=1 exec "${run[@]}" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-idle-XXXXXX")
pid=""
floor_pid=""
write_pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  [ -n "$floor_pid" ] && kill -9 "$floor_pid" 2>/dev/null || true
  [ -n "$write_pid" ] && kill -9 "$write_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/windows"
case $mode in
  timer) period_ms=125 ;;
  fast) period_ms=16; printf '[Config]\r\nFast=1\r\n' >"$work/windows/vistrane.INI" ;;
  *) echo "idle_cpu.sh: mode timer or fast, not $mode" >&2; exit 2 ;;
esac
case $count in
  trace) ;;
  clock) [ "$mode" = timer ] || { echo "idle_cpu.sh: TICKS=clock counts timer ticks only" >&2; exit 2; } ;;
  *) echo "idle_cpu.sh: TICKS trace or clock, not $count" >&2; exit 2 ;;
esac

# utime + stime in clock ticks, after the command's name (which may hold
# blanks) in /proc/PID/stat: the whole process.
cpu_ticks() { sed -E 's/^.*\) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# Time on a processor in nanoseconds, summed over the threads (the
# scheduler's own count, finer than the clock ticks of /proc/PID/stat).
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk -v key="$2" '$1 == key ":" { s += $2 } END { print s + 0 }'; }
threads() { ls "/proc/$1/task" | wc -l; }
ticks() {
  if [ "$count" = clock ]; then
    awk -v t="$(now)" -v p="$period_ms" 'BEGIN { printf "%.0f\n", t * 1000 / p }'
  elif [ -f "$work/trace" ]; then
    grep -c '"fn":"Step"' "$work/trace" || true
  else
    echo 0
  fi
}
now() { date +%s.%N; }

results=$work/results
: >"$results"
for round in $(seq 1 "$rounds"); do
  rm -f "$work/trace"
  if [ "$count" = clock ]; then
    VISTRANE_WINDIR="$work/windows" "$vistrane" /s &
    pid=$!
    sleep 1
    kill -0 "$pid" 2>/dev/null || { echo "idle_cpu.sh: vistrane ended at its start" >&2; exit 1; }
  else
    VISTRANE_WINDIR="$work/windows" VISTRANE_TRACE=motion VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s &
    pid=$!
    for _ in $(seq 1 500); do
      [ "$(ticks)" -ge 1 ] && break
      kill -0 "$pid" 2>/dev/null || { echo "idle_cpu.sh: vistrane ended before its first tick" >&2; exit 1; }
      sleep 0.01
    done
    [ "$(ticks)" -ge 1 ] || { echo "idle_cpu.sh: no tick within 5 s" >&2; exit 1; }
  fi
  if [ -n "$floor" ]; then
    "$floor" "$period_ms" &
    floor_pid=$!
    "$floor" --write "$period_ms" &
    write_pid=$!
  fi
  sleep 1

  c0=$(cpu_ticks "$pid") r0=$(run_ns "$pid") v0=$(switches "$pid" voluntary_ctxt_switches)
  i0=$(switches "$pid" nonvoluntary_ctxt_switches) n0=$(ticks) t0=$(now)
  f0=0 fv0=0 w0=0 wv0=0
  [ -n "$floor_pid" ] && f0=$(run_ns "$floor_pid") fv0=$(switches "$floor_pid" voluntary_ctxt_switches)
  [ -n "$write_pid" ] && w0=$(run_ns "$write_pid") wv0=$(switches "$write_pid" voluntary_ctxt_switches)
  sleep "$seconds"
  c1=$(cpu_ticks "$pid") r1=$(run_ns "$pid") v1=$(switches "$pid" voluntary_ctxt_switches)
  i1=$(switches "$pid" nonvoluntary_ctxt_switches) n1=$(ticks) t1=$(now) nt=$(threads "$pid")
  f1=0 fv1=0 w1=0 wv1=0
  [ -n "$floor_pid" ] && f1=$(run_ns "$floor_pid") fv1=$(switches "$floor_pid" voluntary_ctxt_switches)
  [ -n "$write_pid" ] && w1=$(run_ns "$write_pid") wv1=$(switches "$write_pid" voluntary_ctxt_switches)
  kill -TERM "$pid"
  rc=0
  wait "$pid" || rc=$?
  pid=""
  if [ -n "$floor_pid" ]; then
    kill "$floor_pid" 2>/dev/null || true
    wait "$floor_pid" 2>/dev/null || true
    floor_pid=""
  fi
  if [ -n "$write_pid" ]; then
    kill "$write_pid" 2>/dev/null || true
    wait "$write_pid" 2>/dev/null || true
    write_pid=""
  fi
  [ "$rc" -eq 0 ] || { echo "idle_cpu.sh: vistrane ended with status $rc" >&2; exit 1; }

  awk -v round="$round" -v mode="$mode" -v server="$server" -v hz="$(getconf CLK_TCK)" -v cpu=$((c1 - c0)) \
      -v wall="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" -v run=$((r1 - r0)) -v vol=$((v1 - v0)) \
      -v invol=$((i1 - i0)) -v n=$((n1 - n0)) -v nt="$nt" -v frun=$((f1 - f0)) -v fvol=$((fv1 - fv0)) \
      -v wrun=$((w1 - w0)) -v wvol=$((wv1 - wv0)) \
      -v results="$results" -v period="$period_ms" -v count="$count" 'BEGIN {
    us = n ? run / 1e3 / n : 0; wakes = n ? vol / n : 0; fus = fvol ? frun / 1e3 / fvol : 0; wus = wvol ? wrun / 1e3 / wvol : 0
    printf "round %d: mode %s on %s, %.1f s measured, %d threads, ticks counted by the %s\n", round, mode, server, wall, nt, count
    printf "  cpu: %.3f %% of one core (%d clock ticks of 1/%d s, user + system)\n", 100 * cpu / hz / wall, cpu, hz
    printf "  cpu (the scheduler'"'"'s count, all threads): %.3f %% of one core, %.0f us per tick\n", 100 * run / 1e9 / wall, us
    printf "  ticks: %d (%.1f per second)\n", n, n / wall
    printf "  voluntary context switches: %d (%.1f per second, %.2f per tick)\n", vol, vol / wall, wakes
    printf "  involuntary context switches: %d\n", invol
    if (fvol) printf "  a process that only wakes every %d ms: %.0f us per wake-up (%d wake-ups); a tick costs %.2f of them\n", period, fus, fvol, us / fus
    if (wvol) printf "  one that also writes a request to a sleeping peer: %.0f us per wake-up; the tick less that: %.0f us\n", wus, us - wus
    printf "%f %f %f %f %f %f %f\n", us, wakes, 100 * run / 1e9 / wall, fus, fus ? us / fus : 0, wus, us - wus >> results
  }'
done

[ "$rounds" -gt 1 ] || exit 0
awk -v rounds="$rounds" -v floor="$floor" '
  { for (i = 1; i <= 7; i++) v[i, NR] = $i }
  # The p-th quantile of the sorted a[1..NR], between neighbours.
  function q(a, p,   x, j) {
    x = 1 + p * (NR - 1); j = int(x)
    return j >= NR ? a[NR] : a[j] + (x - j) * (a[j + 1] - a[j])
  }
  function stat(i,   a, j, k, t) {
    for (j = 1; j <= NR; j++) a[j] = v[i, j]
    for (j = 1; j <= NR; j++) for (k = j + 1; k <= NR; k++) if (a[k] < a[j]) { t = a[j]; a[j] = a[k]; a[k] = t }
    return sprintf("median %s, middle half %s to %s, least %s, most %s", fmt(i, q(a, 0.5)), fmt(i, q(a, 0.25)), fmt(i, q(a, 0.75)),
                   fmt(i, a[1]), fmt(i, a[NR]))
  }
  function fmt(i, x) { return i == 2 || i == 5 ? sprintf("%.2f", x) : i == 3 ? sprintf("%.3f %%", x) : sprintf("%.0f us", x) }
  END {
    printf "over %d rounds:\n", rounds
    printf "  cpu per tick: %s\n", stat(1)
    printf "  cpu: %s of one core\n", stat(3)
    printf "  wake-ups per tick: %s\n", stat(2)
    if (floor != "") printf "  one wake-up alone: %s\n", stat(4)
    if (floor != "") printf "  a tick in wake-ups (each round'"'"'s own): %s\n", stat(5)
    if (floor != "") printf "  a wake-up and a write to a sleeping peer: %s\n", stat(6)
    if (floor != "") printf "  the tick less that (the saver'"'"'s own): %s\n", stat(7)
  }' "$results"
