#!/usr/bin/env python3
"""Draws res/bitmaps/272.png: the drawing view's layer-button pictures.

Eight cells of 13 x 18 pixels on a red (transparent) ground:
0/1 layer by object (available/unavailable), 2/3 layer menu,
4/5 next layer, 6/7 previous layer. The view draws each from the row its
button starts at: 0/1 from row 0, 2/3 from row 5, 4..7 from row 9.
"""
import os
import struct
import zlib

W, H, CELL = 8 * 13, 18, 13
RED, BLACK, GREY = (255, 0, 0), (0, 0, 0), (160, 160, 160)
pixels = [[RED] * W for _ in range(H)]


def put(cell, x, y, colour):
    if 0 <= x < CELL and 0 <= y < H:
        pixels[y][cell * CELL + x] = colour


def triangle(cell, colour, up):
    # Rows 10..16 of the cell: a triangle 11 pixels wide at its base.
    for i in range(6):
        y = 10 + i if up else 16 - i
        for x in range(6 - i, 7 + i):
            put(cell, x, y, colour)


def sheets(cell, colour, top):
    # Three stacked layers seen from the side: the top one a filled
    # diamond, the two below it showing only their lower edges.
    widths = ((5, 7), (3, 9), (1, 11), (3, 9), (5, 7))
    for k in (2, 1):
        y0 = top + 2 * k
        for x in (1, 2, 10, 11):
            put(cell, x, y0 + 2, colour)
        for x in (3, 4, 8, 9):
            put(cell, x, y0 + 3, colour)
        for x in range(5, 8):
            put(cell, x, y0 + 4, colour)
    for i, (a, b) in enumerate(widths):
        for x in range(a, b + 1):
            put(cell, x, top + i, colour)


def menu(cell, colour):
    sheets(cell, colour, 5)
    # A small downward arrow beside the layers.
    for i in range(2):
        for x in range(9 + i, 12 - i):
            put(cell, x, 5 + i, colour)


def by_object(cell, colour):
    # An arrow pointer above the layers.
    for i in range(6):
        for x in range(2, 3 + i):
            put(cell, x, i, colour)
    put(cell, 5, 6, colour)
    put(cell, 6, 7, colour)
    sheets(cell, colour, 9)


for cell, colour in ((0, BLACK), (1, GREY)):
    by_object(cell, colour)
for cell, colour in ((2, BLACK), (3, GREY)):
    menu(cell, colour)
for cell, colour in ((4, BLACK), (5, GREY)):
    triangle(cell, colour, True)
for cell, colour in ((6, BLACK), (7, GREY)):
    triangle(cell, colour, False)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "bitmaps", "272.png")
with open(target, "wb") as f:
    f.write(png)
