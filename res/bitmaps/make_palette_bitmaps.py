#!/usr/bin/env python3
"""Draws the one-picture buttons of the accessory and alignment palettes as
PNG files named by resource id: 20 x 18 pictures, black ink on the
button-face grey (192, 192, 192) that loading maps to the desktop's button
colour, blue for the object the others are aligned to.
Run from this folder: python3 make_palette_bitmaps.py
"""
from make_tool_bitmaps import Cell, png, BLUE, WHITE


def save(image_id, paint):
    c = Cell()
    paint(c)
    png('%d.png' % image_id, c.px)


def handles(c):
    c.poly([(3, 14), (9, 4), (16, 12)], False)
    for x, y in [(3, 14), (9, 4), (16, 12)]:
        c.fill(x - 1, y - 1, x + 1, y + 1)


def attach(c):
    c.line(2, 13, 9, 6)
    c.line(11, 6, 17, 13)
    c.fill(9, 5, 11, 7, BLUE)


def separate(c):
    c.box(2, 3, 8, 9)
    c.box(11, 8, 17, 14)
    c.line(9, 10, 10, 11)


def unite(c):
    c.poly([(2, 4), (11, 4), (11, 8), (17, 8), (17, 15), (7, 15), (7, 11), (2, 11)])


def subtract(c):
    c.poly([(2, 3), (13, 3), (13, 8), (8, 8), (8, 14), (2, 14)])
    for x in range(9, 18, 2):
        c.dot(x, 9)
        c.dot(x, 15)
    for y in range(9, 16, 2):
        c.dot(17, y)


def extend(c):
    c.line(2, 15, 8, 9)
    c.line(11, 2, 11, 16)
    for i in range(0, 3):
        c.dot(9 + i * 0.7, 8 - i * 0.7)


def trim(c):
    c.line(2, 15, 11, 6)
    c.line(11, 6, 17, 6)
    for x in range(12, 18, 2):
        c.dot(x - 2, 3)


def fillet(c):
    c.line(3, 3, 3, 10)
    c.arc(9, 10, 6, 6, 180, 270)
    c.line(9, 16, 17, 16)


def chamfer(c):
    c.line(3, 3, 3, 10)
    c.line(3, 10, 9, 16)
    c.line(9, 16, 17, 16)


def mirror(c):
    for y in range(1, 18, 2):
        c.dot(10, y)
    c.poly([(8, 4), (3, 14), (8, 14)])
    c.poly([(12, 4), (17, 14), (12, 14)])


def link(c):
    c.line(2, 14, 9, 7)
    c.line(11, 7, 18, 14)
    c.arc(10, 7, 3, 3)


def unlink(c):
    c.line(2, 14, 8, 8)
    c.line(12, 8, 18, 14)
    c.arc(7, 7, 2, 2)
    c.arc(13, 7, 2, 2)


def unlink_all(c):
    unlink(c)
    c.line(3, 2, 17, 2)


def align(side):
    def paint(c):
        if side == 'left':
            c.line(2, 1, 2, 16, BLUE)
            c.box(3, 3, 10, 7)
            c.box(3, 10, 15, 14)
        elif side == 'right':
            c.line(17, 1, 17, 16, BLUE)
            c.box(9, 3, 16, 7)
            c.box(4, 10, 16, 14)
        elif side == 'top':
            c.line(1, 2, 18, 2, BLUE)
            c.box(3, 3, 7, 10)
            c.box(10, 3, 15, 15)
        elif side == 'bottom':
            c.line(1, 15, 18, 15, BLUE)
            c.box(3, 8, 7, 14)
            c.box(10, 2, 15, 14)
        elif side == 'hcentre':
            c.line(1, 8, 18, 8, BLUE)
            c.box(3, 5, 7, 11)
            c.box(10, 2, 15, 14)
        elif side == 'vcentre':
            c.line(10, 1, 10, 16, BLUE)
            c.box(7, 3, 13, 7)
            c.box(4, 10, 16, 14)
    return paint


def distribute(vertical, datums):
    def paint(c):
        for k in range(3):
            a = 2 + k * 6
            if vertical:
                c.box(6, a, 13, a + 3)
                if datums:
                    c.dot(9, a + 1, BLUE)
                    c.dot(10, a + 2, BLUE)
            else:
                c.box(a, 5, a + 3, 12)
                if datums:
                    c.dot(a + 1, 8, BLUE)
                    c.dot(a + 2, 9, BLUE)
    return paint


if __name__ == '__main__':
    for image_id, paint in [
            (234, handles), (220, attach), (158, separate), (221, unite), (222, subtract),
            (223, extend), (224, trim), (159, fillet), (160, chamfer), (225, mirror),
            (5092, link), (5093, unlink), (5094, unlink_all),
            (314, align('left')), (5083, align('right')), (5084, align('top')), (5085, align('bottom')),
            (5086, align('hcentre')), (5087, align('vcentre')),
            (5088, distribute(False, False)), (5089, distribute(True, False)),
            (5090, distribute(False, True)), (5091, distribute(True, True))]:
        save(image_id, paint)
