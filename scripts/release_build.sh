#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user's build: the Release type (-O3) with the given compiler (default g++), warnings as errors
# as in our presets. It first builds only what ./run builds and installs that into a prefix of its
# own, so `cmake --install` right after ./run is known to work and the manual pages name that
# prefix; then it builds everything else. Usage: release_build.sh [CXX] (build/release-CXX).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="${1:-g++}"
cc="${cxx/clang++/clang}"
cc="${cc/g++/gcc}"
build="$here/build/release-$cxx"
prefix="$build/prefix"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBH_WERROR=ON \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx"
line=$(grep -- '--target' "$here/run")
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target ${line##*--target }
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix"
# The installed pages name the installed disk of this prefix, never another's (read without roff's
# escapes of hyphens and breaks).
pages() { zcat "$@" | sed -e 's/\\-/-/g' -e 's/\\%//g'; }
pages "$prefix/share/man/man1/byte-herald.1.gz" | grep -qF -- "$prefix/share/byte-herald"
if pages "$prefix"/share/man/man1/*.gz | grep -qF "/usr/share/byte-herald"; then
  echo "an installed manual page names /usr/share/byte-herald for the prefix $prefix"
  exit 1
fi
"$prefix/bin/pc" --version
cmake --build "$build" -j"$(nproc)"
echo "release build with $cxx: built, installed after ./run's targets into $prefix"
