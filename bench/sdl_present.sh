#!/usr/bin/env bash
# One tick of the saver on the real SDL backend on Xvfb screens of 1024 × 768
# and 3840 × 2160: runs bench_present_sdl under run_xvfb.sh at each size in
# turn, ROUNDS times (default 5), and prints the median of each size's
# figures over the rounds and their ratio (3840 × 2160 / 1024 × 768).
#   [ROUNDS=N] sdl_present.sh BENCH_PRESENT_SDL [BENCHMARK ARGS...]
# A tick's real time is mostly the round trip to the X server, which on a
# busy machine varies from run to run by more than any difference between
# the sizes: the rounds alternate the sizes so that both see the same noise,
# and the benchmark and its X server share one processor (CPU, default the
# last one; CPU=any leaves them free). Across processors every present
# wakes the server on another one, which on a virtual machine costs 100 to
# 300 µs that vary with the machine's load; on one processor a tick costs
# some 40 µs, steadily.
# Without Xvfb it says so and exits 0.
set -euo pipefail
bench=$1
shift
rounds=${ROUNDS:-5}
here=$(cd "$(dirname "$0")" && pwd)
run_xvfb=$here/../tests/e2e/run_xvfb.sh
if ! command -v Xvfb >/dev/null; then
  echo "sdl_present.sh: skipped: no Xvfb"
  exit 0
fi
pin=()
cpu=${CPU:-$(($(nproc) - 1))}
if [ "$cpu" != any ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
  echo "sdl_present.sh: the benchmark and Xvfb on processor $cpu"
fi
summaries=$(mktemp)
trap 'rm -f "$summaries"' EXIT
for round in $(seq 1 "$rounds"); do
  for size in 1024x768 3840x2160; do
    out=$("${pin[@]}" "$run_xvfb" -s "${size}x24" "$bench" --benchmark_color=false "$@" 2>&1)
    line=$(grep '^summary ' <<<"$out" || true)
    grep -q 'BM_SdlPresent' <<<"$line" || { echo "$out"; echo "sdl_present.sh: no figures at $size" >&2; exit 1; }
    echo "round $round: $line"
    echo "$line" >>"$summaries"
  done
done
echo
echo "Real time per tick (median over $rounds rounds), 3840x2160 / 1024x768:"
awk '
  { for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "screen") s = kv[2]; else { v[kv[1], s, ++n[kv[1], s]] = kv[2]; names[kv[1]] = 1 } } }
  function median(name, size,   k, m, a, i, j, t) {
    m = n[name, size]; for (i = 1; i <= m; i++) a[i] = v[name, size, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  END {
    printf "%-36s %14s %14s %8s\n", "benchmark", "1024x768", "3840x2160", "ratio"
    for (name in names) {
      small = median(name, "1024x768"); large = median(name, "3840x2160")
      printf "%-36s %11.0f ns %11.0f ns %8.3f\n", name, small, large, (small > 0 ? large / small : 0)
    }
  }' "$summaries"
