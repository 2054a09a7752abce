#!/usr/bin/env bash
# vistrane.scr /s under wine: the sprite on black, and what ends the saver:
# a key, a button, a movement of 4 pixels from where the cursor was first
# seen, but not one of 3.
. "$(dirname "$0")/wine_e2e.sh"

rm -rf "$(settings_dir)"  # no settings: the built-in film, timer-driven, wandering

# The screen: black, with the sprite somewhere on it.
xdotool mousemove 5 5
scr /s
sleep 2
xwd -root -silent | convert xwd:- "$work/saver.png"
colours=$(convert "$work/saver.png" -format '%k' info:)
check '[ "$(pixel 0 0)" = 000000 ] && [ "$(pixel 1023 767)" = 000000 ]' "the screen's corners are not black"
check '[ "$colours" -gt 4 ]' "no sprite on the screen ($colours colours)"
check 'running 0' "the saver ended by itself"

# A key ends it.
xdotool key a
ended 10 || fail "a key did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a key: $rc"

# A button ends it.
scr /s
sleep 1.5
xdotool click 1
ended 10 || fail "a button did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a button: $rc"

# 3 pixels away from where the first movement found the cursor do not end
# it; a fourth does. The moves are absolute, so that no acceleration
# changes them.
xdotool mousemove 500 400
scr /s
sleep 1.5
xdotool mousemove 502 401
check 'running 1' "a movement of 3 pixels ended the saver"
xdotool mousemove 503 401
ended 10 || fail "a movement of 4 pixels did not end the saver"
check '[ "$rc" = 0 ]' "the saver's status after a movement: $rc"
echo "saver: sprite on black ($colours colours), ended by a key, a button and 4 pixels, not by 3"
