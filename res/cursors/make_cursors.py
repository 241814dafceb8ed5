#!/usr/bin/env python3
"""Draws the program's cursors as 32 x 32 PNG files named by resource id.

Each picture is black lines with a white outline on a transparent ground;
the hot spot is written into the file as the text entry "hotspot" = "x,y".
Run from this folder: python3 make_cursors.py
"""
import struct
import zlib

SIZE = 32

FONT = {  # 3 x 5 glyphs for the small badges
    'A': ["010", "101", "111", "101", "101"], 'C': ["011", "100", "100", "100", "011"],
    'D': ["110", "101", "101", "101", "110"], 'E': ["111", "100", "110", "100", "111"],
    'M': ["101", "111", "111", "101", "101"], 'P': ["110", "101", "110", "100", "100"],
    'R': ["110", "101", "110", "101", "101"], 'S': ["011", "100", "010", "001", "110"],
    'T': ["111", "010", "010", "010", "010"], 'X': ["101", "101", "010", "101", "101"],
    'Y': ["101", "101", "010", "010", "010"], '+': ["000", "010", "111", "010", "000"],
    '-': ["000", "000", "111", "000", "000"], '?': ["110", "001", "010", "000", "010"],
    '!': ["010", "010", "010", "000", "010"], 'L': ["100", "100", "100", "100", "111"],
}


class Picture:
    def __init__(self):
        self.ink = [[False] * SIZE for _ in range(SIZE)]

    def dot(self, x, y):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.ink[y][x] = True

    def line(self, x0, y0, x1, y1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))

    def box(self, x0, y0, x1, y1):
        self.line(x0, y0, x1, y0)
        self.line(x1, y0, x1, y1)
        self.line(x1, y1, x0, y1)
        self.line(x0, y1, x0, y0)

    def circle(self, cx, cy, r):
        import math
        for i in range(64):
            a = 2 * math.pi * i / 64
            self.dot(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)))

    def text(self, x, y, letters):
        for letter in letters:
            rows = FONT[letter]
            for j, row in enumerate(rows):
                for i, c in enumerate(row):
                    if c == '1':
                        self.dot(x + i, y + j)
            x += 4

    def png(self, hot):
        rows = []
        for y in range(SIZE):
            row = bytearray([0])
            for x in range(SIZE):
                if self.ink[y][x]:
                    row += bytes([0, 0, 0, 255])
                elif any(self.ink[y + dy][x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                         if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE):
                    row += bytes([255, 255, 255, 255])
                else:
                    row += bytes([0, 0, 0, 0])
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        text = b"hotspot\0" + ("%d,%d" % hot).encode()
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"tEXt", text)
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def arrow(p):
    p.line(1, 1, 1, 17)
    p.line(1, 1, 12, 12)
    p.line(1, 17, 5, 13)
    p.line(5, 13, 7, 18)
    p.line(12, 12, 7, 12)
    p.line(7, 12, 9, 17)
    p.line(7, 18, 9, 17)
    return (1, 1)


def cross(p):
    p.line(15, 4, 15, 12)
    p.line(15, 18, 15, 26)
    p.line(4, 15, 12, 15)
    p.line(18, 15, 26, 15)
    return (15, 15)


def target(p):
    hot = cross(p)
    p.circle(15, 15, 5)
    return hot


def pick(p):
    hot = cross(p)
    p.box(13, 13, 17, 17)
    return hot


def moves(p, horizontal=True, vertical=True):
    if horizontal:
        p.line(4, 15, 26, 15)
        p.line(4, 15, 8, 11); p.line(4, 15, 8, 19)
        p.line(26, 15, 22, 11); p.line(26, 15, 22, 19)
    if vertical:
        p.line(15, 4, 15, 26)
        p.line(15, 4, 11, 8); p.line(15, 4, 19, 8)
        p.line(15, 26, 11, 22); p.line(15, 26, 19, 22)
    return (15, 15)


def magnifier(p):
    p.circle(11, 11, 8)
    p.line(17, 17, 27, 27)
    p.line(18, 17, 28, 27)
    return (11, 11)


def ibeam(p):
    p.line(15, 5, 15, 25)
    p.line(12, 5, 18, 5)
    p.line(12, 25, 18, 25)
    return (15, 15)


def make(shape, badge=None, extra=None):
    def draw():
        p = Picture()
        hot = shape(p)
        if extra:
            extra(p)
        if badge:
            p.text(32 - 4 * len(badge), 26, badge)
        return p, hot
    return draw


CURSORS = {
    140: make(moves),                                   # the hand: moving the drawing, dragging outlines
    152: make(pick),                                    # click an object
    176: make(cross),                                   # drawing
    177: make(arrow, extra=lambda p: p.box(14, 20, 24, 28)),   # marquee, enclosing
    178: make(arrow, extra=lambda p: (p.box(14, 20, 24, 28), p.line(14, 20, 24, 28))),  # touching
    179: make(target, "R"),                             # free rotate
    180: make(cross, "+"),                              # add handles
    182: make(cross, "-"),                              # delete handles
    183: make(magnifier, "+"),                          # zoom in
    184: make(magnifier, "-"),                          # zoom out
    186: make(moves),                                   # moving the selection
    187: make(cross, "S"),                              # freehand, straight with Shift
    188: make(cross, "P"),                              # repeated paste and symbols
    189: make(target),                                  # points of dimensions and modes
    190: make(arrow, "?"),                              # pick an object for a mode
    191: make(lambda p: moves(p, True, False)),         # horizontal movement only
    192: make(lambda p: moves(p, False, True)),         # vertical movement only
    194: make(cross, "X"),                              # extrude
    195: make(cross, "XX"),                             # extrude, closed
    199: make(arrow),                                   # the arrow tool
    201: make(arrow, "A-"),                             # attribute applicator: pick up
    202: make(arrow, "A"),                              # attribute applicator
    203: make(arrow, "A+"),                             # attribute applicator: several
    207: make(arrow, "!"),                              # nothing to act on
    211: make(cross, "E"),                              # snap to an end
    212: make(cross, "M"),                              # snap to a middle
    213: make(cross, "C"),                              # snap to a centre
    1102: make(arrow, "L"),                             # a mode with a selection
    1108: make(ibeam),                                  # text
}

if __name__ == "__main__":
    for cursor_id, draw in sorted(CURSORS.items()):
        picture, hot = draw()
        with open("%d.png" % cursor_id, "wb") as f:
            f.write(picture.png(hot))
