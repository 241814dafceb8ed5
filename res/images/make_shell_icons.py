#!/usr/bin/env python3
"""Draws the icons the desktop shows for the program and its file types, as
48 x 48 PNG files named by icon index: 0 the program, 1 drawings, 2 symbol
libraries, 3 stationery. A folded sheet in dark ink on a transparent ground,
with the sign of its kind in one accent colour, in the manner of the ribbon's
pictures (make_ribbon_images.py).
Run from this folder: python3 make_shell_icons.py
"""
import math
import struct
import zlib

N = 48
INK = (40, 40, 40, 255)
PAPER = (250, 250, 250, 255)
CLEAR = (0, 0, 0, 0)
BLUE = (40, 120, 230, 255)
ORANGE = (220, 90, 40, 255)
GREEN = (40, 160, 90, 255)


class Pic:
    def __init__(self):
        self.px = [[CLEAR] * N for _ in range(N)]

    def dot(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, w=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(w):
                for dy in range(w):
                    self.dot(x + dx, y + dy, c)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def circle(self, cx, cy, r, c):
        for i in range(360):
            a = math.radians(i)
            self.dot(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)), c)


def png(path, rows):
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def sheet(p, x0=8, y0=3, x1=39, y1=44):
    """A sheet with its top right corner folded."""
    fold = 9
    p.fill(x0, y0, x1, y1, PAPER)
    for y in range(y0, y0 + fold):
        for x in range(x1 - fold + (y - y0) + 1, x1 + 1):
            p.dot(x, y, CLEAR)
    p.line(x0, y0, x1 - fold, y0, INK)
    p.line(x1 - fold, y0, x1, y0 + fold, INK)
    p.line(x1 - fold, y0, x1 - fold, y0 + fold, INK)
    p.line(x1 - fold, y0 + fold, x1, y0 + fold, INK)
    p.line(x1, y0 + fold, x1, y1, INK)
    p.line(x1, y1, x0, y1, INK)
    p.line(x0, y1, x0, y0, INK)


def program():
    p = Pic()
    sheet(p)
    p.line(13, 38, 33, 14, BLUE, 2)
    p.circle(24, 28, 7, ORANGE)
    p.line(13, 39, 34, 39, INK)
    return p


def drawing():
    p = Pic()
    sheet(p)
    p.line(13, 36, 30, 18, BLUE, 2)
    p.line(13, 36, 33, 36, BLUE, 2)
    p.line(33, 36, 33, 22, BLUE, 2)
    return p


def symbols():
    p = Pic()
    sheet(p)
    p.circle(19, 22, 5, GREEN)
    p.fill(26, 17, 34, 26, GREEN)
    p.line(14, 38, 20, 30, GREEN, 2)
    p.line(20, 30, 26, 38, GREEN, 2)
    p.line(14, 38, 26, 38, GREEN, 2)
    return p


def stationery():
    p = Pic()
    sheet(p, 14, 9, 43, 46)
    sheet(p, 4, 2, 35, 41)
    for y in (16, 22, 28, 34):
        p.line(9, y, 30, y, ORANGE)
    return p


for index, make in enumerate([program, drawing, symbols, stationery]):
    png('shell-icon-%d.png' % index, make().px)
