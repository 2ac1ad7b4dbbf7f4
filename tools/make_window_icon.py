#!/usr/bin/env python3
"""Draws the window icon, a 32 x 32 RGBA PNG: a pawn on a corner of a board in the default
theme's colours. Writes src/views/window_icon.png.

    python3 tools/make_window_icon.py
"""

import os
import struct
import zlib

SIZE = 32
LIGHT = (0xEB, 0xF9, 0xFF, 255)
DARK = (0x6E, 0xAE, 0xD5, 255)
INK = (0x1E, 0x2A, 0x33, 255)
RIM = (0xFF, 0xFF, 0xFF, 255)


def inside_pawn(x, y):
    """The pawn's silhouette: a head, a body narrowing upwards and a base, in a 32 grid."""
    cx = 15.5
    if (x - cx) ** 2 + (y - 9.5) ** 2 <= 4.6 ** 2:
        return True
    if 14 <= y <= 23:
        half = 3.0 + (y - 14) * 0.55
        return abs(x - cx) <= half
    if 23 < y <= 27:
        return abs(x - cx) <= 9.5
    return False


def pixel(x, y):
    px, py = x + 0.5, y + 0.5
    if inside_pawn(px, py):
        return INK
    # A one-pixel light rim keeps the pawn visible on dark panels.
    for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        if inside_pawn(px + dx, py + dy):
            return RIM
    return DARK if ((x // 8) + (y // 8)) % 2 == 0 else LIGHT


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "views", "window_icon.png")
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
