# SPDX-License-Identifier: MIT
"""Holds each library to what it links: every symbol a library uses and does not define itself
must come from a library it declares, or from outside the project (the C and C++ runtimes,
libpng, ...). A program's library may use of the platform only what the interface headers
declare.

Usage: check_symbols.py MANIFEST LIBRARY,... INTERFACE_HEADER... The manifest has one line a library, "name|archive|kind|links", where kind is "layer" or
"program" and links is a comma-separated list of the project's libraries the library declares
(for a program, "platform_interface" stands for the interface headers). Exits 1 and names every
use that breaks the rule."""
import re
import subprocess
import sys


def nm(archive, *flags):
    out = subprocess.run(["nm", "-C", "--no-sort", *flags, archive], check=True, capture_output=True,
                         text=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.strip().split(" ", 2)
        if len(parts) == 2 and parts[0] == "U":
            symbols.append(("U", parts[1]))
        elif len(parts) == 3 and len(parts[1]) == 1:
            symbols.append((parts[1], parts[2]))
    return symbols


def interface_names(headers):
    names = set()
    for header in headers:
        with open(header, encoding="utf-8") as f:
            names.update(re.findall(r"[A-Za-z_]\w*", f.read()))
    return names


def base_name(symbol):
    for prefix in ("typeinfo name for ", "typeinfo for ", "vtable for ", "guard variable for "):
        if symbol.startswith(prefix):
            symbol = symbol[len(prefix):]
    depth = 0
    for i, c in enumerate(symbol):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0:
            return symbol[:i]
    return symbol


def declared_by_interface(symbol, names):
    parts = [p for p in re.split(r"::", re.sub(r"<.*>", "", base_name(symbol))) if p]
    return all(p in names or p == "pc" for p in parts)


def reachable(libraries, name):
    """The libraries a library links: a layer's own links (they are private), a program's with
    what those pass on (they are public)."""
    _, kind, links = libraries[name]
    if kind != "program":
        return list(links)
    seen, todo = [], list(links)
    while todo:
        link = todo.pop()
        if link in seen:
            continue
        seen.append(link)
        if link in libraries:
            todo.extend(libraries[link][2])
    return seen


def main():
    manifest, checked, headers = sys.argv[1], sys.argv[2].split(","), sys.argv[3:]
    libraries = {}
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            name, archive, kind, links = line.split("|")
            libraries[name] = (archive, kind, [l for l in links.split(",") if l])
    names = interface_names(headers)
    defined = {}  # library: symbols it defines
    strong_owner = {}  # symbol: a library that defines it other than weakly
    for name, (archive, _, _) in libraries.items():
        defined[name] = set()
        for kind, symbol in nm(archive, "--defined-only"):
            defined[name].add(symbol)
            if kind not in "WwVvu":
                strong_owner.setdefault(symbol, name)
    platform_libraries = {n for n, (_, kind, _) in libraries.items() if kind == "layer"}
    faults = []
    for name in checked:
        archive, kind, links = libraries[name]
        allowed = set(defined[name])
        for link in reachable(libraries, name):
            allowed |= defined.get(link, set())
        for _, symbol in nm(archive, "--undefined-only"):
            if symbol in allowed or symbol not in strong_owner:
                continue
            owner = strong_owner[symbol]
            if kind == "program" and "platform_interface" in links and owner in platform_libraries \
                    and declared_by_interface(symbol, names):
                continue
            faults.append(f"{name} uses {symbol} of {owner}, which it does not link")
    for fault in sorted(set(faults)):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
