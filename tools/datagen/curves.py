"""Curves as the program sees them: a natural cubic spline through points, optionally on
decimal-logarithmic axes, and the two curve file formats (binary "ZTpl1"/"ZTpl2" and XML
"spline"). The generator writes curve files with it and the self-check reads them back and
evaluates them exactly as the calculator will.
"""

import math
import re
import struct
import xml.etree.ElementTree as ET

LN10 = 2.302585092994045684


class Spline:
    def __init__(self, xlog=False, ylog=False, epsilon=1e-5):
        self.xlog = xlog
        self.ylog = ylog
        self.epsilon = epsilon
        self.pts = []  # [x, y, a, b, c, d] in inner coordinates
        self.built = False
        self.xmin_value = None
        self.xmax_value = None

    # -- points
    def add_point(self, x, y):
        """Inner coordinates; ignored when closer than epsilon to an existing x."""
        if any(abs(p[0] - x) < self.epsilon for p in self.pts):
            return
        self.pts.append([float(x), float(y), 0.0, 0.0, 0.0, 0.0])
        self.built = False

    def add_outer(self, x, y):
        self.add_point(math.log10(x) if self.xlog else x, math.log10(y) if self.ylog else y)

    @property
    def count(self):
        return len(self.pts)

    # -- build and evaluation
    def build(self):
        p = self.pts
        n = len(p)
        for i in range(n - 1):
            for j in range(i + 1, n):
                if p[i][0] > p[j][0]:
                    p[i], p[j] = p[j], p[i]
        if n < 3:
            return
        for q in p:
            q[2] = q[1]
        p[0][4] = 0.0
        p[n - 1][4] = 0.0
        alpha = [0.0] * n
        beta = [0.0] * n
        for i in range(1, n - 1):
            h = p[i][0] - p[i - 1][0]
            h1 = p[i + 1][0] - p[i][0]
            z = h * alpha[i - 1] + 2 * (h + h1)
            alpha[i] = -h1 / z
            beta[i] = (6 * ((p[i + 1][1] - p[i][1]) / h1 - (p[i][1] - p[i - 1][1]) / h) - h * beta[i - 1]) / z
        for i in range(n - 2, 0, -1):
            p[i][4] = alpha[i] * p[i + 1][4] + beta[i]
        for i in range(n - 1, 0, -1):
            h = p[i][0] - p[i - 1][0]
            p[i][5] = (p[i][4] - p[i - 1][4]) / h
            p[i][3] = (p[i][1] - p[i - 1][1]) / h + h * (2 * p[i][4] + p[i - 1][4]) / 6
        self.built = True

    def _interval(self, u):
        p = self.pts
        lo, hi = 0, len(p) - 1
        while hi > lo + 1:
            mid = lo + (hi - lo) // 2
            if u > p[mid][0]:
                lo = mid
            else:
                hi = mid
        return hi

    def inner_value(self, u):
        p = self.pts
        n = len(p)
        if n == 0:
            return 0.0
        if n == 1:
            return p[0][1]
        if n == 2:
            return p[0][1] + (p[1][1] - p[0][1]) / (p[1][0] - p[0][0]) * (u - p[0][0])
        if not self.built:
            self.build()
        if u <= p[0][0]:
            return p[0][1]
        k = n - 1 if u >= p[n - 1][0] else self._interval(u)
        a, b, c, d = p[k][2:6]
        t = u - p[k][0]
        return a + t * (b + t * (c / 2 + t * d / 6))

    def inner_slope(self, u):
        p = self.pts
        n = len(p)
        if n < 2:
            return 0.0
        if n == 2:
            return (p[1][1] - p[0][1]) / (p[1][0] - p[0][0])
        if not self.built:
            self.build()
        if u <= p[0][0]:
            return 0.0
        k = n - 1 if u >= p[n - 1][0] else self._interval(u)
        b, c, d = p[k][3:6]
        t = u - p[k][0]
        return b + t * (c + t * d / 2)

    def value(self, x):
        u = math.log(x) / LN10 if self.xlog else x
        y = self.inner_value(u)
        return math.exp(y * LN10) if self.ylog else y

    def slope(self, x):
        u = math.log10(x) if self.xlog else x
        s = self.inner_slope(u)
        return self.value(x) * s * LN10 if self.ylog else s

    def _sorted(self):
        if not self.built:
            self.build()
        return self.pts

    def xmin(self):
        if self.xmin_value is not None:
            return self.xmin_value
        if not self.pts:
            return 1.0 if self.xlog else 0.0
        v = self._sorted()[0][0]
        return 10 ** v if self.xlog else v

    def xmax(self):
        if self.xmax_value is not None:
            return self.xmax_value
        if not self.pts:
            return 1.0 if self.xlog else 0.0
        v = self._sorted()[-1][0]
        return 10 ** v if self.xlog else v

    def ymin(self):
        if not self.pts:
            return 1.0 if self.ylog else 0.0
        v = min(p[1] for p in self.pts)
        return 10 ** v if self.ylog else v

    def ymax(self):
        if not self.pts:
            return 1.0 if self.ylog else 0.0
        v = max(p[1] for p in self.pts)
        return 10 ** v if self.ylog else v

    def inverse(self, value_mode, target, tol):
        """Bisection over [XMin, XMax]; mode 0 stops on bracket width, mode 1 on value."""
        if tol <= 0:
            tol = self.epsilon
        lo, hi = self.xmin(), self.xmax()
        if self.value(hi) > self.value(lo):
            low, high = lo, hi
        else:
            low, high = hi, lo
        for _ in range(200):
            m = (low + high) / 2
            v = self.value(m)
            if v > target:
                high = m
            else:
                low = m
            if (abs(v - target) < tol) if value_mode else (abs(low - high) < tol):
                break
        return (low + high) / 2

    # -- files
    def to_binary(self, version=2, with_coefficients=True):
        """Binary curve file. With coefficients the records are sorted and carry A..D as a
        built curve holds them; without, they are in insertion order with zero coefficients,
        as a curve that was never evaluated writes them."""
        if with_coefficients:
            self.build()
            recs = [tuple(p) for p in self.pts]
        else:
            recs = [(p[0], p[1], 0.0, 0.0, 0.0, 0.0) for p in self.pts]
        if version == 1:
            if self.xlog or self.ylog:
                raise ValueError("version 1 curve files have linear axes only")
            head = b"ZTpl1" + struct.pack("<di", self.epsilon, len(recs))
        else:
            head = b"ZTpl2" + struct.pack("<diBB", self.epsilon, len(recs), int(self.xlog), int(self.ylog))
        return head + b"".join(struct.pack("<6d", *r) for r in recs)

    def to_xml(self, declaration="utf-8", bom=False, x_range=False):
        """XML curve file laid out as the program's own writer lays it out (LF CR line breaks,
        tab indent, attributes in writer order). x_range adds the optional x-min/x-max elements
        that only hand-edited files carry."""
        brk = "\n\r"
        lines = ['<?xml version="1.0" encoding="%s"?>' % declaration,
                 '<spline epsylon="%s" x-log="%s" y-log="%s">' % (xml_float(self.epsilon), _b(self.xlog), _b(self.ylog))]
        if x_range:
            lines.append('\t<x-min value="%s"/>' % xml_float(self.xmin()))
            lines.append('\t<x-max value="%s"/>' % xml_float(self.xmax()))
        for p in self.pts:
            lines.append('\t<point x="%s" y="%s"/>' % (xml_float(p[0]), xml_float(p[1])))
        lines.append("</spline>")
        data = brk.join(lines).encode("cp1251" if declaration == "windows-1251" else "utf-8")
        return (b"\xEF\xBB\xBF" + data) if bom else data


def _b(v):
    return "true" if v else "false"


def xml_float(v):
    """General format with 15 significant digits, "." separator, exponent as E-005 / E020."""
    s = "%.15G" % v
    m = re.match(r"^(-?[0-9.]+)E([+-])([0-9]+)$", s)
    if m:
        mant, sign, exp = m.groups()
        s = "%sE%s%03d" % (mant, "-" if sign == "-" else "", int(exp))
    return s


class CurveFormatError(Exception):
    pass


def _xml_bool(s):
    return (s or "").strip().lower() in ("true", "yes") or (s or "").strip() == "1"


def _xml_num(s):
    s = (s or "").strip()
    return float(s.replace(",", ".")) if s else 0.0


def load_curve(data):
    """Reads a curve file the way the curve registry does: binary first, then XML.
    Returns (spline, format name)."""
    magic = data[:5]
    if magic in (b"ZTpl1", b"ZTpl2"):
        version = 2 if magic == b"ZTpl2" else 1
        eps, n = struct.unpack("<di", data[5:17])
        pos = 17
        s = Spline(epsilon=eps)
        if version == 2:
            s.xlog = data[17] != 0
            s.ylog = data[18] != 0
            pos = 19
        if n < 0 or len(data) != pos + 48 * n:
            raise CurveFormatError("binary curve size does not match its count")
        for i in range(n):
            s.pts.append(list(struct.unpack("<6d", data[pos + 48 * i:pos + 48 * (i + 1)])))
        return s, "ZTpl%d" % version
    try:
        root = ET.fromstring(data)
    except ET.ParseError as e:
        raise CurveFormatError("neither binary nor well-formed XML: %s" % e)
    if root.tag.lower() != "spline":
        raise CurveFormatError("XML root is not spline")
    attrs = {k.lower(): v for k, v in root.attrib.items()}
    s = Spline(xlog=_xml_bool(attrs.get("x-log")), ylog=_xml_bool(attrs.get("y-log")),
               epsilon=_xml_num(attrs.get("epsylon")))
    for child in root:
        a = {k.lower(): v for k, v in child.attrib.items()}
        tag = child.tag.lower()
        if tag == "point":
            s.add_point(_xml_num(a.get("x")), _xml_num(a.get("y")))
        elif tag == "x-min":
            s.xmin_value = _xml_num(a.get("value"))
        elif tag == "x-max":
            s.xmax_value = _xml_num(a.get("value"))
    return s, "XML"
