#!/usr/bin/env python3
"""Makes a clean gnuplot PNG look scanned, in place: the scanner's optics blur
it a little ([1 2 1] / 4 each way) and its sensor adds noise (+-5 grey levels,
from a fixed seed, so the pictures come out the same each run). Standard
library only: reads 8-bit RGB or RGBA PNG, writes 8-bit grey PNG (the charts
are black, grey and white, and grey keeps the files small)."""
import random, struct, sys, zlib

def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat = 8, b''
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', chunk[:10])
            assert depth == 8 and colour in (2, 6), 'only 8-bit RGB or RGBA'
        elif kind == b'IDAT':
            idat += chunk
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    # RGB channels of each pixel, alpha dropped (gnuplot's pictures are opaque).
    return width, height, [[tuple(r[x * bpp:x * bpp + 3]) for x in range(width)] for r in rows]

def write_png(path, width, height, pixels):
    raw = b''.join(b'\x00' + bytes(row) for row in pixels)
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def scanify(path, seed):
    width, height, pixels = read_png(path)
    def blur(get, n):
        return [(get(max(i - 1, 0)) + 2 * get(i) + get(min(i + 1, n - 1))) / 4 for i in range(n)]
    plane = [[sum(p) / 3 for p in row] for row in pixels]
    plane = [blur(lambda x: row[x], width) for row in plane]
    cols = [blur(lambda y: plane[y][x], height) for x in range(width)]
    rnd = random.Random(seed)
    result = [[max(0, min(255, round(cols[x][y]) + rnd.randint(-5, 5))) for x in range(width)]
              for y in range(height)]
    write_png(path, width, height, result)

if __name__ == '__main__':
    scanify(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)
