#!/usr/bin/env bash
# One tick of the saver on the real SDL backend, on several display servers
# in turn: runs bench_present_sdl under each setup of SETUPS, ROUNDS times
# (default 5), and prints the median of each setup's figures over the
# rounds and the ratio of the last setup's to the first's.
#   [ROUNDS=N] [SETUPS="..."] sdl_present.sh BENCH_PRESENT_SDL [BENCHMARK ARGS...]
# A setup is one of:
#   xvfb:WxH   an Xvfb screen of that size (run_xvfb.sh); the default SETUPS
#              is "xvfb:1024x768 xvfb:3840x2160"
#   xorg       X11 with two monitors, 1280x800 (the primary) and 1024x768
#              (run_xorg_dummy.sh: a real Xorg with the dummy driver)
#   sway       Wayland with the same two outputs (run_sway.sh: sway
#              headless, software rendering), SDL on its Wayland driver
# "xorg sway" sets a tick on Wayland beside one on X11, on the same monitors.
# A tick's real time is mostly the round trip to the server, which on a
# busy machine varies from run to run by more than any difference between
# the setups: the rounds alternate the setups so that all see the same
# noise, and the benchmark and its server share one processor (CPU,
# default the last one; CPU=any leaves them free). Across processors every
# present wakes the server on another one, which on a virtual machine costs
# 100 to 300 µs that vary with the machine's load; on one processor a tick
# on Xvfb costs some 40 µs, steadily.
# A setup whose server is not installed is skipped, with a word.
set -euo pipefail
bench=$1
shift
rounds=${ROUNDS:-5}
setups=${SETUPS:-xvfb:1024x768 xvfb:3840x2160}
here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../tests/e2e

# The command that runs the benchmark in a setup, or nothing when its
# server is missing.
runner() {
  case $1 in
    xvfb:*) command -v Xvfb >/dev/null && echo "$e2e/run_xvfb.sh -s ${1#xvfb:}x24" ;;
    xorg) [ -x /usr/lib/xorg/Xorg ] && echo "$e2e/run_xorg_dummy.sh" ;;
    sway) command -v sway >/dev/null && echo "env SDL_VIDEODRIVER=wayland $e2e/run_sway.sh" ;;
    *) echo "sdl_present.sh: no setup $1" >&2; exit 2 ;;
  esac
}
label() { case $1 in xvfb:*) echo "${1#xvfb:}" ;; xorg) echo "x11-2mon" ;; sway) echo "wayland-2out" ;; esac; }

available=()
for setup in $setups; do
  if [ -n "$(runner "$setup" || true)" ]; then
    available+=("$setup")
  else
    echo "sdl_present.sh: skipped $setup: its server is not installed"
  fi
done
[ ${#available[@]} -gt 0 ] || exit 0

pin=()
cpu=${CPU:-$(($(nproc) - 1))}
if [ "$cpu" != any ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
  echo "sdl_present.sh: the benchmark and its server on processor $cpu"
fi
summaries=$(mktemp)
trap 'rm -f "$summaries"' EXIT
for round in $(seq 1 "$rounds"); do
  for setup in "${available[@]}"; do
    read -r -a run <<<"$(runner "$setup")"
    rc=0
    out=$("${pin[@]}" "${run[@]}" "$bench" --benchmark_color=false "$@" 2>&1) || rc=$?
    line=$(grep '^summary ' <<<"$out" || true)
    if [ "$rc" != 0 ] || ! grep -q 'BM_SdlPresent' <<<"$line"; then
      echo "$out"
      echo "sdl_present.sh: no figures on $setup (exit status $rc)" >&2
      exit 1
    fi
    line=$(sed -E "s/ screen=[^ ]*/ setup=$(label "$setup")/" <<<"$line")
    echo "round $round: $line"
    echo "$line" >>"$summaries"
  done
done
labels=""
for setup in "${available[@]}"; do labels="$labels $(label "$setup")"; done
echo
echo "Real time per tick (median over $rounds rounds); ratio: the last setup's over the first's:"
awk -v labels="$labels" '
  { for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "setup") s = kv[2]; else { v[kv[1], s, ++n[kv[1], s]] = kv[2]; names[kv[1]] = 1 } } }
  function median(name, setup,   k, m, a, i, j, t) {
    m = n[name, setup]; for (i = 1; i <= m; i++) a[i] = v[name, setup, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  END {
    k = split(labels, l, " ")
    printf "%-36s", "benchmark"; for (i = 1; i <= k; i++) printf " %14s", l[i]; printf " %8s\n", "ratio"
    for (name in names) {
      printf "%-36s", name
      for (i = 1; i <= k; i++) printf " %11.0f ns", median(name, l[i])
      first = median(name, l[1]); last = median(name, l[k])
      printf " %8.3f\n", (first > 0 ? last / first : 0)
    }
  }' "$summaries"
