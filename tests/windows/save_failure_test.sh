#!/usr/bin/env bash
# vistrane.scr /c under wine when the settings cannot be written: OK in the
# dialog brings a message box that names the file the settings live in
# (%APPDATA%\Vistrane\vistrane.INI, not the Windows directory) and the
# system's reason; the configuration then ends with status 1.
. "$(dirname "$0")/wine_e2e.sh"

title="Vistrane configuration"
# A folder where the settings file should be: the write is refused
# (ERROR_ACCESS_DENIED) even for root, whom file permissions do not stop.
rm -rf "$(settings_dir)"
mkdir -p "$(settings_file)"
ini=$(windows_path "$(settings_file)")
ini=${ini#Z:}
ini="C:${ini#*drive_c}"

scr /c
probe dialog "$title" >/dev/null || fail "the dialog did not appear"
probe click "$title" 1 || fail "no OK button"

# The box: caption "Vistrane"; its text is the static control 0xFFFF, as in
# every message box of the system.
text=""
for _ in $(seq 1 100); do
  text=$(probe text Vistrane 65535 2>/dev/null || true)
  [ -n "$text" ] && break
  sleep 0.1
done
expected="The settings could not be saved to $ini: Access denied."
check '[ "$text" = "$expected" ]' "the message box says '$text', not '$expected'"
check 'running 0' "the configuration ended before its message box was answered"
probe click Vistrane 1 || fail "no OK button in the message box"
ended 10 || fail "the configuration did not end after the message box"
check '[ "$rc" = 1 ]' "the configuration's status after a failed save: $rc, not 1"
check '[ -d "$(settings_file)" ]' "the folder in the settings file's place is gone"
rm -rf "$(settings_dir)"
echo "save failure: '$text', status 1"
