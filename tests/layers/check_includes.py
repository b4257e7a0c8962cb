# SPDX-License-Identifier: MIT
"""Refuses an include by a relative path that leaves its folder ("../platform/pc.h"): a source
names every header from the top of its include tree, so the trees decide what it sees.

Usage: check_includes.py FOLDER... [--skip FOLDER...] (the build folder is skipped too). Exits 1 and names every such include."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"')
SOURCES = (".cpp", ".h", ".c", ".cc", ".hpp")


def main():
    args = sys.argv[1:]
    skip = []
    if "--skip" in args:
        at = args.index("--skip")
        args, skip = args[:at], [os.path.abspath(s) for s in args[at + 1:]]
    faults = []
    for top in args:
        for folder, dirs, files in os.walk(top):
            if any(os.path.abspath(folder).startswith(s) for s in skip):
                dirs[:] = []
                continue
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and (m.group(1).startswith("../") or "/../" in m.group(1)):
                            faults.append(f"{path}:{number}: #include \"{m.group(1)}\" leaves its folder")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
