#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every test: the format check, the page, the default build (with the page's tests in headless
# Chromium), then the AddressSanitizer/UBSan build, then the fuzz targets briefly. Installs what it needs first. One line a stage; each stage's output is
# kept in build/test-logs/STAGE.log, and a stage that fails shows the end of its log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
logs="$here/build/test-logs"
mkdir -p "$logs"
jobs="$(nproc)"

# stage NAME COMMAND...: the command's output into NAME.log, one line for the stage.
stage() {
  local name="$1"
  shift
  local log="$logs/$name.log" start=$SECONDS
  if "$@" >"$log" 2>&1; then
    printf '%-18s ok (%ds)\n' "$name" $((SECONDS - start))
    return 0
  fi
  printf '%-18s FAILED (%ds), log: %s\n' "$name" $((SECONDS - start)) "$log"
  # ctest's own account of the failures, else the end of the log.
  if grep -q "The following tests FAILED" "$log"; then
    sed -n '/The following tests FAILED/,$p' "$log"
    echo "-- the failed tests' output:"
    grep -B2 -A25 -E '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Exception|Timeout)' "$log" | tail -n 200
  else
    tail -n 60 "$log"
  fi
  exit 1
}

# The count line of a test stage, as "PRESET: N passed, N failed".
counts() {
  local log="$logs/test-$1.log"
  local line
  line="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)"
  local failed total
  failed="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
  total="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")"
  echo "$1: $((total - failed)) passed, $failed failed"
  passed_all=$((passed_all + total - failed))
}
passed_all=0

format_check() {
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}

fuzz_briefly() {
  # shellcheck source=scripts/fuzz_inputs.sh
  . "$here/scripts/fuzz_inputs.sh"
  cmake --preset fuzz
  cmake --build --preset fuzz -j"$jobs" --target fuzz_targets
  for target in build/fuzz/bin/fuzz_*; do
    [ -x "$target" ] || continue
    local fuzzer
    fuzzer="$(basename "$target")"
    corpus="build/fuzz/corpus/$fuzzer"
    mkdir -p "$corpus"
    echo "== $fuzzer"
    # shellcheck disable=SC2046
    "$target" -max_total_time=30 -rss_limit_mb=2048 $(fuzz_options "$fuzzer") "$corpus" $(fuzz_seeds "$fuzzer")
  done
}

stage setup scripts/setup.sh
stage format format_check
# The page (build/web/), whose tests run with the default build's (they fail rather than skip here).
stage build-web scripts/web.sh
export BH_WEB_REQUIRED=1
for preset in default asan; do
  stage "build-$preset" bash -c "cmake --preset '$preset' && cmake --build --preset '$preset' -j'$jobs'"
  stage "test-$preset" env ASAN_OPTIONS=detect_leaks=1 ctest --preset "$preset" -j"$jobs" --output-on-failure
  counts "$preset"
done
# The Debian package installed on this machine and removed again: it changes the machine, so only
# as root (CI runs as root).
if [ "$(id -u)" -eq 0 ]; then
  stage test-system ctest --preset system --output-on-failure
  counts system
else
  printf '%-18s skipped (installs a package; run as root)\n' test-system
fi
# A user's build (Release, -O3) with GCC, installed right after ./run's targets.
stage release-gcc scripts/release_build.sh g++
stage fuzz fuzz_briefly
echo "all stages passed"
echo "total: $passed_all passed, 0 failed"
