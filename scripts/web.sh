#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the issue as a web page into build/web/ (index.html and its files), or serves it:
#   scripts/web.sh              build the page
#   scripts/web.sh serve [PORT] build it, then serve build/web/ on 127.0.0.1 (port 8005 unless told)
#   scripts/web.sh bench        build it, then measure its figures beside the native launcher's
# The page needs no special response headers: any static file server serves it as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Debian's emscripten finds its JavaScript modules through the system's node modules.
export NODE_PATH=/usr/share/nodejs

# The fonts and the disk come from the native build, whose tools run on this host.
cmake --preset default >/dev/null
cmake --build --preset default -j8 --target disk make_rom_fonts

# The disk as the page holds it: its files, the program files among them.
stage=build/web-build/disk
rm -rf "$stage"
mkdir -p "$stage"
find build/default/disk -maxdepth 1 -type f ! -type l -print0 | xargs -0 -r cp -t "$stage"
touch "$stage.stamp"

# libxmp for the page (the music player's), from Debian's source package of the version the native
# build links, fetched with apt through a source list of its own (the system's lists stay as they are).
xmp=build/web-deps/xmp
if [ ! -f "$xmp/lib/libxmp.a" ]; then
  deps="$PWD/build/web-deps"
  rm -rf "$deps/apt" "$deps/src"
  mkdir -p "$deps/apt/parts" "$deps/apt/lists/partial" "$deps/apt/cache" "$deps/src"
  {
    echo "Types: deb-src"
    echo "URIs: http://deb.debian.org/debian"
    echo "Suites: bookworm"
    echo "Components: main"
    echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  } >"$deps/apt/parts/debian-src.sources"
  apt_options=(-o "Dir::Etc::SourceParts=$deps/apt/parts" -o Dir::Etc::SourceList=/dev/null
    -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache" -qq)
  apt-get "${apt_options[@]}" update
  version="$(dpkg-query -W -f='${source:Version}' libxmp-dev)"
  (cd "$deps/src" && apt-get "${apt_options[@]}" source --download-only "libxmp=$version" 2>/dev/null)
  tar -xzf "$deps"/src/libxmp_*.orig.tar.gz -C "$deps/src"
  (cd "$deps"/src/libxmp-*/ &&
    emconfigure ./configure --host=i686-pc-linux-gnu --disable-shared --enable-static --prefix="$deps/xmp" >/dev/null &&
    emmake make -j8 >/dev/null && emmake make install >/dev/null)
fi

cmake --preset web >/dev/null
cmake --build --preset web -j8

# The page's tests drive Chromium with puppeteer-core, from npm, kept in build/web-node.
if [ ! -d build/web-node/node_modules/puppeteer-core ] ||
  ! cmp -s tests/web/package-lock.json build/web-node/package-lock.json; then
  mkdir -p build/web-node
  cp tests/web/package.json tests/web/package-lock.json build/web-node/
  (cd build/web-node && npm ci --no-audit --no-fund --loglevel=error)
fi

if [ "${1:-}" = bench ]; then
  cmake --build --preset default -j8
  exec env BH_WEB="$PWD/build/web" BH_BIN="$PWD/build/default/bin" BH_DISK="$PWD/build/default/disk" \
    BH_NODE_MODULES="$PWD/build/web-node/node_modules" node bench/web/page_bench.mjs
fi

if [ "${1:-}" = serve ]; then
  port="${2:-8005}"
  echo "The issue is at http://127.0.0.1:$port/"
  exec python3 -m http.server --bind 127.0.0.1 --directory build/web "$port"
fi
