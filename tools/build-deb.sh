#!/usr/bin/env bash
# Builds the Debian packages (stitchloft and stitchloft-data) from a clean clone of the current commit with
# dpkg-buildpackage, checks them with lintian (no errors, no warnings) and leaves them in build/deb/.
# The build dependencies come from debian/control: as root, `apt-get build-dep ./` installs them.
# DEB_BUILD_OPTIONS=nocheck skips the tests inside the package build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/build/deb"
commit="$(git -C "$here" rev-parse HEAD)"
if ! (cd "$here" && dpkg-checkbuilddeps); then
  echo "Install the build dependencies first, as root: apt-get build-dep ./   (or: sudo apt-get build-dep ./)"
  exit 1
fi
[ -z "$(git -C "$here" status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes are not in the package; it is built from $commit"
work="$(mktemp -d /tmp/stitchloft-deb-XXXXXX)"
trap 'rm -rf "$work"' EXIT
git clone -q --no-checkout "$here" "$work/stitchloft"
git -C "$work/stitchloft" checkout -q "$commit"
(cd "$work/stitchloft" && dpkg-buildpackage -us -uc -b)
rm -rf "$out" && mkdir -p "$out"
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
echo "== lintian"
lintian --fail-on error,warning --display-info --info "$out"/*.changes
echo "Packages in $out:"
ls -1 "$out"
