#!/bin/sh
# SPDX-License-Identifier: MIT
# Every manual page formats without a warning of groff or man, and has its sections.
set -eu
status=0
for page in "$1"/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings"
    status=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    if ! LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^$section\$"; then
      echo "$page: no section $section"
      status=1
    fi
  done
done
exit $status
