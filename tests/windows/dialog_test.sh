#!/usr/bin/env bash
# vistrane.scr /c:HWND under wine, as Windows' screen-saver settings start
# it: dialog 131 at its size in dialog units, owned by that window; Change...
# picks a film through the system's file-open dialog, and OK writes the six
# settings.
. "$(dirname "$0")/wine_e2e.sh"

title="Vistrane configuration"
rm -rf "$(settings_dir)"

# Another program's window, as the settings dialog of the system would be.
"$wine_run" "$win_probe" host 160 120 60000 "$(windows_path "$work/host.txt")" >/dev/null 2>&1 &
host_pid=$!
trap 'kill $host_pid 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 1 200); do grep -q '^hwnd ' "$work/host.txt" 2>/dev/null && break; sleep 0.05; done
host=$(sed -n 's/^hwnd //p' "$work/host.txt" | tr -d '\r')
[ -n "$host" ] || fail "the host window did not appear"

scr "/c:$host"
read -r _ cw ch _ uw uh _ owner < <(probe dialog "$title") || fail "the dialog did not appear"
check '[ "$cw" = "$uw" ] && [ "$ch" = "$uh" ]' "the dialog's client area is ${cw}x$ch, 253 x 106 dialog units are ${uw}x$uh"
check '[ "$owner" = "$host" ]' "the dialog's owner is $owner, not the window of /c:$host"
sleep 0.5
read -r x y w h < <(probe control "$title" 1001) || fail "no Change... button"
import -window root "$work/dialog.png"
check '[ "$(pixel $((x + 2)) $((y + h / 2)))" != 000000 ]' "nothing of the dialog on the screen"

# Change...: the file-open dialog, a film's Windows path typed into it.
# On drive C:, in the prefix: the dialog asks Z: (the whole file system)
# for a volume label it cannot have.
mkdir -p "$WINEPREFIX/drive_c/vistrane-e2e"
cp "$build/res/builtin.kfm" "$WINEPREFIX/drive_c/vistrane-e2e/fish.kfm"
film='C:\vistrane-e2e\fish.kfm'
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
# The file name field (cmb13) takes the focus from a click.
read -r x y w h < <(probe control Open 1148) || fail "no file-open dialog"
sleep 0.3
xdotool mousemove $((x + w / 3)) $((y + h / 2)) click 1
sleep 0.2
xdotool type --delay 5 "$film"
for _ in $(seq 1 50); do [ "$(probe text Open 1148)" = "$film" ] && break; sleep 0.1; done
check '[ "$(probe text Open 1148)" = "$film" ]' "the file name field holds '$(probe text Open 1148)', not $film"
# Open: its button's click (typing Return may only complete the name).
probe click Open 1
for _ in $(seq 1 100); do [ "$(probe text "$title" 1000)" = "$film" ] && break; sleep 0.1; done
check '[ "$(probe text "$title" 1000)" = "$film" ]' "the film's field shows '$(probe text "$title" 1000)', not $film"

# OK writes all six settings.
read -r x y w h < <(probe control "$title" 1)
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
ended 10 || fail "OK did not end the configuration"
check '[ "$rc" = 0 ]' "the configuration's status: $rc"
ini=$(tr -d '\r' <"$(settings_file)")
for line in "Name=$film" "Fast=0" "Bouncing=1" "AutoReverse=0" "Left=" "Right="; do
  grep -qxF "$line" <<<"$ini" || fail "the settings lack $line: $ini"
done
echo "dialog: ${cw}x$ch pixels for 253 x 106 units, owned by /c's window; Change... chose $film; OK wrote six settings"
