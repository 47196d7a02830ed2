#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_mixer, SDL2_ttf, freetype, libpng, zlib, pugixml,
# Chipmunk2D) for WebAssembly from Debian's source packages, with Debian's emscripten, into a cache outside the
# checkout. Prints the install prefix on its last line. A prefix already built for the same compiler, source
# versions, flags and this script is used as it is. Builds into one cache take turns (flock on its .lock).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cache="${STITCHLOFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/stitchloft-web}"
jobs="${JOBS:-$(nproc)}"
log() { echo "web libs: $*" >&2; }

# Source package, then the CMake options of its build. Order matters: each finds those before it.
packages=(zlib libpng1.6 freetype pugixml chipmunk libsdl2 libsdl2-mixer libsdl2-ttf)
flags="-O2"

# Debian's source packages need a deb-src line; one is added beside the system's own lists when missing.
if ! apt-get source --print-uris zlib >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    log "apt has no deb-src line; add one (as root: $0 does it) and run apt-get update"; exit 1
  fi
  log "adding a deb-src line (/etc/apt/sources.list.d/stitchloft-web-src.sources)"
  cat > /etc/apt/sources.list.d/stitchloft-web-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get -o DPkg::Lock::Timeout=900 update -qq
fi

# The .dsc each package would fetch names its version.
declare -A dsc
versions=""
for p in "${packages[@]}"; do
  uri="$(apt-get source --print-uris "$p" 2>/dev/null | grep -o "'[^']*\.dsc'" | tr -d "'" | head -1)"
  [ -n "$uri" ] || { log "no source package $p"; exit 1; }
  dsc[$p]="$(basename "$uri" .dsc | sed 's/%2[bB]/+/g; s/%3[aA]/:/g')"
  versions+="${dsc[$p]} "
done
key="$( (emcc --version | sed -n 1p; echo "$versions"; echo "$flags"; cat "$0") | sha256sum | cut -c1-16)"
prefix="$cache/$key"
# One build at a time in the cache (two ./test or ./web build runs on one machine): a second run waits for
# the first and then finds the libraries built. The lock goes with the process, however it ends.
mkdir -p "$cache"
exec 9>>"$cache/.lock"
if ! flock -n 9; then
  log "another build is under way in $cache; waiting for it to finish ($prefix)"
  flock 9
fi
if [ -f "$prefix/done" ]; then
  echo "$prefix"; exit 0
fi
log "building into $prefix"
rm -rf "$prefix"
mkdir -p "$prefix" "$cache/src"
work="$prefix/work"
mkdir -p "$work"

fetch() {  # package -> unpacked source folder (patched as Debian ships it)
  local p="$1" d="$cache/src/$(echo "${dsc[$1]}" | tr '+~:' '___')"
  if [ ! -f "$d/.unpacked" ]; then
    rm -rf "$d" "$d.tmp"; mkdir -p "$d.tmp"
    (cd "$d.tmp" && apt-get source -qq --download-only "$p" >/dev/null 2>&1 && dpkg-source -x -q ./*.dsc src >/dev/null 2>&1)
    mv "$d.tmp/src" "$d"; rm -rf "$d.tmp"; touch "$d/.unpacked"
  fi
  echo "$d"
}

cmake_lib() {  # package, CMake options...
  local p="$1"; shift
  local src; src="$(fetch "$p")"
  log "$p"
  emcmake cmake -S "$src" -B "$work/$p" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$p.log" 2>&1 \
    && cmake --build "$work/$p" -j "$jobs" >>"$work/$p.log" 2>&1 \
    && cmake --install "$work/$p" >>"$work/$p.log" 2>&1 \
    || { tail -40 "$work/$p.log" >&2; log "$p failed (log: $work/$p.log)"; exit 1; }
}

# Every source first (apt-get one at a time), then the builds in two chains side by side: SDL2's configure
# alone runs some 300 checks, one compiler start each, while the small libraries build beside it.
for p in "${packages[@]}"; do fetch "$p" >/dev/null; done

small_libraries() {
  # zlib's own configure (its CMake wants Windows files that Debian's source leaves out); it builds in its tree.
  log zlib
  cp -r "$(fetch zlib)" "$work/zlib"
  (cd "$work/zlib" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" \
    && emmake make -j "$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 \
    || { tail -40 "$work/zlib.log" >&2; log "zlib failed (log: $work/zlib.log)"; exit 1; }
  cmake_lib libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  # freetype uses the zlib above (on its own it would compile its bundled copy, whose symbols clash with it).
  cmake_lib freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  cmake_lib pugixml -DPUGIXML_BUILD_TESTS=OFF
  cmake_lib chipmunk -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON -DINSTALL_STATIC=ON
}

(cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF) &
sdl=$!
(small_libraries) || { wait "$sdl" || true; exit 1; }
wait "$sdl" || exit 1
# Both need SDL2; SDL2_ttf needs freetype too.
(cmake_lib libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_WAVE=ON) &
mixer=$!
(cmake_lib libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF) \
  || { wait "$mixer" || true; exit 1; }
wait "$mixer" || exit 1

rm -rf "$work"
touch "$prefix/done"
log "done"
echo "$prefix"
