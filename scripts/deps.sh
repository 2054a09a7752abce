#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing)
# needs, when they are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

want=$(grep -v '^#' "$here/packages-build.txt")
case "${1:-build}" in
  test) want="$want $(grep -v '^#' "$here/packages-test.txt") $(grep -v '^#' "$here/packages-fuzz.txt") $(grep -v '^#' "$here/packages-windows.txt")" ;;
  windows) want="$want $(grep -v '^#' "$here/packages-windows.txt")" ;;
  fuzz) want="$want $(grep -v '^#' "$here/packages-fuzz.txt")" ;;
esac

# One query for all of them: a package that dpkg does not know is missing
# too.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' $want 2>/dev/null | awk '$NF == "installed" { sub(/:.*/, "", $1); print $1 }' || true)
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
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
