#!/usr/bin/env bash
# vistrane.scr /s under wine: the sprite on black, and what ends the saver:
# a key, a button, a movement of 4 pixels from where the cursor was first
# seen, but not one of 3.
. "$(dirname "$0")/wine_e2e.sh"

rm -rf "$(settings_dir)"  # no settings: the built-in film, timer-driven, wandering
export VISTRANE_TRACE=cursor
export VISTRANE_TRACE_FILE=$(windows_path "$work/trace")
corners="" colours=0

# What the screen shows: black corners, and the sprite (colours).
shot() {
  xwd -root -silent | convert xwd:- "$work/saver.png"
  colours=$(convert "$work/saver.png" -format '%k' info:)
  corners="$(convert "$work/saver.png" -format '%[hex:p{0,0}] %[hex:p{1023,767}]' info:)"
}
shows_saver() { shot && [ "$corners" = "000000 000000" ] && [ "$colours" -gt 4 ]; }
# Starts the saver and waits until it shows, and until it has read where
# the cursor is (at the first movement, which wine makes as the window
# appears): input from then on is the saver's.
start() {
  rm -f "$work/trace"
  scr /s
  wait_until shows_saver || fail "the saver did not show: corners $corners, $colours colours"
  wait_until grep -q '"fn":"GetCursorPos"' "$work/trace" || fail "the saver did not read the cursor's place"
}

# The screen: black, with the sprite somewhere on it.
xdotool mousemove 5 5
start
check 'running 0' "the saver ended by itself"

# A key ends it.
xdotool key a
ended 10 || fail "a key did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a key: $rc"

# A button ends it.
start
xdotool click 1
ended 10 || fail "a button did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a button: $rc"

# 3 pixels away from where the first movement found the cursor do not end
# it; a fourth does. The moves are absolute, so that no acceleration
# changes them.
xdotool mousemove 500 400
start
first=$(tr -d '\r' <"$work/trace" | grep -m 1 '"fn":"GetCursorPos"' | sed -E 's/.*"x":(-?[0-9]+),"y":(-?[0-9]+).*/\1 \2/')
check '[ "$first" = "500 400" ]' "the first place of the cursor: $first"
xdotool mousemove 502 401
check 'running 1' "a movement of 3 pixels ended the saver"
xdotool mousemove 503 401
ended 10 || fail "a movement of 4 pixels did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a movement: $rc"
echo "saver: sprite on black ($colours colours), ended by a key, a button and 4 pixels, not by 3"
