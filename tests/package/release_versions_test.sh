#!/usr/bin/env bash
# scripts/release.sh takes the version from res/version_info.h alone and
# makes nothing when debian/changelog or the installer's script is of
# another version: in a copy of the tree, each disagreement in turn stops
# it before any build, with a message that names the file.
#
#   release_versions_test.sh SOURCE_DIR
set -euo pipefail
source=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vistrane-release-versions-XXXXXX")
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^#define VISTRANE_VERSION "\([^"]*\)"$/\1/p' "$source/res/version_info.h")
other=9.99

# The files that the checks read, in a folder of their own (no git
# checkout: release.sh would stop there too, before any build).
copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  (cd "$source" && tar -cf - scripts res/version_info.h debian installer) | tar -xf - -C "$work/tree"
}

# Runs release.sh in the copy; it must fail with a message naming $1, and
# leave no dist/ and no build folder.
refuses() {
  local what=$1 rc=0
  VISTRANE_DIST_DIR=$work/tree/dist VISTRANE_DEB_BUILD_DIR=$work/tree/build-deb \
    VISTRANE_WINDOWS_BUILD_DIR=$work/tree/build-windows "$work/tree/scripts/release.sh" >"$work/out" 2>&1 || rc=$?
  [ "$rc" != 0 ] || fail "release.sh made files with $what of version $other: $(cat "$work/out")"
  grep -q "$what" "$work/out" || fail "release.sh's message does not name $what: $(cat "$work/out")"
  grep -q "$version" "$work/out" && grep -q "$other" "$work/out" || fail "release.sh's message does not give both versions: $(cat "$work/out")"
  [ ! -e "$work/tree/dist" ] && [ ! -e "$work/tree/build-deb" ] && [ ! -e "$work/tree/build-windows" ] ||
    fail "release.sh made something before it refused"
  echo "refused, naming $what: $(tail -n 1 "$work/out")"
}

copy
sed -i "1s/^vistrane ([^)]*)/vistrane ($other-1)/" "$work/tree/debian/changelog"
refuses debian/changelog

copy
sed -i 's|^!searchparse .*version_info\.h.*$|!define VERSION "'"$other"'"|' "$work/tree/installer/vistrane.nsi"
grep -q "!define VERSION \"$other\"" "$work/tree/installer/vistrane.nsi" || fail "the test could not give the installer another version"
refuses installer/vistrane.nsi

# Another version in res/version_info.h alone: both files disagree.
copy
sed -i "s/^#define VISTRANE_VERSION \".*\"$/#define VISTRANE_VERSION \"$other\"/" "$work/tree/res/version_info.h"
version=$other other=$(sed -n 's/^vistrane (\([^-]*\)-.*/\1/p' "$source/debian/changelog") refuses debian/changelog
echo "release.sh refuses a changelog or an installer of another version"
