#!/usr/bin/env bash
# vistrane /s on a real X server (run under run_xvfb.sh), with a settings
# folder of its own and so the built-in film: the screen is black with the
# sprite on it; a 3-pixel move leaves it running and a 4-pixel move ends it;
# a key ends it; a click ends it; SIGTERM ends it; each with status 0. A
# film named that does not exist: the built-in film, and one line on
# standard error that says so.
# With KFM and the built-in film's file the sprite in a screenshot is also
# one of the film's frames, pixel for pixel, where the trace put it.
#   vistrane_saver_test.sh VISTRANE [KFM BUILTIN_FILM]
set -euo pipefail
vistrane=$1
kfm=${2:-}
builtin_film=${3:-}
. "$(dirname "$0")/e2e_lib.sh"
e2e_start vistrane
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2; exit 1; }

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"


# Starts the saver and waits for its window and its first pictures.
start() {
  xdotool mousemove 300 300
  : >"$work/trace"
  VISTRANE_TRACE=motion,cursor,msg,gdi VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s 2>"$work/stderr" &
  pid=$!
  wait_while_running shown || fail "vistrane's window did not show"
  # The first tick draws at the start; the third is drawn 200 ms later.
  wait_drawn || fail "no ticks"
}
shown() { xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; }


# The first cursor position the saver recorded: its first GetCursorPos.
first_position() {
  wait_for '"fn":"GetCursorPos"' || fail "no cursor position recorded"
  grep -m 1 '"fn":"GetCursorPos"' "$work/trace" | sed -E 's/.*"x":(-?[0-9]+),"y":(-?[0-9]+).*/\1 \2/'
}

shot_pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info:; }

# 1. Black with the sprite: what is not black fits the 96 × 64 sprite (and
#    at most one step of 8 pixels more, should the shot catch a change).
start
# The ticks drawn just before the shot and while it was taken: the sprite
# in it is one of theirs (the saver goes on ticking while the shot is
# looked at, so the trace's newest ticks are later than the shot).
ticks_before=$(grep -c '"fn":"Step"' "$work/trace")
xwd -root -silent | convert xwd:- png:"$work/shot.png"
ticks_after=$(grep -c '"fn":"Step"' "$work/trace")
[ "$(shot_pixel 0 0)" = "000000" ] || fail "the top left corner: $(shot_pixel 0 0)"
[ "$(shot_pixel 1023 767)" = "000000" ] || fail "the bottom right corner: $(shot_pixel 1023 767)"
geometry=$(convert "$work/shot.png" -trim -format '%w %h %X %Y' info:)
read -r w h _ _ <<<"$geometry"
[ "$w" -ge 48 ] && [ "$w" -le 104 ] && [ "$h" -ge 32 ] && [ "$h" -le 72 ] || fail "what is not black: $geometry"
colours=$(convert "$work/shot.png" -trim -unique-colors -format '%w' info:)
[ "$colours" -ge 8 ] || fail "the sprite has $colours colours"
[ ! -s "$work/stderr" ] || fail "with no film named, standard error says: $(cat "$work/stderr")"
# The sprite is the frame of one of the ticks around the shot, at its place
# (the shot may come just before a tick is presented, or after).
if [ -n "$kfm" ]; then
  "$kfm" export "$builtin_film" "$work/frames" --format png >/dev/null || fail "kfm export of the built-in film"
  read -r fw fh <<<"$(convert "$work/frames/frame-0000.png" -format '%w %h' info:)"
  matched="" tried=""
  while read -r frame x y; do
    frame_png=$(printf '%s/frames/frame-%04d.png' "$work" "$frame")
    convert "$work/shot.png" -crop "${fw}x${fh}+$x+$y" +repage "$work/sprite.png"
    differ=$(compare -metric AE "$work/sprite.png" "$frame_png" null: 2>&1 || true)
    tried="$tried; frame $frame at $x,$y: $differ pixels differ"
    [ "$differ" = 0 ] && matched="frame $frame at $x,$y" && break
  done < <(grep '"fn":"Step"' "$work/trace" | head -n "$ticks_after" | tail -n $((ticks_after - ticks_before + 3)) | tac |
           sed -E 's/.*"frame":([0-9]+).*"pos":\[(-?[0-9]+),(-?[0-9]+)\].*/\1 \2 \3/')
  [ -n "$matched" ] || fail "the screenshot's sprite is none of the built-in film's last frames drawn${tried}"
fi

# 2. 3 pixels from the first position: still running; 4: the end.
read -r x0 y0 <<<"$(first_position)"
xdotool mousemove $((x0 + 2)) $((y0 + 1))
wait_for "\"fn\":\"GetCursorPos\",\"t\":[0-9]*,\"x\":$((x0 + 2)),\"y\":$((y0 + 1))" || fail "the 3-pixel move did not arrive"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "a 3-pixel move ended the saver"
grep -q '"msg":"WM_CLOSE"' "$work/trace" && fail "a 3-pixel move asked to close"
xdotool mousemove $((x0 + 2)) $((y0 + 2))
finish
[ "$rc" = 0 ] || fail "exit status after a 4-pixel move: $rc"
grep -q '"msg":"WM_CLOSE"' "$work/trace" || fail "no WM_CLOSE after a 4-pixel move"

# 3. A key.
start
xdotool key a
finish
[ "$rc" = 0 ] || fail "exit status after a key: $rc"
grep -q '"msg":"WM_KEYDOWN"' "$work/trace" || fail "the key is not in the trace"

# 4. A click.
start
xdotool click 1
finish
[ "$rc" = 0 ] || fail "exit status after a click: $rc"
grep -q '"msg":"WM_LBUTTONDOWN"' "$work/trace" || fail "the click is not in the trace"

# 5. SIGTERM: the program ends through its own paths, with status 0.
start
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
grep -q '"fn":"Signal"' "$work/trace" || fail "the signal is not in the trace"
grep -q '"fn":"PostQuitMessage","t":[0-9]*,"code":0' "$work/trace" || fail "no quit with code 0"

# 6. A film named that does not exist: the built-in film plays, and
#    standard error names the file and says why.
printf '[Film]\nName=%s\n' "$work/fishh.kfm" >"$work/windows/vistrane.INI"
start
xdotool key a
finish
[ "$rc" = 0 ] || fail "exit status with a missing film: $rc"
[ "$(cat "$work/stderr")" = "vistrane: $work/fishh.kfm: no such file; showing the built-in film" ] ||
  fail "standard error with a missing film: $(cat "$work/stderr")"

echo "vistrane /s: all checks passed"
