#!/usr/bin/env bash
# cmake --install into a temporary prefix: every file where the desktop
# looks for it, the options description valid against its structure, the
# desktop entries accepted by desktop-file-validate, the icons at their
# sizes, the manual pages clean to groff and naming every option that the
# programs' --help lists, and the installed programs that run; one version
# and date in the manual pages and the programs' --version; --strip, and the
# uninstall target.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"
plain_files=$(cd "$prefix" && find . -type f | sort)

# 1. The programs.
for p in bin/vistrane bin/vistrane-sim bin/vistrane-idle bin/kfm libexec/xscreensaver/vistrane; do
  [ -f "$prefix/$p" ] && [ -x "$prefix/$p" ] || fail "$p is not installed as a program"
done
"$prefix/libexec/xscreensaver/vistrane" --help | grep -q -- "--window-id" || fail "the installed screen saver does not run"
"$prefix/bin/kfm" --help >/dev/null || fail "the installed kfm does not run"
VISTRANE_WINDIR="$prefix/windir" "$prefix/bin/vistrane-sim" --ticks 3 --shot "$prefix/shot.png" ||
  fail "the installed vistrane-sim does not run"

# The films that come with the program, each one the saver plays as it
# is; with no film named the file chooser opens in their folder.
for film in goldfish coin balloon; do
  f=$prefix/share/vistrane/films/$film.kfm
  [ -f "$f" ] || fail "no share/vistrane/films/$film.kfm"
  "$prefix/bin/kfm" check "$f" >/dev/null || fail "kfm check $film.kfm: $("$prefix/bin/kfm" check "$f")"
done
printf 'click 1001\ncancel-chooser\ncancel\n' >"$prefix/dialog"
VISTRANE_WINDIR="$prefix/windir" "$prefix/bin/vistrane-sim" --cmdline /c --dialog "$prefix/dialog" \
  --trace "$prefix/trace" --channels dialog || fail "the installed vistrane-sim's dialog does not run"
grep -q "\"fn\":\"GetOpenFileName\".*\"dir\":\"$prefix/share/vistrane/films\"" "$prefix/trace" ||
  fail "with no film named the chooser does not open in the films' folder: $(grep GetOpenFileName "$prefix/trace")"

# 2. The options description, against the structure beside it.
xml=$prefix/share/xscreensaver/config/vistrane.xml
[ -f "$xml" ] || fail "no share/xscreensaver/config/vistrane.xml"
xmllint --noout --dtdvalid "$source/desktop/xscreensaver/screensaver.dtd" "$xml" || fail "vistrane.xml does not validate"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = vistrane ] || fail "vistrane.xml names another program"

# 3. The desktop entries: accepted, with no error or warning (hints are
#    allowed: a screen saver has no main category, so that menus leave it
#    out), and the screen saver's entry runs the installed program.
validate() {
  local out
  out=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate refuses $1: $out"
  if grep -E -q ': (error|warning):' <<<"$out"; then fail "desktop-file-validate: $out"; fi
}
saver=$prefix/share/applications/screensavers/vistrane.desktop
config=$prefix/share/applications/vistrane-config.desktop
for f in "$saver" "$config"; do
  [ -f "$f" ] || fail "no ${f#"$prefix"/}"
  validate "$f"
done
grep -qx "Type=Application" "$saver" || fail "vistrane.desktop: no Type=Application"
grep -qx "Categories=Screensaver;" "$saver" || fail "vistrane.desktop: not in Categories=Screensaver;"
# No terminal, no busy cursor waiting for a window that the saver never
# maps itself; only the desktops that run screen savers from such entries.
for line in Terminal=false StartupNotify=false "OnlyShowIn=MATE;XFCE;"; do
  grep -qx "$line" "$saver" || fail "vistrane.desktop: no $line"
done
# The settings' window is of class "vistrane": the desktop matches it with
# its entry.
grep -qx "StartupWMClass=vistrane" "$config" || fail "vistrane-config.desktop: no StartupWMClass=vistrane"
grep -qx "Exec=$prefix/libexec/xscreensaver/vistrane --root" "$saver" || fail "vistrane.desktop: $(grep Exec= "$saver")"
tryexec=$(sed -n 's/^TryExec=//p' "$saver")
[ -x "$tryexec" ] || fail "vistrane.desktop: TryExec=$tryexec is not the installed program"
# The settings' entry by the installed path too: it stays when the
# prefix's bin/ is not on PATH.
grep -qx "Exec=$prefix/bin/vistrane /c" "$config" || fail "vistrane-config.desktop: $(grep Exec= "$config")"
grep -qx "TryExec=$prefix/bin/vistrane" "$config" || fail "vistrane-config.desktop: $(grep TryExec= "$config")"

# The idle watcher's autostart entry (outside every autostart folder: it
# starts nothing until the user's --enable copies it) and systemd user
# unit, both naming the installed watcher; --enable and --disable.
idle_entry=$prefix/share/vistrane/autostart/vistrane-idle.desktop
[ -f "$idle_entry" ] || fail "no share/vistrane/autostart/vistrane-idle.desktop"
validate "$idle_entry"
grep -qx "Exec=$prefix/bin/vistrane-idle" "$idle_entry" || fail "vistrane-idle.desktop: $(grep Exec= "$idle_entry")"
[ ! -e "$prefix/etc/xdg/autostart/vistrane-idle.desktop" ] || fail "an autostart entry for every user"
unit=$prefix/lib/systemd/user/vistrane-idle.service
[ -f "$unit" ] || fail "no lib/systemd/user/vistrane-idle.service"
grep -qx "ExecStart=$prefix/bin/vistrane-idle" "$unit" || fail "vistrane-idle.service: $(grep ExecStart= "$unit")"
grep -qx "WantedBy=graphical-session.target" "$unit" || fail "vistrane-idle.service is not bound to graphical-session.target"
XDG_CONFIG_HOME=$prefix/config "$prefix/bin/vistrane-idle" --enable >/dev/null || fail "vistrane-idle --enable"
cmp -s "$idle_entry" "$prefix/config/autostart/vistrane-idle.desktop" || fail "--enable did not copy the entry"
XDG_CONFIG_HOME=$prefix/config "$prefix/bin/vistrane-idle" --disable >/dev/null || fail "vistrane-idle --disable"
[ ! -e "$prefix/config/autostart/vistrane-idle.desktop" ] || fail "--disable left the entry"

# 4. The icons.
for size in 16 32 48 64 128; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/vistrane.png
  [ -f "$png" ] || fail "no icon of $size pixels"
  [ "$(identify -format '%w %h' "$png")" = "$size $size" ] || fail "the $size-pixel icon is $(identify -format '%wx%h' "$png")"
  # A transparent ground and something drawn on it.
  [ "$(convert "$png" -format '%[fx:minima.a]' info:)" = 0 ] || fail "the $size-pixel icon has no transparent ground"
  [ "$(convert "$png" -format '%[fx:maxima.a]' info:)" = 1 ] || fail "the $size-pixel icon is empty"
done

# 5. The manual pages.
man=$prefix/share/man
for page in man1/vistrane.1 man1/vistrane-sim.1 man1/vistrane-idle.1 man1/kfm.1 man5/kfm.5; do
  [ -f "$man/$page" ] || fail "no $page"
  warnings=$(groff -t -man -Tutf8 -ww -z "$man/$page" 2>&1)
  [ -z "$warnings" ] || fail "groff on $page: $warnings"
done
# mandoc's lint takes them without a warning (its date among them).
for page in man1/vistrane.1 man1/vistrane-sim.1 man1/vistrane-idle.1 man1/kfm.1 man5/kfm.5; do
  warnings=$(mandoc -T lint -W warning "$man/$page" 2>&1) || fail "mandoc -T lint on $page: $warnings"
  [ -z "$warnings" ] || fail "mandoc -T lint on $page: $warnings"
done
text() { groff -t -man -Tascii -P-cbou "$man/$1" 2>/dev/null; }
# The page lists the option as an item of its own (a line that starts with
# it, or with other spellings and then it: "-o, --output").
lists() { text "$1" | grep -q -E -- "^ +([-a-zA-Z0-9]+, )*$2([ ,]|\$)"; }
options_of() { "$@" 2>&1 | grep -o -E -- '--[a-z][a-z0-9-]*' | sort -u | grep -v -- '--help'; }
for o in $(options_of "$prefix/bin/vistrane-sim" --help); do
  lists man1/vistrane-sim.1 "$o" || fail "vistrane-sim.1 does not describe $o"
done
for o in $(options_of "$prefix/bin/vistrane-idle" --help); do
  lists man1/vistrane-idle.1 "$o" || fail "vistrane-idle.1 does not describe $o"
done
for o in $(options_of "$prefix/libexec/xscreensaver/vistrane" --help); do
  lists man1/vistrane.1 "$o" || fail "vistrane.1 does not describe $o"
done
for c in make check info export sheet gif; do
  text man1/kfm.1 | grep -q -E "^ +$c( |$)" || fail "kfm.1 does not describe kfm $c"
  for o in $(options_of "$prefix/bin/kfm" "$c" --help); do
    lists man1/kfm.1 "$o" || fail "kfm.1 does not describe kfm $c $o"
  done
done
for tag in ACEF RATE PALE; do
  text man5/kfm.5 | grep -q "$tag" || fail "kfm.5 does not describe the $tag chunk"
done

# 6. One version and date: the programs' --version and the manual pages'
#    title lines say the same, and the date is a real one.
read -r _ _ date _ release _ <<<"$(sed -n 's/^\.TH //p' "$man/man1/vistrane.1" | tr -d '"')"
[[ $release =~ ^[0-9]+\.[0-9]+$ ]] || fail "vistrane.1 gives no version: $(grep '^\.TH' "$man/man1/vistrane.1")"
[ "$(date -d "$date" +%F 2>/dev/null)" = "$date" ] || fail "vistrane.1's date: $date"
for page in man1/vistrane-sim.1 man1/vistrane-idle.1 man1/kfm.1 man5/kfm.5; do
  grep -q "^\.TH [A-Z-]* [0-9] $date \"Vistrane $release\" " "$man/$page" ||
    fail "$page: $(grep '^\.TH' "$man/$page"), not $date and $release"
done
[ "$("$prefix/bin/kfm" --version)" = "kfm $release ($date)" ] || fail "kfm --version: $("$prefix/bin/kfm" --version)"
[ "$("$prefix/bin/vistrane-sim" --version)" = "vistrane-sim $release ($date)" ] ||
  fail "vistrane-sim --version: $("$prefix/bin/vistrane-sim" --version)"
[ "$("$prefix/bin/vistrane-idle" --version)" = "vistrane-idle $release ($date)" ] ||
  fail "vistrane-idle --version: $("$prefix/bin/vistrane-idle" --version)"
[ "$("$prefix/libexec/xscreensaver/vistrane" --version)" = "vistrane $release ($date)" ] ||
  fail "the daemon's screen saver --version: $("$prefix/libexec/xscreensaver/vistrane" --version)"

# 7. --strip: the same files, the programs without their symbols, and
#    they still run; then the uninstall target removes every file of that
#    last install, and the folder that holds only Vistrane's own files.
stripped=$prefix/stripped
cmake --install "$build" --prefix "$stripped" --strip >"$prefix/strip.log" 2>&1 || { cat "$prefix/strip.log" >&2; fail "cmake --install --strip"; }
rm -f "$prefix/strip.log"
[ "$plain_files" = "$(cd "$stripped" && find . -type f | sort)" ] || fail "--strip installs other files than a plain install"
for p in bin/vistrane bin/vistrane-sim bin/vistrane-idle bin/kfm libexec/xscreensaver/vistrane; do
  readelf -S -W "$stripped/$p" | grep -q -E ' \.(symtab|debug_info) ' && fail "--strip left the symbols in $p"
  [ "$(stat -c %s "$stripped/$p")" -lt "$(stat -c %s "$prefix/$p")" ] || fail "$p is no smaller stripped"
  "$stripped/$p" --help >/dev/null 2>&1 || [ "$p" = bin/vistrane ] || fail "the stripped $p does not run"
done
[ "$("$stripped/bin/kfm" --version)" = "kfm $release ($date)" ] || fail "the stripped kfm --version: $("$stripped/bin/kfm" --version)"
grep -q "^$stripped/" "$build/install_manifest.txt" || fail "the install manifest does not name the last install's files"
cmake --build "$build" --target uninstall >"$prefix/uninstall.log" 2>&1 || { cat "$prefix/uninstall.log" >&2; fail "the uninstall target"; }
left=$(cd "$stripped" && find . -type f)
[ -z "$left" ] || fail "the uninstall target left: $left"
[ -d "$stripped/share/icons/hicolor/16x16/apps" ] || fail "the uninstall target removed folders that are not Vistrane's own"
[ ! -e "$build/install_manifest.txt" ] || fail "the install manifest stayed after the uninstall"
"$prefix/bin/kfm" --version >/dev/null || fail "the uninstall target removed files of an earlier install"
# Files under share/vistrane (films, say): their folders go when empty,
# others' stay; a file already gone is no error.
t=$prefix/manifest-case
mkdir -p "$t/share/vistrane/films/old" "$t/share/icons/hicolor"
touch "$t/share/vistrane/films/a.kfm" "$t/share/icons/hicolor/b.png"
printf '%s\n' "$t/share/vistrane/films/a.kfm" "$t/share/vistrane/films/gone.kfm" "$t/share/icons/hicolor/b.png" >"$t/manifest.txt"
cmake -DMANIFEST="$t/manifest.txt" -P "$source/cmake/uninstall.cmake" >/dev/null || fail "uninstall.cmake on a manifest with a file already gone"
[ -d "$t/share/vistrane/films/old" ] || fail "uninstall.cmake removed a folder that still held something"
rm -r "$t/share/vistrane/films/old"
touch "$t/share/vistrane/films/a.kfm"
printf '%s\n' "$t/share/vistrane/films/a.kfm" >"$t/manifest.txt"
cmake -DMANIFEST="$t/manifest.txt" -P "$source/cmake/uninstall.cmake" >/dev/null || fail "uninstall.cmake"
[ ! -e "$t/share/vistrane" ] || fail "uninstall.cmake left share/vistrane, empty"
[ -d "$t/share/icons/hicolor" ] || fail "uninstall.cmake removed a folder that is not Vistrane's own"
[ ! -e "$t/manifest.txt" ] || fail "uninstall.cmake left the manifest"

echo "cmake --install: all checks passed"
