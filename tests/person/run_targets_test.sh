#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The targets ./run builds are targets of the build: a renamed or removed one would end ./run at
# once. Usage: run_targets_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
line=$(grep -- '--target' "$source_dir/run")
targets=${line##*--target }
known=$(cmake --build "$build_dir" --target help)
for target in $targets; do
  if ! grep -q "^$target:" <<<"$known"; then
    echo "./run builds '$target', which the build does not have"
    exit 1
  fi
done
echo "./run builds: $targets"
# The program ./run starts is one DOS finds on the disk (NAME.COM, NAME.EXE or NAME.BAT).
program=$(grep -E '^exec .*pc"? ' "$source_dir/run" | tail -1 | awk '{print $NF}')
if ! ls "$build_dir/disk" | grep -qiE "^$program\.(com|exe|bat)$"; then
  echo "./run starts '$program', which the disk in $build_dir/disk does not hold"
  exit 1
fi
echo "./run starts: $program"
