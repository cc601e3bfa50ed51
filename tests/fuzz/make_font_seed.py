#!/usr/bin/env python3
"""Writes the font fuzzer's seed: a tiny TrueType font with an empty .notdef, a square (a
simple glyph), and a composite of two squares, mapped from 'A' and 'B' by a format 4 cmap.
Usage: make_font_seed.py OUT.ttf"""
import struct
import sys


def table_dir(tables):
    tags = sorted(tables)
    n = len(tags)
    out = struct.pack(">IHHHH", 0x00010000, n, 16, 0, n * 16 - 16)
    offset = 12 + 16 * n
    body = b""
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag.encode(), 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


# One contour of four on-curve points, coordinates as 16-bit deltas: (0,0) (500,0) (500,500) (0,500).
square = struct.pack(">hhhhh", 1, 0, 0, 500, 500) + struct.pack(">HH", 3, 0)
square += bytes([0x01] * 4)
square += struct.pack(">hhhh", 0, 500, 0, -500) + struct.pack(">hhhh", 0, 0, 500, 0)
composite = struct.pack(">hhhhh", -1, 0, 0, 1000, 500)
composite += struct.pack(">HHbb", 0x0002 | 0x0020, 1, 0, 0)     # ARGS_ARE_XY, MORE
composite += struct.pack(">HHbb", 0x0002, 1, 100, 0)
glyf = square + composite
loca = struct.pack(">HHHH", 0, 0, len(square) // 2, len(glyf) // 2)

head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0, 0, 0x5F0F3CF5, 0, 1000, 0, 0, 0, 0, 1000, 1000, 0, 8, 2, 0, 0)
hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 1100, 0, 0, 1000, 1, 0, 0, 0, 0, 0, 0, 0, 3)
maxp = struct.pack(">IH", 0x00005000, 3)
hmtx = struct.pack(">HhHhHh", 500, 0, 600, 0, 1100, 0)
segs = [(0x41, 0x42, -0x40, 0), (0xFFFF, 0xFFFF, 1, 0)]
n = len(segs)
sub = struct.pack(">HHHHHHH", 4, 16 + 8 * n, 0, 2 * n, 4, 1, 0)
sub += b"".join(struct.pack(">H", e) for s, e, d, r in segs) + b"\0\0"
sub += b"".join(struct.pack(">H", s) for s, e, d, r in segs)
sub += b"".join(struct.pack(">h", d) for s, e, d, r in segs)
sub += b"".join(struct.pack(">H", r) for s, e, d, r in segs)
cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub

font = table_dir({"head": head, "hhea": hhea, "maxp": maxp, "hmtx": hmtx, "loca": loca, "glyf": glyf, "cmap": cmap})
open(sys.argv[1], "wb").write(font)
