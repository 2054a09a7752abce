#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing;
# "windows", the Windows build; "release", making the release files)
# needs, when they are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

want=$(grep -v '^#' "$here/packages-build.txt")
case "${1:-build}" in
  test) want="$want $(grep -v '^#' "$here/packages-test.txt") $(grep -v '^#' "$here/packages-fuzz.txt") $(grep -v '^#' "$here/packages-windows.txt") $(grep -v '^#' "$here/packages-release.txt")" ;;
  windows) want="$want $(grep -v '^#' "$here/packages-windows.txt")" ;;
  release) want="$want $(grep -v '^#' "$here/packages-windows.txt") $(grep -v '^#' "$here/packages-release.txt")" ;;
  fuzz) want="$want $(grep -v '^#' "$here/packages-fuzz.txt")" ;;
esac

# One query for all of them: a package that dpkg does not know is missing
# too. A name may carry an architecture of another kind (libwine:i386);
# the machine's own is dropped, as the lists name it without one.
native=$(dpkg --print-architecture)
installed=$(dpkg-query -W -f='${binary:Package} ${Status}\n' $want 2>/dev/null | awk -v native=":$native" '$NF == "installed" { sub(native "$", "", $1); print $1 }' || true)
missing=()
for p in $want; do
  grep -qx -- "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 && sudo=sudo || { echo "missing packages: ${missing[*]} (run as root to install them)" >&2; exit 1; }
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
for p in "${missing[@]}"; do
  arch=${p#*:}
  if [ "$arch" != "$p" ] && [ "$arch" != "$native" ] && ! grep -qx -- "$arch" <<<"$(dpkg --print-foreign-architectures)"; then
    $sudo dpkg --add-architecture "$arch"
  fi
done
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
