#!/usr/bin/env python3
# Writes fuzz/corpus/osv/drawing: a small .osv drawing built field by field
# from the layout (316-byte header of table offsets; a layer whose objects
# form a chain of offsets: a line, a rectangle, a group of a polygon and a
# closed cubic; an empty hidden layer; palette, two patterns, dashes).
import os
import struct

K = 0x10000


def le16(v):
    return struct.pack('<H', v & 0xFFFF)


def le32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def pt(x, y):
    return le32(x) + le32(y)


def record(nxt, group, typ, fields, closed=False):
    r = le32(nxt) + le32(0) + le32(group) + le32(-1) + le16(0)
    r += le32(0) + le32(0) + le32(10 * K) + le32(10 * K) + le32(0)
    r += le32(2 * K) + le16(0x3500) + le16(0x52) + le16(5) + le16(0)
    r += le16(typ | (0x2000 if closed else 0)) + pt(K, K) + fields
    return r


objects = [(0, 100, -1, 129, pt(0, 0) + pt(K, 0), False),
           (100, 200, -1, 6, le16(9) + pt(0, 0) + pt(4 * K, 0) + pt(4 * K, 3 * K) + pt(0, 3 * K), False),
           (200, 300, -1, 130, b'', False),
           (300, 400, 200, 68, le16(9) + le16(3) + pt(0, 0) + pt(K, K) + pt(2 * K, 0), True),
           (400, -1, 200, 72, le16(1) + le16(3) + pt(0, 0) + pt(K, K) + pt(2 * K, 0), True)]
data = bytearray(500)
for offset, nxt, group, typ, fields, closed in objects:
    r = record(nxt, group, typ, fields, closed)
    data[offset:offset + len(r)] = r

body = bytearray(64)                      # dashes, at 316
bitmaps = 316 + 64
body += le16(0)
palette = bitmaps + 2
body += bytes([1, 2, 3] * 10)
patterns = palette + 30
body += le16(0) + b''.join(le16(0x10 + i) for i in range(8))
body += le16(1) + le16(2) + bytes([1] + [0] * 63) + bytes([255, 0, 0, 0, 0, 255])
layers = patterns + 18 + 74
block = layers + 38
body += b'Walls'.ljust(16, b'\0') + le16(0x13) + le16(13) + le16(2) + le32(len(objects))
body += le32(block) + le32(0) + le32(0)
body += le32(len(data)) + bytes(14) + data + le16(1) + bytes(14) + le16(2) + bytes(8)
body += b'Hidden'.ljust(16, b'\0') + le16(0) + le16(0) + le16(2) + le32(0) + le32(0) + le32(-1) + le32(0)

h = b'VQDCVQFT' + bytes(72) + le32(0) + le32(0) + le32(612 * K) + le32(792 * K)
h += le32(0) + le32(0) + le32(1836 * K) + le32(1584 * K) + le32(0) + bytes(44)
h += le16(2) + le32(layers) + le16(10) + le16(2) + le32(0) + le32(316) + le32(bitmaps) + le16(0)
h += le16(10) + le32(3 * K) + le16(0x0C00) + le16(0x100) + le16(5)
h += bytes(10) + le16(1) + bytes(8) + le16(1) + le16(0) + le16(1) + le16(1) + bytes(12) + le16(-1) + le16(2)
h += bytes(48) + le32(0) + le32(0) + bytes(8) + le32(palette) + le32(patterns) + le32(0)
assert len(h) == 316

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
folder = os.path.join(root, 'fuzz', 'corpus', 'osv')
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, 'drawing'), 'wb') as f:
    f.write(h + body)
