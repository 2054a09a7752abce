#!/usr/bin/env bash
# The Debian package builds with what building needs here: its
# Build-Depends are scripts/packages-build.txt's packages, but for those
# that a package build does without (named below, each with its reason),
# and debhelper's own.
#
#   build_depends_test.sh SOURCE_DIR
set -euo pipefail
source=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
export LC_ALL=C

# Needed by the tests or the benchmarks, which the package does not build
# (GoogleTest, Google Benchmark, XTest for a benchmark's input), or always
# there where Debian packages are built (build-essential), or used at run
# time only (the dialog's font, for the tests' measurements).
not_needed="g++ make libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev fonts-dejavu-core"

build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source/debian/control" | sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' |
  tr ',' '\n' | sed -E 's/\(.*\)//; s/\[.*\]//; s/<.*>//; s/^[[:space:]]+//; s/[[:space:]]+$//' | grep -v '^$' | sort -u)
grep -qx "debhelper-compat" <<<"$build_depends" || fail "no debhelper-compat in Build-Depends"
wanted=$(grep -v '^#' "$source/scripts/packages-build.txt" | tr ' ' '\n' | grep -v '^$' | grep -v -x -F -f <(tr ' ' '\n' <<<"$not_needed") | sort -u)
missing=$(comm -13 <(grep -v -x debhelper-compat <<<"$build_depends") <(echo "$wanted"))
[ -z "$missing" ] || fail "scripts/packages-build.txt has packages that debian/control's Build-Depends lack: $missing"
extra=$(comm -23 <(grep -v -x debhelper-compat <<<"$build_depends") <(echo "$wanted"))
[ -z "$extra" ] || fail "debian/control's Build-Depends has packages that scripts/packages-build.txt lacks: $extra"
grep -q '^debhelper-compat (= 13)' <<<"$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source/debian/control" | tr ',' '\n' | sed 's/^[[:space:]]*//; s/^Build-Depends: *//')" ||
  fail "not debhelper compat 13"
echo "Build-Depends: $(wc -l <<<"$build_depends") packages, as scripts/packages-build.txt (less: $not_needed)"
