#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's pictures again, with the project's own snapshots and screen recorder: the
# start-up dialogue, the reader with a drop-down open, a picture in the viewer, the viewer's file
# menu, and a short recording of the intro animation. Builds what it runs first.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target pc boot sgz34 pixo animplay disk disk_pictures disk_music >/dev/null

pc="$here/build/default/bin/pc"
disk="$here/build/default/disk"
out="$here/docs/pictures"
mkdir -p "$out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One headless run in virtual time in the disk folder: its tape, then the program and arguments.
shoot() {
  local tape="$1"
  shift
  printf '%s\n' "$tape" > "$scratch/tape"
  (cd "$disk" && "$pc" --display=none --clock=virtual --keys="$scratch/tape" "$@") >/dev/null 2>&1 || true
}

shoot "wait:2s shot:$out/startup.png Space shot:$out/startup-card.png quit" boot
shoot "idle n Down Down shot:$out/reader.png quit" sgz34.exe
shoot "idle shot:$out/viewer.png quit" sgz31.exe sgz41.exe
shoot "idle Right Space Down Space shot:$out/file-menu.png quit" sgz31.exe '*.EXE'
# Two seconds of the intro, recorded as it plays (an animated GIF at the machine's own 70 Hz). The
# recording starts on the text screen the player is started from: ImageMagick keeps the 320x200
# picture only.
shoot "wait:2s quit" --record="$scratch/intro.gif" SGZ32.exe SGZ30.exe
convert "$scratch/intro.gif" -coalesce -crop 320x200+0+0 +repage -layers Optimize "$out/intro.gif"

ls -l "$out"
