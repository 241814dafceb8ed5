#!/usr/bin/env python3
"""Draws the Library window's footer pictures as PNG files named by resource
id: 64000 and 64001, the small and large ends of the thumbnail-size slider
(a framed landscape); 64002 and 64003, the menu button (a gear and a
down arrow on a rounded button) up and pressed; and ../images/354.png, the
search box's magnifier. Transparent where nothing is drawn.
Run from this folder: python3 make_library_bitmaps.py
"""
import math
import struct
import zlib

CLEAR = (0, 0, 0, 0)
INK = (70, 70, 70, 255)
LIGHT = (250, 250, 250, 255)
FACE = (236, 236, 236, 255)
PRESSED = (196, 196, 196, 255)
EDGE = (150, 150, 150, 255)


class Picture:
    def __init__(self, w, h, ground=CLEAR):
        self.w, self.h = w, h
        self.px = [[ground] * w for _ in range(h)]

    def dot(self, x, y, c=INK):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c=INK):
        n = max(int(math.ceil(max(abs(x1 - x0), abs(y1 - y0)))), 1)
        for i in range(n + 1):
            self.dot(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, c)

    def box(self, x0, y0, x1, y1, c=INK):
        self.line(x0, y0, x1, y0, c)
        self.line(x1, y0, x1, y1, c)
        self.line(x1, y1, x0, y1, c)
        self.line(x0, y1, x0, y0, c)

    def fill(self, x0, y0, x1, y1, c=INK):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def save(self, name):
        raw = b''.join(b'\x00' + b''.join(bytes(p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

        with open(name, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n')
            f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
            f.write(chunk(b'IEND', b''))


def landscape(w, h):
    p = Picture(w, h)
    p.fill(0, 0, w - 1, h - 1, LIGHT)
    p.box(0, 0, w - 1, h - 1)
    # A hill and the sun.
    base = h - 2
    for x in range(1, w - 1):
        top = base - int((h - 3) * 0.6 * max(0.0, 1 - abs(x - w * 0.4) / (w * 0.45)))
        p.line(x, top, x, base)
    p.dot(w - 3, 2)
    if w > 10:
        p.fill(w - 4, 2, w - 3, 3)
    return p


def menu_button(face):
    p = Picture(44, 20)
    p.fill(1, 1, 42, 18, face)
    p.line(2, 0, 41, 0, EDGE)
    p.line(2, 19, 41, 19, EDGE)
    p.line(0, 2, 0, 17, EDGE)
    p.line(43, 2, 43, 17, EDGE)
    for x, y in [(1, 1), (42, 1), (1, 18), (42, 18)]:
        p.dot(x, y, EDGE)
    # A gear: a ring with eight teeth.
    cx, cy = 15, 9.5
    for a in range(0, 360, 5):
        r = math.radians(a)
        for radius in (3.2, 4.2):
            p.dot(cx + radius * math.cos(r), cy + radius * math.sin(r))
    for k in range(8):
        r = math.radians(k * 45)
        p.line(cx + 4.2 * math.cos(r), cy + 4.2 * math.sin(r), cx + 6 * math.cos(r), cy + 6 * math.sin(r))
    # The down arrow.
    for i in range(4):
        p.line(26 + i, 8 + i, 32 - i, 8 + i)
    return p


def magnifier():
    p = Picture(16, 16)
    cx, cy = 6.5, 6.5
    for a in range(0, 360, 3):
        r = math.radians(a)
        for radius in (4.0, 4.7):
            p.dot(cx + radius * math.cos(r), cy + radius * math.sin(r))
    for d in (0, 1):
        p.line(10 + d, 10, 14 + d, 14)
    return p


landscape(9, 7).save('64000.png')
landscape(16, 11).save('64001.png')
menu_button(FACE).save('64002.png')
menu_button(PRESSED).save('64003.png')
magnifier().save('../images/354.png')
