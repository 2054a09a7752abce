#!/usr/bin/env bash
# Makes every release file into dist/ (or $VISTRANE_DIST_DIR), for the
# version in res/version_info.h:
#
#   vistrane-VERSION.tar.gz               the sources (git archive)
#   vistrane_VERSION-N_amd64.deb          the Debian package, built from that
#   vistrane-dbgsym_VERSION-N_amd64.deb   tarball by dpkg-buildpackage, and
#                                         its debugging symbols
#   vistrane-VERSION-setup.exe            the Windows installer
#   vistrane-VERSION-windows.zip          vistrane.scr and how to install it
#   SHA256SUMS                            the files' checksums
#
# debian/changelog's newest entry and the installer must be of the same
# version, or nothing is made. The Debian package is built in
# build-deb/ (or $VISTRANE_DEB_BUILD_DIR), whose install_manifest.txt
# lists what its cmake --install put in place; the Windows files come from
# the Windows build in build-windows/ ($VISTRANE_WINDOWS_BUILD_DIR).
# A tree with changes not yet committed is released as it stands, with a
# warning.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dist=${VISTRANE_DIST_DIR:-$top/dist}
debbuild=${VISTRANE_DEB_BUILD_DIR:-$top/build-deb}
windows=${VISTRANE_WINDOWS_BUILD_DIR:-$top/build-windows}
fail() { echo "release.sh: $*" >&2; exit 1; }

"$top/scripts/deps.sh" release

# ---- one version -----------------------------------------------------------------
version=$(sed -n 's/^#define VISTRANE_VERSION "\([^"]*\)"$/\1/p' "$top/res/version_info.h")
[[ $version =~ ^[0-9]+\.[0-9]+$ ]] || fail "res/version_info.h gives no VISTRANE_VERSION \"N.NN\""
debversion=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
[ "${debversion%-*}" = "$version" ] ||
  fail "debian/changelog's newest entry is of $debversion, res/version_info.h of $version: add an entry for $version-1 (dch -v $version-1)"
# The version the installer's script takes, as makensis sees it.
nsisversion=$(makensis -PPO -DSCR=x -DREADME=x -DOUTFILE=x "$top/installer/vistrane.nsi" 2>/dev/null |
  sed -n 's/^VIAddVersionKey "ProductVersion" "\([^"]*\)"\r*$/\1/p')
[ "$nsisversion" = "$version" ] ||
  fail "the installer (installer/vistrane.nsi) is of version '${nsisversion}', res/version_info.h of $version"
arch=$(dpkg --print-architecture)
echo "release.sh: Vistrane $version (Debian $debversion) into $dist" >&2

# ---- the sources -------------------------------------------------------------------
cd "$top"
git rev-parse --git-dir >/dev/null 2>&1 || fail "$top is not a git checkout: the source tarball is made with git archive"
tree=HEAD
if [ -n "$(git status --porcelain)" ]; then
  # The files as they stand, new ones too (not those that git ignores),
  # through an index of its own: the checkout's index stays as it is.
  echo "release.sh: warning: changes not yet committed are part of these files" >&2
  index=$(mktemp)
  cp "$(git rev-parse --git-path index)" "$index"
  GIT_INDEX_FILE=$index git add -A
  tree=$(GIT_INDEX_FILE=$index git write-tree)
  rm -f "$index"
fi
rm -rf "$dist"
mkdir -p "$dist"
tarball=vistrane-$version.tar.gz
git archive --format=tar.gz --prefix="vistrane-$version/" -o "$dist/$tarball" "$tree"

# ---- the Debian package ------------------------------------------------------------
# Built from the tarball, as anyone who has only the tarball would build
# it: nothing of this tree's build folders or untracked files gets in.
# Only what is installed is built (debian/rules), with as many compilers
# at once as scripts/jobs.sh allows.
rm -rf "$debbuild"
mkdir -p "$debbuild"
tar -xzf "$dist/$tarball" -C "$debbuild"
jobs=$("$top/scripts/jobs.sh")
(
  cd "$debbuild/vistrane-$version"
  DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b >"$debbuild/build.log" 2>&1
) || { tail -n 60 "$debbuild/build.log" >&2; fail "dpkg-buildpackage failed (log: $debbuild/build.log)"; }
for deb in "vistrane_${debversion}_$arch.deb" "vistrane-dbgsym_${debversion}_$arch.deb"; do
  [ -f "$debbuild/$deb" ] || fail "dpkg-buildpackage made no $deb"
  cp "$debbuild/$deb" "$dist/"
done
cp "$debbuild/vistrane-$version"/obj-*/install_manifest.txt "$debbuild/install_manifest.txt"

# ---- the Windows files ----------------------------------------------------------------
if [ ! -f "$windows/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# An optimised build only (the tests' own is RelWithDebInfo; the files get
# a stripped copy).
grep -q -x -E 'CMAKE_BUILD_TYPE:STRING=(RelWithDebInfo|Release|MinSizeRel)' "$windows/CMakeCache.txt" ||
  fail "$windows is not an optimised build ($(grep '^CMAKE_BUILD_TYPE:' "$windows/CMakeCache.txt"))"
cmake --build "$windows" -j "$jobs" --target release_files >"$debbuild/windows.log" 2>&1 ||
  { tail -n 40 "$debbuild/windows.log" >&2; fail "the Windows build failed (log: $debbuild/windows.log)"; }
for f in "vistrane-$version-setup.exe" "vistrane-$version-windows.zip"; do
  [ -f "$windows/release/$f" ] || fail "the Windows build made no $f"
  cp "$windows/release/$f" "$dist/"
done

# ---- the checksums -------------------------------------------------------------------
cd "$dist"
sha256sum -- * >SHA256SUMS
ls -l "$dist" >&2
