#!/usr/bin/env python3
"""Writes the 3D preview's button pictures (resources/images/<id>.png): a small glyph per
button in three states (normal, pressed or selected, disabled), and the same for the dark
interface under id + 1000. Run from anywhere; it writes next to itself."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")


def png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def glyph(name, n):
    """The glyph as a set of (x, y) in an n x n box."""
    on = set()
    c = n // 2

    def line(x0, y0, x1, y1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            on.add((round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps)))

    if name == "define":  # a grid of 3 x 3 points joined by lines
        for k in (4, c, n - 5):
            line(4, k, n - 5, k)
            line(k, 4, k, n - 5)
    elif name == "move":  # a cross of arrows
        line(3, c, n - 4, c)
        line(c, 3, c, n - 4)
        for a, b in ((3, c), (n - 4, c), (c, 3), (c, n - 4)):
            for d in (1, 2):
                if a == c:
                    s = 1 if b < c else -1
                    on.update({(a - d, b + s * d), (a + d, b + s * d)})
                else:
                    s = 1 if a < c else -1
                    on.update({(a + s * d, b - d), (a + s * d, b + d)})
    elif name == "rotate":  # three quarters of a circle with an arrow head
        import math
        r = c - 4
        for i in range(0, 270, 6):
            t = math.radians(i)
            on.add((round(c + r * math.cos(t)), round(c - r * math.sin(t))))
        on.update({(c + 1, c + r - 1), (c + 2, c + r), (c + 1, c + r + 1)})
    elif name == "resize":  # a small and a large corner joined diagonally
        line(4, 4, n - 5, n - 5)
        line(n - 5, n - 9, n - 5, n - 5)
        line(n - 9, n - 5, n - 5, n - 5)
        line(4, 4, 8, 4)
        line(4, 4, 4, 8)
    elif name == "measure":  # a ruler with ticks
        line(3, c + 3, n - 4, c + 3)
        for x in range(3, n - 3, 3):
            line(x, c + 3, x, c + (0 if (x // 3) % 2 else 1))
    elif name == "eyedropper":  # a dropper tilted down to the left
        line(5, n - 5, n - 8, 7)
        line(6, n - 5, n - 7, 8)
        for x in range(n - 9, n - 4):
            line(x, 4, x, 8)
    elif name == "gridview":  # a cell grid outline
        for k in (4, c, n - 5):
            line(4, k, n - 5, k)
            line(k, 4, k, n - 5)
    elif name == "low":  # a checkerboard of half the cells
        for y in range(4, n - 4):
            for x in range(4, n - 4):
                if ((x - 4) // 3 + (y - 4) // 3) % 2 == 0:
                    on.add((x, y))
    elif name == "high":  # a filled square
        for y in range(4, n - 4):
            for x in range(4, n - 4):
                on.add((x, y))
    elif name == "plus":
        line(2, c, n - 3, c)
        line(c, 2, c, n - 3)
    elif name == "minus":
        line(2, c, n - 3, c)
    elif name == "columns":  # vertical lines
        for x in range(4, n - 3, 4):
            line(x, 3, x, n - 4)
    elif name == "rows":  # horizontal lines
        for y in range(4, n - 3, 4):
            line(3, y, n - 4, y)
    elif name == "new":  # a page with a folded corner
        line(4, 3, n - 8, 3)
        line(n - 8, 3, n - 5, 6)
        line(n - 5, 6, n - 5, n - 4)
        line(n - 5, n - 4, 4, n - 4)
        line(4, n - 4, 4, 3)
    elif name == "preferences":  # three sliders
        for y, x in ((5, 7), (c, n - 8), (n - 6, 9)):
            line(3, y, n - 4, y)
            line(x, y - 2, x, y + 2)
    elif name == "zoom":  # a triangle pointing down
        for i in range(0, c - 2):
            line(c - (c - 3) + i, 5 + i, c + (c - 3) - i, 5 + i)
    return on


def picture(name, n, state, dark):
    background = {"normal": 214, "pressed": 150, "disabled": 214}[state]
    ink = {"normal": 40, "pressed": 255, "disabled": 160}[state]
    if dark:
        background = {"normal": 70, "pressed": 120, "disabled": 70}[state]
        ink = {"normal": 230, "pressed": 255, "disabled": 120}[state]
    on = glyph(name, n)
    return [[(ink,) * 3 if (x, y) in on else (background,) * 3 for x in range(n)] for y in range(n)]


# id of the normal picture, the glyph, the size; the pressed and disabled ones follow.
TRIPLES = [
    (16040, "define", 22), (16043, "move", 22), (16046, "rotate", 22), (16049, "resize", 22),
    (16067, "measure", 22), (16079, "eyedropper", 22),
    (16070, "gridview", 22), (16073, "low", 22), (16076, "high", 22),
    (16052, "plus", 11), (16055, "minus", 11),
    (16103, "new", 18), (16112, "preferences", 18), (16130, "zoom", 16),
]
SINGLES = [(16058, "columns", 22), (16059, "rows", 22)]

os.makedirs(HERE, exist_ok=True)
for dark in (False, True):
    base = 1000 if dark else 0
    for first, name, n in TRIPLES:
        for k, state in enumerate(("normal", "pressed", "disabled")):
            png(os.path.join(HERE, "%d.png" % (base + first + k)), picture(name, n, state, dark))
    for first, name, n in SINGLES:
        png(os.path.join(HERE, "%d.png" % (base + first)), picture(name, n, "normal", dark))


def logo(dark):
    """The column's head, 280 x 52: a draped cloth drawn as a band of folds over the panel."""
    import math
    width, height = 280, 52
    background = 70 if dark else 214
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            fold = math.sin(x / 9.0 + 2.0 * math.sin(y / 13.0))
            inside = 8 <= y < height - 8 and 6 <= x < width - 6
            if inside:
                shade = int(128 + 70 * fold)
                row.append((shade, int(shade * 0.55), 60))
            else:
                row.append((background,) * 3)
        rows.append(row)
    return rows


for dark in (False, True):
    png(os.path.join(HERE, "%d.png" % ((1000 if dark else 0) + 16001)), logo(dark))
