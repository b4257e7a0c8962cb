#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The manual pages and the README's tables from one source, docs/manual/NAME.md.

A page's source is plain markdown: a first line "# NAME(1) -- SUMMARY", sections "## TITLE", and
in them paragraphs, two-or-more-column tables, "- " lists and four-space code lines. The same text
becomes the manual page (roff, gzip-compressed for installing) and, section by section, blocks of
the README marked

    <!-- manual: NAME.md TITLE -->
    ...
    <!-- end of manual text -->

which hold the section's markdown as it stands, so the two cannot drift apart.

    make_manuals.py man SOURCE.md OUT.1 VERSION   the page, and OUT.1.gz
    make_manuals.py readme README.md MANUAL_DIR   writes the README's blocks
    make_manuals.py check README.md MANUAL_DIR    fails when a block differs from its source
    make_manuals.py options SOURCE.md < HELP      fails unless the OPTIONS table and the --help
                                                  text name the same long options
"""
import gzip
import re
import sys
from pathlib import Path

BLOCK = re.compile(r"(<!-- manual: (\S+) (.+?) -->\n)(.*?)(<!-- end of manual text -->)", re.S)


def parse(text):
    """The title line and the sections of a source: [(title, [lines])]."""
    lines = text.splitlines()
    head = re.match(r"# (\S+)\((\d)\) -- (.+)", lines[0])
    if not head:
        raise SystemExit("the first line must read '# NAME(1) -- SUMMARY'")
    sections = []
    for line in lines[1:]:
        if line.startswith("## "):
            sections.append((line[3:].strip(), []))
        elif sections:
            sections[-1][1].append(line)
        elif line.strip():
            raise SystemExit("text before the first section: " + line)
    return head.groups(), sections


def section_markdown(body):
    """A section's markdown without the blank lines around it."""
    text = "\n".join(body).strip("\n")
    return text + "\n"


def blocks(body):
    """The blocks of a section: ('para'|'table'|'list'|'code', lines)."""
    out = []
    for line in body:
        if not line.strip():
            out.append(None)
            continue
        kind = ("table" if line.startswith("|") else "code" if line.startswith("    ")
                else "list" if line.startswith("- ") else "para")
        if kind == "para" and out and out[-1] and out[-1][0] == "list":
            out[-1][1].append(line)  # a list item's continuation line
        elif out and out[-1] and out[-1][0] == kind:
            out[-1][1].append(line)
        else:
            out.append((kind, [line]))
    return [b for b in out if b]


def roff_text(text):
    """Inline markdown as roff: `code` bold, *word* italic, the escapes \\| and \\\\."""
    out = []
    pos = 0
    for m in re.finditer(r"`([^`]*)`|\*([^*]+)\*", text):
        out.append(plain(text[pos:m.start()]))
        if m.group(1) is not None:
            out.append(r"\fB\%" + plain(m.group(1)).replace("-", r"\-") + r"\fR")
        else:
            out.append(r"\fI" + plain(m.group(2)) + r"\fR")
        pos = m.end()
    out.append(plain(text[pos:]))
    return "".join(out)


def plain(text):
    text = text.replace("\\\\", "\0").replace("\\|", "|").replace("\\", "\0")
    return text.replace("\0", r"\e")


def roff_lines(text):
    """Lines of roff text, none taken for a request."""
    return [("\\&" + l if l.startswith((".", "'")) else l) for l in text.split("\n")]


def cells(row):
    parts = re.split(r"(?<!\\)\|", row.strip())
    return [p.strip() for p in parts[1:-1]]


def roff_table(lines):
    header = cells(lines[0])
    out = []
    for row in lines[2:]:
        values = cells(row)
        out.append(".TP")
        out.extend(roff_lines(roff_text(values[0])))
        rest = []
        for name, value in zip(header[1:], values[1:]):
            if not value:
                continue
            rest.append(value if len(header) == 2 else name + ": " + value)
        out.extend(roff_lines(roff_text("; ".join(rest))))
    return out


def roff_page(source, version):
    (name, section, summary), sections = parse(source)
    out = [
        '.\\" Made by scripts/make_manuals.py from docs/manual/%s.md; edit that instead.' % name,
        '.TH %s %s "" "byte-herald %s" "Byte Herald 05"' % (name.upper().replace("-", r"\-"), section, version),
        ".SH NAME",
        "%s \\- %s" % (name.replace("-", r"\-"), plain(summary)),
    ]
    for title, body in sections:
        out.append('.SH "%s"' % title)
        for kind, lines in blocks(body):
            if kind == "para":
                out.append(".PP")
                out.extend(roff_lines(roff_text(" ".join(l.strip() for l in lines))))
            elif kind == "list":
                items = []
                for l in lines:
                    if l.startswith("- "):
                        items.append(l[2:].strip())
                    else:
                        items[-1] += " " + l.strip()
                for item in items:
                    out.append(".IP \\(bu 2")
                    out.extend(roff_lines(roff_text(item)))
            elif kind == "code":
                out.extend([".PP", ".RS 4", ".nf"])
                out.extend(roff_lines(plain("\n".join(l[4:] for l in lines))))
                out.extend([".fi", ".RE"])
            else:
                out.extend(roff_table(lines))
    return "\n".join(out) + "\n"


# Where the pages name the installed disk: /usr, as the Debian package installs it, unless the
# install goes to another prefix.
INSTALLED_SHARE = "/usr/share/byte-herald"


def write_page(source_path, out_path, version, prefix="/usr"):
    text = Path(source_path).read_text(encoding="utf-8")
    text = text.replace(INSTALLED_SHARE, prefix.rstrip("/") + "/share/byte-herald")
    page = roff_page(text, version)
    Path(out_path).write_text(page, encoding="utf-8")
    # Compressed at the highest level with neither a name nor a time in the header, so every
    # build makes the same bytes.
    with open(str(out_path) + ".gz", "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as gz:
            gz.write(page.encode("utf-8"))


def readme_blocks(readme, manual_dir):
    """The README with every block made again from its source."""
    pages = {}

    def replace(m):
        source, title = m.group(2), m.group(3)
        if source not in pages:
            pages[source] = dict(parse((Path(manual_dir) / source).read_text(encoding="utf-8"))[1])
        if title not in pages[source]:
            raise SystemExit("README names a section %s of %s that is not there" % (title, source))
        return m.group(1) + section_markdown(pages[source][title]) + m.group(5)

    return BLOCK.sub(replace, readme)


def long_options(text):
    return set(re.findall(r"--[a-z][a-z-]*[a-z]", text))


def main(argv):
    if len(argv) in (5, 6) and argv[1] == "man":
        write_page(argv[2], argv[3], argv[4], *argv[5:])
        return 0
    if len(argv) == 4 and argv[1] in ("readme", "check"):
        readme = Path(argv[2]).read_text(encoding="utf-8")
        made = readme_blocks(readme, argv[3])
        if not BLOCK.search(readme):
            print("README holds no block of the manual", file=sys.stderr)
            return 1
        if argv[1] == "readme":
            Path(argv[2]).write_text(made, encoding="utf-8")
            return 0
        if made != readme:
            for old, new in zip(BLOCK.finditer(readme), BLOCK.finditer(made)):
                if old.group(4) != new.group(4):
                    print("README: the block of %s %s differs from its source; run scripts/make_manuals.py "
                          "readme README.md docs/manual" % (old.group(2), old.group(3)), file=sys.stderr)
            return 1
        return 0
    if len(argv) == 3 and argv[1] == "options":
        sections = dict(parse(Path(argv[2]).read_text(encoding="utf-8"))[1])
        documented = long_options("\n".join(sections.get("OPTIONS", [])))
        helped = long_options(sys.stdin.read())
        if documented != helped:
            print("only in the manual: %s; only in --help: %s" % (sorted(documented - helped),
                                                                  sorted(helped - documented)), file=sys.stderr)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
