"""A small anti-aliased vector renderer for the LED pictures, tag images and colour-bin charts.

Shapes are signed distance functions (negative inside); a pixel's coverage is taken from the
distance at its centre, which gives clean one-pixel anti-aliasing without supersampling.
"""

import math

# ---------------------------------------------------------------- canvas


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        bg = tuple(c / 255.0 for c in background)
        self.px = [[list(bg) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, color, coverage):
        """Source-over with straight alpha; color components 0..1."""
        r, g, b, a = color
        a *= coverage
        if a <= 0:
            return
        dst = self.px[y][x]
        out_a = a + dst[3] * (1 - a)
        if out_a <= 0:
            return
        k = dst[3] * (1 - a)
        dst[0] = (r * a + dst[0] * k) / out_a
        dst[1] = (g * a + dst[1] * k) / out_a
        dst[2] = (b * a + dst[2] * k) / out_a
        dst[3] = out_a

    def fill(self, sdf, color, bbox=None, softness=1.0):
        """Fills the shape; color is an (r, g, b[, a]) tuple of 0..255 values or a function
        (x, y) -> such a tuple, evaluated per pixel (gradients)."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.width, self.height)
        x0 = max(0, int(math.floor(x0)) - 1)
        y0 = max(0, int(math.floor(y0)) - 1)
        x1 = min(self.width, int(math.ceil(x1)) + 1)
        y1 = min(self.height, int(math.ceil(y1)) + 1)
        fixed = None if callable(color) else _norm(color)
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                d = sdf(cx, cy)
                cov = 0.5 - d / softness
                if cov <= 0:
                    continue
                if cov > 1:
                    cov = 1.0
                self.blend(x, y, fixed if fixed else _norm(color(cx, cy)), cov)

    def rows(self):
        return [[tuple(int(round(max(0.0, min(1.0, c)) * 255)) for c in p) for p in row] for row in self.px]


def _norm(color):
    if len(color) == 3:
        return (color[0] / 255.0, color[1] / 255.0, color[2] / 255.0, 1.0)
    return (color[0] / 255.0, color[1] / 255.0, color[2] / 255.0, color[3] / 255.0)


# ---------------------------------------------------------------- shapes (signed distance)

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rbox(cx, cy, hw, hh, radius=0.0):
    def sdf(x, y):
        qx = abs(x - cx) - (hw - radius)
        qy = abs(y - cy) - (hh - radius)
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return sdf


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2.0


def segment(ax, ay, bx, by, width):
    def sdf(x, y):
        px, py = x - ax, y - ay
        dx, dy = bx - ax, by - ay
        h = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - dx * h, py - dy * h) - width / 2.0
    return sdf


def polygon(points):
    n = len(points)

    def sdf(x, y):
        d = (x - points[0][0]) ** 2 + (y - points[0][1]) ** 2
        s = 1.0
        j = n - 1
        for i in range(n):
            ex, ey = points[j][0] - points[i][0], points[j][1] - points[i][1]
            wx, wy = x - points[i][0], y - points[i][1]
            h = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            bx, by = wx - ex * h, wy - ey * h
            d = min(d, bx * bx + by * by)
            c1 = y >= points[i][1]
            c2 = y < points[j][1]
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)
    return sdf


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def regular_polygon(cx, cy, r, n, phase=0.0):
    return polygon([(cx + r * math.cos(phase + 2 * math.pi * k / n), cy + r * math.sin(phase + 2 * math.pi * k / n))
                    for k in range(n)])


# ---------------------------------------------------------------- colours and gradients

def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(len(c1)))


def radial(cx, cy, r, inner, outer):
    return lambda x, y: mix(inner, outer, math.hypot(x - cx, y - cy) / r)


def linear(x0, y0, x1, y1, c0, c1):
    dx, dy = x1 - x0, y1 - y0
    den = dx * dx + dy * dy
    return lambda x, y: mix(c0, c1, ((x - x0) * dx + (y - y0) * dy) / den)


# ---------------------------------------------------------------- 5x7 font

_GLYPHS = {
    "A": ".###.#...##...#######...##...##...#", "B": "####.#...##...#####.#...##...#####.",
    "C": ".###.#...##....#....#....#...#.###.", "D": "####.#...##...##...##...##...#####.",
    "E": "######....#....####.#....#....#####", "F": "######....#....####.#....#....#....",
    "G": ".###.#...##....#.####...##...#.####", "H": "#...##...##...#######...##...##...#",
    "I": ".###...#....#....#....#....#...###.", "J": "..###...#....#....#....##..#..##...",
    "K": "#...##..#.#.#..##...#.#..#..#.#...#", "L": "#....#....#....#....#....#....#####",
    "M": "#...###.###.#.##.#.##...##...##...#", "N": "#...##...###..##.#.##..###...##...#",
    "O": ".###.#...##...##...##...##...#.###.", "P": "####.#...##...#####.#....#....#....",
    "Q": ".###.#...##...##...##.#.##..#..##.#", "R": "####.#...##...#####.#.#..#..#.#...#",
    "S": ".#####....#.....###.....#....#####.", "T": "#####..#....#....#....#....#....#..",
    "U": "#...##...##...##...##...##...#.###.", "V": "#...##...##...##...##...#.#.#...#..",
    "W": "#...##...##...##.#.##.#.##.#.#.#.#.", "X": "#...##...#.#.#...#...#.#.#...##...#",
    "Y": "#...##...#.#.#...#....#....#....#..", "Z": "#####....#...#...#...#...#....#####",
    "0": ".###.#...##..###.#.###..##...#.###.", "1": "..#...##....#....#....#....#...###.",
    "2": ".###.#...#....#...#...#...#...#####", "3": "####.....#....#.###.....#....#####.",
    "4": "...#...##..#.#.#..#.#####...#....#.", "5": "######....####.....#....##...#.###.",
    "6": "..##..#...#....####.#...##...#.###.", "7": "#####....#...#...#...#....#....#...",
    "8": ".###.#...##...#.###.#...##...#.###.", "9": ".###.#...##...#.####....#...#..##..",
    "-": "...............#####...............", "+": ".......#....#..#####..#....#.......",
    ".": ".........................##....##..", " ": "",
    "/": "....#....#...#...#...#...#....#....",
}


def text_width(text, scale=1):
    w = 0
    for ch in text:
        w += (3 if ch == " " else 6) * scale
    return max(0, w - scale)


def draw_text(canvas, x, y, text, color, scale=1):
    """Draws text with its top-left corner at (x, y); returns the x after it."""
    col = _norm(color)
    for ch in text.upper():
        glyph = _GLYPHS.get(ch)
        if glyph is None:
            raise KeyError("no glyph for %r" % ch)
        if ch == " ":
            x += 3 * scale
            continue
        for gy in range(7):
            for gx in range(5):
                if glyph[gy * 5 + gx] == "#":
                    for sy in range(scale):
                        for sx in range(scale):
                            px, py = x + gx * scale + sx, y + gy * scale + sy
                            if 0 <= px < canvas.width and 0 <= py < canvas.height:
                                canvas.blend(px, py, col, 1.0)
        x += 6 * scale
    return x
