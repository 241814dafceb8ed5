#!/usr/bin/env python3
"""Draws the pictures of the properties window's attribute swatches.

Row icons (plain and frame image alike) and their masks:
  248 / 5095   16 x 16  fill: a filled square
  315 / 5096   18 x 18  parallel fill: two parallel lines with the band between
  247 / 5097, 5098  16 x 22  pen: a slanted stroke on a light band (first
                     mask: the stroke, second mask: the band, for pattern pens)
Swatches of 52 x 22 and their masks:
  5100 / 5101  a sunken box whose sample rectangle is (5, 5)-(27, 17), and a
               drop-down arrow
  5103 / 5102  the opacity field: a sunken box with a per-cent sign
The pictures use the classic greys (128 shadow, 192 face, 223 light), which
the program maps to the system's colours; masks are white where the picture
stays and black where the sample shows.
Run from this folder: python3 make-attribute-images.py
"""
import os
import struct
import zlib

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
SHADOW, FACE, LIGHT = (128, 128, 128), (192, 192, 192), (223, 223, 223)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res', 'bitmaps')


class Picture:
    def __init__(self, w, h, ground):
        self.w, self.h = w, h
        self.rows = [[ground] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][x] = c

    def fill(self, l, t, r, b, c):
        for y in range(t, b):
            for x in range(l, r):
                self.put(x, y, c)

    def frame(self, l, t, r, b, c):
        for x in range(l, r):
            self.put(x, t, c)
            self.put(x, b - 1, c)
        for y in range(t, b):
            self.put(l, y, c)
            self.put(r - 1, y, c)

    def sunken(self, l, t, r, b):
        # Shadow above and left, light below and right, white inside.
        for x in range(l, r):
            self.put(x, t, SHADOW)
            self.put(x, b - 1, WHITE)
        for y in range(t, b):
            self.put(l, y, SHADOW)
            self.put(r - 1, y, WHITE)
        self.fill(l + 1, t + 1, r - 1, b - 1, WHITE)

    def save(self, name):
        raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in self.rows)
        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(png)


def fill_icon():
    p = Picture(16, 16, FACE)
    p.frame(2, 2, 14, 14, BLACK)
    p.fill(3, 3, 13, 13, SHADOW)
    p.save('248.png')
    m = Picture(16, 16, WHITE)
    m.fill(3, 3, 13, 13, BLACK)
    m.save('5095.png')


def parallel_icon():
    p = Picture(18, 18, FACE)
    for i in range(14):
        p.put(2 + i, 13 - i // 2 - 4, BLACK)
        p.put(2 + i, 13 - i // 2 + 2, BLACK)
    for i in range(14):
        for d in range(-3, 2):
            p.put(2 + i, 13 - i // 2 + d, SHADOW)
    p.save('315.png')
    m = Picture(18, 18, WHITE)
    for i in range(14):
        for d in range(-3, 2):
            m.put(2 + i, 13 - i // 2 + d, BLACK)
    m.save('5096.png')


def pen_icon():
    # A light band under the stroke: where a pattern pen's sample shows.
    p = Picture(16, 22, FACE)
    for i in range(16):
        for d in range(-1, 3):
            p.put(3 + i // 2 + d, 19 - i, LIGHT)
        for d in (0, 1):
            p.put(3 + i // 2 + d, 19 - i, BLACK)
    p.save('247.png')
    first = Picture(16, 22, WHITE)
    second = Picture(16, 22, WHITE)
    for i in range(16):
        for d in (0, 1):
            first.put(3 + i // 2 + d, 19 - i, BLACK)
        for d in range(-1, 3):
            second.put(3 + i // 2 + d, 19 - i, BLACK)
    first.save('5097.png')
    second.save('5098.png')


def swatch():
    p = Picture(52, 22, FACE)
    p.sunken(4, 4, 28, 18)
    # The drop-down arrow.
    for i in range(4):
        p.fill(36 + i, 9 + i, 43 - i, 10 + i, BLACK)
    p.save('5100.png')
    m = Picture(52, 22, WHITE)
    m.fill(5, 5, 27, 17, BLACK)
    m.save('5101.png')


def percentage():
    p = Picture(52, 22, FACE)
    p.sunken(4, 4, 48, 18)
    # A per-cent sign at the right end of the field.
    for y in range(7, 15):
        p.put(41 - (y - 7) // 2, y, BLACK)
    p.frame(36, 7, 38, 9, BLACK)
    p.frame(41, 13, 43, 15, BLACK)
    p.save('5103.png')
    m = Picture(52, 22, WHITE)
    m.fill(5, 5, 47, 17, BLACK)
    m.save('5102.png')


fill_icon()
parallel_icon()
pen_icon()
swatch()
percentage()
