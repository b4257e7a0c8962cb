#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A longer fuzz run of every target, outside the test command: scripts/fuzz_long.sh [SECONDS]
# (600 a target unless told). The corpus grows in build/fuzz/corpus/TARGET; an input that breaks a
# target is kept as build/fuzz/found/TARGET-crash-... and named at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
seconds="${1:-600}"
jobs="${JOBS:-4}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target fuzz_targets
mkdir -p build/fuzz/found
summary=""
status=0
for target in build/fuzz/bin/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$here/fuzz/${name#fuzz_}/seeds"
  [ -d "$seeds" ] || seeds=""
  log="build/fuzz/found/$name.log"
  echo "== $name for $seconds s"
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/found/$name-" "$corpus" $seeds >"$log" 2>&1; then
    result="no failure"
  else
    result="FAILED: see $log and build/fuzz/found/$name-*"
    status=1
  fi
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  [ -n "$runs" ] || runs="$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')"
  summary+="$name: ${runs:-?} runs, $(find "$corpus" -type f | wc -l) corpus inputs, $result"$'\n'
done
echo
printf '%s' "$summary"
exit "$status"
