#!/usr/bin/env bash
# What vistrane /s costs while it plays the built-in film on a private
# display server: CPU (user + system time of all its threads from
# /proc/PID/stat over wall time, as a share of one core; the scheduler's
# count of its main thread beside it), ticks (the motion trace's Step
# events), and wake-ups
# (voluntary context switches from /proc/PID/status), measured for SECONDS
# after the first second (which holds the start-up and the first full
# screen).
#   [SERVER=xvfb|xorg|sway] idle_cpu.sh VISTRANE [SECONDS (default 60)] [timer|fast (default timer)]
# timer: the settings as a fresh installation has them, so a timer tick at
# the built-in film's period (100 ms). fast: "Fast" set to 1, so a tick on
# every idle pass, paced to the display's refresh (60 Hz under Xvfb).
# SERVER: Xvfb of 1024x768 (the default), X11 with two monitors (xorg:
# run_xorg_dummy.sh) or Wayland with the same two outputs (sway:
# run_sway.sh, SDL on its Wayland driver).
# Without the server it says so and exits 0.
set -euo pipefail
vistrane=$1
seconds=${2:-60}
mode=${3:-timer}
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${IDLE_CPU_INNER:-}" ]; then
  e2e=$here/../tests/e2e
  case ${SERVER:-xvfb} in
    xvfb) need=Xvfb run=("$e2e/run_xvfb.sh") ;;
    xorg) need=/usr/lib/xorg/Xorg run=("$e2e/run_xorg_dummy.sh") ;;
    sway) need=sway run=(env SDL_VIDEODRIVER=wayland "$e2e/run_sway.sh") ;;
    *) echo "idle_cpu.sh: SERVER xvfb, xorg or sway, not $SERVER" >&2; exit 2 ;;
  esac
  if ! command -v "$need" >/dev/null; then
    echo "idle_cpu.sh: skipped: no $need"
    exit 0
  fi
  IDLE_CPU_INNER=1 exec "${run[@]}" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-idle-XXXXXX")
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/windows"
case $mode in
  timer) ;;
  fast) printf '[Config]\r\nFast=1\r\n' >"$work/windows/vistrane.INI" ;;
  *) echo "idle_cpu.sh: mode timer or fast, not $mode" >&2; exit 2 ;;
esac

# utime + stime in clock ticks, after the command's name (which may hold
# blanks) in /proc/PID/stat.
cpu_ticks() { sed -E 's/^.*\) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
# Time on a processor in nanoseconds (the scheduler's own count, finer than
# the clock ticks of /proc/PID/stat).
run_ns() { awk '{ print $1 }' "/proc/$pid/schedstat" 2>/dev/null || echo 0; }
switches() { awk -v key="$1" '$1 == key ":" { print $2 }' "/proc/$pid/status"; }
ticks() { if [ -f "$work/trace" ]; then grep -c '"fn":"Step"' "$work/trace" || true; else echo 0; fi; }
now() { date +%s.%N; }

VISTRANE_WINDIR="$work/windows" VISTRANE_TRACE=motion VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s &
pid=$!
for _ in $(seq 1 500); do
  [ "$(ticks)" -ge 1 ] && break
  kill -0 "$pid" 2>/dev/null || { echo "idle_cpu.sh: vistrane ended before its first tick" >&2; exit 1; }
  sleep 0.01
done
[ "$(ticks)" -ge 1 ] || { echo "idle_cpu.sh: no tick within 5 s" >&2; exit 1; }
sleep 1

c0=$(cpu_ticks) r0=$(run_ns) v0=$(switches voluntary_ctxt_switches) i0=$(switches nonvoluntary_ctxt_switches) n0=$(ticks) t0=$(now)
sleep "$seconds"
c1=$(cpu_ticks) r1=$(run_ns) v1=$(switches voluntary_ctxt_switches) i1=$(switches nonvoluntary_ctxt_switches) n1=$(ticks) t1=$(now)
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { echo "idle_cpu.sh: vistrane ended with status $rc" >&2; exit 1; }

awk -v mode="$mode" -v server="${SERVER:-xvfb}" -v hz="$(getconf CLK_TCK)" -v cpu=$((c1 - c0)) -v wall="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
    -v run=$((r1 - r0)) -v vol=$((v1 - v0)) -v invol=$((i1 - i0)) -v n=$((n1 - n0)) 'BEGIN {
  printf "mode %s on %s, %.1f s measured\n", mode, server, wall
  printf "cpu: %.3f %% of one core (%d clock ticks of 1/%d s, user + system, every thread), %.0f us per tick\n", 100 * cpu / hz / wall, cpu, hz, n ? 1e6 * cpu / hz / n : 0
  printf "cpu (the scheduler'"'"'s count, /proc/PID/schedstat): %.3f %% of one core, %.0f us per tick\n", 100 * run / 1e9 / wall, n ? run / 1e3 / n : 0
  printf "ticks: %d (%.1f per second)\n", n, n / wall
  printf "voluntary context switches: %d (%.1f per second, %.2f per tick)\n", vol, vol / wall, n ? vol / n : 0
  printf "involuntary context switches: %d\n", invol
}'
