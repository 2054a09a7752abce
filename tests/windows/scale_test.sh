#!/usr/bin/env bash
# vistrane.scr /s under wine at display scales 1, 2 and 3 (wine's DPI is its
# LogPixels setting: 96, 192, 288) and with VISTRANE_SCALE overriding the
# DPI: the program sees the screen divided by the scale S, every pixel of
# its sprite is an S x S block of the screen, sharp (the blocks give back
# the film's picture exactly), the device pixels beyond the last whole
# block stay black, and the end on movement counts logical pixels: 3 do
# not end the saver, 4 do.
#   scale_test.sh BUILD_DIR VISTRANE_SCR WIN_PROBE KFM
. "$(dirname "$0")/wine_e2e.sh"
kfm=$4
[ -x "$kfm" ] || fail "no $kfm: build the Linux build first (it makes the film tool)"

set_dpi() { "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
restore() {
  set_dpi 96
  xsetroot -solid black
  rm -rf "$(settings_dir)" "$WINEPREFIX/drive_c/vistrane-e2e/scale.kfm"
}
trap 'restore; cleanup' EXIT

# The film: 16 x 12 pixels of red and blue in a one-pixel checkerboard, the
# top-left pixel green and the bottom-right white (so that a flip shows),
# one frame shown for a second, so that the sprite stands still between
# the screenshots.
convert -size 2x2 xc:red -fill blue -draw 'point 1 0' -draw 'point 0 1' -write mpr:tile +delete \
  -size 16x12 tile:mpr:tile -fill lime -draw 'point 0 0' -fill white -draw 'point 15 11' "$work/film.png"
mkdir -p "$WINEPREFIX/drive_c/vistrane-e2e"
"$kfm" make --period 1000 -o "$WINEPREFIX/drive_c/vistrane-e2e/scale.kfm" "$work/film.png" >/dev/null
export VISTRANE_TRACE=motion
export VISTRANE_TRACE_FILE=$(windows_path "$work/trace")
rm -rf "$(settings_dir)"
mkdir -p "$(settings_dir)"
printf '[Film]\r\nName=C:\\vistrane-e2e\\scale.kfm\r\n[Config]\r\nFast=0\r\nBouncing=1\r\nAutoReverse=0\r\n' >"$(settings_file)"
# What the screen shows where nothing covers it.
xsetroot -solid '#336699'
read -r screen_w screen_h < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

# sprite_blocks S: true when a screenshot shows the film as S x S blocks on
# the device grid, each block one colour, together the film's picture.
sprite_blocks() {
  local s=$1 shot=$work/shot.png
  xwd -root -silent | convert xwd:- "$shot"
  read -r w h x y < <(convert "$shot" -format '%@' info: | tr 'x+' '  ')
  [ "$w" = $((16 * s)) ] && [ "$h" = $((12 * s)) ] && [ $((x % s)) = 0 ] && [ $((y % s)) = 0 ] || return 1
  convert "$shot" -crop "${w}x$h+$x+$y" +repage "$work/sprite.png"
  convert "$work/sprite.png" -sample '16x12!' "$work/small.png"
  convert "$work/small.png" -sample "${w}x$h!" "$work/blocks.png"
  [ "$(compare -metric AE "$work/small.png" "$work/film.png" null: 2>&1)" = 0 ] &&
    [ "$(compare -metric AE "$work/blocks.png" "$work/sprite.png" null: 2>&1)" = 0 ]
}

# run_at S DPI [VISTRANE_SCALE]
run_at() {
  local s=$1 dpi=$2 setting=${3:-}
  set_dpi "$dpi"
  # The first position, in logical pixels (100, 100), at a block's corner.
  xdotool mousemove $((100 * s)) $((100 * s))
  rm -f "$work/trace"
  if [ -n "$setting" ]; then VISTRANE_SCALE=$setting scr /s; else scr /s; fi
  local drawn=no
  for _ in $(seq 1 40); do
    sprite_blocks "$s" && { drawn=yes; break; }
    sleep 0.25
  done
  check '[ "$drawn" = yes ]' "scale $s (DPI $dpi${setting:+, VISTRANE_SCALE=$setting}): no sprite of ${s}x$s blocks; last seen $(convert "$work/shot.png" -format '%@' info:)"
  # The program's screen is the logical one: its first step starts from
  # the middle of that.
  local first centre="[$(( (screen_w / s - 16) / 2 )),$(( (screen_h / s - 12) / 2 ))]"
  first=$(tr -d '\r' <"$work/trace" | jq -c 'select(.fn == "Step") | .prev' | head -1)
  check '[ "$first" = "$centre" ]' "scale $s: the first step starts at $first, not at $centre, the middle of a screen of $((screen_w / s))x$((screen_h / s))"
  # Beyond the last whole block: black, not the desktop.
  local edge_x=$(( screen_w / s * s )) edge_y=$(( screen_h / s * s ))
  if [ "$edge_x" -lt "$screen_w" ]; then
    check '[ "$(pixel $((screen_w - 1)) 10)" = 000000 ]' "scale $s: the column right of the last block is not black"
  fi
  if [ "$edge_y" -lt "$screen_h" ]; then
    check '[ "$(pixel 10 $((screen_h - 1)))" = 000000 ]' "scale $s: the row below the last block is not black"
  fi
  check '[ "$(pixel 0 0)" = 000000 ] && [ "$(pixel $((screen_w - 1)) $((screen_h - 1)))" = 000000 ]' "scale $s: the screen's corners are not black"
  # 2 right and 1 down in logical pixels: 3, which does not end it.
  xdotool mousemove $((102 * s)) $((101 * s))
  check 'running 1' "scale $s: a movement of 3 logical pixels ($((3 * s)) on the screen) ended the saver"
  xdotool mousemove $((103 * s)) $((101 * s))
  ended 15 || fail "scale $s: a movement of 4 logical pixels did not end the saver"
  check '[ "$rc" = 0 ]' "scale $s: the saver's status: $rc"
}

run_at 1 96
run_at 2 192
run_at 3 288
run_at 3 192 3   # VISTRANE_SCALE before the DPI
echo "scale: at 1, 2 and 3 (and VISTRANE_SCALE=3 at 192 DPI) the sprite is the film in SxS blocks; 3 logical pixels do not end the saver, 4 do"
