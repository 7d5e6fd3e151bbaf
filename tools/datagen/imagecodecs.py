"""Minimal image writers for the bundled data: PNG, BMP, GIF and baseline JPEG.

Standard library only, so the generator runs on any developer machine. Images are
lists of rows, each row a list of (r, g, b, a) tuples with 0..255 components.
Every writer is deterministic: the same pixels always give the same bytes.
"""

import math
import struct
import zlib


# ---------------------------------------------------------------- PNG

def _png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def encode_png(pixels, alpha=True):
    """8-bit RGBA (or RGB when alpha is False) PNG; each row takes the filter with the
    smallest sum of absolute differences, the usual heuristic that keeps icons small."""
    height = len(pixels)
    width = len(pixels[0])
    bpp = 4 if alpha else 3
    raw = bytearray()
    prev = bytearray(width * bpp)
    for row in pixels:
        cur = bytearray()
        for px in row:
            cur.extend(px[:bpp])
        candidates = []
        for ftype in range(5):
            out = bytearray(len(cur))
            for i, v in enumerate(cur):
                left = cur[i - bpp] if i >= bpp else 0
                up = prev[i]
                upleft = prev[i - bpp] if i >= bpp else 0
                if ftype == 0:
                    pred = 0
                elif ftype == 1:
                    pred = left
                elif ftype == 2:
                    pred = up
                elif ftype == 3:
                    pred = (left + up) >> 1
                else:
                    pred = _paeth(left, up, upleft)
                out[i] = (v - pred) & 0xFF
            score = sum(b if b < 128 else 256 - b for b in out)
            candidates.append((score, ftype, out))
        score, ftype, out = min(candidates, key=lambda c: (c[0], c[1]))
        raw.append(ftype)
        raw.extend(out)
        prev = cur
    color_type = 6 if alpha else 2
    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", ihdr)
            + _png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _png_chunk(b"IEND", b""))


def png_size(data):
    """(width, height) from a PNG's IHDR, or None when the data is not a PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def decode_png(data):
    """Decodes the 8-bit RGB/RGBA non-interlaced PNGs that encode_png writes; used by the
    self-check to prove that every written picture reads back."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    idat = bytearray()
    width = height = ctype = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("PNG chunk CRC mismatch")
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unsupported PNG layout")
        elif kind == b"IDAT":
            idat.extend(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(bytes(idat))
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ValueError("PNG data size mismatch")
    rows = []
    prev = bytearray(stride)
    for y in range(height):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            upleft = prev[i - bpp] if i >= bpp else 0
            pred = (0, left, up, (left + up) >> 1, _paeth(left, up, upleft))[ftype]
            line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * bpp:(x + 1) * bpp]) + ((255,) if bpp == 3 else ())
                     for x in range(width)])
        prev = line
    return rows


# ---------------------------------------------------------------- BMP

def encode_bmp(pixels, background=(255, 255, 255)):
    """24-bit bottom-up BI_RGB bitmap; alpha is flattened onto the background."""
    height = len(pixels)
    width = len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b, a in (flatten(px, background) for px in row):
            line.extend((b, g, r))
        line.extend(b"\0" * (stride - len(line)))
        body.extend(line)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def flatten(px, background):
    r, g, b, a = px
    if a == 255:
        return px
    k = a / 255.0
    return (int(round(r * k + background[0] * (1 - k))), int(round(g * k + background[1] * (1 - k))),
            int(round(b * k + background[2] * (1 - k))), 255)


# ---------------------------------------------------------------- GIF

def _median_cut(colors, count):
    """Palette of at most `count` colours by median cut over the distinct colours,
    each weighted by how many pixels use it."""
    boxes = [list(colors.items())]
    while len(boxes) < count:
        best = None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
            span = max(spans)
            if best is None or span > best[0]:
                best = (span, i, spans.index(span))
        if best is None or best[0] == 0:
            break
        _, i, axis = best
        box = sorted(boxes.pop(i), key=lambda c: (c[0][axis], c[0]))
        total = sum(w for _, w in box)
        acc = 0
        cut = 1
        for j, (_, w) in enumerate(box):
            acc += w
            if acc * 2 >= total:
                cut = max(1, min(len(box) - 1, j + 1))
                break
        boxes.insert(i, box[cut:])
        boxes.insert(i, box[:cut])
    palette = []
    for box in boxes:
        total = sum(w for _, w in box)
        palette.append(tuple(int(round(sum(c[k] * w for c, w in box) / total)) for k in range(3)))
    return palette


def _lzw_gif(indices, min_code_size=8):
    clear = 1 << min_code_size
    eoi = clear + 1
    out = bytearray()
    bitbuf = 0
    bitcount = 0

    def emit(code, size):
        nonlocal bitbuf, bitcount
        bitbuf |= code << bitcount
        bitcount += size
        while bitcount >= 8:
            out.append(bitbuf & 0xFF)
            bitbuf >>= 8
            bitcount -= 8

    code_size = min_code_size + 1
    table = {}
    next_code = eoi + 1
    emit(clear, code_size)
    w = indices[0]
    for k in indices[1:]:
        key = (w, k)
        if key in table:
            w = table[key]
            continue
        emit(w, code_size)
        if next_code >= 4095:
            # Table full: start afresh, as decoders expect a clear before code 4096.
            emit(clear, code_size)
            table = {}
            next_code = eoi + 1
            code_size = min_code_size + 1
        else:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        w = k
    emit(w, code_size)
    emit(eoi, code_size)
    if bitcount:
        out.append(bitbuf & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks.append(len(chunk))
        blocks.extend(chunk)
    blocks.append(0)
    return bytes(blocks)


def encode_gif(pixels, background=(255, 255, 255)):
    """GIF89a with a 256-colour median-cut palette, opaque (flattened on the background)."""
    height = len(pixels)
    width = len(pixels[0])
    flat = [flatten(px, background)[:3] for row in pixels for px in row]
    counts = {}
    for c in flat:
        counts[c] = counts.get(c, 0) + 1
    palette = list(counts) if len(counts) <= 256 else _median_cut(counts, 256)
    cache = {}

    def nearest(c):
        idx = cache.get(c)
        if idx is None:
            idx = min(range(len(palette)),
                      key=lambda i: (palette[i][0] - c[0]) ** 2 * 3 + (palette[i][1] - c[1]) ** 2 * 4
                      + (palette[i][2] - c[2]) ** 2 * 2)
            cache[c] = idx
        return idx

    indices = [nearest(c) for c in flat]
    palette = palette + [(0, 0, 0)] * (256 - len(palette))
    header = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    table = bytes(v for c in palette for v in c)
    image = b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    return header + table + image + bytes([8]) + _lzw_gif(indices) + b"\x3B"


# ---------------------------------------------------------------- JPEG (baseline, 4:4:4)

_ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20,
           13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59,
           52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]

_Q_LUMA = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56,
           14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113,
           92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
_Q_CHROMA = ([17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99,
              47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32)

# Typical Huffman tables (the ones every baseline decoder has seen): counts per length 1..16, symbols.
_DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
_DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
_AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728"
    "292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788"
    "898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9da"
    "e1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
_AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a"
    "262728292a35363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485"
    "868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7"
    "d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa"))


def _huff_codes(table):
    counts, symbols = table
    assert sum(counts) == len(symbols)
    codes = {}
    code = 0
    k = 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def _scaled_table(base, quality):
    scale = 5000 / quality if quality < 50 else 200 - quality * 2
    return [max(1, min(255, int((q * scale + 50) // 100))) for q in base]


_COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1.0) / 2
         for x in range(8)] for u in range(8)]


def _fdct(block):
    tmp = [[sum(_COS[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
    return [sum(_COS[v][y] * tmp[y][u] for y in range(8)) for v in range(8) for u in range(8)]


class _BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def write(self, code, length):
        self.acc = (self.acc << length) | code
        self.n += length
        while self.n >= 8:
            byte = (self.acc >> (self.n - 8)) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)  # byte stuffing
            self.n -= 8
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.write((1 << (8 - self.n)) - 1, 8 - self.n)


def _magnitude(v):
    if v == 0:
        return 0, 0
    size = abs(v).bit_length()
    return size, (v if v > 0 else v + (1 << size) - 1)


def encode_jpeg(pixels, quality=90, background=(255, 255, 255)):
    """Baseline sequential JFIF, 4:4:4 sampling, typical Huffman tables."""
    height = len(pixels)
    width = len(pixels[0])
    qt = [_scaled_table(_Q_LUMA, quality), _scaled_table(_Q_CHROMA, quality)]
    dc = [_huff_codes(_DC_LUMA), _huff_codes(_DC_CHROMA)]
    ac = [_huff_codes(_AC_LUMA), _huff_codes(_AC_CHROMA)]
    ycc = []
    for row in pixels:
        line = []
        for px in row:
            r, g, b, _ = flatten(px, background)
            line.append((0.299 * r + 0.587 * g + 0.114 * b,
                         -0.168736 * r - 0.331264 * g + 0.5 * b + 128,
                         0.5 * r - 0.418688 * g - 0.081312 * b + 128))
        ycc.append(line)
    bits = _BitWriter()
    pred = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for comp in range(3):
                t = 0 if comp == 0 else 1
                block = [ycc[min(by + y, height - 1)][min(bx + x, width - 1)][comp] - 128
                         for y in range(8) for x in range(8)]
                coef = _fdct(block)
                q = [int(round(coef[_ZIGZAG[k]] / qt[t][_ZIGZAG[k]])) for k in range(64)]
                diff = q[0] - pred[comp]
                pred[comp] = q[0]
                size, val = _magnitude(diff)
                bits.write(*dc[t][size])
                if size:
                    bits.write(val, size)
                run = 0
                for k in range(1, 64):
                    if q[k] == 0:
                        run += 1
                        continue
                    while run > 15:
                        bits.write(*ac[t][0xF0])
                        run -= 16
                    size, val = _magnitude(q[k])
                    bits.write(*ac[t][(run << 4) | size])
                    bits.write(val, size)
                    run = 0
                if run:
                    bits.write(*ac[t][0x00])
    bits.flush()

    def segment(marker, payload):
        return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload

    out = bytearray(b"\xFF\xD8")
    out += segment(0xE0, b"JFIF\0" + bytes([1, 1, 0]) + struct.pack(">HH", 72, 72) + b"\0\0")
    for t in range(2):
        out += segment(0xDB, bytes([t]) + bytes(qt[t][_ZIGZAG[k]] for k in range(64)))
    out += segment(0xC0, bytes([8]) + struct.pack(">HH", height, width) + bytes([3])
                   + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    for cls, idx, table in ((0, 0, _DC_LUMA), (1, 0, _AC_LUMA), (0, 1, _DC_CHROMA), (1, 1, _AC_CHROMA)):
        out += segment(0xC4, bytes([(cls << 4) | idx]) + bytes(table[0]) + bytes(table[1]))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    out += bits.out
    out += b"\xFF\xD9"
    return bytes(out)


def image_format(data):
    """Format by content, with the signatures the program's loader looks for."""
    if data[:2] == b"BM":
        return "BMP"
    if data[:3] == b"\xFF\xD8\xFF":
        return "JPEG"
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return "PNG"
    if data[:6] in (b"GIF87a", b"GIF89a"):
        return "GIF"
    return None


def image_size(data):
    """(width, height) of a BMP, JPEG, PNG or GIF from its header."""
    fmt = image_format(data)
    if fmt == "PNG":
        return png_size(data)
    if fmt == "BMP":
        w, h = struct.unpack("<ii", data[18:26])
        return w, abs(h)
    if fmt == "GIF":
        return struct.unpack("<HH", data[6:10])
    if fmt == "JPEG":
        pos = 2
        while pos + 4 <= len(data):
            if data[pos] != 0xFF:
                return None
            marker = data[pos + 1]
            (length,) = struct.unpack(">H", data[pos + 2:pos + 4])
            if marker in (0xC0, 0xC1, 0xC2):
                h, w = struct.unpack(">HH", data[pos + 5:pos + 9])
                return w, h
            pos += 2 + length
    return None


def decode_gif(data):
    """Decodes a single-image, non-interlaced GIF with a global colour table (what encode_gif
    writes) into rows of (r, g, b, 255); used by the self-check."""
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("not a GIF")
    width, height, flags = struct.unpack("<HHB", data[6:11])
    pos = 13
    palette = []
    if flags & 0x80:
        n = 2 << (flags & 7)
        palette = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
        pos += 3 * n
    while data[pos] == 0x21:  # extensions
        pos += 2
        while data[pos]:
            pos += data[pos] + 1
        pos += 1
    if data[pos] != 0x2C:
        raise ValueError("GIF image descriptor missing")
    x, y, w, h, iflags = struct.unpack("<HHHHB", data[pos + 1:pos + 10])
    if (x, y, w, h) != (0, 0, width, height) or iflags & 0xC0:
        raise ValueError("unsupported GIF layout")
    pos += 10
    min_size = data[pos]
    pos += 1
    stream = bytearray()
    while data[pos]:
        stream.extend(data[pos + 1:pos + 1 + data[pos]])
        pos += data[pos] + 1
    if data[pos + 1:pos + 2] != b"\x3B":
        raise ValueError("GIF trailer missing")
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out = []
    bitpos = 0
    size = min_size + 1
    table = None
    prev = None
    total_bits = len(stream) * 8
    while bitpos + size <= total_bits:
        code = 0
        for i in range(size):
            if stream[(bitpos + i) >> 3] & (1 << ((bitpos + i) & 7)):
                code |= 1 << i
        bitpos += size
        if code == clear:
            table = [[i] for i in range(clear)] + [None, None]
            size = min_size + 1
            prev = None
            continue
        if code == eoi:
            break
        if prev is None:
            entry = table[code]
        elif code < len(table):
            entry = table[code]
            table.append(prev + entry[:1])
        elif code == len(table):
            entry = prev + prev[:1]
            table.append(entry)
        else:
            raise ValueError("GIF LZW code out of range")
        out.extend(entry)
        prev = entry
        if len(table) == (1 << size) and size < 12:
            size += 1
    if len(out) != width * height:
        raise ValueError("GIF pixel count mismatch: %d" % len(out))
    return [[palette[out[r * width + c]] + (255,) for c in range(width)] for r in range(height)]


def decode_bmp(data):
    """24-bit BI_RGB bitmaps (what encode_bmp writes) into rows of (r, g, b, 255)."""
    if data[:2] != b"BM":
        raise ValueError("not a BMP")
    offset = struct.unpack("<I", data[10:14])[0]
    width, height, planes, bpp, comp = struct.unpack("<iiHHI", data[18:34])
    if bpp != 24 or comp != 0:
        raise ValueError("unsupported BMP layout")
    stride = (width * 3 + 3) & ~3
    rows = []
    for r in range(abs(height)):
        line = data[offset + r * stride:offset + r * stride + width * 3]
        if len(line) != width * 3:
            raise ValueError("BMP data truncated")
        rows.append([(line[3 * c + 2], line[3 * c + 1], line[3 * c], 255) for c in range(width)])
    return rows[::-1] if height > 0 else rows


def check_jpeg(data):
    """Structural check of a baseline JPEG: segments well formed, one frame, one scan, EOI."""
    if data[:2] != b"\xFF\xD8" or data[-2:] != b"\xFF\xD9":
        raise ValueError("JPEG SOI/EOI missing")
    pos = 2
    seen = set()
    while True:
        if data[pos] != 0xFF:
            raise ValueError("JPEG segment marker expected")
        marker = data[pos + 1]
        (length,) = struct.unpack(">H", data[pos + 2:pos + 4])
        seen.add(marker)
        pos += 2 + length
        if marker == 0xDA:
            break
    scan = data[pos:-2]
    i = 0
    while True:
        i = scan.find(b"\xFF", i)
        if i < 0:
            break
        if scan[i + 1] != 0 and not 0xD0 <= scan[i + 1] <= 0xD7:
            raise ValueError("JPEG marker inside entropy-coded data")
        i += 2
    if not {0xDB, 0xC0, 0xC4} <= seen:
        raise ValueError("JPEG tables or frame header missing")
    return image_size(data)
