#!/usr/bin/env bash
# The Debian package on this machine, as a user gets it:
#   1. apt-get installs it (with what it depends on), enabling nothing;
#   2. dpkg -L lists every file that the package build's cmake --install put
#      in place (the manual pages compressed), and nothing else but
#      Debian's own documents; the programs are stripped, and their
#      debugging symbols are in the -dbgsym package under their build ids;
#   3. the installed idle daemons' screen saver draws the sprite on a real
#      X server with --root and ends on SIGTERM; its options description
#      is valid, and the installed program takes every option it passes;
#      the desktop entries name the installed programs;
#   4. apt-get remove --purge leaves none of its files and folders, nor any
#      other trace of it (dpkg's records, the user unit's state), and the
#      packages that the install brought in go again.
# The machine is left as it was found: the package and what it brought in
# are removed however the test ends. A run that was killed halfway is
# cleaned up by the next one, which finds its mark. Two runs on one
# machine take turns.
#
#   deb_test.sh DIST_DIR DEB_BUILD_DIR SOURCE_DIR
set -euo pipefail
export LC_ALL=C
dist=$(cd "$1" && pwd)
debbuild=$(cd "$2" && pwd)
source=$(cd "$3" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "installing a package takes root"

deb=$(ls "$dist"/vistrane_*.deb)
dbgsym=$(ls "$dist"/vistrane-dbgsym_*.deb)
manifest=$debbuild/install_manifest.txt
[ -s "$manifest" ] || fail "no $manifest: make the release files first (scripts/release.sh)"

# One run at a time on this machine; the lock goes with the process.
exec 9>/run/lock/vistrane-deb-test.lock
flock -w 1800 9 || fail "another run of this test held the machine for 30 minutes"

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-deb-test-XXXXXX")
mark=/var/lib/vistrane-deb-test
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@"; }
# Installed, or its configuration files left: anything dpkg still knows.
status() { dpkg-query -W -f='${db:Status-Status}' vistrane 2>/dev/null || echo not-installed; }
installed() { [ "$(status)" != not-installed ]; }
# Whatever on the machine bears the program's name, outside the tests' own
# folders: dpkg's records, the unit's state, links that enable it.
traces() { find /etc /usr /var/lib/dpkg/info /var/lib/systemd -xdev -path '*vistrane*' 2>/dev/null | sort; }
native=$(dpkg --print-architecture)
packages() { dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' | awk -v n=":$native" '$1 == "installed" { sub(n "$", "", $2); print $2 }' | sort; }

# Removes the package and what its install brought in, as noted in the
# mark; then the mark.
undo() {
  if installed; then apt remove --purge vistrane >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2; fi
  if [ -s "$mark/brought" ]; then
    # shellcheck disable=SC2046
    apt remove --purge $(cat "$mark/brought") >"$work/purge-brought.log" 2>&1 || cat "$work/purge-brought.log" >&2
  fi
  rm -rf "$mark"
}
cleanup() {
  [ -d "$mark" ] && undo
  rm -rf "$work"
}
trap cleanup EXIT

if [ -d "$mark" ]; then
  echo "cleaning up after an earlier run that did not finish" >&2
  undo
fi
installed && fail "vistrane is installed on this machine, not by this test: remove it first (apt-get remove --purge vistrane)"

# ---- 1. apt-get install ------------------------------------------------------------
mkdir -p "$mark"
packages >"$work/before"
traces >"$work/traces-before"
# What of the package's paths is there before (folders such as /usr/bin):
# the rest must go with it.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v -x -e '' -e / | sort -u >"$work/paths"
while read -r p; do [ -e "$p" ] && echo "$p"; done <"$work/paths" >"$work/there-before" || true
# What the install is to bring in, noted first (a run killed during the
# install leaves the mark for the next), then what it did bring in: the
# packages that apt planned and that were not there before (others may
# install packages on this machine meanwhile: those stay).
apt install -s "$deb" | awk '/^Inst / { print $2 }' | grep -v -x vistrane | sort >"$mark/brought" || true
cp "$mark/brought" "$work/planned"
apt install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "apt-get install $deb"; }
packages >"$work/after"
comm -13 "$work/before" "$work/after" | comm -12 - "$work/planned" >"$mark/brought"
echo "installed; brought in: $(tr '\n' ' ' <"$mark/brought")"
# Installing a screen saver starts nothing in anybody's session: the idle
# watcher's user unit is not enabled for every user.
enabled=$(find /etc/systemd/user -path '*vistrane*' 2>/dev/null || true)
[ -z "$enabled" ] || fail "the install enabled: $enabled"

# ---- 2. the files ------------------------------------------------------------------------
dpkg -L vistrane | sort >"$work/listed"
while read -r p; do [ -f "$p" ] && [ ! -L "$p" ] && echo "$p"; done <"$work/listed" >"$work/listed-files" || true
# What cmake --install put in place, as the package holds it: dh_installman
# compresses the manual pages.
sed 's|^.*/debian/vistrane/|/|' "$manifest" | sed -E 's|^(/usr/share/man/.*)$|\1.gz|' | sort -u >"$work/expected"
[ "$(wc -l <"$work/expected")" -ge 10 ] || fail "the install manifest holds only $(wc -l <"$work/expected") files"
missing=$(comm -23 "$work/expected" "$work/listed")
[ -z "$missing" ] || fail "cmake --install put these in place, the package lacks them: $missing"
while read -r p; do
  [ -f "$p" ] || fail "$p is listed but not on disk"
done <"$work/expected"
extra=$(comm -13 "$work/expected" "$work/listed-files" |
  grep -v -x -E '/usr/share/doc/vistrane/(copyright|changelog\.Debian\.gz)|/usr/share/lintian/overrides/vistrane' || true)
[ -z "$extra" ] || fail "the package holds files that cmake --install does not put in place: $extra"
for p in /usr/share/doc/vistrane/copyright /usr/share/doc/vistrane/changelog.Debian.gz; do
  grep -qx "$p" "$work/listed-files" || fail "no $p"
done
# Stripped, with the symbols in the -dbgsym package under each build id.
dpkg-deb -c "$dbgsym" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/dbgsym"
elves=0
while read -r p; do
  head -c 4 "$p" | grep -q $'^\x7fELF' || continue
  elves=$((elves + 1))
  sections=$(readelf -S -W "$p")
  grep -q -E ' \.(symtab|debug_info) ' <<<"$sections" && fail "$p is not stripped"
  id=$(readelf -n "$p" | sed -n 's/^ *Build ID: *//p')
  [ -n "$id" ] || fail "$p has no build id"
  grep -qx "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" "$work/dbgsym" ||
    fail "the -dbgsym package has no symbols for $p (build id $id)"
done <"$work/listed-files"
[ "$elves" -ge 4 ] || fail "only $elves programs in the package"
echo "files: $(wc -l <"$work/listed-files") in the package, $(wc -l <"$work/expected") from cmake --install; $elves programs, stripped, with their symbols in the -dbgsym package"

# ---- 3. the installed programs ---------------------------------------------------------------
hack=/usr/libexec/xscreensaver/vistrane
[ -x "$hack" ] || fail "no $hack"
xml=/usr/share/xscreensaver/config/vistrane.xml
xmllint --noout --dtdvalid "$source/desktop/xscreensaver/screensaver.dtd" "$xml" || fail "$xml is not valid"
# The options that its settings dialog passes, from the description: the
# command's own arguments, each number at its default, the film, each
# boolean set; and each choice of each select, one command line apiece.
attr() { xmllint --xpath "string($1)" "$xml"; }
count() { xmllint --xpath "count($1)" "$xml"; }
film=$work/film.kfm
base=()
for i in $(seq 1 "$(count //command)"); do base+=($(attr "(//command)[$i]/@arg")); done
for i in $(seq 1 "$(count //number)"); do
  a=$(attr "(//number)[$i]/@arg")
  base+=(${a//%/$(attr "(//number)[$i]/@default")})
done
for i in $(seq 1 "$(count //file)"); do
  a=$(attr "(//file)[$i]/@arg")
  base+=(${a//%/$film})
done
for i in $(seq 1 "$(count //boolean)"); do
  a=$(attr "(//boolean)[$i]/@arg-set")
  [ -n "$a" ] || a=$(attr "(//boolean)[$i]/@arg-unset")
  base+=($a)
done
choices=()
for i in $(seq 1 "$(count //select)"); do
  for j in $(seq 1 "$(count "(//select)[$i]/option")"); do
    choices+=("$(attr "(//select)[$i]/option[$j]/@arg-set")")
  done
done
[ "${#base[@]}" -ge 1 ] && [ "${#choices[@]}" -ge 2 ] || fail "no options in $xml: ${base[*]} / ${choices[*]}"
for f in /usr/share/applications/screensavers/vistrane.desktop /usr/share/applications/vistrane-config.desktop; do
  [ -f "$f" ] || fail "no $f"
  exec_line=$(sed -n 's/^Exec=//p' "$f")
  [ -x "${exec_line%% *}" ] || fail "$f runs $exec_line, which is not installed"
done
/usr/bin/kfm make -o "$film" /usr/share/icons/hicolor/64x64/apps/vistrane.png >/dev/null || fail "the installed kfm cannot make a film"
mkdir -p "$work/windir"
export VISTRANE_WINDIR=$work/windir
runs=("--root")
for c in "${choices[@]}"; do runs+=("${base[*]} $c"); done
for args in "${runs[@]}"; do
  # shellcheck disable=SC2086
  "$source/tests/e2e/run_xvfb.sh" "$(dirname "$0")/hack_run.sh" "$hack" $args || fail "$hack $args under Xvfb"
done

# ---- 4. apt-get remove --purge ---------------------------------------------------------------
apt remove --purge vistrane >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "apt-get remove --purge vistrane"; }
cp "$mark/brought" "$work/brought"
if [ -s "$mark/brought" ]; then
  # shellcheck disable=SC2046
  apt remove --purge $(cat "$mark/brought") >"$work/purge-brought.log" 2>&1 || { cat "$work/purge-brought.log" >&2; fail "removing what the install brought in"; }
fi
rm -rf "$mark"
[ "$(status)" = not-installed ] || fail "after the purge dpkg still knows vistrane: $(status)"
left=$(comm -23 "$work/paths" "$work/there-before" | while read -r p; do [ -e "$p" ] || [ -L "$p" ] && echo "$p"; done || true)
[ -z "$left" ] || fail "the purge left: $left"
traces >"$work/traces-end"
diff -u "$work/traces-before" "$work/traces-end" >&2 || fail "the purge left traces on the machine"
packages >"$work/end"
still=$(comm -12 "$work/end" <(cat "$work/brought" <(echo vistrane) | sort))
[ -z "$still" ] || fail "still installed after the purge: $still"
echo "deb: installed, $(wc -l <"$work/listed-files") files, the screen saver ran, purged without a trace"
