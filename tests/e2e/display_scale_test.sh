#!/usr/bin/env bash
# vistrane /s at display scales 1, 2 and 3, with the built-in film:
#   display_scale_test.sh xvfb VISTRANE HACK                 (under run_xvfb.sh)
#   display_scale_test.sh xorg VISTRANE                      (under run_xorg_dummy.sh)
#   display_scale_test.sh sway VISTRANE WL_INPUT             (under run_sway.sh)
#   display_scale_test.sh kwin VISTRANE KWIN_INPUT S W H     (under run_kwin.sh --scale S -s WxH)
# At scale S the program's screen is the monitor's pixels divided by S, and
# every one of its pixels shows as an S × S block of the monitor's: a
# screenshot of the monitor is made of such blocks, from its corner, and the
# sprite is S times as large as at scale 1. Positions are divided by S: a
# movement of 3 of the program's pixels (up to 4 S - 1 of the monitor's)
# leaves the saver running, one of 4 ends it, on the other monitor too. The
# scale comes from the desktop: on X11 Xft.dpi (96 per step, rounded), else
# GDK_SCALE, and $VISTRANE_SCALE overrides both; on Wayland the output's
# scale. Also on X11: the hack's --scale in the root window, the strip that
# the blocks leave at the right of a monitor black, and positions left of
# the primary monitor rounded down. On Wayland: a scale that is not the
# output's, drawn at the output's own buffer scale; on kwin, which smooths
# what it enlarges itself, sharp blocks all the same.
set -euo pipefail
kind=$1
vistrane=$2
. "$(dirname "$0")/e2e_lib.sh"
e2e_start "scale-$kind"
fail() { echo "FAIL ($kind, scale ${S:-?}): $*" >&2; [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2; exit 1; }

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"
unset VISTRANE_SCALE GDK_SCALE

# The saver with the pointer at (X, Y) of the desktop, until it draws.
start() {
  move "$1" "$2"
  : >"$work/trace"
  VISTRANE_TRACE=motion,cursor,msg,gdi,window VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s &
  pid=$!
  wait_drawn || fail "vistrane did not draw"
}
stop() {
  kill -TERM "$pid"
  finish
  [ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"
}
traced_scale() { grep -m 1 '"fn":"DisplayScale"' "$work/trace" | sed -E 's/.*"scale":([0-9]+).*/\1/'; }
closed() { grep -q '"msg":"WM_CLOSE"' "$work/trace"; }
first_position() {
  wait_for '"fn":"GetCursorPos"' || fail "no cursor position recorded"
  grep -m 1 '"fn":"GetCursorPos"' "$work/trace" | sed -E 's/.*"x":(-?[0-9]+),"y":(-?[0-9]+).*/\1 \2/'
}

# Whether the picture in FILE is made of S × S blocks from its top left
# corner: sampled down by S and enlarged again, it is the same picture.
blocks() {
  local file=$1 s=$2 w h
  read -r w h <<<"$(identify -format '%w %h' "$file")"
  w=$((w / s * s))
  h=$((h / s * s))
  convert "$file" -crop "${w}x${h}+0+0" +repage "png:$work/whole.png"
  convert "$work/whole.png" -sample "$((w / s))x$((h / s))!" -sample "${w}x${h}!" "png:$work/again.png"
  [ "$(compare -metric AE "$work/whole.png" "$work/again.png" null: 2>&1)" = 0 ]
}
# The sprite (what is not black in FILE) is the built-in film's at scale S.
sprite_scaled() {
  local w h
  read -r w h <<<"$(convert "$1" -trim -format '%w %h' info: 2>/dev/null)"
  [ "$w" -ge $((40 * $2)) ] && [ "$w" -le $((88 * $2)) ] && [ "$h" -ge $((20 * $2)) ] && [ "$h" -le $((56 * $2)) ]
}
sprite_box() { convert "$1" -trim -format '%wx%h+%X+%Y' info: 2>/dev/null; }
brightest() { convert "$1" -crop "$2" +repage -format '%[max]' info:; }

# From a first position at (X0, Y0) of the desktop, at the start of a
# program's pixel: a movement of (2, 1) of the program's pixels, drawn out
# to the last desktop pixel of their blocks, leaves the saver running; one
# of (2, 2) ends it. U is the desktop's pixels per program pixel: S on X11,
# S over the output's scale on Wayland (whole where this is used).
three_and_four() {
  local x0=$1 y0=$2 u=$3 px py
  read -r px py <<<"$(first_position)"
  move $((x0 + 2 * u + u - 1)) $((y0 + u + u - 1))
  wait_for "\"fn\":\"GetCursorPos\",\"t\":[0-9]*,\"x\":$((px + 2)),\"y\":$((py + 1))" || fail "the move of (2, 1) did not arrive"
  sleep 0.3
  kill -0 "$pid" 2>/dev/null || fail "a move of (2, 1) program pixels ended the saver"
  closed && fail "a move of (2, 1) program pixels asked to close"
  move $((x0 + 2 * u)) $((y0 + 2 * u))
  finish
  [ "$rc" = 0 ] || fail "exit status after a move of (2, 2): $rc"
  closed || fail "no WM_CLOSE after a move of (2, 2) program pixels"
}

case $kind in
xvfb | xorg)
  move() { xdotool mousemove "$1" "$2"; }
  shot() { xwd -root -silent | convert xwd:- "png:$work/shot.png"; }
  # The X resources and the environment that ask for each scale.
  desktop_scale() {
    case $1 in
    1) echo "Xft.dpi: 96" | xrdb -nocpp -load - ;;
    2) echo "Xft.dpi: 192" | xrdb -nocpp -load - ;;
    3) xrdb -nocpp -remove; export GDK_SCALE=3 ;;
    esac
  }
  ;;
sway)
  wl_input=$3
  export SDL_VIDEODRIVER=wayland
  e2e_input sway "$wl_input"
  e2e_also_cleanup='kill $input_pid 2>/dev/null || true'
  move() { input move "$1" "$2"; }
  # HEADLESS-1 at this output scale (a mode that it divides), HEADLESS-2
  # (1024x768) at its own (1 unless given) to its right.
  outputs() {
    local mode=1280x800 second_w second_h
    [ "$1" = 3 ] && mode=1200x720
    swaymsg output HEADLESS-1 mode "$mode" scale "$1" position 0 0 >/dev/null
    first_w=$(swaymsg -t get_outputs -r | jq '.[] | select(.name == "HEADLESS-1") | .rect.width')
    first_h=$(swaymsg -t get_outputs -r | jq '.[] | select(.name == "HEADLESS-1") | .rect.height')
    swaymsg output HEADLESS-2 scale "${2:-1}" position "$first_w" 0 >/dev/null
    second_w=$((1024 / ${2:-1}))
    second_h=$((768 / ${2:-1}))
    input extent $((first_w + second_w)) $((first_h > second_h ? first_h : second_h))
  }
  shot() { grim -o HEADLESS-1 "$work/shot.png" && grim -o HEADLESS-2 "$work/second.png"; }
  shows() { shot && [ "$(convert "$work/second.png" -format '%[max]' info:)" = 0 ] && sprite_scaled "$work/shot.png" "$S"; }
  ;;
kwin)
  # Two outputs of W x H (logical pixels) side by side, both at scale S.
  kwin_input=$3
  S=$4
  first_w=$5
  first_h=$6
  export SDL_VIDEODRIVER=wayland
  e2e_input kwin "$kwin_input"
  e2e_also_cleanup='kill $input_pid 2>/dev/null || true'
  move() { input move "$1" "$2"; }
  here=$(cd "$(dirname "$0")" && pwd)
  shot() { "$here/kwin_shot.py" "$work/shot.png" Virtual-0 && "$here/kwin_shot.py" "$work/second.png" Virtual-1; }
  shows() { shot && [ "$(convert "$work/second.png" -format '%[max]' info:)" = 0 ] && sprite_scaled "$work/shot.png" "$S"; }
  ;;
*) fail "unknown kind $kind" ;;
esac

case $kind in
xvfb)
  hack=$3
  for S in 1 2 3; do
    desktop_scale $S
    start 300 300
    [ "$(traced_scale)" = "$S" ] || fail "the scale chosen: $(traced_scale)"
    grep -q "\"fn\":\"SDL_Init\".*\"w\":$((1024 / S)),\"h\":$((768 / S))," "$work/trace" || fail "the program's screen: $(grep -m 1 SDL_Init "$work/trace")"
    shot
    blocks "$work/shot.png" $S || fail "the screen is not made of $S x $S blocks"
    sprite_scaled "$work/shot.png" $S || fail "the sprite is not $S times as large: $(sprite_box "$work/shot.png")"
    [ "$(first_position)" = "$((300 / S)) $((300 / S))" ] || fail "the first position: $(first_position)"
    three_and_four 300 300 $S
    unset GDK_SCALE
  done
  # $VISTRANE_SCALE over Xft.dpi, in both directions.
  for pair in "192 1" "96 3"; do
    read -r dpi S <<<"$pair"
    echo "Xft.dpi: $dpi" | xrdb -nocpp -load -
    VISTRANE_SCALE=$S start 300 300
    [ "$(traced_scale)" = "$S" ] || fail "VISTRANE_SCALE=$S over Xft.dpi $dpi gave $(traced_scale)"
    shot
    blocks "$work/shot.png" $S || fail "the screen is not made of $S x $S blocks"
    stop
  done
  # The hack in the root window, at --scale 2 and 3 whatever Xft.dpi says.
  echo "Xft.dpi: 96" | xrdb -nocpp -load -
  for S in 2 3; do
    : >"$work/trace"
    VISTRANE_TRACE=motion,window,gdi VISTRANE_TRACE_FILE="$work/trace" "$hack" --root --scale $S &
    pid=$!
    wait_drawn || fail "the hack did not draw"
    [ "$(traced_scale)" = "$S" ] || fail "the hack's scale: $(traced_scale)"
    shot
    blocks "$work/shot.png" $S || fail "the hack's picture is not made of $S x $S blocks"
    sprite_scaled "$work/shot.png" $S || fail "the hack's sprite is not $S times as large: $(sprite_box "$work/shot.png")"
    stop
  done
  ;;
xorg)
  # DUMMY0 (1280x800 at 0,0) is the primary, DUMMY1 (1024x768) at 1280,0;
  # the root is red where no window covers it.
  xsetroot -solid red
  for S in 1 2 3; do
    desktop_scale $S
    start 1500 300
    [ "$(traced_scale)" = "$S" ] || fail "the scale chosen: $(traced_scale)"
    grep -q "\"fn\":\"SDL_Init\".*\"w\":$((1280 / S)),\"h\":$((800 / S)),.*\"monitors\":2" "$work/trace" ||
      fail "the program's screen: $(grep -m 1 SDL_Init "$work/trace")"
    # The second monitor's cover is black once it shows, and so is the
    # strip that the blocks leave at the primary's right (two columns at
    # scale 3), where the red root would show through.
    covered() {
      shot
      [ "$(brightest "$work/shot.png" 1024x768+1280+0)" = 0 ] && { [ "$S" != 3 ] || [ "$(brightest "$work/shot.png" 2x800+1278+0)" = 0 ]; }
    }
    wait_until covered || fail "the second monitor or the primary's right-hand strip is not black"
    convert "$work/shot.png" -crop 1280x800+0+0 +repage "png:$work/primary.png"
    blocks "$work/primary.png" $S || fail "the primary monitor is not made of $S x $S blocks"
    sprite_scaled "$work/primary.png" $S || fail "the sprite is not $S times as large: $(sprite_box "$work/primary.png")"
    # On the second monitor, whose first pixel is the program's 1280 / S.
    [ "$(first_position)" = "$((1500 / S)) $((300 / S))" ] || fail "the first position: $(first_position)"
    x0=$((1500 / S * S))
    move $x0 300
    three_and_four $x0 $((300 / S * S)) $S
    unset GDK_SCALE
  done
  # The primary on the right: positions on the left-hand monitor are
  # negative, rounded down to their block.
  desktop_scale 2
  xrandr --output DUMMY1 --primary
  start 1001 301
  [ "$(first_position)" = "-140 150" ] || fail "the first position left of the primary: $(first_position)"
  stop
  ;;
sway)
  # At the output's scale, at scales that are not the output's, and with
  # the second output's scale above the first's (positions over it count
  # in the first's).
  for row in "1 1" "2 2" "3 3" "1 3" "2 1" "1 1 2"; do
    read -r output S second <<<"$row"
    outputs "$output" "$second"
    # Over the second output, at a place that every scale here divides.
    x0=$(((first_w + 200) / 6 * 6))
    # One desktop pixel to the left: on Wayland the first position is where
    # the first real movement takes the pointer (where it entered a window
    # tells nothing sure).
    if [ "$S" = "$output" ]; then start $((x0 - 1)) 300; else VISTRANE_SCALE=$S start $((x0 - 1)) 300; fi
    [ "$(traced_scale)" = "$S" ] || fail "the scale chosen on an output of scale $output: $(traced_scale)"
    # The program's screen: the output's device pixels over S.
    w=$((first_w * output / S))
    h=$((first_h * output / S))
    grep -q "\"fn\":\"SDL_Init\".*\"w\":$w,\"h\":$h,.*\"monitors\":2" "$work/trace" || fail "the program's screen: $(grep -m 1 SDL_Init "$work/trace")"
    wait_until shows || fail "not black with the sprite at $S x: second output $(convert "$work/second.png" -format '%[max]' info:), sprite $(sprite_box "$work/shot.png")"
    blocks "$work/shot.png" "$S" || fail "the first output is not made of $S x $S blocks"
    move $x0 300
    wait_for "\"fn\":\"GetCursorPos\",\"t\":[0-9]*,\"x\":$((x0 * output / S)),\"y\":$((300 * output / S))" ||
      fail "the first position: $(first_position)"
    if [ $((S % output)) = 0 ]; then
      three_and_four $x0 300 $((S / output))
    else
      stop
    fi
  done
  ;;
kwin)
  x0=$((first_w + 200))
  y0=$((first_h / 2))
  start $((x0 - 1)) $y0
  [ "$(traced_scale)" = "$S" ] || fail "the scale chosen: $(traced_scale)"
  grep -q "\"fn\":\"SDL_Init\".*\"w\":$first_w,\"h\":$first_h,.*\"monitors\":2" "$work/trace" || fail "the program's screen: $(grep -m 1 SDL_Init "$work/trace")"
  wait_until shows || fail "not black with the sprite: second output $(convert "$work/second.png" -format '%[max]' info:), sprite $(sprite_box "$work/shot.png")"
  [ "$(identify -format '%w %h' "$work/shot.png")" = "$((first_w * S)) $((first_h * S))" ] || fail "the first output's shot: $(identify "$work/shot.png")"
  blocks "$work/shot.png" "$S" || fail "the first output is not made of $S x $S blocks"
  move $x0 $y0
  [ "$(first_position)" = "$x0 $y0" ] || fail "the first position: $(first_position)"
  three_and_four $x0 $y0 1
  ;;
esac
echo "display scale on $kind: all checks passed"
