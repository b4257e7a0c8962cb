#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package of the issue: build/default/package/byte-herald_VERSION_ARCH.deb, its
# dependencies found from the libraries the executable links. Prints the package's path.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
scripts/setup.sh >&2
cmake --preset default >/dev/null
# What the package holds; the tests and benchmarks are not in it.
cmake --build --preset default -j"$(nproc)" --target pc bh_sdl_frontend disk manual_pages desktop_icon \
  package_changelog >&2
cd build/default
rm -rf package
cpack -G DEB -B "$PWD/package" >&2
ls "$PWD"/package/byte-herald_*.deb
