#!/usr/bin/env bash
# A signal while the configuration dialog has something of its own open
# over it, on a real X server (run under run_xvfb.sh):
#   dialog_signal_test.sh VISTRANE
#
# Each row opens one thing, sends one signal, and checks that vistrane ends
# within a few seconds through its own paths: the thing closes as a cancel
# would, the dialog as Cancel (EndDialog 2), the settings file stays byte
# for byte as it was, the exit status is the one the same run has without
# the signal, and standard error holds no complaint of GTK's.
#   chooser  FLTK's own chooser, or GTK's, open
#   refusal  the message over the chooser that refuses a film whose name
#            has a line break
#   saving   the message box after OK, when the settings cannot be saved
#            (the run then ends with status 1 and the box with OK, as when
#            its OK is pressed)
set -euo pipefail
vistrane=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/dialog_lib.sh"
e2e_start signal
fail() {
  echo "FAIL ($row): $*" >&2
  for t in "$work"/trace*; do [ -f "$t" ] && { echo "--- $t" >&2; tail -n 12 "$t" >&2; }; done
  exit 1
}
ldconfig -p | grep 'libgtk-x11-2\.0\.so\.0 ' >/dev/null || fail "GTK 2 is not installed (libgtk2.0-0)"
mkdir -p "$work/win" "$work/films/sub" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config VISTRANE_WINDIR=$work/win VISTRANE_TRACE=dialog
ini=$work/win/vistrane.INI
film=$work/films/sub/current.kfm
echo film >"$film"
echo film >"$work/films/sub/"$'line\nbreak.kfm'
printf '[Film]\nName=%s\n[Config]\nFast=1\n' "$film" >"$ini"
cp "$ini" "$work/before.INI"
# A signal that the program does not act on leaves it running: this long
# at most for it to end (it takes a few milliseconds; a loaded machine can
# hold it back).
end_within=5

# signal_ends SIGNAL STATUS RESULT: sends the signal and checks the way
# out; RESULT is what the last dialog ends with (2, Cancel; a message box
# whose one button is OK ends with it, as when it is closed on Windows).
signal_ends() {
  local sent=${EPOCHREALTIME//[^0-9]/} took last
  kill "-$1" "$pid"
  E2E_WAIT=$end_within finish
  took=$(((${EPOCHREALTIME//[^0-9]/} - sent) / 1000))
  [ "$rc" = "$2" ] || fail "exit status $rc after SIG$1, not $2"
  last=$(jq -r 'select(.fn == "EndDialog") | .result' "$trace" | tail -n 1)
  [ "$last" = "$3" ] || fail "the last dialog ended with $last, not $3"
  cmp -s "$ini" "$work/before.INI" || fail "SIG$1 changed the settings file: $(cat "$ini")"
  ! grep -E 'Gtk-(CRITICAL|WARNING)' "$trace.err" >&2 || fail "GTK complained on standard error"
  echo "$row: SIG$1 ended vistrane in $took ms"
}

# row KIND WHAT SIGNAL
for row in "fltk chooser TERM" "gtk chooser INT" "fltk refusal HUP" "gtk refusal TERM"; do
  read -r kind what sig <<<"$row"
  if [ "$kind" = fltk ]; then export VISTRANE_FILE_CHOOSER=fltk; else unset VISTRANE_FILE_CHOOSER; fi
  rm -rf "$work/home/.config"
  start "$work/trace-$kind-$what" /c
  open_chooser
  [ "$what" = refusal ] && refuse_line_break "$kind"
  signal_ends "$sig" 0 2
done
unset VISTRANE_FILE_CHOOSER

row="saving INT"
chmod 0444 "$ini"
start "$work/trace-saving" /c
click 1004
click 1
boxes() { [ "$(grep -c '"fn":"DialogShown"' "$trace")" -ge 2 ]; }
wait_until boxes || fail "no message box after OK"
signal_ends INT 1 1
chmod 0644 "$ini"

echo "a signal over the dialog: all checks passed"
