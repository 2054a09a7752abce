#!/usr/bin/env bash
# valgrind memcheck on the simulator: playing for 200 ticks (every 125 ms
# from 0 for the built-in film, every 100 ms for the others), with a key
# that ends it just after the 200th, the built-in film,
# a film of noise frames (which the decoder takes in one pass) and a film
# whose first frame drawn cannot be decoded (the frame bitmap then shows
# its rows as they start); and the configuration dialog with a script that
# changes settings, chooses a film and confirms. No memory errors, nothing
# definitely or indirectly lost, and each run ends through the program's
# own exit.
#
#   memcheck_sim.sh VISTRANE_SIM MEMCHECK_FILMS
set -euo pipefail
sim=$1
films=$2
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

"$films" "$work"
for film in builtin noise.kfm badfirst.kfm; do
  if [ "$film" = builtin ]; then
    rm -f "$work/vistrane.INI"
    echo "24900 key a" >"$work/input"
  else
    printf '[Film]\nName=%s\n' "$work/$film" >"$work/vistrane.INI"
    echo "19950 key a" >"$work/input"
  fi
  memcheck --input "$work/input" --trace "$work/trace" --channels motion,film
  steps=$(grep -c '"fn":"Step"' "$work/trace")
  [ "$steps" -eq 200 ] || { echo "$film: expected 200 ticks, saw $steps" >&2; exit 1; }
  decoded=$(grep -c '"fn":"GetFrame".*"decoded":true' "$work/trace" || true)
  [ "$decoded" -ge 100 ] || { echo "$film: only $decoded frames decoded" >&2; exit 1; }
  echo "memcheck: the saver with the film $film, 200 ticks, no errors, nothing lost"
done
rm -f "$work/vistrane.INI"

printf 'click 1005\nclick 1007\nclick 1001\nchoose %s\nok\n' "$work/film.kfm" >"$work/dialog"
memcheck --cmdline /c --dialog "$work/dialog"
grep -q "^Name=$work/film.kfm\$" "$work/vistrane.INI" || { echo "the dialog did not store the film" >&2; cat "$work/vistrane.INI" >&2; exit 1; }
grep -q "^Bouncing=0\$" "$work/vistrane.INI" || { echo "the dialog did not store the motion" >&2; exit 1; }
echo "memcheck: the configuration dialog, no errors, nothing lost"
