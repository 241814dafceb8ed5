#!/usr/bin/env python3
"""Draws the pictures of the Parallel Line Setup dialog's choices as PNG
files named by resource id: 20 x 18 pictures, black ink for the band's two
lines, blue for the drawn line, on the button-face grey (192, 192, 192)
that loading maps to the desktop's button colour.
257, 5075, 5076: the band on one side of the drawn line, centred on it, on
the other side; 256, 5072, 5073, 5074: no end closed, the start, the end,
both; 255, 254: corners without and with the line across the joint.
Run from this folder: python3 make_parallel_bitmaps.py
"""
from make_tool_bitmaps import Cell, png, BLUE


def save(image_id, paint):
    c = Cell()
    paint(c)
    png('%d.png' % image_id, c.px)


def alignment(drawn_y):
    def paint(c):
        c.line(3, 5, 16, 5)
        c.line(3, 12, 16, 12)
        c.line(1, drawn_y, 18, drawn_y, BLUE)
    return paint


def caps(start, end):
    def paint(c):
        c.line(3, 5, 16, 5)
        c.line(3, 12, 16, 12)
        if start:
            c.line(3, 5, 3, 12)
        if end:
            c.line(16, 5, 16, 12)
    return paint


def joints(joined):
    def paint(c):
        # An L-shaped band: outer lines meet at (3, 3), inner ones at (8, 8).
        c.line(3, 3, 17, 3)
        c.line(3, 3, 3, 16)
        c.line(8, 8, 17, 8)
        c.line(8, 8, 8, 16)
        if joined:
            c.line(3, 3, 8, 8)
    return paint


if __name__ == '__main__':
    for image_id, paint in [
            (257, alignment(12)), (5075, alignment(8)), (5076, alignment(5)),
            (256, caps(False, False)), (5072, caps(True, False)), (5073, caps(False, True)),
            (5074, caps(True, True)), (255, joints(False)), (254, joints(True))]:
        save(image_id, paint)
