#!/usr/bin/env bash
# lintian, Debian's own checks, on the package as built (its .changes: both
# packages and the build's record): no error and no warning; what it says
# besides is shown. Every override carries its reason in a comment above it.
#
#   lintian_test.sh DEB_BUILD_DIR SOURCE_DIR
set -euo pipefail
debbuild=$1
source=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
changes=$(ls "$debbuild"/vistrane_*.changes) || fail "no .changes in $debbuild: make the release files first (scripts/release.sh)"

for f in "$source"/debian/*lintian-overrides "$source"/debian/source/lintian-overrides; do
  [ -f "$f" ] || continue
  awk -v f="${f#"$source"/}" '
    /^[ \t]*$/ { prev = ""; next }
    /^#/ { prev = "comment"; next }
    prev != "comment" && prev != "override" { print f ":" NR ": an override without a comment above it: " $0; bad = 1 }
    { prev = "override" }
    END { exit bad }' "$f" >&2 || fail "overrides without their reason"
done

set +e
out=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$changes" 2>&1)
rc=$?
set -e
echo "lintian ${changes##*/}:"
echo "$out"
# The overrides that applied, for the record (Debian 12's lintian ends
# with status 2 whenever it shows them, so this run's status tells nothing).
lintian --show-overrides --tag-display-limit 0 "$changes" 2>&1 | grep -E '^(O|N): ' || true
[ "$rc" = 0 ] || fail "lintian: status $rc"
grep -E '^[EW]: ' <<<"$out" && fail "lintian reports errors or warnings"
echo "lintian: no error, no warning"
