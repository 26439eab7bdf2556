#!/usr/bin/env python3
"""Writes ui/data/Unicodes.txt, the character entity names the program ships.

Source: html.entities.html5 of Python's standard library, the full table of
HTML named character references. Only the names written with a closing ";"
are used (the ";" is stripped); the forms without it that HTML also accepts
for some names ("amp", "lt", "nbsp", ...) are the same names, so every name
appears once. Names are case-sensitive and kept exactly as they are.

A few names stand for two code points (for example "NotEqualTilde" is U+2242
followed by U+0338). The entity table holds one code per name, so for these
the FIRST code point is stored.

The output has one entry a line, "&name=code;" with a decimal code, sorted by
name (byte order). A first line of plain words without "&", "=" or ";" names
the generator; the entity reader skips it.

Every name must scan as a single word of the entity reader (ASCII letters,
digits and "_"); the script stops with an error if one does not.

Usage: tools/make_unicodes.py [output path]   (default ui/data/Unicodes.txt)
"""

import html.entities
import os
import re
import sys

HEADER = "Character entity names and code points, written by tools/make_unicodes.py\n"
WORD = re.compile(r"[A-Za-z0-9_]+")


def entries():
    table = html.entities.html5
    out = []
    for key, value in table.items():
        if not key.endswith(";"):
            continue
        name = key[:-1]
        if not WORD.fullmatch(name):
            raise SystemExit(f"name is not a single word: {name!r}")
        out.append((name, ord(value[0])))
    out.sort(key=lambda e: e[0].encode("ascii"))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "ui", "data", "Unicodes.txt")
    items = entries()
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(HEADER)
        for name, code in items:
            f.write(f"&{name}={code};\n")
    print(f"{len(items)} names written to {os.path.normpath(path)}")


if __name__ == "__main__":
    main()
