#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package on this machine: made from the build, checked by lintian, installed with dpkg,
# the issue started by name from PATH, its manual page shown by man, then removed, leaving nothing
# behind; it holds what `cmake --install` puts into a prefix. It changes the machine, so it runs
# only as root (exit 77, skipped, otherwise) and removes the package on every way out.
# Usage: dpkg_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "dpkg_test: installs a package, so it runs as root only"
  exit 77
fi
if dpkg-query -W -f='${Status}' byte-herald 2>/dev/null | grep -q 'ok installed'; then
  echo "dpkg_test: byte-herald is installed on this machine already; this test leaves that copy alone" >&2
  exit 1
fi

work=$(mktemp -d)
installed=0
. "$(dirname "${BASH_SOURCE[0]}")/../support/wait_for.sh"
# dpkg with its lock: another install on the machine (scripts/setup.sh) may hold it for a while.
# One try: done when dpkg ran, whether it succeeded or failed for another reason than the lock.
dpkg_out="" dpkg_ok=0
dpkg_try() {
  if dpkg_out=$(dpkg "$@" 2>&1); then dpkg_ok=1; return 0; fi
  dpkg_ok=0
  ! grep -qi 'lock' <<<"$dpkg_out"
}
dpkg_locked() {
  wait_for 600 dpkg_try "$@" || true
  if [ $dpkg_ok -eq 1 ]; then echo "$dpkg_out"; return 0; fi
  echo "$dpkg_out" >&2
  return 1
}
cleanup() {
  if [ $installed -eq 1 ]; then dpkg_locked --purge byte-herald >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the package"
(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/package/byte-herald_*.deb)
dpkg-deb -f "$deb" Depends

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "lintian found errors" >&2; exit 1; }

echo "== installed with dpkg"
# Which of the package's paths the machine had before (the shared folders), so that the removal is
# checked for ours alone.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/$' >"$work/contents"
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/contents" >"$work/there-before"
installed=1
dpkg_locked -i "$deb" >/dev/null
dpkg -L byte-herald | grep -v '^/\.$' | sort >"$work/listed"

# The package holds what an install into a prefix holds, under /usr.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . \( -type f -o -type l \) | sed 's|^\.|/usr|' | sort) >"$work/prefix-files"
while read -r path; do
  if [ ! -d "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/listed" >"$work/listed-files"
if ! diff -u "$work/prefix-files" "$work/listed-files"; then
  echo "the package and the install into a prefix differ" >&2
  exit 1
fi

echo "== byte-herald from PATH"
[ "$(command -v byte-herald)" = /usr/bin/byte-herald ]
mkdir -p "$work/home"
printf 'Space 2 1 0\nidle text:%s\nEsc Esc\n' "$work/reader.txt" >"$work/tape"
(cd "$work/home" && env -u XDG_DATA_HOME -u PC_OPTIONS HOME="$work/home" byte-herald --display=none \
  --clock=virtual --keys="$work/tape" --text-on-exit="$work/end.txt" --timeout=600)
grep -q 'Byte Herald  News  Top Lista' "$work/reader.txt"
grep -q 'Remélem jól szórakoztál' "$work/end.txt"
[ -f "$work/home/.local/share/byte-herald/disk/sgz25" ]

echo "== man pc"
MANWIDTH=80 man -P cat pc >"$work/man.txt" 2>&1
sed -n 1,5p "$work/man.txt"
grep -q 'pc - the emulated PC of Byte Herald 05' "$work/man.txt"
grep -q 'EXIT STATUS' "$work/man.txt"

echo "== removed"
dpkg_locked --purge byte-herald >/dev/null
installed=0
left=0
while read -r path; do
  grep -qxF "$path" "$work/there-before" && continue
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$work/listed"
[ $left -eq 0 ]
if dpkg-query -W -f='${Status}' byte-herald 2>/dev/null | grep -q 'installed'; then
  echo "dpkg still knows the package" >&2
  exit 1
fi
echo "dpkg_test: passed"
