#!/usr/bin/env python3
# Writes fuzz/corpus/vq60/: small .vq60 drawings built field by field from
# the layout (960-byte header, 25-slot directory, section bodies, one layer
# block): "objects" holds a group record with two member lines, a hatch
# with information strings, a rectangle, a poly spline, a text of two runs
# and a bitmap of a 32-bit item, with a palette, field names, a font table
# and a report; "dimensions" an aligned linear dimension, a diameter and an
# angular dimension; "empty" a drawing of one empty layer.
import os
import struct


def u8(v):
    return struct.pack('>B', v & 0xFF)


def u16(v):
    return struct.pack('>H', v & 0xFFFF)


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def u64(v):
    return struct.pack('>Q', v & 0xFFFFFFFFFFFFFFFF)


def f32(v):
    return struct.pack('>f', v)


def f64(v):
    return struct.pack('>d', v)


def s(text):
    b = text.encode('latin-1')
    return u32(len(b)) + b


def ddb(y, x, kind=0x81):
    return f64(y) + f64(x) + f64(0) + u32(0) + u8(kind) + u8(0) + u16(0)


def color(r, g, b, a, kind, index=0):
    return f32(r) + f32(g) + f32(b) + f32(a) + u32(kind) + u32(index) + u32(0)


def head(typ, oid, parent, flags, info=False, rotation=0.0):
    r = u32(typ) + u32(0) + u32(0) + f64(0) * 3
    r += u64(oid) + u64(parent) + u64(0) + u32(0) + u64(1 if info else 0) + f64(rotation)
    r += color(0, 0, 0, 1, 1) + f64(1) + u8(0) + u8(0) + u32(1) + bytes(16) + u32(0)
    return r + u32(flags) + u32(0) + u64(0) + u32(0) + u32(0)


def fill():
    return color(1, 0, 0, 1, 1) + u8(0) + u32(0) + u8(0) + u16(0)


def line(oid, parent, x0, y0, x1, y1):
    return head(1, oid, parent, 0x20) + u16(0) + f64(0) + ddb(y0, x0) + ddb(y1, x1) + u16(0) + u32(0) + u64(0)


def objects():
    recs = []
    recs.append(head(51, 10, 0, 0x20) + u64(2) + u64(11) + u64(12) + u64(0) + u64(0))
    recs.append(line(11, 10, 0, 0, 28, 0))
    recs.append(line(12, 10, 0, 28, 0, 56))
    hatch = head(61, 13, 0, 0, True) + fill() + u8(1) + u64(1) + ddb(0, 0) + u64(0) + u8(0) + u16(0) + u32(0)
    hatch += b''.join(s(t) for t in 'abcde') + u64(0)
    recs.append(hatch)
    rect = head(9, 14, 0, 0x28, True) + fill() + ddb(0, 0) + ddb(0, 100) + ddb(50, 100) + ddb(50, 0) + u64(0)
    rect += b''.join(s(t) for t in ['Tisch', '', '', '4', '']) + u64(0)
    recs.append(rect)
    recs.append(head(14, 15, 0, 0x20) + fill() + u8(1) + u64(3) + ddb(0, 0) + ddb(0, 100) + ddb(50, 50) + u64(0))
    text = 'ab\rcd'
    t = head(40, 16, 0, 0x400) + fill() + u32(0) + f64(0) * 4 + u8(1) + u8(0) + f64(0) + u32(-2) + u16(1)
    t += f64(0) * 8 + u64(len(text))
    t += ddb(0, 0, 0) + ddb(0, 100, 0) + ddb(50, 100, 0) + ddb(50, 0, 0) + text.encode('latin-1')
    t += u64(2)
    for start, font, style in [(0, 0, 0), (3, 1, 1)]:
        t += u32(start) + u16(12) + u16(9) + u16(font) + u8(style) + u8(0) + u16(9) + u16(0xFF00) + u16(0) + u16(0)
    t += u64(0) + u16(0) + u64(0)
    recs.append(t)
    recs.append(head(48, 17, 0, 0) + fill() + ddb(0, 0, 0) + ddb(0, 20, 0) + ddb(20, 20, 0) + ddb(20, 0, 0)
                + u16(0) + u16(0) + u16(2) + u16(2) + u32(0) + f32(0) + u64(0) + u64(0))
    return recs


def assoc_dim(typ, oid, rotation, label_shown, value, label):
    r = head(typ, oid, 0, 0, False, rotation) + fill() + u16(0x302) + u32(0) + u32(12) + f64(0)
    r += u16(0) + u8(1) + u8(0) + u8(1) + u8(label_shown) + u8(0) + u8(0) + u16(0) * 4 + f64(0) * 2 + u64(0) * 2
    r += u16(0) + u16(0) + u32(0) + f64(2) * 5 + u32(50) + u32(50) + f64(3) * 3
    r += bytes(64) + s(value) + s('') + s('') + u64(0) + u32(0) + s(label)
    return r


def dimensions():
    recs = []
    points = [(0, 0), (40, 0), (20, 10), (0, 2), (0, 12), (40, 2), (40, 12), (0, 10), (40, 10), (40, 10),
              (30, 10), (30, 10), (20, 10)]
    recs.append(assoc_dim(83, 21, 30.0, 1, '40', 'Achse') + b''.join(ddb(y, x) for x, y in points)
                + u32(0) + f64(0) + f64(0) + u64(0) + u64(0))
    radial = [(60, 60), (60, 60), (75, 70), (0, 0), (0, 0), (0, 0), (0, 0), (50, 60), (70, 60), (70, 60),
              (75, 70), (75, 70), (80, 70)]
    recs.append(assoc_dim(86, 22, 0.0, 0, '20', '') + b''.join(ddb(y, x) for x, y in radial)
                + u32(0) + f64(0) + f64(0) + u64(0) + u64(0))
    angular = [(130, 100), (100, 70), (0, 0), (0, 0), (125, 80), (0, 0), (100, 100), (0, 0), (0, 0), (0, 0), (0, 0)]
    kinds = [0x81, 0x81, 0, 0, 0x81, 0, 0x91, 0, 0, 0, 0]
    recs.append(assoc_dim(88, 23, 0.0, 0, '90', '') + b''.join(ddb(y, x, k) for (x, y), k in zip(angular, kinds))
                + f64(30) + f64(0) + f64(90) + u16(4) + f64(0) * 2 + u16(0) + f64(0) + u64(0) + u64(0))
    return recs


def drawing(recs, extras):
    header = b'VQ60' + u16(0x3230) + u16(7) + u32(0x79656B2F)
    header += u16(0) + u16(0) + u16(792) + u16(612) + u16(1) + u16(1)
    header += u16(0x4404) + u16(2) + u16(0) + u16(1) + u16(72) + u16(72) + u16(4) + u16(4)
    header += bytes(960 - len(header))
    data = bytearray(header + bytes(200))

    def section(slot, body):
        at = len(data)
        data.extend(body)
        if slot:
            data[slot:slot + 8] = u32(at) + u32(len(body))
        return at

    for slot, body in extras(section):
        section(slot, body)
    block = u64(len(recs)) + b''.join(recs)
    at = section(0, block)
    name = b'Plan'
    table = u32(1) + u64(len(recs)) + u64(at) + u64(len(block)) + bytes(28) + u32(1) + u32(6)
    table += u32(1) + u32(1) + u32(0) + u16(0x3E) + u32(len(name)) + name
    section(968, table)
    return bytes(data)


def full_extras(section):
    pixels = u32(16) + u16(0x8008) + u16(0) + u16(0) + u16(2) + u16(2)
    pixels += u16(0) + u16(0) + u32(0) + u32(0x480000) * 2 + u16(16) + u16(32) + u16(3) + u16(8) + u32(0) * 3
    pixels += bytes([255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 10, 20, 30])
    at = section(0, pixels)
    yield 992, u32(1) + u32(at) + u32(len(pixels)) + u16(1) + u8(1) + u8(0)
    yield 976, s('Preis') + s('') + s('') + s('Farbe')
    yield 1008, u64(8 + 32) + u16(2) + bytes(14) + u16(0xFFFF) + u16(0) + u16(0x8080) + u16(2) + bytes(8) \
        + u16(0) + u16(0x1111) + u16(0) + u16(2) + bytes(8)
    yield 1072, u32(2) + u16(0) + u8(5) + b'Arial' + u16(1) + u8(9) + b'Helvetica'
    report = u16(0) + s('Rooms') + bytes(52) + u16(0) + b''.join(u16(w) for w in [10, 20, 30, 40, 50, 60])
    report += u16(0) + u16(3) + u32(0) + u16(0) + u32(0) + u8(0) + u16(0) + u16(0) + bytes(32) + u32(0) + u32(0)
    report += u32(3) + u8(0) + u8(0) + u16(0) + u32(0) + u8(0) + u8(1) + u16(0) + u32(0) + u8(0) + u8(2) + u16(0) + u32(0)
    report += u32(0) + u32(0) + u16(0) + u8(0) + u8(0) + bytes([1, 2, 0, 0, 0, 0]) + u16(0) + bytes(28)
    report += b''.join(s(c) for c in 'ABCDEF')
    report += u32(0) + u16(0) + u8(0) + u8(0) + b''.join(u16(c) for c in [1, 2, 3, 4, 5, 128])
    yield 1032, u32(1) + u16(1) + report


root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
folder = os.path.join(root, 'fuzz', 'corpus', 'vq60')
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, 'objects'), 'wb') as f:
    f.write(drawing(objects(), full_extras))
with open(os.path.join(folder, 'dimensions'), 'wb') as f:
    f.write(drawing(dimensions(), lambda section: iter(())))
with open(os.path.join(folder, 'empty'), 'wb') as f:
    f.write(drawing([], lambda section: iter(())))
