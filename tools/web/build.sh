#!/usr/bin/env bash
# Makes the web site in build/web/site/: the resources from the desktop build's generator, the libraries
# built for the web (cached outside the checkout, tools/web/libs.sh), then the web program linked with its
# data (the resources, and the archive's files unpacked), the page with its icons, and the stamp of the build
# (its name and files, and the worker that keeps them for offline play: tools/web/stamp.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
tools/ensure-deps.sh deps.txt deps-web.txt
cmake --preset default >/dev/null
cmake --build --preset default --target resources
prefix="$(tools/web/libs.sh)"
emcmake cmake -S programs/web -B build/web/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTITCHLOFT_WEB_PREFIX="$prefix" -DSTITCHLOFT_RESOURCES="$PWD/build/default/resources" \
  -DSTITCHLOFT_ARCHIVE_SRC="$PWD/build/default/archive_src" \
  -DSTITCHLOFT_WEB_PICTURES="$PWD/build/default/web_pictures" -DSTITCHLOFT_SITE="$PWD/build/web/site" >/dev/null
cmake --build build/web/cmake
echo "web: the site is in build/web/site/ (./web serve tries it)"
