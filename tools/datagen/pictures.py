"""LED pictures, tag images and colour-bin charts for the bundled library."""

import math

from drawing import (Canvas, circle, rbox, ring, segment, polygon, subtract, union, regular_polygon,
                     radial, linear, mix, draw_text, text_width)

SIZE = 96

PHOSPHOR = {
    "cw": (247, 232, 140), "nw": (246, 214, 104), "ww": (240, 180, 72),
}
DIE = {
    "red": (222, 36, 36), "amber": (250, 150, 20), "green": (30, 205, 95), "blue": (40, 110, 235),
    "royal": (56, 48, 210), "deepred": (165, 8, 34), "ir": (64, 52, 66), "uv": (150, 96, 210),
}
GOLD = (214, 178, 62)
SILVER = (196, 198, 204)
CERAMIC_WHITE = (238, 237, 230)
CERAMIC_DARK = (62, 62, 66)
PLASTIC = (250, 250, 248)
OUTLINE = (150, 150, 156)
SUBSTRATE = (186, 190, 196)


def _light(c, k):
    return mix(c, (255, 255, 255), k)


def _dark(c, k):
    return mix(c, (0, 0, 0), k)


def _emitter(canvas, cx, cy, hw, hh, color, radius=1.5, phosphor=True):
    """A die or a phosphor-filled area: gradient fill with a brighter centre."""
    r = max(hw, hh) * 1.3
    canvas.fill(rbox(cx, cy, hw, hh, radius), radial(cx, cy, r, _light(color, 0.35), _dark(color, 0.12)),
                (cx - hw, cy - hh, cx + hw, cy + hh))
    if not phosphor:
        # bond pad and wire on a bare die
        canvas.fill(circle(cx, cy, max(1.2, hw * 0.18)), GOLD + (230,))


def _dome(canvas, cx, cy, r, tint=(225, 235, 245), alpha=70):
    canvas.fill(circle(cx, cy, r), radial(cx - r * 0.3, cy - r * 0.3, r * 1.6, tint + (alpha + 30,), tint + (alpha,)),
                (cx - r, cy - r, cx + r, cy + r))
    canvas.fill(ring(cx, cy, r - 0.6, 1.4), (255, 255, 255, 120), (cx - r, cy - r, cx + r, cy + r))
    # specular highlight
    canvas.fill(subtract(circle(cx - r * 0.28, cy - r * 0.3, r * 0.42), circle(cx - r * 0.12, cy - r * 0.12, r * 0.44)),
                (255, 255, 255, 170), (cx - r, cy - r, cx + r, cy + r))


def _emitter_color(tint):
    return PHOSPHOR.get(tint) or DIE[tint]


def _is_phosphor(tint):
    return tint in PHOSPHOR


def draw_tht(tint, diameter=5, diffused=False):
    c = Canvas(SIZE, SIZE)
    col = _emitter_color(tint)
    w = 38 if diameter == 5 else 28
    cx = SIZE / 2
    top = 8 if diameter == 5 else 20
    flange_y = 62
    # legs, the cathode one shorter
    c.fill(rbox(cx - w * 0.25, 80, 1.6, 18, 0.8), SILVER)
    c.fill(rbox(cx + w * 0.25, 77, 1.6, 15, 0.8), SILVER)
    if diffused:
        lens = _light(col, 0.55) if not _is_phosphor(tint) else (244, 244, 240)
        lens_a = 235
    else:
        lens = _light(col, 0.6) if not _is_phosphor(tint) else (236, 242, 250)
        lens_a = 110 if tint != "ir" else 200
        if tint == "ir":
            lens = (60, 48, 70)
    body = union(circle(cx, top + w / 2, w / 2), rbox(cx, (top + w / 2 + flange_y) / 2, w / 2, (flange_y - top - w / 2) / 2))
    # lead frame inside the lens: post and anvil
    if not diffused:
        c.fill(rbox(cx - w * 0.25, flange_y - 12, 1.6, 12), _dark(SILVER, 0.2))
        c.fill(polygon([(cx + w * 0.12, flange_y - 22), (cx + w * 0.38, flange_y - 22), (cx + w * 0.3, flange_y),
                        (cx + w * 0.2, flange_y)]), _dark(SILVER, 0.25))
        c.fill(rbox(cx + w * 0.25, flange_y - 23, w * 0.2, 2.2, 1), _dark(SILVER, 0.1))
        _emitter(c, cx + w * 0.25, flange_y - 26, 2.6, 2.0, col, 0.8)
        c.fill(segment(cx + w * 0.25, flange_y - 27, cx - w * 0.25, flange_y - 24, 0.8), GOLD)
    c.fill(body, lens + (lens_a,), (cx - w / 2, top, cx + w / 2, flange_y))
    c.fill(lambda x, y: abs(body(x, y) + 0.6) - 0.6, _dark(lens, 0.35) + (200,), (cx - w / 2, top, cx + w / 2, flange_y))
    c.fill(rbox(cx, flange_y + 2, w / 2 + 3, 2.5, 0.8), lens + (min(255, lens_a + 60),))
    c.fill(rbox(cx - w * 0.28, top + w * 0.55, w * 0.06, w * 0.45, w * 0.06), (255, 255, 255, 150))
    return c


def draw_smd(tint, w_mm, h_mm, dies=1, cavity="rect"):
    c = Canvas(SIZE, SIZE)
    scale = 84.0 / max(w_mm, h_mm)
    hw, hh = w_mm * scale / 2, h_mm * scale / 2
    cx = cy = SIZE / 2
    # pads showing at the ends
    c.fill(rbox(cx - hw + 3, cy, 5, hh * 0.7, 1), SILVER)
    c.fill(rbox(cx + hw - 3, cy, 5, hh * 0.7, 1), SILVER)
    c.fill(rbox(cx, cy, hw - 1.2, hh + 0.8, 3.8), OUTLINE)
    c.fill(rbox(cx, cy, hw - 2, hh, 3), PLASTIC)
    c.fill(rbox(cx, cy, hw - 2, hh, 3), linear(0, cy - hh, 0, cy + hh, (255, 255, 255, 0), (0, 0, 0, 28)))
    inset = min(hw, hh) * 0.22
    col = _emitter_color(tint)
    if cavity == "round":
        r = min(hw, hh) - inset
        shape = circle(cx, cy, r)
        box = (cx - r, cy - r, cx + r, cy + r)
    else:
        shape = rbox(cx, cy, hw - 2 - inset, hh - inset, 3)
        box = (cx - hw, cy - hh, cx + hw, cy + hh)
    c.fill(shape, (210, 214, 218), box)
    # dies in the cavity
    die = min(hw, hh) * 0.16
    xs = [cx + (k - (dies - 1) / 2) * die * 3.2 for k in range(dies)]
    for x in xs:
        c.fill(rbox(x, cy, die, die * 0.8, 0.6), (70, 90, 190) if _is_phosphor(tint) else col)
        c.fill(segment(x, cy, x - die * 1.8, cy - die * 1.6, 0.7), GOLD)
    if _is_phosphor(tint):
        c.fill(shape, radial(cx, cy, max(hw, hh), col + (225,), _dark(col, 0.1) + (245,)), box)
    else:
        c.fill(shape, (235, 240, 245, 70), box)
    # cathode mark: a cut corner
    c.fill(polygon([(cx - hw + 2, cy - hh), (cx - hw + 2 + hh * 0.45, cy - hh), (cx - hw + 2, cy - hh + hh * 0.45)]),
           (40, 150, 80))
    return c


def draw_ceramic(tint, base="white", dome=True, dies=(1, 1), size_mm=3.5, flat=False):
    c = Canvas(SIZE, SIZE)
    cx = cy = SIZE / 2
    half = 40 * size_mm / 3.5 if size_mm <= 3.5 else 42
    base_col = CERAMIC_WHITE if base == "white" else CERAMIC_DARK
    c.fill(rbox(cx, cy, half + 0.8, half + 0.8, 3.8), OUTLINE)
    c.fill(rbox(cx, cy, half, half, 3), base_col)
    c.fill(rbox(cx, cy, half, half, 3), linear(cx - half, cy - half, cx + half, cy + half, (255, 255, 255, 40), (0, 0, 0, 40)))
    for sx in (-1, 1):
        for sy in (-1, 1):
            c.fill(rbox(cx + sx * (half - 6), cy + sy * (half - 6), 3.5, 3.5, 1), GOLD)
    c.fill(polygon([(cx - half, cy + half - 10), (cx - half + 10, cy + half), (cx - half, cy + half)]), (40, 150, 80))
    col = _emitter_color(tint)
    nx, ny = dies
    if flat:
        fw = half * 0.62
        c.fill(rbox(cx, cy, fw + 4, fw + 4, 2), (246, 246, 246))
        _emitter(c, cx, cy, fw, fw, col, 1.0)
        return c
    dw = half * (0.26 if nx * ny == 1 else 0.2)
    gap = dw * 2.3
    for i in range(nx):
        for j in range(ny):
            x = cx + (i - (nx - 1) / 2) * gap
            y = cy + (j - (ny - 1) / 2) * gap
            _emitter(c, x, y, dw, dw, col, 1.0, phosphor=_is_phosphor(tint))
    if dome:
        tint = (210, 200, 240) if tint == "uv" else (225, 235, 245)
        _dome(c, cx, cy, half * 0.85, tint)
    return c


def draw_star(tint):
    c = Canvas(SIZE, SIZE)
    cx = cy = SIZE / 2
    board = regular_polygon(cx, cy, 46, 6, math.pi / 6)
    for k in range(6):
        a = math.pi / 6 + k * math.pi / 3
        board = subtract(board, circle(cx + 47 * math.cos(a), cy + 47 * math.sin(a), 8))
    c.fill(lambda x, y: board(x, y) - 0.9, OUTLINE)
    c.fill(board, (236, 236, 232))
    c.fill(board, linear(0, 0, SIZE, SIZE, (255, 255, 255, 30), (0, 0, 0, 30)))
    for k, label in ((0, "+"), (3, "-")):
        a = k * math.pi / 3
        x, y = cx + 32 * math.cos(a), cy + 32 * math.sin(a)
        c.fill(rbox(x, y, 6, 5, 1.5), SILVER)
        draw_text(c, int(x - 2.5), int(y - 3.5), label, (60, 60, 60))
    for k in (1, 2, 4, 5):
        a = k * math.pi / 3
        c.fill(rbox(cx + 30 * math.cos(a), cy + 30 * math.sin(a), 4, 3, 1), SILVER)
    c.fill(circle(cx, cy, 17), CERAMIC_WHITE)
    _emitter(c, cx, cy, 6, 6, _emitter_color(tint), 1.0)
    _dome(c, cx, cy, 15)
    return c


def draw_cob(tint, les=0.55, substrate="square", pads=True):
    c = Canvas(SIZE, SIZE)
    cx = cy = SIZE / 2
    if substrate == "round":
        c.fill(circle(cx, cy, 46), SUBSTRATE)
        c.fill(circle(cx, cy, 46), radial(cx - 15, cy - 15, 80, (255, 255, 255, 50), (0, 0, 0, 30)))
    else:
        sub = rbox(cx, cy, 46, 42 if substrate == "rect" else 46, 4)
        if substrate == "square":
            for sx in (-1, 1):
                for sy in (-1, 1):
                    sub = subtract(sub, circle(cx + sx * 46, cy + sy * 46, 7))
        c.fill(sub, SUBSTRATE)
        c.fill(sub, linear(0, 0, SIZE, SIZE, (255, 255, 255, 45), (0, 0, 0, 35)))
    r = 46 * les
    if pads:
        for sx, label in ((-1, "+"), (1, "-")):
            x, y = cx + sx * (r + (46 - r) / 2 + 1), cy - 30 if substrate != "round" else cy
            if substrate == "round":
                x = cx + sx * (r + (46 - r) / 2)
            c.fill(rbox(x, y, 4.5, 5.5, 1), GOLD)
            draw_text(c, int(x - 2.5), int(y + 7), label, (50, 50, 50))
    c.fill(circle(cx, cy, r + 3), (252, 252, 250))
    col = _emitter_color(tint)
    c.fill(circle(cx, cy, r), radial(cx, cy, r * 1.2, _light(col, 0.3), _dark(col, 0.1)))
    # the die grid under the phosphor
    step = max(4.0, r / 4.5)
    n = int(r / step) + 1
    for i in range(-n, n + 1):
        for j in range(-n, n + 1):
            x, y = cx + i * step, cy + j * step
            if math.hypot(x - cx, y - cy) < r - 2.5:
                c.fill(rbox(x, y, 1.0, 1.0, 0.3), _dark(col, 0.18) + (150,), (x - 2, y - 2, x + 2, y + 2))
    c.fill(ring(cx, cy, r + 1.5, 3), (255, 255, 255))
    return c


def draw_style(style, tint, **kw):
    return {"tht": draw_tht, "smd": draw_smd, "ceramic": draw_ceramic, "star": draw_star, "cob": draw_cob}[style](tint, **kw)


# ---------------------------------------------------------------- tag images

def tag_image(text, fill, ink=(255, 255, 255), dot=None):
    """A badge 16 pixels high: rounded box with text, optionally a colour dot in front."""
    pad = 4
    dot_w = 10 if dot else 0
    w = text_width(text) + pad * 2 + dot_w
    c = Canvas(w, 16)
    c.fill(rbox(w / 2, 8, w / 2 - 0.5, 7.5, 3.5), fill)
    c.fill(rbox(w / 2, 8, w / 2 - 0.5, 7.5, 3.5), linear(0, 0, 0, 16, (255, 255, 255, 60), (0, 0, 0, 30)))
    if dot:
        c.fill(circle(pad + 3.5, 8, 3.5), dot)
        c.fill(ring(pad + 3.5, 8, 3.5, 1), (255, 255, 255, 200))
    draw_text(c, pad + dot_w, 4, text, ink)
    return c


# ---------------------------------------------------------------- colour bin chart

PLANCK = [(6500, 0.3135, 0.3237), (5700, 0.3287, 0.3417), (5000, 0.3451, 0.3516), (4000, 0.3805, 0.3768),
          (3500, 0.4073, 0.3917), (3000, 0.4338, 0.4030), (2700, 0.4578, 0.4101)]


def colour_bin_chart(ccts, title):
    """CIE 1931 xy detail around the black-body line with four sub-bins per nominal CCT."""
    w, h = 160, 120
    c = Canvas(w, h, (255, 255, 255, 255))
    centres = [min(PLANCK, key=lambda p: abs(p[0] - cct)) for cct in ccts]
    x0 = min(p[1] for p in centres) - 0.03
    x1 = max(p[1] for p in centres) + 0.03
    y0 = min(p[2] for p in centres) - 0.03
    y1 = max(p[2] for p in centres) + 0.03
    left, right, top, bottom = 18, 154, 16, 106

    def px(x, y):
        return (left + (x - x0) / (x1 - x0) * (right - left), bottom - (y - y0) / (y1 - y0) * (bottom - top))

    for k in range(1, 4):
        gx = left + k * (right - left) / 4
        c.fill(segment(gx, top, gx, bottom, 0.6), (225, 225, 225))
        gy = top + k * (bottom - top) / 4
        c.fill(segment(left, gy, right, gy, 0.6), (225, 225, 225))
    c.fill(segment(left, top, left, bottom, 1.0), (90, 90, 90))
    c.fill(segment(left, bottom, right, bottom, 1.0), (90, 90, 90))
    plot = rbox((left + right) / 2, (top + bottom) / 2, (right - left) / 2, (bottom - top) / 2)
    pts = [px(x, y) for _, x, y in PLANCK]
    for a, b in zip(pts, pts[1:]):
        seg = segment(a[0], a[1], b[0], b[1], 1.2)
        c.fill(lambda x, y, seg=seg: max(seg(x, y), plot(x, y)), (30, 30, 30))
    palette = [(70, 130, 220), (60, 180, 120), (230, 170, 40), (220, 80, 60)]
    # sub-bins straddle the line: 2 x 2 parallelograms along the isotemperature direction
    du, dv = (0.0055, -0.0028), (0.0028, 0.0055)
    for n, (cct, x, y) in enumerate(centres):
        k = 0
        for i in (-1, 0):
            for j in (-1, 0):
                quad = [px(x + du[0] * (i + a) + dv[0] * (j + b), y + du[1] * (i + a) + dv[1] * (j + b))
                        for a, b in ((0, 0), (1, 0), (1, 1), (0, 1))]
                c.fill(polygon(quad), palette[k] + (170,))
                k += 1
        lx, ly = px(x, y)
        label = "%dK" % cct
        if n % 2 == 0:
            draw_text(c, int(lx + 8), int(ly + 4), label, (40, 40, 40))
        else:
            draw_text(c, int(lx - 8 - text_width(label)), int(ly - 12), label, (40, 40, 40))
    draw_text(c, left + 4, 4, title, (30, 30, 30))
    draw_text(c, right - 6, bottom + 5, "X", (30, 30, 30))
    draw_text(c, 4, top, "Y", (30, 30, 30))
    return c
