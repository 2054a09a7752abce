#!/usr/bin/env bash
# valgrind memcheck on the simulator playing the built-in film for 200
# ticks (every 100 ms from 0), with a key that ends it just after the 200th:
# no memory errors, nothing definitely or indirectly lost, and the run ends
# through the program's own exit with the 200 ticks drawn.
#
#   memcheck_sim.sh VISTRANE_SIM
set -euo pipefail
sim=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-memcheck-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "19950 key a" >"$work/input"
valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --log-file="$work/valgrind.log" \
  "$sim" --windir "$work" --input "$work/input" --trace "$work/trace" --channels motion || {
  status=$?
  echo "vistrane-sim under valgrind exited with $status" >&2
  cat "$work/valgrind.log" >&2
  exit 1
}
[ ! -s "$work/valgrind.log" ] || { cat "$work/valgrind.log" >&2; exit 1; }
steps=$(grep -c '"fn":"Step"' "$work/trace")
[ "$steps" -eq 200 ] || { echo "expected 200 ticks, saw $steps" >&2; exit 1; }
echo "memcheck: 200 ticks, no errors, nothing lost"
