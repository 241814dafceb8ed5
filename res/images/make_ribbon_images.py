#!/usr/bin/env python3
"""Draws the ribbon's item pictures as PNG files named by image id: 32 x 32
pictures for the large items, 15 x 15 for Cut, Copy and Paste and 18 or 19
pixels for the alignment items, dark ink with one accent colour on a
transparent ground; and the ribbon's three 24 x 24 buttons (378 help, 379
collapse, 380 expand) in light ink for the black tab strip.
Each picture is a plain sign of its group (a sheet for files, a pair of
boxes for editing, a letter for text ...), marked with the item's place in
the group so that neighbours differ.
Run from this folder: python3 make_ribbon_images.py
"""
import struct
import zlib

INK = (40, 40, 40, 255)
CLEAR = (0, 0, 0, 0)
LIGHT = (235, 235, 235, 255)
ACCENTS = [(40, 120, 230, 255), (220, 90, 40, 255), (40, 160, 90, 255), (170, 60, 170, 255),
           (200, 160, 20, 255), (30, 150, 170, 255)]


class Pic:
    def __init__(self, n):
        self.n = n
        self.px = [[CLEAR] * n for _ in range(n)]

    def dot(self, x, y, c):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def box(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x1, y0, x1, y1, c)
        self.line(x1, y1, x0, y1, c)
        self.line(x0, y1, x0, y0, c)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)


def png(path, rows):
    h = len(rows)
    w = len(rows[0])
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


# The sign of each tab's pictures, drawn in a 32-pixel square.
def sheet(p, a):
    p.box(7, 3, 24, 28, INK)
    for y in (9, 13, 17, 21):
        p.line(10, y, 21, y, a)


def boxes(p, a):
    p.box(4, 4, 17, 17, INK)
    p.fill(13, 13, 27, 27, a)


def letter(p, a):
    p.line(8, 27, 16, 4, INK)
    p.line(16, 4, 24, 27, INK)
    p.line(11, 19, 21, 19, a)
    p.line(11, 20, 21, 20, a)


def pen(p, a):
    p.line(5, 27, 25, 7, INK)
    p.line(6, 27, 26, 7, INK)
    p.fill(22, 4, 27, 9, a)


def stack(p, a):
    p.fill(4, 4, 19, 19, a)
    p.box(12, 12, 27, 27, INK)


def table(p, a):
    p.box(4, 6, 27, 26, INK)
    for y in (11, 16, 21):
        p.line(4, y, 27, y, INK)
    p.line(12, 6, 12, 26, a)


def ruler(p, a):
    p.box(3, 11, 28, 20, INK)
    for x in range(6, 27, 4):
        p.line(x, 11, x, 15, a)


def eye(p, a):
    for x in range(4, 28):
        d = abs(x - 16) // 2
        p.dot(x, 10 + d, INK)
        p.dot(x, 22 - d, INK)
    p.fill(13, 13, 19, 19, a)


def windows(p, a):
    p.box(3, 5, 20, 20, INK)
    p.box(11, 11, 28, 27, INK)
    p.fill(12, 12, 27, 14, a)


def mark(p, index, a):
    # The item's place in its tab, as a row of dots along the bottom.
    for k in range(index % 6 + 1):
        p.fill(2 + 4 * k, 29, 3 + 4 * k, 30, a)


# Image ids of the large pictures, by tab.
LARGE = [
    (sheet, [3011, 3021, 3026, 3028, 3031, 3041, 3051, 3061, 3071, 3081, 3091, 3101, 3111, 3121, 3125]),
    (boxes, [3211, 3246, 3251, 3261, 3271, 3281, 3285, 3289, 3291, 3301, 3311, 3321, 3331, 3341, 3351, 3361]),
    (letter, [3411, 3421, 3431, 3441, 3451, 3461, 3471, 3481, 3491, 3501, 3511, 3521, 3531, 3541, 3551]),
    (pen, [3611, 3621, 3631, 3641, 3651, 3671, 3676, 3681, 3691, 3701, 3711, 3721, 3731, 3741, 3751, 3761, 3771]),
    (stack, [3811, 3821, 3831, 3841, 3851, 3861, 3871, 3881, 3891, 3901, 3911, 4021, 4031, 4041, 4051, 4061]),
    (table, [4111, 4121, 4131, 4141, 4151, 4161, 4171]),
    (ruler, [4211, 4221, 4231, 4241, 4251, 4261, 4271, 4281, 4291, 4301, 4311]),
    (eye, [4411, 4421, 4431, 4441, 4451, 4453, 4461, 4471, 4481, 4491, 4501, 4511]),
    (windows, [4611, 4621, 4631, 4641]),
]

for t, (sign, ids) in enumerate(LARGE):
    for i, image_id in enumerate(ids):
        p = Pic(32)
        a = ACCENTS[(t + i) % len(ACCENTS)]
        sign(p, a)
        mark(p, i, a)
        png('%d.png' % image_id, p.px)

# Cut, Copy and Paste: 15 pixels.
for i, image_id in enumerate([3221, 3231, 3241]):
    p = Pic(15)
    p.box(1, 1, 9, 9, INK)
    p.fill(6 - i, 6 - i, 13 - i, 13 - i, ACCENTS[i])
    png('%d.png' % image_id, p.px)

# Alignment: an edge or a centre line and two bars, 18 or 19 pixels.
ALIGN = [3921, 3951, 3931, 3961, 3971, 3941, 3981, 4001, 3991, 4011]
for i, image_id in enumerate(ALIGN):
    n = 18 if i < 6 else 19
    p = Pic(n)
    vertical = i % 2 == 0
    edge = 2 + (i // 2) * 3
    if vertical:
        p.line(edge, 1, edge, n - 2, ACCENTS[0])
        p.fill(edge, 4, edge + 9, 6, INK)
        p.fill(edge, 10, edge + 5, 12, INK)
    else:
        p.line(1, edge, n - 2, edge, ACCENTS[1])
        p.fill(4, edge, 6, edge + 9, INK)
        p.fill(10, edge, 12, edge + 5, INK)
    png('%d.png' % image_id, p.px)

# The strip's buttons: a question mark, and a chevron up or down.
p = Pic(24)
for x, y in [(9, 6), (10, 5), (11, 5), (12, 5), (13, 5), (14, 6), (15, 7), (15, 8), (14, 9), (13, 10),
             (12, 11), (12, 12), (12, 13)]:
    p.fill(x, y, x + 1, y + 1, LIGHT)
p.fill(12, 16, 13, 17, LIGHT)
png('378.png', p.px)
for image_id, up in [(379, True), (380, False)]:
    p = Pic(24)
    for k in range(6):
        y = (14 - k) if up else (9 + k)
        p.fill(6 + k, y, 7 + k, y + 1, LIGHT)
        p.fill(16 - k, y, 17 - k, y + 1, LIGHT)
    png('%d.png' % image_id, p.px)
