#!/usr/bin/env python3
"""Draws the tool palette's picture strips and its variant marker as PNG files
named by resource id: each strip holds one 20 x 18 picture per variant of a
tool group, black ink on the button-face grey (192, 192, 192) that loading
maps to the desktop's button colour. 286 and 287 are the 3 x 3 variant mark
and its mask.
Run from this folder: python3 make_tool_bitmaps.py
"""
import math
import struct
import zlib

W, H = 20, 18
GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE = (0, 0, 160)


class Cell:
    def __init__(self):
        self.px = [[GREY] * W for _ in range(H)]

    def dot(self, x, y, c=BLACK):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c=BLACK):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        n = int(math.ceil(n))
        for i in range(n + 1):
            self.dot(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, c)

    def poly(self, pts, closed=True, c=BLACK):
        for a, b in zip(pts, pts[1:] + (pts[:1] if closed else [])):
            self.line(a[0], a[1], b[0], b[1], c)

    def box(self, x0, y0, x1, y1, c=BLACK):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], True, c)

    def arc(self, cx, cy, rx, ry, a0=0, a1=360, c=BLACK):
        steps = max(16, int((rx + ry) * 4))
        prev = None
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            p = (cx + rx * math.cos(a), cy - ry * math.sin(a))
            if prev:
                self.line(prev[0], prev[1], p[0], p[1], c)
            prev = p

    def fill(self, x0, y0, x1, y1, c=BLACK):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def rrect(self, x0, y0, x1, y1, r):
        self.line(x0 + r, y0, x1 - r, y0)
        self.line(x0 + r, y1, x1 - r, y1)
        self.line(x0, y0 + r, x0, y1 - r)
        self.line(x1, y0 + r, x1, y1 - r)
        self.arc(x1 - r, y0 + r, r, r, 0, 90)
        self.arc(x0 + r, y0 + r, r, r, 90, 180)
        self.arc(x0 + r, y1 - r, r, r, 180, 270)
        self.arc(x1 - r, y1 - r, r, r, 270, 360)

    def digits(self, text, x, y):
        glyphs = {'0': ["111", "101", "101", "101", "111"], '1': ["010", "110", "010", "010", "111"],
                  '3': ["111", "001", "011", "001", "111"], '4': ["101", "101", "111", "001", "001"],
                  '5': ["111", "100", "111", "001", "111"], '6': ["111", "100", "111", "101", "111"],
                  '9': ["111", "101", "111", "001", "111"], ':': ["0", "1", "0", "1", "0"]}
        for ch in text:
            g = glyphs[ch]
            for j, row in enumerate(g):
                for i, bit in enumerate(row):
                    if bit == '1':
                        self.dot(x + i, y + j)
            x += len(g[0]) + 1


def png(path, rows):
    h = len(rows)
    w = len(rows[0])
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def strip(path, painters):
    cells = []
    for paint in painters:
        c = Cell()
        paint(c)
        cells.append(c)
    rows = [sum((c.px[y] for c in cells), []) for y in range(H)]
    png(path, rows)


def arrow(c):
    c.poly([(6, 2), (6, 14), (9, 11), (12, 16), (13, 15), (11, 10), (15, 10)])


def rotate(c):
    c.arc(10, 9, 6, 6, 30, 300)
    c.poly([(15, 2), (15, 7), (10, 7)], False)


def marquee(touch):
    def paint(c):
        for x in range(3, 17, 2):
            c.dot(x, 3)
            c.dot(x, 14)
        for y in range(3, 15, 2):
            c.dot(3, y)
            c.dot(16, y)
        if touch:
            c.fill(12, 9, 18, 16, BLUE)
        else:
            c.fill(7, 7, 12, 10, BLUE)
    return paint


def hand(c):
    for x in (6, 8, 10, 12):
        c.line(x, 3 if x in (8, 10) else 5, x, 10)
    c.line(4, 9, 6, 12)
    c.poly([(6, 12), (7, 15), (12, 15), (14, 11), (14, 7)], False)


def line_variant(step):
    def paint(c):
        if step is None:
            c.line(3, 15, 16, 3)
        else:
            c.line(2, 15, 17, 15, BLUE)
            a = math.radians(step)
            c.line(3, 15, 3 + 13 * math.cos(a), 15 - 13 * math.sin(a))
            c.digits(str(step), 17 - 4 * len(str(step)), 2)
    return paint


def off_line(kind):
    def paint(c):
        if kind in ('tangent', 'tangents'):
            c.arc(6, 11, 4, 4)
            if kind == 'tangents':
                c.arc(15, 12, 3, 3)
                c.line(6, 7, 15, 9)
            else:
                c.line(2, 7, 17, 7)
            return
        c.line(2, 14, 17, 14, BLUE)
        if kind == 'perpendicular':
            c.line(9, 14, 9, 2)
        elif kind == 'midpoint':
            c.dot(9, 13)
            c.line(9, 14, 16, 3)
        elif kind == 'end':
            c.line(2, 14, 12, 3)
        elif kind == 'centre':
            c.box(6, 8, 13, 13, BLUE)
            c.line(9, 10, 17, 2)
        elif kind == 'parallel':
            c.line(2, 8, 17, 8)
    return paint


def rect(centre):
    def paint(c):
        c.box(3, 4, 16, 13)
        if centre:
            c.dot(9, 8, BLUE)
            c.dot(10, 9, BLUE)
    return paint


def text(c):
    c.line(4, 3, 15, 3)
    c.line(9, 3, 9, 15)
    c.line(7, 15, 11, 15)


def regular(sides):
    def paint(c):
        pts = [(10 + 7 * math.cos(math.radians(90 + 360 * k / sides)),
                9 - 7 * math.sin(math.radians(90 + 360 * k / sides))) for k in range(sides)]
        c.poly(pts)
    return paint


def round_rect(kind):
    def paint(c):
        if kind == 2:
            c.line(6, 4, 13, 4)
            c.line(6, 13, 13, 13)
            c.line(3, 7, 3, 10)
            c.line(16, 7, 16, 10)
            c.arc(13, 7, 3, 3, 0, 90)
            c.arc(6, 7, 3, 3, 90, 180)
            c.arc(6, 10, 3, 3, 180, 270)
            c.arc(13, 10, 3, 3, 270, 360)
        else:
            c.rrect(3, 4, 16, 13, 2 if kind == 0 else 4)
    return paint


def circle(kind):
    def paint(c):
        if kind in ('ellipse', 'centre ellipse'):
            c.arc(10, 9, 8, 5)
        else:
            c.arc(10, 9, 6, 6)
        if kind == 'diameter':
            c.line(4, 9, 16, 9, BLUE)
        elif kind in ('centre', 'centre ellipse'):
            c.line(10, 9, 16 if kind == 'centre' else 18, 9, BLUE)
        elif kind == 'three':
            for p in ((4, 9), (13, 4), (13, 14)):
                c.dot(*p, BLUE)
        elif kind == 'offset':
            c.arc(10, 9, 3, 3, c=BLUE)
    return paint


def arc(kind):
    def paint(c):
        if kind == 'elliptic':
            c.arc(10, 13, 8, 9, 0, 180)
        else:
            c.arc(10, 14, 8, 8, 0, 180)
        if kind == 'centre':
            c.line(10, 14, 18, 14, BLUE)
        elif kind == 'three':
            for p in ((2, 14), (10, 6), (18, 14)):
                c.dot(*p, BLUE)
        elif kind == 'offset':
            c.arc(10, 14, 4, 4, 0, 180, BLUE)
    return paint


def polygon(closed):
    def paint(c):
        c.poly([(3, 14), (6, 3), (16, 6), (12, 11), (17, 15)], closed)
    return paint


def curve(kind):
    def paint(c):
        if kind in ('freehand', 'closed freehand'):
            pts = [(2 + x, 9 + 4 * math.sin(x / 2.2)) for x in range(0, 16)]
            if kind == 'closed freehand':
                pts = [(10 + 7 * math.cos(a / 8) + math.sin(a), 9 + 6 * math.sin(a / 8)) for a in range(0, 51)]
            c.poly(pts, False)
        else:
            c.poly([(2 + x, 9 - 6 * math.sin(x / 16 * math.pi * 1.5)) for x in range(17)], False)
            for p in ((2, 9), (17, 9)) if kind == 'bezier' else ((2, 9), (7, 3), (12, 11), (17, 7)):
                c.fill(p[0] - 1, p[1] - 1, p[0] + 1, p[1] + 1, BLUE)
    return paint


def parallel(kind):
    def paint(c):
        if kind == 'line':
            c.line(3, 13, 16, 4)
            c.line(3, 16, 18, 6)
        elif kind in ('polygon', 'closed polygon'):
            c.poly([(3, 15), (3, 5), (15, 5)], kind == 'closed polygon')
            c.poly([(6, 15), (6, 8), (15, 8)], kind == 'closed polygon')
        else:
            c.line(2, 14, 17, 14, BLUE)
            c.line(2, 14, 2, 5)
            c.line(17, 14, 17, 5)
            c.line(2, 5, 17, 5)
            if kind == 'closed extrude':
                c.line(2, 14, 17, 14)
    return paint


def star(points):
    def paint(c):
        pts = []
        for k in range(points * 2):
            r = 8 if k % 2 == 0 else 3.5
            a = math.radians(90 + 180 * k / points)
            pts.append((10 + r * math.cos(a), 9 - r * math.sin(a)))
        c.poly(pts)
    return paint


def marker(c):
    c.line(5, 5, 14, 13)
    c.line(14, 5, 5, 13)
    c.box(7, 7, 12, 11)


def repeated_paste(c):
    c.box(3, 3, 11, 10)
    c.box(8, 7, 16, 14)
    c.fill(9, 8, 15, 13, WHITE)


def datum_edit(c):
    c.poly([(3, 14), (9, 3), (16, 12)], False)
    for p in ((3, 14), (9, 3), (16, 12)):
        c.fill(p[0] - 1, p[1] - 1, p[0] + 1, p[1] + 1, BLUE)


def applicator(c):
    c.box(4, 2, 15, 7)
    c.fill(5, 3, 14, 6, BLUE)
    c.line(9, 8, 9, 11)
    c.fill(8, 12, 10, 16)


def zoom(c):
    c.arc(8, 7, 5, 5)
    c.line(12, 11, 17, 16)
    c.line(13, 11, 17, 15)


def zoom_1to1(c):
    c.box(2, 3, 17, 14)
    c.digits("1:1", 5, 6)


STRIPS = {
    155: [arrow],
    5079: [rotate],
    5080: [marquee(False), marquee(True)],
    5078: [hand],
    163: [line_variant(None)] + [line_variant(s) for s in (90, 45, 30, 15, 5)],
    167: [off_line(k) for k in ('perpendicular', 'midpoint', 'end', 'centre', 'tangent', 'tangents', 'parallel')],
    170: [rect(False), rect(True)],
    154: [text],
    162: [regular(n) for n in (3, 4, 5, 6)],
    169: [round_rect(k) for k in (0, 1, 2)],
    171: [circle(k) for k in ('diameter', 'centre', 'three', 'ellipse', 'centre ellipse', 'offset')],
    161: [arc(k) for k in ('centre', 'three', 'elliptic', 'offset')],
    168: [polygon(True), polygon(False)],
    164: [curve(k) for k in ('freehand', 'closed freehand', 'bezier', 'spline')],
    166: [parallel(k) for k in ('line', 'polygon', 'closed polygon', 'extrude', 'closed extrude')],
    5099: [star(5), star(6)],
    215: [marker, repeated_paste, datum_edit],
    214: [applicator],
    216: [zoom],
    156: [zoom_1to1],
}

if __name__ == '__main__':
    for rid, painters in STRIPS.items():
        strip('%d.png' % rid, painters)
    # The variant mark, a small triangle in the lower-right corner: the mask
    # clears its pixels (AND), the image then sets them (OR).
    mark = ["001", "011", "111"]
    png('286.png', [[BLACK if b == '1' else BLACK for b in row] for row in mark])
    png('287.png', [[BLACK if b == '1' else WHITE for b in row] for row in mark])


def caption_icons():
    """The main window's caption pictures on the band's black: the program's
    icon (128, 24 x 24) and the Save, Undo and Redo buttons (375-377, 20 x 20)."""
    global W, H, GREY
    saved = (W, H, GREY)
    GREY = BLACK
    W = H = 24
    c = Cell()
    c.fill(3, 3, 20, 20, WHITE)
    c.box(3, 3, 20, 20, (90, 140, 220))
    c.line(6, 17, 17, 6, BLUE)
    c.arc(12, 12, 5, 5, c=BLACK)
    png('128.png', c.px)
    W = H = 20
    c = Cell()
    c.fill(3, 3, 16, 16, WHITE)
    c.fill(6, 3, 13, 8, (90, 140, 220))
    c.fill(5, 11, 14, 16, (200, 200, 200))
    png('375.png', c.px)
    for rid, mirror in ((376, False), (377, True)):
        c = Cell()
        c.arc(10, 12, 6, 5, 0, 180, WHITE)
        c.poly([(4, 12), (1, 8), (7, 8)], True, WHITE)
        c.fill(2, 9, 5, 10, WHITE)
        if mirror:
            c.px = [list(reversed(row)) for row in c.px]
        png('%d.png' % rid, c.px)
    W, H, GREY = saved


if __name__ == '__main__':
    caption_icons()


def dimension_pictures():
    """The dimension palette's buttons (226-233, the diameter one as 65008):
    one 20 x 18 picture each, the dimension line with its two arrows drawn
    over what it measures."""
    def arrows(c, x0, y0, x1, y1):
        c.line(x0, y0, x1, y1, BLUE)
        for (ax, ay, bx, by) in ((x0, y0, x1, y1), (x1, y1, x0, y0)):
            d = math.hypot(bx - ax, by - ay) or 1
            ux, uy = (bx - ax) / d, (by - ay) / d
            for s in (1, -1):
                c.line(ax, ay, ax + 3 * ux - 2 * s * uy, ay + 3 * uy + 2 * s * ux, BLUE)

    def horizontal(c):
        c.line(3, 4, 3, 15)
        c.line(16, 4, 16, 15)
        arrows(c, 3, 8, 16, 8)

    def vertical(c):
        c.line(3, 2, 15, 2)
        c.line(3, 15, 15, 15)
        arrows(c, 8, 2, 8, 15)

    def aligned(c):
        c.line(2, 12, 12, 2)
        c.line(7, 17, 17, 7)
        arrows(c, 4, 13, 13, 4)

    def perpendicular(c):
        c.line(2, 15, 17, 15)
        arrows(c, 9, 3, 9, 14)

    def diameter(c):
        c.arc(10, 9, 7, 7)
        arrows(c, 5, 14, 15, 4)

    def radius(c):
        c.arc(10, 9, 7, 7)
        arrows(c, 10, 9, 15, 4)

    def centre(c):
        c.arc(10, 9, 7, 7)
        c.line(8, 9, 12, 9, BLUE)
        c.line(10, 7, 10, 11, BLUE)
        c.line(1, 9, 5, 9, BLUE)
        c.line(15, 9, 19, 9, BLUE)

    def angle(c):
        c.line(2, 16, 18, 16)
        c.line(2, 16, 14, 2)
        c.arc(2, 16, 11, 11, 5, 45, BLUE)

    for rid, paint in ((226, horizontal), (227, vertical), (228, aligned), (229, perpendicular),
                       (65008, diameter), (231, radius), (232, centre), (233, angle)):
        strip('%d.png' % rid, [paint])


if __name__ == '__main__':
    dimension_pictures()
