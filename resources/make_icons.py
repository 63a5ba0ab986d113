#!/usr/bin/env python3
"""Draws the program's two pictures and writes them beside this script:
app_icon.ico (a document with a check mark on a blue tile, PNG entries of 16 to 256 pixels)
and bulb_icon.png (a small light bulb for the drop hint). Needs only the standard library.

With --hicolor DIR it writes instead the application icon for Linux desktops, as the hicolor
icon theme lays it out: DIR/<n>x<n>/apps/trelvane.png for each size the theme expects."""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling per axis, for smooth edges


def png(width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(size, shade):
    """shade(x, y) -> (r, g, b, a) or None at unit coordinates 0..1; averaged over SS*SS samples."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade((px + (sx + 0.5) / SS) / size, (py + (sy + 0.5) / SS) / size)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha > 0:
                row.append(tuple(round(acc[i] / acc[3]) for i in range(3)) + (round(alpha * 255),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def rounded_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


BLUE = (22, 119, 217, 255)
WHITE = (255, 255, 255, 255)
LINE = (200, 216, 232, 255)
GREEN = (39, 174, 96, 255)


def app_icon(x, y):
    # The check mark sits over the page's lower right corner.
    if segment_distance(x, y, 0.50, 0.66, 0.62, 0.78) < 0.055 or segment_distance(x, y, 0.62, 0.78, 0.84, 0.52) < 0.055:
        return GREEN
    page = 0.26 <= x <= 0.70 and 0.18 <= y <= 0.82 and not (x > 0.58 and y < 0.18 + (x - 0.58))
    if page:
        for ly in (0.36, 0.46, 0.56):
            if abs(y - ly) < 0.018 and 0.33 <= x <= 0.63:
                return LINE
        return WHITE
    if rounded_rect(x, y, 0.04, 0.04, 0.96, 0.96, 0.18):
        return BLUE
    return None


YELLOW = (255, 193, 7, 255)
RIM = (230, 150, 0, 255)
BASE = (113, 128, 150, 255)


def bulb(x, y):
    glass = math.hypot(x - 0.5, y - 0.40) <= 0.30
    neck = 0.36 <= x <= 0.64 and 0.55 <= y <= 0.70
    if glass or neck:
        inner = math.hypot(x - 0.5, y - 0.40) <= 0.24 or (0.41 <= x <= 0.59 and 0.55 <= y <= 0.70)
        return YELLOW if inner else RIM
    if 0.38 <= x <= 0.62 and 0.72 <= y <= 0.92 and not (0.77 < y < 0.80 or 0.85 < y < 0.88):
        return BASE
    return None


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, blob in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return header + entries + data


HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def write_hicolor(root):
    for size in HICOLOR_SIZES:
        folder = os.path.join(root, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "trelvane.png"), "wb") as f:
            f.write(png(size, size, render(size, app_icon)))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--hicolor":
        write_hicolor(sys.argv[2])
        return
    icons = [(s, png(s, s, render(s, app_icon))) for s in (16, 32, 48, 256)]
    with open(os.path.join(HERE, "app_icon.ico"), "wb") as f:
        f.write(ico(icons))
    with open(os.path.join(HERE, "bulb_icon.png"), "wb") as f:
        f.write(png(20, 20, render(20, bulb)))


if __name__ == "__main__":
    main()
