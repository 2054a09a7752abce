#!/usr/bin/env bash
# vistrane /s's first picture and its end on X11, under each setup of
# SETUPS in turn, RUNS runs each (bench_x11_start_end does the timing):
#
#   RUNS=10 SETUPS="xorg3 xorg3+openbox" bench/x11_start_end.sh ./build/bench/bench_x11_start_end ./build/app/vistrane
#
# Setups: xvfb (one monitor, 1024 x 768), xorg (two monitors,
# tests/e2e/run_xorg_dummy.sh), xorg3 (three, the primary in the middle and
# the one on its left higher up: run_xorg_dummy.sh -3); "+openbox" runs the
# window manager openbox beside the saver (the runners' E2E_WM). The saver has a settings folder
# of its own, so the built-in film.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
bench=$1
vistrane=$2

if [ "${X11_START_END_INNER:-}" = 1 ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-startend-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  VISTRANE_WINDIR="$work" "$bench" "$RUNS" "$vistrane" /s
  exit
fi

export RUNS=${RUNS:-5}
for setup in ${SETUPS:-xorg3 xorg3+openbox}; do
  server=${setup%%+*}
  wm=""
  [ "$server" != "$setup" ] && wm=${setup#*+}
  case $server in
    xvfb) runner=("$top/tests/e2e/run_xvfb.sh") ;;
    xorg) runner=("$top/tests/e2e/run_xorg_dummy.sh") ;;
    xorg3) runner=("$top/tests/e2e/run_xorg_dummy.sh" -3) ;;
    *) echo "unknown setup $setup" >&2; exit 2 ;;
  esac
  echo "== $setup"
  X11_START_END_INNER=1 E2E_WM=$wm "${runner[@]}" "$0" "$bench" "$vistrane"
done
