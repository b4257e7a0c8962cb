#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the issue's articles from their UTF-8 sources (disk/articles-src/NAME.txt) into the files
the reader loads (disk/articles/NAME): code page 437, every line ended with CR LF.

Code page 437 has no ő, ű, Ő, Ű, Á, Í, Ó or Ú; they become ö, ü, Ö, Ü, Å, I, O and U as the
magazine writes them. Any other character the code page lacks is an error, so nothing turns into
a question mark unseen.

  make_articles.py           write disk/articles/
  make_articles.py --check   exit 1 when a committed article differs from its source
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ROOT / "disk" / "articles-src"
TARGETS = ROOT / "disk" / "articles"

SUBSTITUTES = {"ő": "ö", "ű": "ü", "Ő": "Ö", "Ű": "Ü", "Á": "Å", "Í": "I", "Ó": "O", "Ú": "U"}


def convert(path):
    text = path.read_text(encoding="utf-8")
    out = bytearray()
    for number, line in enumerate(text.splitlines(), 1):
        for char in line:
            char = SUBSTITUTES.get(char, char)
            try:
                out += char.encode("cp437")
            except UnicodeEncodeError:
                sys.exit(f"{path.name}:{number}: {char!r} is not in code page 437")
        out += b"\r\n"
    return bytes(out)


def main():
    check = "--check" in sys.argv[1:]
    TARGETS.mkdir(exist_ok=True)
    stale = []
    for source in sorted(SOURCES.glob("*.txt")):
        target = TARGETS / source.stem
        data = convert(source)
        if check:
            if not target.exists() or target.read_bytes() != data:
                stale.append(target.name)
        else:
            target.write_bytes(data)
    if stale:
        sys.exit("out of date: " + " ".join(stale) + " (run scripts/make_articles.py)")


if __name__ == "__main__":
    main()
