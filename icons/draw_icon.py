#!/usr/bin/python3
"""Draws the Lumetra application icon and writes every image that packaging and the executable need.

Run from anywhere: `/usr/bin/python3 icons/draw_icon.py`. The outputs are checked in next to this script;
rerun it only when the artwork changes. Standard library only, so any build machine can regenerate them.

The picture: a purple tile with a thick black border and a hard black drop shadow (the loading page's
style), a white "L" outlined in black, and a yellow four-point spark in the upper right corner.
Shapes are signed distance fields, so every edge is anti-aliased from one exact distance per pixel.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

PURPLE = (0x99, 0x55, 0xF0)
BLACK = (0x0A, 0x0A, 0x0A)
WHITE = (0xFA, 0xFA, 0xF9)
YELLOW = (0xFB, 0xBF, 0x24)

# The executable's icon group holds these sizes in this order; icons/icon.ico repeats it.
GROUP_SIZES = (32, 16, 24, 48, 64, 256)
# macOS icon types that carry a PNG, by the pixel size of their image.
ICNS_TYPES = (
    (b"icp4", 16), (b"icp5", 32), (b"ic11", 32), (b"icp6", 64), (b"ic12", 64),
    (b"ic07", 128), (b"ic08", 256), (b"ic13", 256), (b"ic09", 512), (b"ic14", 512),
)


# ---------- geometry ----------

def sd_round_box(px, py, cx, cy, half_w, half_h, radius):
    """Signed distance to a rounded rectangle centred on (cx, cy); negative inside."""
    qx = abs(px - cx) - half_w + radius
    qy = abs(py - cy) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def sd_box(px, py, x0, y0, x1, y1):
    return sd_round_box(px, py, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, 0.0)


def sd_polygon(px, py, points):
    """Signed distance to a simple polygon (even-odd inside test, exact edge distance)."""
    best = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = px - ax, py - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        dx, dy = wx - ex * t, wy - ey * t
        best = min(best, dx * dx + dy * dy)
        if (ay > py) != (by > py) and px < ax + (py - ay) * ex / ey:
            inside = not inside
    d = math.sqrt(best)
    return -d if inside else d


def spark_points(cx, cy, outer, inner):
    """A four-point star: long points up, down, left and right, pinched between them."""
    points = []
    for k in range(8):
        angle = math.pi / 2 + k * math.pi / 4
        r = outer if k % 2 == 0 else inner
        points.append((cx + r * math.cos(angle), cy - r * math.sin(angle)))
    return points


class Layout:
    """Every measure of the picture for one pixel size, in pixels.

    Line widths do not scale below what a pixel grid can show: at 16 px the border is still one whole pixel.
    """

    def __init__(self, size):
        s = float(size)
        self.border = max(1.0, round(s * 0.055))
        self.shadow = max(1.0, round(s * 0.055))
        margin = round(s * 0.03)
        self.tile = (margin, margin, s - margin - self.shadow, s - margin - self.shadow)
        x0, y0, x1, y1 = self.tile
        w = x1 - x0
        self.radius = w * 0.2
        # The letter: a stem and a foot, placed a little left of centre to leave room for the spark.
        stem = w * 0.2
        self.letter = [
            (x0 + w * 0.2, y0 + w * 0.22, x0 + w * 0.2 + stem, y0 + w * 0.78),
            (x0 + w * 0.2, y0 + w * 0.78 - stem, x0 + w * 0.64, y0 + w * 0.78),
        ]
        self.letter_outline = max(1.0, self.border * 0.8)
        self.spark = spark_points(x0 + w * 0.72, y0 + w * 0.3, w * 0.19, w * 0.055)
        self.spark_outline = max(1.0, self.border * 0.7)


# ---------- rendering ----------

def coverage(distance):
    """Share of a pixel covered by a shape whose edge is `distance` pixels from the pixel's centre."""
    return max(0.0, min(1.0, 0.5 - distance))


def over(dst, colour, alpha):
    """Source-over compositing of an opaque colour at `alpha` onto a straight-alpha RGBA float pixel."""
    if alpha <= 0.0:
        return dst
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    mix = [(c * alpha + d * a * (1.0 - alpha)) / out_a for c, d in zip(colour, (r, g, b))]
    return (mix[0], mix[1], mix[2], out_a)


def render(size):
    lay = Layout(size)
    x0, y0, x1, y1 = lay.tile
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2, (y1 - y0) / 2
    rows = []
    for j in range(size):
        row = bytearray()
        py = j + 0.5
        for i in range(size):
            px = i + 0.5
            pixel = (0.0, 0.0, 0.0, 0.0)
            tile = sd_round_box(px, py, cx, cy, hw, hh, lay.radius)
            shadow = sd_round_box(px, py, cx + lay.shadow, cy + lay.shadow, hw, hh, lay.radius)
            pixel = over(pixel, BLACK, coverage(shadow))
            pixel = over(pixel, BLACK, coverage(tile))
            pixel = over(pixel, PURPLE, coverage(tile + lay.border))
            letter = min(sd_box(px, py, *part) for part in lay.letter)
            pixel = over(pixel, BLACK, coverage(letter - lay.letter_outline))
            pixel = over(pixel, WHITE, coverage(letter))
            spark = sd_polygon(px, py, lay.spark)
            pixel = over(pixel, BLACK, coverage(spark - lay.spark_outline))
            pixel = over(pixel, YELLOW, coverage(spark))
            r, g, b, a = pixel
            row += bytes((round(r), round(g), round(b), round(a * 255))) if a > 0 else bytes(4)
        rows.append(bytes(row))
    return rows


# ---------- PNG ----------

def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prev):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out.append((x - predictor) & 0xFF)
    return bytes(out)


def encode_png(rows):
    """8-bit RGBA, not interlaced, exactly IHDR, one IDAT and IEND; each row takes the filter whose
    output has the smallest sum of signed magnitudes, the usual heuristic for small files."""
    height, width = len(rows), len(rows[0]) // 4
    prev = bytes(len(rows[0]))
    raw = bytearray()
    for row in rows:
        candidates = [filter_row(kind, row, prev) for kind in range(5)]
        raw += min(candidates, key=lambda f: sum(v if v < 128 else 256 - v for v in f[1:]))
        prev = row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


# ---------- containers ----------

def encode_ico(images):
    """A Windows icon file whose entries are whole PNG files; 256 is written as 0 in the directory."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, png in images:
        side = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        blobs += png
        offset += len(png)
    return header + entries + blobs


def encode_icns(entries):
    body = b"".join(kind + struct.pack(">I", 8 + len(png)) + png for kind, png in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    sizes = sorted(set(GROUP_SIZES) | {128} | {size for _, size in ICNS_TYPES})
    png = {size: encode_png(render(size)) for size in sizes}
    files = {
        "16x16.png": png[16],
        "24x24.png": png[24],
        "32x32.png": png[32],
        "48x48.png": png[48],
        "64x64.png": png[64],
        "128x128.png": png[128],
        "128x128@2x.png": png[256],
        "icon.ico": encode_ico([(size, png[size]) for size in GROUP_SIZES]),
        "icon.icns": encode_icns([(kind, png[size]) for kind, size in ICNS_TYPES]),
    }
    for name, data in files.items():
        (HERE / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
