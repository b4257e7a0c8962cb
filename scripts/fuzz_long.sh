#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A longer fuzz run of every target, outside the test command: scripts/fuzz_long.sh [SECONDS]
# (600 a target unless told). PARALLEL=N runs N targets at a time (1 unless told). The corpus
# grows in build/fuzz/corpus/TARGET; an input that breaks a target is kept as
# build/fuzz/found/TARGET-crash-... and named at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
scripts/setup.sh
seconds="${1:-600}"
jobs="${JOBS:-4}"
parallel="${PARALLEL:-1}"

# shellcheck source=scripts/fuzz_inputs.sh
. "$here/scripts/fuzz_inputs.sh"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target fuzz_targets
mkdir -p build/fuzz/found

# One target for $seconds; its summary line goes to build/fuzz/found/NAME.result.
fuzz_one() {
  local target="$1" name corpus log result runs
  name="$(basename "$target")"
  corpus="build/fuzz/corpus/$name"
  log="build/fuzz/found/$name.log"
  mkdir -p "$corpus"
  echo "== $name for $seconds s"
  # shellcheck disable=SC2046
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 $(fuzz_options "$name") \
      -artifact_prefix="build/fuzz/found/$name-" "$corpus" $(fuzz_seeds "$name") >"$log" 2>&1; then
    result="no failure"
  else
    result="FAILED: see $log and build/fuzz/found/$name-*"
  fi
  runs="$(grep -ao 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  [ -n "$runs" ] || runs="$(grep -aEo '^#[0-9]+' "$log" | tail -1 | tr -d '#')"
  echo "$name: ${runs:-?} runs, $(find "$corpus" -type f | wc -l) corpus inputs, $result" >"build/fuzz/found/$name.result"
}

names=()
for target in build/fuzz/bin/fuzz_*; do
  [ -x "$target" ] || continue
  names+=("$(basename "$target")")
  rm -f "build/fuzz/found/$(basename "$target").result"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$target" &
done
wait
echo
status=0
for name in "${names[@]}"; do
  cat "build/fuzz/found/$name.result"
  grep -q "FAILED" "build/fuzz/found/$name.result" && status=1
done
exit "$status"
