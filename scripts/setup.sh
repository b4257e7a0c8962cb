#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the project builds, runs and tests with, when they are missing.
# Every other entry point (README commands, .ci/run) calls this first.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang-14 libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev libpng-dev libtermkey-dev libxmp-dev libgif-dev giflib-tools libjpeg62-turbo-dev
  fonts-pc
  xvfb xauth xdotool openbox tmux imagemagick python3 python3-pil netpbm mate-backgrounds
  dpkg-dev fakeroot lintian man-db groff-base desktop-file-utils file
  emscripten binaryen chromium nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

# The page's tests drive Chromium through puppeteer-core, which npm brings (scripts/web.sh). A
# node that ships its own npm conflicts with Debian's npm package: it is asked for only when no
# npm is there.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
