#!/usr/bin/env python3
# Writes the WordPerfect graphics fixtures of this folder by hand from the record
# layout (no program of the system writes version-1 files). Run in this folder.
import struct


def rec(kind, data):
    n = len(data)
    if n < 255:
        head = bytes([kind, n])
    elif n < 0x8000:
        head = bytes([kind, 255]) + struct.pack('<H', n)
    else:
        head = bytes([kind, 255]) + struct.pack('<HH', 0x8000 | (n >> 16), n & 0xFFFF)
    return head + data


def w(*values):
    return struct.pack('<%dh' % len(values), *values)


def wpg(records, encrypted=0):
    head = b'\xffWPC' + struct.pack('<I', 16) + bytes([1, 22, 1, 0]) + struct.pack('<HH', encrypted, 0)
    return head + b''.join(records) + rec(16, b'')


START = rec(15, bytes([1, 0]) + w(2400, 2400))
# Entries 1 to 3 of the palette become red, green and blue.
PALETTE = rec(14, w(1, 3) + bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
# The same from entry 0 (black) for the bitmaps; the two-colour one black and 15 whites.
PALETTE0 = rec(14, w(0, 4) + bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]))
MONO = rec(14, w(0, 16) + bytes(3) + bytes([255] * 45))


def text_attrs(font, colour):
    return rec(13, w(100, 240) + bytes(10) + w(font) + bytes(3) + bytes([colour]) + w(0))


def shapes():
    return wpg([
        START, PALETTE,
        rec(2, bytes([1, 1]) + w(12)),             # solid red line, 10 mils
        rec(1, bytes([1, 2])),                     # solid green fill
        rec(5, w(120, 2280, 1200, 1200)),          # line
        rec(6, w(3, 120, 120, 600, 600, 1200, 120)),  # polyline
        rec(7, w(1320, 1320, 960, 960)),           # rectangle: corner, width, height
        rec(1, bytes([1, 3])),                     # solid blue fill
        rec(8, w(3, 1320, 120, 2280, 120, 1800, 960)),  # polygon of three points
        rec(9, w(600, 1800, 480, 240, 0, 0, 360, 0)),   # ellipse
    ])


def text():
    return wpg([
        START, PALETTE,
        text_attrs(0x1150, 1), rec(12, w(5, 120, 1200) + b'Helvo'),
        text_attrs(0x0D50, 3), rec(12, w(4, 120, 600) + b'Cour'),
        text_attrs(0x1234, 2), rec(12, w(3, 120, 240) + b'Odd'),
    ])


def rle(rows):
    # Each row as one literal run.
    out = b''
    for r in rows:
        out += bytes([len(r)]) + bytes(r)
    return out


def bitmap8():
    # 6 x 4 pixels of palette entries: a literal row, a run row, repeated rows.
    data = bytes([6, 0, 1, 2, 3, 1, 0]) + bytes([0x86, 2]) + bytes([0, 2])
    return wpg([START, PALETTE0, rec(11, w(6, 4, 8, 75, 75) + data)])


def bitmap1():
    # 20 x 3 pixels, rows of 3 bytes: 0xFF runs, literals and a row repeat.
    data = bytes([0x80, 3]) + bytes([3, 0xF0, 0x0F, 0xA0]) + bytes([0, 1])
    return wpg([START, MONO, rec(11, w(20, 3, 1, 75, 75) + data)])


def bitmap4():
    data = bytes([3, 0x01, 0x23, 0x30]) + bytes([0x83, 0x12])
    return wpg([START, PALETTE0, rec(11, w(5, 2, 4, 75, 75) + data)])


for name, data in [('shapes.wpg', shapes()), ('text.wpg', text()), ('bitmap8.wpg', bitmap8()),
                   ('bitmap1.wpg', bitmap1()), ('bitmap4.wpg', bitmap4())]:
    with open(name, 'wb') as f:
        f.write(data)
