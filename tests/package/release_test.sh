#!/usr/bin/env bash
# scripts/release.sh makes every release file, of the version in
# res/version_info.h, and nothing else: the source tarball (the tree with
# its debian/, without build folders), the two Debian packages of the
# right version and architecture, the installer and the zip for Windows
# (the zip holding the stripped vistrane.scr and the text on installing it,
# with Windows' line ends), and SHA256SUMS, which checks.
#
#   release_test.sh SOURCE_DIR DIST_DIR DEB_BUILD_DIR
set -euo pipefail
source=$1
export VISTRANE_DIST_DIR=$2 VISTRANE_DEB_BUILD_DIR=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source/scripts/release.sh" || fail "scripts/release.sh: status $?"
cd "$VISTRANE_DIST_DIR"

version=$(sed -n 's/^#define VISTRANE_VERSION "\([^"]*\)"$/\1/p' "$source/res/version_info.h")
debversion=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
expected="SHA256SUMS
vistrane-$version-setup.exe
vistrane-$version-windows.zip
vistrane-$version.tar.gz
vistrane-dbgsym_${debversion}_$arch.deb
vistrane_${debversion}_$arch.deb"
[ "$(ls | LC_ALL=C sort)" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "dist/ holds: $(ls | tr '\n' ' ')"

sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not check"
[ "$(awk '{ print $2 }' SHA256SUMS | LC_ALL=C sort)" = "$(grep -v SHA256SUMS <<<"$expected" | LC_ALL=C sort)" ] ||
  fail "SHA256SUMS lists: $(awk '{ print $2 }' SHA256SUMS | tr '\n' ' ')"

# The sources.
tar -tzf "vistrane-$version.tar.gz" >"$VISTRANE_DEB_BUILD_DIR/tarball.txt"
for f in CMakeLists.txt res/version_info.h debian/control debian/rules scripts/release.sh installer/vistrane.nsi; do
  grep -qx "vistrane-$version/$f" "$VISTRANE_DEB_BUILD_DIR/tarball.txt" || fail "the tarball lacks $f"
done
grep -E "^vistrane-$version/(build[^/]*|dist)/" "$VISTRANE_DEB_BUILD_DIR/tarball.txt" | head -n 3 | grep . &&
  fail "the tarball holds build folders"
grep -v -q "^vistrane-$version/" "$VISTRANE_DEB_BUILD_DIR/tarball.txt" && fail "the tarball holds files outside vistrane-$version/"

# The Debian packages.
for deb in "vistrane_${debversion}_$arch.deb" "vistrane-dbgsym_${debversion}_$arch.deb"; do
  [ "$(dpkg-deb -f "$deb" Version)" = "$debversion" ] || fail "$deb is of version $(dpkg-deb -f "$deb" Version)"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb is for $(dpkg-deb -f "$deb" Architecture)"
done
[ "$(dpkg-deb -f "vistrane_${debversion}_$arch.deb" Recommends)" = libgtk2.0-0 ] ||
  fail "Recommends: $(dpkg-deb -f "vistrane_${debversion}_$arch.deb" Recommends)"
for s in xscreensaver swayidle; do
  dpkg-deb -f "vistrane_${debversion}_$arch.deb" Suggests | grep -q -w "$s" || fail "the package does not suggest $s"
done

# The zip.
unzip -Z1 "vistrane-$version-windows.zip" | LC_ALL=C sort >"$VISTRANE_DEB_BUILD_DIR/zip.txt"
[ "$(cat "$VISTRANE_DEB_BUILD_DIR/zip.txt")" = "$(printf 'README.txt\nvistrane.scr')" ] || fail "the zip holds: $(cat "$VISTRANE_DEB_BUILD_DIR/zip.txt")"
unzip -p "vistrane-$version-windows.zip" vistrane.scr >"$VISTRANE_DEB_BUILD_DIR/zip.scr"
x86_64-w64-mingw32-objdump -h "$VISTRANE_DEB_BUILD_DIR/zip.scr" | grep -q '\.debug_' && fail "the zip's vistrane.scr is not stripped"
x86_64-w64-mingw32-objdump -f "$VISTRANE_DEB_BUILD_DIR/zip.scr" | grep -q 'pei-x86-64' || fail "the zip's vistrane.scr is not a 64-bit Windows program"
unzip -p "vistrane-$version-windows.zip" README.txt >"$VISTRANE_DEB_BUILD_DIR/zip.txt"
grep -q "Vistrane $version for Windows" "$VISTRANE_DEB_BUILD_DIR/zip.txt" || fail "README.txt is not of $version"
[ "$(grep -c $'\r$' "$VISTRANE_DEB_BUILD_DIR/zip.txt")" = "$(wc -l <"$VISTRANE_DEB_BUILD_DIR/zip.txt")" ] ||
  fail "README.txt's lines do not end in CR-LF"

ls -l
echo "release: $(wc -l <<<"$expected") files of Vistrane $version, SHA256SUMS checks"
