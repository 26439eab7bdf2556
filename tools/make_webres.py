#!/usr/bin/env python3
"""Draws the images of the program's WebRes folder and writes them as GIF
files into site/webres/ (the generated files are kept in the repository, so
the build does not need Python).

Every image is drawn as a grid of palette letters. The GIF encoder is our own:
one global colour table, an optional transparent colour, and LZW data that
sends every pixel as a literal code and a clear code every 250 pixels, so the
code width never grows past 9 bits.

Usage: python3 tools/make_webres.py [output folder]
"""
import os
import struct
import sys

# Palette letter -> RGB. "." is the transparent background.
PALETTE = [
    (".", (255, 255, 255)),
    ("k", (51, 51, 68)),     # outline
    ("w", (255, 255, 255)),  # paper
    ("g", (204, 208, 216)),  # light grey
    ("s", (128, 134, 148)),  # grey
    ("b", (46, 104, 186)),   # blue
    ("l", (150, 190, 238)),  # light blue
    ("r", (200, 40, 40)),    # red
    ("y", (246, 200, 60)),   # yellow
    ("G", (60, 150, 70)),    # green
    ("o", (232, 128, 40)),   # orange
    ("p", (130, 70, 160)),   # purple
    ("d", (24, 52, 100)),    # dark blue
    ("c", (226, 236, 248)),  # pale blue
    ("n", (150, 100, 60)),   # brown
    ("t", (236, 236, 236)),  # near white
]
INDEX = {ch: i for i, (ch, _) in enumerate(PALETTE)}


def lzw_literal(pixels, min_code_size=8):
    """LZW data for the pixels, each sent as a literal (valid for any decoder)."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    out = bytearray()
    acc = 0
    bits = 0

    def put(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    for i, p in enumerate(pixels):
        if i % 250 == 0:
            put(clear)
        put(p)
    put(end)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def encode_gif(rows, transparent=True):
    height = len(rows)
    width = len(rows[0])
    for r in rows:
        if len(r) != width:
            raise ValueError("ragged image row: %r" % r)
    pixels = [INDEX[ch] for r in rows for ch in r]
    gif = bytearray(b"GIF89a")
    # Logical screen: global colour table of 16 entries (size field 3).
    gif += struct.pack("<HHBBB", width, height, 0x80 | 0x30 | 0x03, 0, 0)
    for _, (r, g, b) in PALETTE:
        gif += bytes((r, g, b))
    if transparent:
        gif += bytes((0x21, 0xF9, 4, 0x01, 0, 0, INDEX["."], 0))
    gif += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    gif.append(8)
    data = lzw_literal(pixels)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        gif.append(len(chunk))
        gif += chunk
    gif.append(0)
    gif.append(0x3B)
    return bytes(gif)


def canvas(w, h, fill="."):
    return [[fill] * w for _ in range(h)]


def rect(c, x0, y0, x1, y1, ch):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            c[y][x] = ch


def frame(c, x0, y0, x1, y1, ch):
    for x in range(x0, x1 + 1):
        c[y0][x] = ch
        c[y1][x] = ch
    for y in range(y0, y1 + 1):
        c[y][x0] = ch
        c[y][x1] = ch


def blit(c, x, y, art, skip="."):
    for dy, row in enumerate(art):
        for dx, ch in enumerate(row):
            if ch != skip:
                c[y + dy][x + dx] = ch


def rows_of(c):
    return ["".join(r) for r in c]


# A 3x5 pixel font for the few words the images carry.
FONT = {
    "A": ["kkk", "k.k", "kkk", "k.k", "k.k"],
    "B": ["kk.", "k.k", "kk.", "k.k", "kk."],
    "D": ["kk.", "k.k", "k.k", "k.k", "kk."],
    "E": ["kkk", "k..", "kk.", "k..", "kkk"],
    "I": ["kkk", ".k.", ".k.", ".k.", "kkk"],
    "L": ["k..", "k..", "k..", "k..", "kkk"],
    "O": ["kkk", "k.k", "k.k", "k.k", "kkk"],
    "R": ["kk.", "k.k", "kk.", "k.k", "k.k"],
    "S": ["kkk", "k..", "kkk", "..k", "kkk"],
    "V": ["k.k", "k.k", "k.k", "k.k", ".k."],
    "W": ["k.k", "k.k", "k.k", "kkk", "k.k"],
    "Y": ["k.k", "k.k", ".k.", ".k.", ".k."],
    " ": ["...", "...", "...", "...", "..."],
}


def text(c, x, y, word, ch, scale=1):
    for letter in word:
        glyph = FONT[letter]
        for gy, row in enumerate(glyph):
            for gx, px in enumerate(row):
                if px == "k":
                    rect(c, x + gx * scale, y + gy * scale,
                         x + gx * scale + scale - 1, y + gy * scale + scale - 1, ch)
        x += 4 * scale
    return x


def text_width(word, scale=1):
    return len(word) * 4 * scale - scale


# ---------------------------------------------------------------------------
# 16x16 icons.

def sheet(inner=None):
    """A sheet of paper with a folded corner; inner draws onto it."""
    c = canvas(16, 16)
    rect(c, 3, 1, 12, 14, "w")
    for x in range(3, 11):
        c[1][x] = "k"
    for y in range(1, 15):
        c[y][2] = "k"
        c[y][13] = "k"
    for x in range(2, 14):
        c[14][x] = "k"
    # folded corner
    c[1][11] = "."
    c[1][12] = "."
    c[1][13] = "."
    c[2][13] = "."
    c[3][13] = "."
    c[1][10] = "k"
    c[2][10] = "k"
    c[2][11] = "k"
    c[3][11] = "k"
    c[3][12] = "k"
    c[4][13] = "k"
    c[2][12] = "."
    c[3][10] = "g"
    c[2][11] = "k"
    if inner:
        inner(c)
    return c


def lines(c, color, rows=(5, 7, 9, 11), x0=4, x1=11):
    for y in rows:
        for x in range(x0, x1 + 1):
            c[y][x] = color


def icon_page():
    return sheet(lambda c: lines(c, "l"))


def icon_text():
    def draw(c):
        lines(c, "s", rows=(4, 6, 8, 10, 12))
        c[12][10] = c[12][11] = "w"
    return sheet(draw)


def icon_missing():
    def draw(c):
        lines(c, "g")
        for i in range(6):
            c[5 + i][5 + i] = "r"
            c[5 + i][6 + i if 6 + i <= 11 else 11] = "r"
            c[10 - i][5 + i] = "r"
            c[10 - i][6 + i if 6 + i <= 11 else 11] = "r"
    return sheet(draw)


def icon_unknown():
    q = [".bbb.", "b...b", "...b.", "..b..", "..b..", ".....", "..b.."]
    return sheet(lambda c: blit(c, 5, 5, q))


def icon_extproject():
    def draw(c):
        lines(c, "g")
        arrow = ["...ooo", "....oo", "...o.o", "..o...", ".o....", "o....."]
        blit(c, 6, 6, arrow)
    return sheet(draw)


def icon_image():
    c = canvas(16, 16)
    rect(c, 1, 2, 14, 13, "c")
    frame(c, 1, 2, 14, 13, "k")
    blit(c, 10, 4, [".yy.", "yyyy", ".yy."])
    for i in range(5):
        for x in range(6 - i, 7 + i):
            c[7 + i][x] = "G"
        for x in range(10 - i // 2, 11 + i // 2):
            if 9 + i // 2 <= 12:
                c[9 + i // 2][x] = "G"
    rect(c, 2, 12, 13, 12, "G")
    return c


def icon_archive():
    c = canvas(16, 16)
    rect(c, 2, 5, 13, 14, "n")
    frame(c, 2, 5, 13, 14, "k")
    rect(c, 1, 2, 14, 5, "o")
    frame(c, 1, 2, 14, 5, "k")
    rect(c, 7, 2, 8, 14, "y")
    c[8][6] = c[8][9] = "k"
    rect(c, 6, 9, 9, 10, "k")
    rect(c, 7, 9, 8, 9, "y")
    return c


def icon_executable():
    c = canvas(16, 16)
    rect(c, 1, 2, 14, 13, "w")
    frame(c, 1, 2, 14, 13, "k")
    rect(c, 2, 3, 13, 4, "b")
    c[3][12] = "w"
    blit(c, 3, 6, ["k....", ".k...", "..k..", ".k...", "k...."])
    rect(c, 8, 10, 12, 10, "k")
    return c


def icon_sound():
    c = canvas(16, 16)
    rect(c, 6, 2, 13, 3, "p")
    rect(c, 6, 2, 6, 11, "p")
    rect(c, 13, 2, 13, 9, "p")
    blit(c, 3, 10, [".ppp.", "ppppp", "ppppp", ".ppp."])
    blit(c, 10, 8, [".ppp.", "ppppp", "ppppp", ".ppp."])
    return c


def icon_video():
    c = canvas(16, 16)
    rect(c, 1, 3, 14, 12, "k")
    for x in range(2, 14, 3):
        c[4][x] = "w"
        c[11][x] = "w"
    rect(c, 2, 6, 13, 9, "l")
    blit(c, 6, 6, ["b...", "bb..", "bb..", "b..."])
    return c


def icon_userdef():
    c = canvas(16, 16)
    star = [
        ".......y.......",
        ".......y.......",
        "......yyy......",
        "......yyy......",
        "yyyyyyyyyyyyyyy",
        ".yyyyyyyyyyyyy.",
        "...yyyyyyyyy...",
        "....yyyyyyy....",
        "....yyyyyyy....",
        "...yyyy.yyyy...",
        "...yyy...yyy...",
        "..yy.......yy..",
        "..y.........y..",
    ]
    blit(c, 0, 1, star)
    return c


def icon_project():
    """A research: a folder with a magnifying lens."""
    c = canvas(16, 16)
    rect(c, 1, 3, 6, 4, "y")
    frame(c, 1, 3, 6, 4, "k")
    rect(c, 1, 5, 14, 13, "y")
    frame(c, 1, 5, 14, 13, "k")
    blit(c, 7, 6, [".kkk..", "kllk..", "klllk.", "kllkk.", ".kkkkk", "....kk"][:6])
    return c


def icon_research():
    """The project: a globe."""
    c = canvas(16, 16)
    globe = [
        ".....kkkkk.....",
        "...kkbbGbbkk...",
        "..kbbGGGbbbbk..",
        ".kbbbGGGGbbbbk.",
        ".kbbGGGGbbbGbk.",
        "kbbbbGGbbbGGGbk",
        "kbbbbbGbbGGGGbk",
        "kbbbbbbbbbGGGbk",
        "kbbbbbbbbbbGbbk",
        "kbbGGbbbbbbbbbk",
        ".kbGGGbbbbbbbk.",
        ".kbbGGGbbbbbbk.",
        "..kbbGbbbbbbk..",
        "...kkbbbbbkk...",
        ".....kkkkk.....",
    ]
    blit(c, 0, 0, globe)
    return c


# ---------------------------------------------------------------------------
# Buttons, 20x20.

def button(arrow):
    c = canvas(20, 20)
    rect(c, 1, 1, 18, 18, "c")
    frame(c, 1, 1, 18, 18, "s")
    c[1][1] = c[1][18] = c[18][1] = c[18][18] = "."
    blit(c, 4, 4, arrow)
    return c


ARROW_UP = [
    "......bb......",
    ".....bbbb.....",
    "....bbbbbb....",
    "...bbbbbbbb...",
    "..bbbbbbbbbb..",
    ".bbbbbbbbbbbb.",
    ".....bbbb.....",
    ".....bbbb.....",
    ".....bbbb.....",
    ".....bbbb.....",
    ".....bbbb.....",
    ".....bbbb.....",
]


def rotate(art):
    """Quarter turn clockwise."""
    h = len(art)
    w = len(art[0])
    return ["".join(art[h - 1 - y][x] for y in range(h)) for x in range(w)]


def icon_nav_up():
    return button(ARROW_UP)


def icon_nav_next():
    return button(rotate(ARROW_UP))


def icon_nav_prev():
    return button(rotate(rotate(rotate(ARROW_UP))))


def icon_nav_info():
    i = [
        "....bbbb....",
        "....bbbb....",
        "............",
        "...bbbbb....",
        "....bbbb....",
        "....bbbb....",
        "....bbbb....",
        "....bbbb....",
        "....bbbb....",
        "...bbbbbb...",
    ]
    return button(["." * 12] + i)


def icon_blank():
    return canvas(20, 20)


# ---------------------------------------------------------------------------
# Product images.

def icon_proorx():
    """The "browsed by Orvalis" banner, 88x31."""
    c = canvas(88, 31, "w")
    frame(c, 0, 0, 87, 30, "s")
    rect(c, 1, 1, 86, 9, "c")
    w = text_width("BROWSED BY")
    text(c, (88 - w) // 2, 3, "BROWSED BY", "s")
    w = text_width("ORVALIS", 2)
    text(c, (88 - w) // 2, 14, "ORVALIS", "b", 2)
    rect(c, 8, 26, 79, 26, "o")
    return c


def icon_orvalis():
    """The product logo, 88x31."""
    c = canvas(88, 31, "d")
    w = text_width("ORVALIS", 2)
    text(c, (88 - w) // 2, 6, "ORVALIS", "w", 2)
    rect(c, 10, 21, 77, 22, "o")
    return c


def icon_orvalisg():
    """The narrow picture beside the lists of the map pages, 24x160."""
    c = canvas(24, 160, "t")
    for y in range(160):
        shade = "c" if y < 100 else "l"
        for x in range(2, 22):
            if (x + y) % 6 == 0:
                c[y][x] = shade
    # "ORVALIS" from top to bottom, one letter under the other
    y = 108
    for letter in "ORVALIS":
        glyph = FONT[letter]
        for gy, row in enumerate(glyph):
            for gx, px in enumerate(row):
                if px == "k":
                    rect(c, 9 + gx * 2, y + gy, 10 + gx * 2, y + gy, "d")
        y += 7
    return c


IMAGES = {
    "MisSite.gif": icon_missing,
    "page.gif": icon_page,
    "unknown.gif": icon_unknown,
    "proorx.gif": icon_proorx,
    "archive.gif": icon_archive,
    "blank.gif": icon_blank,
    "executable.gif": icon_executable,
    "extproject.gif": icon_extproject,
    "image.gif": icon_image,
    "nav_info.gif": icon_nav_info,
    "nav_next.gif": icon_nav_next,
    "nav_prev.gif": icon_nav_prev,
    "nav_up.gif": icon_nav_up,
    "project.gif": icon_project,
    "research.gif": icon_research,
    "sound.gif": icon_sound,
    "text.gif": icon_text,
    "video.gif": icon_video,
    "orvalisg.gif": icon_orvalisg,
    "userdef.gif": icon_userdef,
    "orvalis.gif": icon_orvalis,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "site", "webres")
    os.makedirs(out, exist_ok=True)
    for name, draw in IMAGES.items():
        c = draw()
        rows = rows_of(c) if isinstance(c[0], list) else c
        opaque = name in ("orvalis.gif",)
        with open(os.path.join(out, name), "wb") as f:
            f.write(encode_gif(rows, transparent=not opaque))


if __name__ == "__main__":
    main()
