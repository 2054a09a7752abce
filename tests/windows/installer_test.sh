#!/usr/bin/env bash
# The installer under wine, in a 64-bit Windows of its own (a new prefix,
# which runs the 32-bit installer as 64-bit Windows does, through WoW64):
#   1. setup /S puts vistrane.scr, the release's stripped copy, into the
#      real System32, where 64-bit Windows' screen-saver settings look (not
#      into SysWOW64, where a 32-bit program's writes to System32 go); its
#      uninstaller and README.txt into Program Files\Vistrane; the entry in
#      the installed programs into the 64-bit registry (not under
#      Wow6432Node), with the version and the uninstaller's commands; and
#      makes it the current screen saver (SCRNSAVE.EXE, ScreenSaveActive);
#      both programs ask for an administrator;
#   2. the installed vistrane.scr, started from System32 as Windows starts
#      it: /s shows the sprite on black and a key ends it; /c shows the
#      configuration dialog and Cancel ends it;
#   3. the uninstaller with /S removes the files, the folder, the entry and
#      the current screen saver's setting.
# The prefix is made anew at each run and removed at the end.
#
#   installer_test.sh BUILD_DIR SETUP_EXE RELEASE_SCR WIN_PROBE
build=$1
setup=$2
release_scr=$3
prefix=$build/installer-test/prefix
# The 32-bit Windows libraries (Debian's libwine:i386) for wine64's WoW64.
export WINEDLLPATH=/usr/lib/i386-linux-gnu/wine
export VISTRANE_WINEPREFIX=$prefix
scr='C:\windows\system32\vistrane.scr'
set -- "$build" "$scr" "$4"
. "$(dirname "$0")/wine_e2e.sh"
[ -f "$WINEDLLPATH/i386-windows/kernel32.dll" ] || fail "no 32-bit Windows libraries in $WINEDLLPATH (Debian package libwine:i386)"

rm -rf "$build/installer-test"
mkdir -p "$build/installer-test"
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -rf "$build/installer-test"; cleanup' EXIT
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i </dev/null >"$work/wineboot.log" 2>&1 || true
wineserver -w
[ -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ] || fail "the new prefix has no 32-bit system: $(tail -n 5 "$work/wineboot.log")"
wineserver -p </dev/null >/dev/null 2>&1

wine_cmd() { "$wine_run" "$@" 2>/dev/null; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrane'
desktop_key='HKCU\Control Panel\Desktop'
# A value of the registry ("" when there is none).
value() { { wine_cmd reg query "$1" /v "$2" || true; } | sed -n -E "s/^ +$2 +REG_[A-Z_]+ +//p" | sed 's/ *$//'; }
lower() { tr '[:upper:]' '[:lower:]'; }
system32=$prefix/drive_c/windows/system32
syswow64=$prefix/drive_c/windows/syswow64
progdir=$prefix/drive_c/Program\ Files/Vistrane
version=$(sed -n 's/^#define VISTRANE_VERSION "\([^"]*\)"$/\1/p' "$(dirname "$0")/../../res/version_info.h")

# ---- 1. setup /S -------------------------------------------------------------------
grep -a -q 'requestedExecutionLevel level="requireAdministrator"' "$setup" || fail "$setup does not ask for an administrator"
rc=0
wine_cmd "$setup" /S >/dev/null || rc=$?
[ "$rc" = 0 ] || fail "setup /S: status $rc"
[ -f "$system32/vistrane.scr" ] || fail "no vistrane.scr in System32: $(ls "$system32" | grep -i vistrane)"
cmp -s "$system32/vistrane.scr" "$release_scr" || fail "System32's vistrane.scr is not the release's"
[ ! -e "$syswow64/vistrane.scr" ] || fail "vistrane.scr went into SysWOW64 too"
for f in uninstall.exe README.txt; do
  [ -f "$progdir/$f" ] || fail "no Program Files\\Vistrane\\$f"
done
grep -a -q 'requestedExecutionLevel level="requireAdministrator"' "$progdir/uninstall.exe" || fail "the uninstaller does not ask for an administrator"

[ "$(value "$uninstall_key" DisplayName)" = Vistrane ] || fail "installed programs: DisplayName '$(value "$uninstall_key" DisplayName)'"
[ "$(value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "installed programs: DisplayVersion '$(value "$uninstall_key" DisplayVersion)', not $version"
uninstall=$(value "$uninstall_key" UninstallString)
[ "$(lower <<<"$uninstall")" = '"c:\program files\vistrane\uninstall.exe"' ] || fail "installed programs: UninstallString $uninstall"
[ "$(value "$uninstall_key" QuietUninstallString)" = "$uninstall /S" ] || fail "installed programs: QuietUninstallString $(value "$uninstall_key" QuietUninstallString)"
[ "$(lower <<<"$(value "$uninstall_key" DisplayIcon)")" = 'c:\windows\system32\vistrane.scr,0' ] || fail "installed programs: DisplayIcon $(value "$uninstall_key" DisplayIcon)"
[ -n "$(value "$uninstall_key" EstimatedSize)" ] || fail "installed programs: no EstimatedSize"
wine_cmd reg query 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Vistrane' >/dev/null &&
  fail "the installed programs' entry is in the 32-bit registry"
[ "$(lower <<<"$(value "$desktop_key" SCRNSAVE.EXE)")" = 'c:\windows\system32\vistrane.scr' ] || fail "SCRNSAVE.EXE: '$(value "$desktop_key" SCRNSAVE.EXE)'"
[ "$(value "$desktop_key" ScreenSaveActive)" = 1 ] || fail "ScreenSaveActive: '$(value "$desktop_key" ScreenSaveActive)'"
echo "setup /S: vistrane.scr in System32, the uninstaller in Program Files, the entry in the installed programs (version $version), the current screen saver"

# ---- 2. the installed vistrane.scr -----------------------------------------------------
xdotool mousemove 5 5
scr /s
# Until the screen shows it: black, with the sprite.
colours=0
shows_saver() {
  xwd -root -silent | convert xwd:- "$work/saver.png" &&
    colours=$(convert "$work/saver.png" -format '%k' info:) &&
    [ "$(convert "$work/saver.png" -format '%[hex:p{0,0}]' info:)" = 000000 ] && [ "$colours" -gt 4 ]
}
wait_until shows_saver || fail "the installed saver's screen is not black with a sprite ($colours colours)"
check 'running 0' "the installed saver ended by itself: $(cat "$work/scr.out")"
xdotool key a
ended 10 || fail "a key did not end the installed saver"
check '[ "$rc" = 0 ] ' "the installed saver's status: $rc"

scr /c
read -r _ cw ch _ < <(probe dialog "Vistrane configuration") || fail "the installed saver's /c showed no dialog"
probe click "Vistrane configuration" 2 >/dev/null || fail "no Cancel in the dialog"
ended 10 || fail "Cancel did not end the configuration"
check '[ "$rc" = 0 ]' "the configuration's status: $rc"
echo "installed vistrane.scr: /s drew the sprite ($colours colours) and ended on a key; /c showed its dialog (${cw}x$ch)"

# ---- 3. the uninstaller /S ---------------------------------------------------------------
rc=0
wine_cmd 'C:\Program Files\Vistrane\uninstall.exe' /S >/dev/null || rc=$?
[ "$rc" = 0 ] || fail "uninstall.exe /S: status $rc"
# The uninstaller runs on from a copy of itself in the temporary folder.
gone() { [ ! -e "$system32/vistrane.scr" ] && [ ! -e "$progdir" ] && ! wine_cmd reg query "$uninstall_key" >/dev/null; }
wait_until gone || true
[ ! -e "$system32/vistrane.scr" ] || fail "the uninstaller left System32's vistrane.scr"
[ ! -e "$progdir" ] || fail "the uninstaller left Program Files\\Vistrane: $(ls "$progdir")"
wine_cmd reg query "$uninstall_key" >/dev/null && fail "the uninstaller left the installed programs' entry"
[ -z "$(value "$desktop_key" SCRNSAVE.EXE)" ] || fail "the uninstaller left SCRNSAVE.EXE: $(value "$desktop_key" SCRNSAVE.EXE)"
echo "uninstall /S: the files, the folder, the entry and the current screen saver's setting are gone"
