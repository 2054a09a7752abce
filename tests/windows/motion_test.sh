#!/usr/bin/env bash
# The Windows build's saver moves its sprite exactly as the Linux build's
# does: vistrane.scr /s under wine, wandering and mirrored in fast mode on
# a screen of 1024 x 768, traces each step; the Linux build's
# motion_reference runs the same program, film and settings on its
# headless backend, with the random numbers of the Microsoft C library
# that the Windows build draws from. Every step of the Windows run must be
# the reference's, bit for bit (the trace's doubles read back exactly).
#
# The film, 40 x 30 pixels in two frames, has a name outside any one code
# page ("Fisch-ü-日本.kfm"): the Windows build's manifest makes the ANSI
# calls UTF-8, so the settings' name opens it. Were it not opened, the
# built-in film (96 x 64) would play and the steps would differ.
#   motion_test.sh BUILD_DIR VISTRANE_SCR WIN_PROBE MOTION_REFERENCE KFM
. "$(dirname "$0")/wine_e2e.sh"
reference=$4
kfm=$5
[ -x "$reference" ] && [ -x "$kfm" ] || fail "no $reference or $kfm: build the Linux build first (it makes both)"

convert -size 40x30 xc:'#c04010' "$work/a.png"
convert -size 40x30 xc:'#10c040' "$work/b.png"
film_dir=$WINEPREFIX/drive_c/vistrane-e2e
mkdir -p "$film_dir"
film="$film_dir/Fisch-ü-日本.kfm"
"$kfm" make -o "$film" "$work/a.png" "$work/b.png" >/dev/null

rm -rf "$(settings_dir)"
mkdir -p "$(settings_dir)"
printf '[Film]\r\nName=C:\\vistrane-e2e\\Fisch-ü-日本.kfm\r\n[Config]\r\nFast=1\r\nBouncing=0\r\nAutoReverse=1\r\n' >"$(settings_file)"

export VISTRANE_TRACE=motion
export VISTRANE_TRACE_FILE=$(windows_path "$work/windows.trace")
scr /s
sleep 3
xdotool key a
ended 10 || fail "the saver did not end"
unset VISTRANE_TRACE VISTRANE_TRACE_FILE

tr -d '\r' <"$work/windows.trace" | jq -c 'del(.t)' >"$work/windows.steps"
steps=$(wc -l <"$work/windows.steps")
check '[ "$steps" -ge 30 ]' "the Windows run made only $steps steps"
first=$(head -1 "$work/windows.steps" | jq -c .prev)
check '[ "$first" = "[492,369]" ]' "the first step starts at $first, not at the centre for a 40 x 30 film: the film did not open"

mkdir -p "$work/settings"
printf '[Film]\nName=%s\n[Config]\nFast=1\nBouncing=0\nAutoReverse=1\n' "$film" >"$work/settings/vistrane.INI"
"$reference" 1024 768 "$work/settings" $(( (steps + 60) * 20 )) >"$work/linux.trace"
jq -c 'del(.t)' "$work/linux.trace" >"$work/linux.all"
head -n "$steps" "$work/linux.all" >"$work/linux.steps"
if ! cmp -s "$work/windows.steps" "$work/linux.steps"; then
  diff "$work/linux.steps" "$work/windows.steps" | head -6 >&2
  fail "the Windows run's steps differ from the Linux build's"
fi
echo "motion: $steps steps of the Windows run with the film of a Unicode name, each the same as the Linux build's"
