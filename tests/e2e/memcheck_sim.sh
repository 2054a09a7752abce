#!/usr/bin/env bash
# valgrind memcheck on the simulator: playing the built-in film for 200
# ticks (every 100 ms from 0), with a key that ends it just after the
# 200th; and the configuration dialog with a script that changes settings,
# chooses a film and confirms. No memory errors, nothing definitely or
# indirectly lost, and each run ends through the program's own exit.
#
#   memcheck_sim.sh VISTRANE_SIM
set -euo pipefail
sim=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-memcheck-XXXXXX")
trap 'rm -rf "$work"' EXIT

memcheck() {
  : >"$work/valgrind.log"
  valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --log-file="$work/valgrind.log" "$sim" --windir "$work" "$@" || {
    status=$?
    echo "vistrane-sim $* under valgrind exited with $status" >&2
    cat "$work/valgrind.log" >&2
    exit 1
  }
  [ ! -s "$work/valgrind.log" ] || { cat "$work/valgrind.log" >&2; exit 1; }
}

echo "19950 key a" >"$work/input"
memcheck --input "$work/input" --trace "$work/trace" --channels motion
steps=$(grep -c '"fn":"Step"' "$work/trace")
[ "$steps" -eq 200 ] || { echo "expected 200 ticks, saw $steps" >&2; exit 1; }
echo "memcheck: the saver, 200 ticks, no errors, nothing lost"

printf 'click 1005\nclick 1007\nclick 1001\nchoose %s\nok\n' "$work/film.kfm" >"$work/dialog"
memcheck --cmdline /c --dialog "$work/dialog"
grep -q "^Name=$work/film.kfm\$" "$work/vistrane.INI" || { echo "the dialog did not store the film" >&2; cat "$work/vistrane.INI" >&2; exit 1; }
grep -q "^Bouncing=0\$" "$work/vistrane.INI" || { echo "the dialog did not store the motion" >&2; exit 1; }
echo "memcheck: the configuration dialog, no errors, nothing lost"
