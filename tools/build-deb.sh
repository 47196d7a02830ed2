#!/usr/bin/env bash
# Builds the Debian packages (stitchloft and stitchloft-data) from a clean clone of the current commit with
# dpkg-buildpackage, checks them with lintian (no errors, no warnings) and leaves them in build/deb/.
# The package tools (deps-deb.txt) and the build dependencies of debian/control are installed when missing
# (as root; otherwise it says what to run).
# DEB_BUILD_OPTIONS=nocheck skips the tests inside the package build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/build/deb"
commit="$(git -C "$here" rev-parse HEAD)"
"$here/tools/ensure-deps.sh" deps-deb.txt
if ! (cd "$here" && dpkg-checkbuilddeps 2>/dev/null); then
  if [ "$(id -u)" -eq 0 ]; then
    (cd "$here" && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 build-dep -y ./)
  else
    echo "Install the build dependencies first, as root: apt-get build-dep ./   (or: sudo apt-get build-dep ./)"
    exit 1
  fi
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
