#!/usr/bin/env bash
# The configuration dialog's keyboard on the real vistrane and a real X
# server (run under run_xvfb.sh): dialog_keys_test.sh VISTRANE
#
# Keys from xdotool, Return (OK) last; the settings file and the focus as
# the program traces it show what they did:
# 1. Tab goes from "Change..." to the checked "Bouncing"; Down moves to
#    "Wandering" and checks it; Space on it keeps it checked.
# 2. With "Wandering" stored, Tab goes to it; Up checks "Bouncing"; Tab and
#    Space tick "Fast"; Shift+Tab comes back to the checked "Bouncing",
#    and Space keeps it checked.
set -euo pipefail
vistrane=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/dialog_lib.sh"
e2e_start vistrane
fail() {
  echo "FAIL: $*" >&2
  for t in "$work"/trace*; do [ -f "$t" ] && { echo "--- $t" >&2; tail -n 30 "$t" >&2; }; done
  exit 1
}
mkdir -p "$work/win" "$work/films"
export VISTRANE_WINDIR=$work/win VISTRANE_TRACE=dialog
ini=$work/win/vistrane.INI

# The ids that the focus went to, in order, the first one (where the dialog
# put it when it opened) included.
focus_path() { jq -r 'select(.fn == "DialogFocus") | .id' "$1" | tr '\n' ' ' | sed 's/ $//'; }

# keys TRACE KEY...: the keys, with the pointer over the dialog (keys go
# where the pointer is), one stream of them; waits for the program to end.
keys() {
  local trace=$1
  shift
  pointer_over $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) "$xid"
  xdotool key --delay 60 "$@"
  finish
  [ "$rc" = 0 ] || fail "exit status $rc"
}

setting() {
  local got
  got=$(ini_get "$1" "$2") || fail "no $1 $2 in the settings file: $(cat "$ini")"
  [ "$got" = "$3" ] || fail "$1 $2 is \"$got\", not \"$3\""
}

# ---- 1. Tab to the checked radio button, Down, Space --------------------------
start "$work/trace1"
[ "$(control 1004 check)" = 1 ] || fail "Bouncing is not checked when the dialog opens"
keys "$work/trace1" Tab Down space Return
[ "$(focus_path "$work/trace1")" = "1001 1004 1005" ] || fail "focus went $(focus_path "$work/trace1")"
setting Config Bouncing 0
setting Config Fast 0

# ---- 2. Tab to Wandering, Up, Tab, Space, Shift+Tab, Space -----------------
start "$work/trace2"
[ "$(control 1005 check)" = 1 ] || fail "the stored Wandering does not show"
keys "$work/trace2" Tab Up Tab space shift+Tab space Return
[ "$(focus_path "$work/trace2")" = "1001 1005 1004 1007 1004" ] || fail "focus went $(focus_path "$work/trace2")"
setting Config Bouncing 1
setting Config Fast 1

echo "configuration dialog's keyboard: all checks passed"
