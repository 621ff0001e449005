#!/usr/bin/env python3
"""Reads a PNG the desktop tool saved (8-bit RGB or RGBA, not interlaced).

  pixels.py FILE X0 Y0 X1 Y1   the number of colours in the box
  pixels.py FILE X Y           the pixel at the point as RRGGBB
"""
import struct
import sys
import zlib


def load(path):
    data = open(path, 'rb').read()
    offset, idat = 8, b''
    while offset < len(data):
        length, = struct.unpack('>I', data[offset:offset + 4])
        kind = data[offset + 4:offset + 8]
        body = data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b'IHDR':
            width, height, _, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT':
            idat += body
    raw = zlib.decompress(idat)
    step = {2: 3, 6: 4}[colour]
    stride = width * step
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return lambda x, y: tuple(rows[y][x * step:x * step + 3])


pixel = load(sys.argv[1])
numbers = [int(n) for n in sys.argv[2:]]
if len(numbers) == 2:
    print('%02X%02X%02X' % pixel(*numbers))
else:
    x0, y0, x1, y1 = numbers
    print(len({pixel(x, y) for x in range(x0, x1) for y in range(y0, y1)}))
