#!/usr/bin/env bash
# Makes the web site in build/web/site/: the resources from the desktop build's generator (the site's
# copies made small, tools/web/shrink.sh, and split into what the first frame needs and the later scenes'
# pack, tools/web/pack.py), the libraries built for the web (cached outside the checkout, tools/web/libs.sh),
# then the web program linked with its data (the first resources, and the archive's first files unpacked),
# the page with its icons, and the stamp of the build (its name and files, the later pack among them, and the
# worker that keeps them for offline play: tools/web/stamp.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
tools/ensure-deps.sh deps.txt deps-web.txt
cmake --preset default >/dev/null
cmake --build --preset default --target resources
prefix="$(tools/web/libs.sh)"
# the site's own copies of the resources, made small for the download (tools/web/shrink.sh)
tools/web/shrink.sh build/default/resources build/web/data/res
tools/web/shrink.sh build/default/archive_src build/web/data/archive
# what the splash, the title and the arrival need goes into the program's data; the rest is fetched after
# the first frame (tools/web/pack.py)
cmake --build --preset default --target stitchloft-artgen >/dev/null
build/default/assets/art/stitchloft-artgen --scenes build/web/data/scenes.txt
mkdir -p build/web/site
python3 tools/web/pack.py --scenes build/web/data/scenes.txt --res build/web/data/res \
  --archive build/web/data/archive --first build/web/data/first \
  --more-data build/web/site/stitchloft-more.data --more-index build/web/site/stitchloft-more.json
emcmake cmake -S programs/web -B build/web/cmake -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DSTITCHLOFT_WEB_PREFIX="$prefix" -DSTITCHLOFT_RESOURCES="$PWD/build/web/data/first/res" \
  -DSTITCHLOFT_ARCHIVE_SRC="$PWD/build/web/data/first/archive" -DSTITCHLOFT_SITE="$PWD/build/web/site" \
  -DSTITCHLOFT_WEB_PICTURES="$PWD/build/default/web_pictures" \
  -DSTITCHLOFT_DATA_LIST="$PWD/build/web/data/first/files.txt" >/dev/null
cmake --build build/web/cmake
echo "web: the site is in build/web/site/ (./web serve tries it)"
