#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every test: the page, the default build (with the page's tests in headless Chromium), then
# the AddressSanitizer/UBSan build, then the fuzz targets briefly. Installs what it needs first.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
scripts/setup.sh
jobs="$(nproc)"

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The page (build/web/), whose tests run with the default build's (they fail rather than skip here).
echo "== build web"
scripts/web.sh
export BH_WEB_REQUIRED=1

for preset in default asan; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "== test $preset"
  ASAN_OPTIONS=detect_leaks=1 ctest --preset "$preset" -j"$jobs"
done

# The Debian package installed on this machine and removed again: it changes the machine, so only
# as root (CI runs as root).
if [ "$(id -u)" -eq 0 ]; then
  echo "== test system (the package)"
  ctest --preset system
else
  echo "== test system: skipped (installs a package; run as root)"
fi

echo "== fuzz (brief)"
# shellcheck source=scripts/fuzz_inputs.sh
. "$here/scripts/fuzz_inputs.sh"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target fuzz_targets
for target in build/fuzz/bin/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  "$target" -max_total_time=30 -rss_limit_mb=2048 $(fuzz_options "$name") "$corpus" $(fuzz_seeds "$name")
done
echo "all tests passed"
