#!/usr/bin/env python3
"""Self-check of the bundled LED library sources under data/.

Usage: python3 tools/datagen/check_library.py [DATA_DIR] [-v]

Re-reads bins.xml with the loading rules of the program's library (copy-of, bin tables and
their known ranges, tags and their links, groups, the news group), reads every curve file the
way the curve registry does, and checks:
  - every referenced file exists and every file under data/ is referenced or is a manifest;
  - every picture decodes, tag images are 16 pixels high;
  - the packing manifest covers every file and uses every storage method;
  - curves are physically plausible: current rises with voltage, relative flux rises with
    current and is 100 at the test current, flux falls with temperature, intensity falls with
    angle, voltage falls with temperature;
  - the LED data check report the program shows has no error or fatal line for any LED;
  - every feature of the library schema and of the curve formats is used at least once.
Exit status 0 when all is well.
"""

import datetime
import fnmatch
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from curves import load_curve  # noqa: E402
import imagecodecs  # noqa: E402
import tolerantxml  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
# The news group is computed from the day the program runs; the data are laid out so that it
# holds its four newest LEDs on this day.
NEWS_REFERENCE = datetime.date(2026, 12, 12)
SIZE_LIMIT = 2 * 1024 * 1024

CS_OK, CS_WARNING, CS_ERROR, CS_FATAL = 3, 5, 6, 7
SEVERITY = {CS_OK: "ok", CS_WARNING: "warning", CS_ERROR: "ERROR", CS_FATAL: "FATAL"}


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def to_float(s):
    """Numbers as the library parses them: "," and "." both decimal separators."""
    s = s.replace(",", ".")
    return float(s)


def is_number(s):
    try:
        to_float(s)
        return True
    except ValueError:
        return False


def date_value(date):
    return (date - datetime.date(1899, 12, 30)).days


# ---------------------------------------------------------------- library model

# The LEDs' thermal data, read by the luminaire design of the program.
THERMAL_ELEMENTS = ("thermal-resistance", "max-junction-temperature", "curves-temperature", "radiation-efficacy")


class Led:
    def __init__(self, name):
        self.name = name
        self.names = [name]
        self.full_name = self.ident = self.in_group_name = name
        self.added = 0
        self.color_bins_images = []
        self.curves = {"curve-current-voltage": "", "curve-lux-current": "", "curve-lux-temp": "",
                       "curve-lux-angle": "", "curve-voltage-temp": ""}
        self.url = ""
        self.vt_mode = 0
        self.vt_k = 0.0
        self.vt_t = 25.0
        self.max_current = 0
        self.bins = None
        self.units = "lm"
        self.picture = ""
        self.png_picture = ""
        self.flux_multiplier = 1.0
        self.binning_temperature = 25.0
        self.lowest_known = -1.0
        self.highest_known = 1.0e10
        self.group_index = -1
        self.tags = []  # [tag index, implied]
        self.copy_of = None
        self.thermal = {}  # thermal element -> value, inherited through copy-of

    def has_name(self, name):
        return any(n.lower() == name.lower() for n in self.names)

    def copy_from(self, src):
        for k, v in vars(src).items():
            if k in ("name", "names", "full_name", "ident", "in_group_name", "added", "copy_of"):
                continue
            if isinstance(v, (list, dict)):
                v = [list(x) for x in v] if k == "tags" else (dict(v) if isinstance(v, dict) else list(v))
            setattr(self, k, v)

    def bin_infos(self):
        lo, hi = f32(self.lowest_known), f32(self.highest_known)
        return [(name, flux, lo <= flux <= hi) for name, flux in self.bins["items"]]

    def highest_known_bin(self):
        infos = self.bin_infos()
        known = [b for b in infos if b[2]]
        return (known[-1] if known else infos[-1]) if infos else None


class LibraryError(Exception):
    pass


def _children(elem, name=None):
    for c in elem:
        if not isinstance(c.tag, str):
            continue
        if name is None or c.tag.lower() == name:
            yield c


def _attr(elem, name, default=""):
    for k, v in elem.attrib.items():
        if k.lower() == name:
            return v
    return default


def _has_attr(elem, name):
    return any(k.lower() == name for k in elem.attrib)


class Library:
    """The library as the program builds it from bins.xml, plus a record of which schema
    features the file used and where."""

    def __init__(self, data_dir, today=NEWS_REFERENCE):
        self.data_dir = data_dir
        self.features = {}
        self.diagnostics = []
        self.tag_groups = []
        self.tags = []
        self.bin_tables = []
        self.groups = []
        self.leds = []
        with open(os.path.join(data_dir, "bins.xml"), "rb") as f:
            raw = f.read()
        root = ET.fromstring(raw)
        self._load_tags(root)
        self._load_bins_library(root)
        self._load_groups(root)
        self._load_leds(root)
        self._fill_news(today)
        self._number_groups()
        self._diagnose()

    def use(self, feature, where):
        self.features.setdefault(feature, [])
        if where not in self.features[feature]:
            self.features[feature].append(where)

    # -- tags
    def _load_tags(self, root):
        for tags in _children(root, "tags"):
            for elem in _children(tags):
                tag = elem.tag.lower()
                if tag == "tag-group":
                    gi = len(self.tag_groups)
                    self.tag_groups.append((_attr(elem, "name"), _attr(elem, "caption") or _attr(elem, "name")))
                    self.use("tag-group", _attr(elem, "name"))
                    for t in _children(elem, "tag"):
                        self._add_tag(t, gi)
                elif tag == "tag":
                    self._add_tag(elem, -1)
                    self.use("tag outside any tag-group", _attr(elem, "name"))
        for t in self.tags:
            if not t["includes"]:
                continue
            for piece in t["includes"].split(";"):
                if not piece:
                    continue
                target = next((o for o in self.tags if o is not t and o["name"].lower() == piece.lower()), None)
                if target is None:
                    self.diagnostics.append("Tag link for tag %s with name %s not found!" % (t["name"], piece))
                else:
                    t["links"].append(target["index"])
                    self.use("tag includes", "%s -> %s" % (t["name"], piece))

    def _add_tag(self, elem, group):
        name = _attr(elem, "name")
        self.tags.append(dict(index=len(self.tags), group=group, name=name, image=_attr(elem, "image"),
                              includes=_attr(elem, "includes"), caption=_attr(elem, "caption") or name, links=[]))
        if not _attr(elem, "image"):
            self.use("tag without image", name)
        if _has_attr(elem, "caption"):
            self.use("tag caption", name)

    # -- bins
    def _build_bins(self, elem, ident):
        vtype = _attr(elem, "values-type")
        items = []
        for b in _children(elem, "bin"):
            if vtype == "range":
                flux = (to_float(_attr(b, "low")) + to_float(_attr(b, "high"))) / 2
            else:
                flux = to_float(_attr(b, "value"))
            items.append([_attr(b, "name"), f32(flux)])
        n = len(items)
        for i in range(n):
            for j in range(i + 1, n):
                if items[j][1] < items[i][1]:
                    items[i], items[j] = items[j], items[i]
        if vtype == "min" and n >= 2:
            d = 0.0
            for i in range(n - 1):
                d = f32(items[i + 1][1] - items[i][1])
                items[i][1] = f32(items[i][1] + d / 2)
            items[n - 1][1] = f32(items[n - 1][1] + d / 2)
        kind = vtype if vtype in ("range", "min") else "value"
        table = {"id": ident, "kind": kind, "items": [tuple(x) for x in items]}
        self.bin_tables.append(table)
        return table

    def _load_bins_library(self, root):
        for bl in _children(root, "bins-library"):
            for lib in _children(bl, "library"):
                for b in _children(lib, "bins"):
                    t = self._build_bins(b, _attr(lib, "id"))
                    self.use("shared bin table, %s values" % t["kind"], t["id"])

    # -- groups
    def _load_groups(self, root):
        for gs in _children(root, "groups"):
            for g in _children(gs, "group"):
                special = _attr(g, "special").lower()
                sp = 1 if special == "news" else 2 if special == "favorites" else 0
                name = {1: "News", 2: "Favorites"}.get(sp, _attr(g, "name"))
                items = [[_attr(i, "name"), _attr(i, "favorite").strip().lower() in ("true", "yes", "1")]
                         for i in _children(g, "led")]
                if any(fav for _, fav in items):
                    self.use("favorite flag on group items", name)
                self.groups.append({"name": name, "special": sp, "items": items})
                if sp:
                    self.use("special group: %s" % special, _attr(g, "name"))

    # -- LEDs
    def _load_leds(self, root):
        for ls in _children(root, "leds"):
            for elem in _children(ls, "led"):
                self.leds.append(self._load_led(elem))

    def _load_led(self, elem):
        name = _attr(elem, "name")
        led = Led(name)
        if _has_attr(elem, "copy-of"):
            src_name = _attr(elem, "copy-of")
            src = next((o for o in self.leds if o.has_name(src_name)), None)
            if src is None:
                raise LibraryError("LED declared as %s, but source not found" % src_name)
            led.copy_from(src)
            led.copy_of = src.name
            self.use("copy-of", "%s <- %s" % (name, src.name))
        for c in _children(elem):
            tag = c.tag.lower()
            value = _attr(c, "value")
            if tag == "synonym":
                led.names.append(value)
                roles = _attr(c, "using-as").split()
                if not roles:
                    self.use("synonym without using-as", name)
                if len(roles) > 1:
                    self.use("using-as with several roles", "%s (%s)" % (name, " ".join(roles)))
                for role in roles:
                    if role == "id":
                        led.ident = value
                    elif role == "full":
                        led.full_name = value
                    elif role == "in-group":
                        led.in_group_name = value
                    self.use("using-as %s" % role, name)
            elif tag == "color-bins-image":
                if led.color_bins_images and led.copy_of:
                    self.use("color-bins-image appended to inherited ones", name)
                led.color_bins_images.append(_attr(c, "filename"))
                self.use("color-bins-image", name)
            elif tag == "flux-multiplier":
                led.flux_multiplier = to_float(value)
                self.use("flux-multiplier", "%s (%s)" % (name, value))
            elif tag == "picture":
                led.picture = _attr(c, "filename")
            elif tag == "png-picture":
                led.png_picture = _attr(c, "filename")
            elif tag == "binning-temperature":
                if value == "-":
                    self.use('binning-temperature "-"', name)
                else:
                    led.binning_temperature = to_float(value)
                    self.use("binning-temperature %s" % value, name)
            elif tag == "max-reasonable-current":
                if value == "-":
                    self.use('max-reasonable-current "-"', name)
                else:
                    try:
                        led.max_current = int(value.strip())
                    except ValueError:
                        led.max_current = 0
                    self.use("max-reasonable-current", name)
            elif tag in THERMAL_ELEMENTS:
                led.thermal[tag] = value
                self.use(tag, name)
            elif tag == "units":
                led.units = value
                self.use("units %s" % value, name)
            elif tag == "tags":
                self._led_tags(led, value)
            elif tag == "url":
                led.url = value
                self.use("url", name)
            elif tag in led.curves:
                led.curves[tag] = _attr(c, "filename")
                if tag == "curve-voltage-temp":
                    mode = _attr(c, "mode")
                    if mode == "linear":
                        led.vt_mode = 1
                        led.vt_k = to_float(_attr(c, "k"))
                        led.vt_t = to_float(_attr(c, "t"))
                    elif mode == "multiply":
                        led.vt_mode = 2
                    elif mode == "add":
                        led.vt_mode = 3
                    self.use("voltage-temp mode %s" % mode, name)
            elif tag == "added":
                date = _attr(c, "date")
                if len(date) == 8:
                    try:
                        led.added = date_value(datetime.date(int(date[4:]), int(date[2:4]), int(date[:2])))
                        self.use("added", name)
                    except ValueError as e:
                        self.diagnostics.append('SetAddDate "%s": %s' % (date, e))
            elif tag == "bins":
                self._led_bins(led, c)
        if led.bins is None:
            raise LibraryError("No binning found : " + name)
        return led

    def _led_tags(self, led, value):
        led.tags = []
        for piece in value.split(";"):
            if not piece:
                continue
            t = next((t for t in self.tags if t["name"].lower() == piece.lower()), None)
            if t is None:
                self.diagnostics.append("Tag for LED %s with name %s not found!" % (led.name, piece))
                continue
            led.tags.append([t["index"], False])
        for idx, _ in list(led.tags):
            for link in self.tags[idx]["links"]:
                have = [e for e in led.tags if e[0] == link]
                if have:
                    for e in have:
                        e[1] = True
                else:
                    led.tags.append([link, True])
                    self.use("tag implied through includes", led.name)
        led.tags.sort(key=lambda e: e[0])

    def _led_bins(self, led, c):
        name = led.name
        if _has_attr(c, "reference"):
            ref = _attr(c, "reference")
            table = next((t for t in self.bin_tables if t["id"].lower() == ref.lower()), None)
            if table is None:
                raise LibraryError(name + " - binning not found")
            led.bins = table
            inline_ids = [o.name.lower() + ".bins" for o in self.leds]
            self.use("bins reference to an earlier LED's inline table" if ref.lower() in inline_ids
                     else "bins reference to a shared table", "%s -> %s" % (name, ref))
        else:
            led.bins = self._build_bins(c, name + ".bins")
            self.use("inline bin table, %s values" % led.bins["kind"], name)
        lk, hk, known = _attr(c, "lowest-known"), _attr(c, "highest-known"), _attr(c, "known")
        if _has_attr(c, "lowest-known"):
            if is_number(lk):
                led.lowest_known = to_float(lk) - 0.001
                self.use("lowest-known by number", "%s (%s)" % (name, lk))
            else:
                b = next((b for b in led.bins["items"] if b[0].lower() == lk.lower()), None)
                if b:
                    led.lowest_known = b[1] - 0.001
                    self.use("lowest-known by bin name", "%s (%s)" % (name, lk))
        if _has_attr(c, "highest-known"):
            if is_number(hk) and to_float(hk) >= f32(led.lowest_known):
                led.highest_known = to_float(hk) + 0.001
                self.use("highest-known by number", "%s (%s)" % (name, hk))
            else:
                b = next((b for b in led.bins["items"] if b[0].lower() == hk.lower()), None)
                if b:
                    led.highest_known = b[1] + 0.001
                    self.use("highest-known by bin name", "%s (%s)" % (name, hk))
        if known == "all":
            self.use('known="all"', name)
        if _has_attr(c, "reference") and not (lk or hk or known == "all"):
            self.diagnostics.append("Reference w/o range : " + name)

    # -- after loading
    def _fill_news(self, today):
        limit = date_value(today) - 30
        for g in self.groups:
            if g["special"] != 1:
                continue
            fresh = [o for o in self.leds if o.added > limit]
            fresh.sort(key=lambda o: -o.added)
            g["items"] = [[o.ident, False] for o in fresh[:4]]

    def _number_groups(self):
        counter = 0
        for g in self.groups:
            if g["special"]:
                continue
            for item, _ in g["items"]:
                led = next((o for o in self.leds if o.has_name(item)), None)
                if led and led.group_index == -1:
                    led.group_index = counter
            counter += 1

    def find(self, name):
        found = None
        for o in self.leds:
            if o.has_name(name):
                found = o
        return found

    def _diagnose(self):
        for kind, items in (("Tag group", [n for n, _ in self.tag_groups]), ("Tag", [t["name"] for t in self.tags])):
            for i, a in enumerate(items):
                for b in items[i + 1:]:
                    if a.lower() == b.lower():
                        self.diagnostics.append('%s Name duplicate: "%s"' % (kind, a))
        for g in self.groups:
            if g["special"]:
                continue
            for item, _ in g["items"]:
                if self.find(item) is None:
                    self.diagnostics.append("NOT FOUND LED in Group %s named %s" % (g["name"], item))
                elif not any(o.name.lower() == item.lower() for o in self.leds):
                    self.use("group item named by a synonym", "%s: %s" % (g["name"], item))
        for i, a in enumerate(self.leds):
            for b in self.leds[i + 1:]:
                for n in a.names:
                    if b.has_name(n):
                        self.diagnostics.append("LED NAME DUPLICATE " + n)

    def ordinary_groups_of(self, led):
        return [g["name"] for g in self.groups
                if not g["special"] and any(led.has_name(item) for item, _ in g["items"])]

    def cell(self, name):
        """Bytes of a cell name (with "\\" separators), or None when the file is missing."""
        name = name.lstrip("\\/")
        path = os.path.join(self.data_dir, *re.split(r"[\\/]", name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()


# ---------------------------------------------------------------- an LED with its curves

class BoundLed:
    KEYS = (("iu", "curve-current-voltage"), ("fi", "curve-lux-current"), ("ft", "curve-lux-temp"),
            ("angle", "curve-lux-angle"))

    def __init__(self, lib, rec):
        self.rec = rec
        self.curves = {}
        self.formats = {}
        for key, field in self.KEYS + (("vt", "curve-voltage-temp"),):
            fname = rec.curves[field]
            if key == "vt" and rec.vt_mode not in (2, 3):
                continue
            if not fname:
                continue
            data = lib.cell(fname)
            if data is None:
                raise LibraryError("%s: curve file %s missing" % (rec.name, fname))
            self.curves[key], self.formats[key] = load_curve(data)
            self.curves[key].name = fname

    def curve(self, key):
        c = self.curves.get(key)
        return c if c is not None and c.count >= 2 else None

    def nominal_current(self):
        fi = self.curve("fi")
        return fi.inverse(False, 100.0 / self.rec.flux_multiplier, 0.1) if fi else 0.0

    def nominal_temp(self):
        ft = self.curve("ft")
        if ft:
            return round(ft.inverse(False, 1.0, 0.2))
        return int(round(self.rec.binning_temperature)) or 25

    def voltage(self, current):
        iu = self.curve("iu")
        if iu and iu.ymin() <= current <= iu.ymax():
            return iu.inverse(True, current, 0.01)
        return 0.0


def _shape(curve, x):
    """Slope at x and its change across x +- 0.01: how the report judges a curve's bend."""
    return curve.slope(x), curve.slope(x + 0.01) - curve.slope(x - 0.01)


def check_report(lib, led):
    """The LED data check report of the program, as (text, severity) lines."""
    rec = led.rec
    out = []
    add = lambda text, sev: out.append((text, sev))  # noqa: E731
    # pictures
    if rec.picture and rec.png_picture:
        add("ЗАДАНЫ ОБЕ иконки", CS_WARNING)
    elif rec.picture:
        add("ЗАДАНА ТОЛЬКО JPEG-иконка", CS_WARNING)
    elif rec.png_picture:
        add("ЗАДАНА PNG-иконка", CS_OK)
    else:
        add("НЕ ЗАДАНЫ иконки!", CS_ERROR)
    for fname, label in ((rec.picture, "PICTURE"), (rec.png_picture, "PNG")):
        if fname:
            data = lib.cell(fname)
            add("%s: %d B" % (label, len(data)) if data else "ПУСТОЙ " + label, CS_OK if data else CS_ERROR)
    # bins
    items = rec.bins["items"]
    if not items:
        add("ОТСУТСТВУЮТ", CS_ERROR)
    elif len(items) == 1:
        add("ЕДИНСТВЕННЫЙ", CS_WARNING)
    else:
        lo = min(b[1] for b in items)
        hi = max(b[1] for b in items)
        fired = False
        if lo <= 0:
            add("МИНИМУМ ЯРКОСТИ меньше или равен нулю", CS_ERROR)
            fired = True
        if lo == hi:
            add("СОВПАДАЮТ минимум и максимум яркости", CS_ERROR)
            fired = True
        elif lo > 0 and hi / lo > 3:
            add("СТРАННОЕ СООТНОШЕНИЕ минимума и максимума - слишком большое: %.2f / %.2f" % (lo, hi), CS_ERROR)
            fired = True
        if not fired:
            add("ЗНАЧЕНИЯ - БЕЗ ЗАМЕЧАНИЙ", CS_OK)
    names = [b[0].strip() for b in items]
    bad = False
    if any(not n for n in names):
        add("ПУСТОЙ идентификатор бина!", CS_ERROR)
        bad = True
    if len(set(n.lower() for n in names)) != len(names):
        add("ДУБЛИРОВАНИЕ идентификаторов бинов!", CS_ERROR)
        bad = True
    if not bad:
        add("ИМЕНОВАНИЕ - БЕЗ ЗАМЕЧАНИЙ", CS_OK)
    # groups
    groups = lib.ordinary_groups_of(rec)
    if not groups:
        add("Группы: НИ ОДНОЙ", CS_ERROR)
    elif len(groups) == 1:
        add("Группы: ОДНА: " + groups[0], CS_OK)
    else:
        add("Группы: НЕСКОЛЬКО: " + ", ".join(groups), CS_WARNING)
    # flux against current
    fi = led.curves.get("fi")
    if fi is None or fi.count < 2:
        add("F(I): НЕ ОПРЕДЕЛЕН", CS_FATAL)
    elif fi.count == 2:
        add("F(I): ЛИНЕЕН", CS_ERROR)
    else:
        add("F(I): ОПРЕДЕЛЕН", CS_OK)
        add("F(I) МИНИМУМ", CS_OK if fi.ymin() >= 0 else CS_WARNING)
        mx = fi.ymax()
        add("F(I) МАКСИМУМ %.1f" % mx, CS_ERROR if mx < 100 else CS_WARNING if mx > 500 else CS_OK)
        i_n = led.nominal_current()
        std = any(a <= i_n <= b for a, b in ((345, 355), (695, 705), (995, 1005), (1495, 1505), (2995, 3005)))
        add("F(I) НОМИНАЛ %.1f" % i_n, CS_OK if std else CS_WARNING)
        first, second = _shape(fi, i_n)
        if first < 0:
            add("F(I) ПРОИЗВОДНЫЕ: ПЕРВАЯ ОТРИЦАТЕЛЬНА", CS_ERROR)
        elif second > 0:
            add("F(I) ПРОИЗВОДНЫЕ: ВТОРАЯ ПОЛОЖИТЕЛЬНА", CS_ERROR)
        else:
            add("F(I) ПРОИЗВОДНЫЕ: БЕЗ ЗАМЕЧАНИЙ", CS_OK)
    # flux against temperature
    ft = led.curves.get("ft")
    if ft is None or ft.count < 2:
        add("F(T): НЕ ОПРЕДЕЛЕН", CS_FATAL)
    else:
        add("F(T): " + ("ОПРЕДЕЛЕН" if ft.count > 2 else "ЛИНЕЕН"), CS_OK if ft.count > 2 else CS_WARNING)
        mn, mx = ft.ymin(), ft.ymax()
        add("F(T) МИНИМУМ %.2f" % mn, CS_ERROR if mn < 0 else CS_WARNING if mn < 0.5 else CS_OK)
        add("F(T) МАКСИМУМ %.2f" % mx, CS_ERROR if mx < 1.01 else CS_OK if mx <= 1.2 else CS_WARNING)
        tn = led.nominal_temp()
        std = any(a <= tn <= b for a, b in ((23, 28), (83, 88), (18, 22)))
        add("F(T) НОМИНАЛ %d" % tn, CS_OK if std else CS_WARNING)
        first, second = _shape(ft, tn)
        if first > 0:
            add("F(T) ПРОИЗВОДНЫЕ: ПЕРВАЯ ПОЛОЖИТЕЛЬНА", CS_ERROR)
        elif second > 0:
            add("F(T) ПРОИЗВОДНЫЕ: ВТОРАЯ ПОЛОЖИТЕЛЬНА", CS_WARNING)
        else:
            add("F(T) ПРОИЗВОДНЫЕ: БЕЗ ЗАМЕЧАНИЙ", CS_OK)
    # current against voltage
    iu = led.curves.get("iu")
    if iu is None or iu.count < 2:
        add("I(U): НЕ ОПРЕДЕЛЕНА", CS_ERROR)
    elif iu.count == 2:
        add("I(U): ЛИНЕЙНА", CS_ERROR)
    else:
        add("I(U): ОПРЕДЕЛЕНА", CS_OK)
        add("I(U) МИНИМУМ", CS_OK if iu.ymin() >= 0 else CS_ERROR)
        add("I(U) МАКСИМУМ", CS_OK if iu.ymax() > 0 else CS_ERROR)
        m = (iu.xmin() + iu.xmax()) / 2
        first, second = _shape(iu, m)
        if first < 0:
            add("I(U) ПРОИЗВОДНЫЕ: ПЕРВАЯ ОТРИЦАТЕЛЬНА", CS_ERROR)
        elif second >= 0:
            add("I(U) ПРОИЗВОДНЫЕ: БЕЗ ЗАМЕЧАНИЙ", CS_OK)
        else:
            add("I(U) ПРОИЗВОДНЫЕ: ВТОРАЯ ОТРИЦАТЕЛЬНА", CS_WARNING)
    # voltage against temperature
    mode = rec.vt_mode
    if mode == 0:
        add("U(T): НЕ ЗАДАНА", CS_WARNING)
    elif mode == 1:
        k = f32(rec.vt_k)
        add("U(T): ЗАДАНА КОЭФФИЦИЕНТОМ %g" % k,
            CS_WARNING if k >= 0 or k < -0.01 else CS_OK if k <= -0.001 else CS_WARNING)
    else:
        vt = led.curves.get("vt")
        add("U(T): ЗАДАНА КРИВОЙ (%s)" % ("*" if mode == 2 else "+"), CS_OK)
        if vt is not None:
            add("U(T) ПРОИЗВОДНЫЕ", CS_WARNING if vt.slope(led.nominal_temp()) > 0 else CS_OK)
    # angular distribution
    an = led.curves.get("angle")
    if an is None or an.count < 2:
        add("Распределение: НЕ ОПРЕДЕЛЕНА", CS_ERROR)
    elif an.count == 2:
        add("Распределение: ЛИНЕЙНА", CS_ERROR)
    else:
        add("Распределение: ОПРЕДЕЛЕНА", CS_OK)
        mn, mx = an.ymin(), an.ymax()
        add("Распределение МИНИМУМ %.3f" % mn, CS_ERROR if mn < 0 else CS_OK if mn <= 0.2 else CS_WARNING)
        add("Распределение МАКСИМУМ %.3f" % mx, CS_ERROR if mx < 1 else CS_WARNING if mx > 1 else CS_OK)
        m = (an.xmin() + an.xmax()) / 2
        first, second = _shape(an, m)
        if first > 0:
            add("Распределение ПРОИЗВОДНЫЕ: ПЕРВАЯ ПОЛОЖИТЕЛЬНА", CS_WARNING)
        elif second > 0:
            add("Распределение ПРОИЗВОДНЫЕ: ВТОРАЯ ПОЛОЖИТЕЛЬНА", CS_WARNING)
        else:
            add("Распределение ПРОИЗВОДНЫЕ: БЕЗ ЗАМЕЧАНИЙ", CS_OK)
        add("АРГУМЕНТ мин.", CS_OK if an.xmin() == 0 else CS_WARNING)
        add("АРГУМЕНТ макс.", CS_ERROR if an.xmax() > 90 else CS_OK if an.xmax() >= 80 else CS_WARNING)
    return out


# ---------------------------------------------------------------- physical plausibility

def _grid(c, n=400):
    lo, hi = c.xmin(), c.xmax()
    return [lo + (hi - lo) * k / n for k in range(n + 1)]


def plausibility(led, test_current):
    """Problems with the curves of one LED, as texts."""
    bad = []
    rec = led.rec
    iu, fi, ft, an, vt = (led.curves.get(k) for k in ("iu", "fi", "ft", "angle", "vt"))
    xs = _grid(iu)
    ys = [iu.value(x) for x in xs]
    if any(b < a - 1e-9 * max(1.0, abs(a)) for a, b in zip(ys, ys[1:])):
        bad.append("current does not rise monotonically with voltage")
    if min(ys) < 0:
        bad.append("negative current on the I(U) curve")
    xs = _grid(fi)
    ys = [fi.value(x) for x in xs]
    if any(b < a for a, b in zip(ys, ys[1:])):
        bad.append("relative flux does not rise monotonically with current")
    if test_current is not None and abs(fi.value(test_current) - 100) > 0.01:
        bad.append("relative flux at the test current %g mA is %.3f, not 100" % (test_current, fi.value(test_current)))
    if iu.ymax() < fi.xmax() or iu.ymin() > 0.1 * max(led.nominal_current(), 1):
        bad.append("I(U) does not cover the current range of F(I)")
    xs = _grid(ft)
    ys = [ft.value(x) for x in xs]
    if any(b >= a for a, b in zip(ys, ys[1:])):
        bad.append("flux does not fall with temperature")
    if abs(ft.value(rec.binning_temperature) - 1.0) > 1e-6 and rec.binning_temperature >= ft.xmin():
        bad.append("flux factor at the binning temperature is not 1")
    xs = _grid(an)
    ys = [an.value(x) for x in xs]
    if any(b > a + 1e-12 for a, b in zip(ys, ys[1:])):
        bad.append("intensity does not fall with angle")
    if an.value(0) != 1.0 or min(ys) < 0:
        bad.append("intensity not 1 on the axis or negative")
    if vt is not None:
        xs = _grid(vt)
        ys = [vt.value(x) for x in xs]
        if any(b >= a for a, b in zip(ys, ys[1:])):
            bad.append("voltage does not fall with temperature")
        ref = 1.0 if rec.vt_mode == 2 else 0.0
        if abs(vt.value(25.0) - ref) > 1e-9:
            bad.append("voltage-temperature curve is not %g at 25 C" % ref)
    # efficiency sanity at the highest known bin
    top = rec.highest_known_bin()
    i_n = led.nominal_current()
    v = led.voltage(i_n)
    if top and v > 0:
        watts = v * i_n / 1000
        flux = top[1] * fi.value(i_n) / 100 * rec.flux_multiplier
        if rec.units == "lm" and flux / watts > 230:
            bad.append("implausible efficacy %.0f lm/W" % (flux / watts))
        if rec.units == "mW" and flux / 1000 / watts > 0.75:
            bad.append("implausible wall-plug efficiency %.2f" % (flux / 1000 / watts))
    return bad


# ---------------------------------------------------------------- packing manifest

PACK_METHODS = ("plain", "plain-ansi", "zlib", "lzw")


def read_pack_rules(data_dir):
    rules = []
    with open(os.path.join(data_dir, "pack.txt"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 2 or parts[1] not in PACK_METHODS:
                raise ValueError("pack.txt line %d: expected '<glob> <method>'" % n)
            rules.append((parts[0], parts[1]))
    return rules


def glob_match(pattern, path):
    """Case-insensitive glob over "/"-separated paths; "*" and "?" stay within one folder."""
    rx = ""
    for ch in pattern:
        rx += "[^/]*" if ch == "*" else "[^/]" if ch == "?" else re.escape(ch)
    return re.fullmatch(rx, path, re.IGNORECASE) is not None


def pack_method(rules, rel):
    for pattern, method in rules:
        if glob_match(pattern, rel):
            return method
    return None


# ---------------------------------------------------------------- running everything

class Report:
    def __init__(self):
        self.errors = []
        self.notes = []
        self.lib = None
        self.leds = []  # (BoundLed, report lines, figures)
        self.features = {}
        self.total_size = 0
        self.pack = {}

    @property
    def ok(self):
        return not self.errors

    def error(self, text):
        self.errors.append(text)

    def summary(self):
        warnings = sum(1 for _, lines, _ in self.leds for _, s in lines if s == CS_WARNING)
        worst = [(b.rec.name, t) for b, lines, _ in self.leds for t, s in lines if s >= CS_ERROR]
        out = ["%d LEDs, %d files, %d bytes; check report: %d warnings, %d errors or fatal lines"
               % (len(self.leds), len(self.pack), self.total_size, warnings, len(worst))]
        out += ["  note: " + n for n in self.notes]
        out += ["  ERROR: " + e for e in self.errors]
        out.append("self-check %s" % ("passed" if self.ok else "FAILED"))
        return "\n".join(out)


REQUIRED_FEATURES = [
    "tag-group", "tag outside any tag-group", "tag includes", "tag implied through includes", "tag without image",
    "shared bin table, range values", "shared bin table, min values", "shared bin table, value values",
    "inline bin table, range values", "inline bin table, min values", "inline bin table, value values",
    "bins reference to a shared table", "bins reference to an earlier LED's inline table",
    "lowest-known by number", "lowest-known by bin name", "highest-known by number", "highest-known by bin name",
    'known="all"', "copy-of", "synonym without using-as", "using-as id", "using-as full", "using-as in-group",
    "using-as with several roles", "voltage-temp mode linear", "voltage-temp mode multiply", "voltage-temp mode add",
    "flux-multiplier", "binning-temperature 85", 'binning-temperature "-"', "max-reasonable-current",
    'max-reasonable-current "-"', "units mW", "units lm", "units mcd", "url", "added", "news group non-empty",
    "color-bins-image", "color-bins-image appended to inherited ones", "special group: news",
    "special group: favorites", "favorite flag on group items", "group item named by a synonym",
    "picture PNG", "picture JPEG", "picture GIF", "picture BMP", "png-picture and picture together",
    "curve file ZTpl1", "curve file ZTpl2", "curve file XML", "binary curve with coefficients",
    "binary curve without coefficients", "XML curve with byte-order mark", "XML curve in windows-1251",
    "XML curve with x-min/x-max", "curve with logarithmic x axis", "curve with logarithmic y axis",
    "pack plain", "pack plain-ansi", "pack zlib", "pack lzw",
]


def run_checks(data_dir, verbose=False):
    rep = Report()
    try:
        lib = Library(data_dir)
    except (LibraryError, ET.ParseError, ValueError) as e:
        rep.error("library does not load: %s" % e)
        return rep
    rep.lib = lib
    with open(os.path.join(data_dir, "bins.xml"), "rb") as f:
        diff = same_tree(f.read())
    if diff:
        rep.error("bins.xml reads differently with the tolerant reader: " + diff)
    for d in lib.diagnostics:
        rep.error("library diagnostic: " + d)
    referenced = {"bins.xml"}

    def ref(name, what):
        if not name:
            return None
        data = lib.cell(name)
        rel = "/".join(re.split(r"[\\/]", name.lstrip("\\/")))
        referenced.add(rel)
        if data is None:
            rep.error("%s: %s missing" % (what, name))
        return data

    # tags and their images
    for t in lib.tags:
        if t["image"]:
            data = ref("Tags\\%s.png" % t["image"], "tag image")
            if data:
                size = imagecodecs.png_size(data)
                imagecodecs.decode_png(data)
                if not size or size[1] != 16:
                    rep.error("tag image %s is not 16 pixels high" % t["image"])
    if not any(lib.tags[idx]["group"] == -1 for o in lib.leds for idx, _ in o.tags):
        rep.notes.append("no LED carries a tag outside the tag groups")
    # news
    news = [g for g in lib.groups if g["special"] == 1]
    if news and news[0]["items"]:
        lib.use("news group non-empty", ", ".join(i for i, _ in news[0]["items"]))
    # LEDs
    test_currents = _test_currents(lib)
    seen_curves = {}
    for rec in lib.leds:
        try:
            led = BoundLed(lib, rec)
        except Exception as e:  # a curve that does not load is exactly what this check is for
            rep.error("%s: curves do not load: %s" % (rec.name, e))
            continue
        for key, field in BoundLed.KEYS + (("vt", "curve-voltage-temp"),):
            fname = rec.curves[field]
            if key in led.curves:
                ref(fname, "%s curve" % rec.name)
                seen_curves[fname] = (led.curves[key], led.formats[key], lib.cell(fname))
        for fname, what in ((rec.picture, "picture"), (rec.png_picture, "png-picture")):
            data = ref(fname, "%s %s" % (rec.name, what))
            if data:
                try:
                    fmt = _decode_picture(data)
                    lib.use("picture " + fmt, rec.name)
                except ValueError as e:
                    rep.error("%s: %s %s does not decode: %s" % (rec.name, what, fname, e))
        if rec.picture and rec.png_picture:
            lib.use("png-picture and picture together", rec.name)
        for fname in rec.color_bins_images:
            data = ref(fname, "%s colour-bin chart" % rec.name)
            if data:
                _decode_picture(data)
        lines = check_report(lib, led)
        for text, sev in lines:
            if sev >= CS_ERROR:
                rep.error("%s: check report line %s: %s" % (rec.name, SEVERITY[sev], text))
        for problem in plausibility(led, test_currents.get(rec.name)):
            rep.error("%s: %s" % (rec.name, problem))
        top = rec.highest_known_bin()
        i_n = led.nominal_current()
        figures = {"nominal": i_n, "test": test_currents.get(rec.name), "top": top,
                   "vf": led.voltage(i_n), "tn": led.nominal_temp(), "imax": led.curve("fi").xmax()}
        rep.leds.append((led, lines, figures))
        if verbose:
            print("%-14s In=%7.1f mA  top=%s  Vf=%.3f V" % (rec.name, i_n, top, figures["vf"]))
            for text, sev in lines:
                if sev != CS_OK:
                    print("    %-7s %s" % (SEVERITY[sev], text))
    # curve formats
    for fname, (c, fmt, data) in seen_curves.items():
        lib.use("curve file " + fmt, fname)
        if fmt.startswith("ZTpl"):
            coef = any(any(p[3:6]) for p in struct_iter(data))
            lib.use("binary curve with coefficients" if coef else "binary curve without coefficients", fname)
        else:
            diff = same_tree(data)
            if diff:
                rep.error("%s reads differently with the tolerant reader: %s" % (fname, diff))
            if data.startswith(b"\xEF\xBB\xBF"):
                lib.use("XML curve with byte-order mark", fname)
            if b'encoding="windows-1251"' in data[:80]:
                lib.use("XML curve in windows-1251", fname)
            if c.xmin_value is not None or c.xmax_value is not None:
                lib.use("XML curve with x-min/x-max", fname)
        if c.xlog:
            lib.use("curve with logarithmic x axis", fname)
        if c.ylog:
            lib.use("curve with logarithmic y axis", fname)
    # files on disk against references and the packing manifest
    try:
        rules = read_pack_rules(data_dir)
    except (OSError, ValueError) as e:
        rep.error(str(e))
        rules = []
    for dirpath, _, files in os.walk(data_dir):
        for fn in files:
            path = os.path.join(dirpath, fn)
            rel = os.path.relpath(path, data_dir).replace(os.sep, "/")
            rep.total_size += os.path.getsize(path)
            if rel in ("pack.txt", "README.md", ".gitattributes"):
                continue
            method = pack_method(rules, rel)
            if method is None:
                rep.error("%s is matched by no rule of pack.txt" % rel)
            else:
                rep.pack[rel] = method
                lib.use("pack " + method, rel)
            if rel not in referenced:
                rep.error("%s is not referenced by the library" % rel)
    if rep.total_size > SIZE_LIMIT:
        rep.error("data take %d bytes, more than %d" % (rep.total_size, SIZE_LIMIT))
    for f in REQUIRED_FEATURES:
        if f not in lib.features:
            rep.error("feature never used: " + f)
    rep.features = lib.features
    if len(lib.leds) < 40:
        rep.error("only %d LED types" % len(lib.leds))
    ordinary = [g for g in lib.groups if not g["special"]]
    if len(ordinary) < 6:
        rep.error("only %d ordinary groups" % len(ordinary))
    return rep


def same_tree(data):
    """None when the program's tolerant reader and a strict parser read the same element tree
    from the file, else the first difference."""
    strict = ET.fromstring(data)
    tolerant = tolerantxml.parse(tolerantxml.decode_bytes(data))

    def walk(a, b, path):
        name = a.tag.lower()
        if name != b.name:
            return "%s: element %s read as %r" % (path, name, b.name)
        attrs_a = {k.lower(): v for k, v in a.attrib.items()}
        attrs_b = dict(b.attrs)
        if attrs_a != attrs_b or len(attrs_b) != len(b.attrs):
            return "%s/%s: attributes %r read as %r" % (path, name, attrs_a, b.attrs)
        kids_a = [c for c in a if isinstance(c.tag, str)]
        kids_b = b.elements()
        if len(kids_a) != len(kids_b):
            return "%s/%s: %d child elements read as %d" % (path, name, len(kids_a), len(kids_b))
        for x, y in zip(kids_a, kids_b):
            diff = walk(x, y, path + "/" + name)
            if diff:
                return diff
        return None

    return walk(strict, tolerant, "")


def struct_iter(data):
    pos = 19 if data[:5] == b"ZTpl2" else 17
    (n,) = struct.unpack("<i", data[13:17])
    for i in range(n):
        yield struct.unpack("<6d", data[pos + 48 * i:pos + 48 * (i + 1)])


def _decode_picture(data):
    fmt = imagecodecs.image_format(data)
    if fmt == "PNG":
        imagecodecs.decode_png(data)
    elif fmt == "GIF":
        imagecodecs.decode_gif(data)
    elif fmt == "BMP":
        imagecodecs.decode_bmp(data)
    elif fmt == "JPEG":
        imagecodecs.check_jpeg(data)
    else:
        raise ValueError("unknown picture format")
    return fmt


def _test_currents(lib):
    """The datasheet test current of each LED with its own flux curve: the current at which the
    curve holds the point 100 %. LEDs that inherit the curve inherit the test current."""
    out = {}
    for rec in lib.leds:
        data = lib.cell(rec.curves["curve-lux-current"]) if rec.curves["curve-lux-current"] else None
        if not data:
            continue
        c, _ = load_curve(data)
        for p in c.pts:
            y = 10 ** p[1] if c.ylog else p[1]
            if abs(y - 100) < 1e-9:
                out[rec.name] = 10 ** p[0] if c.xlog else p[0]
    return out


# ---------------------------------------------------------------- README

def readme(data_dir, rep):
    lib = rep.lib
    by_group = {}
    for led, lines, fig in rep.leds:
        groups = lib.ordinary_groups_of(led.rec)
        by_group.setdefault(groups[0] if groups else "-", []).append((led, lines, fig))
    out = []
    w = out.append
    w("# Bundled LED library\n")
    w("The sources of `Data/Data.container`, the data file the program opens at start. The build packs")
    w("every file listed in `pack.txt` into the container, one cell per file, named by its path relative")
    w("to this folder with `\\` separators (`bins.xml`, `Curves\\QN-P35_iv.spl`, `Tags\\cw.png`).\n")
    w("Every maker, product name and figure here is invented. The curves follow device physics fitted")
    w("to the kind of figures LED datasheets publish: a Shockley diode with series resistance for the")
    w("current-voltage curve, the ABC recombination model (efficiency droop) for flux against current,")
    w("a slightly bowed linear fall of flux with junction temperature, Lambertian, cos^m and Gaussian")
    w("angular patterns, and about -2 mV/K of forward voltage per junction.\n")
    w("Do not edit these files by hand: change `tools/datagen/gen_library.py` and run\n")
    w("    python3 tools/datagen/gen_library.py\n")
    w("which rewrites `bins.xml`, `Curves/`, `Pictures/`, `Tags/`, `Charts/`, `pack.txt` and this file,")
    w("then runs the self-check (`python3 tools/datagen/check_library.py [-v]` runs it alone). The")
    w("generator needs Python 3 and nothing else; its output is committed, the build does not run it.\n")
    w("## Contents\n")
    w("- `bins.xml`: the library (UTF-8): %d LED types in %d ordinary groups plus the groups"
      % (len(lib.leds), sum(1 for g in lib.groups if not g["special"])))
    w("  \"News\" and \"Favorites\", %d tags in %d tag groups, %d bin tables."
      % (len(lib.tags), len(lib.tag_groups), len(lib.bin_tables)))
    counts = {}
    for rel in rep.pack:
        counts.setdefault(rel.split("/")[0] if "/" in rel else rel, []).append(rel)
    w("- `Curves/`: %d curve files (`*_iv` current against voltage, `*_fi` relative flux against current,"
      % len(counts.get("Curves", [])))
    w("  `*_ft` flux factor against temperature, `*_ang` relative intensity against angle, `*_vt` voltage")
    w("  factor or shift against temperature), binary (\"ZTpl1\", \"ZTpl2\") and XML. Temperature, angle")
    w("  and voltage-temperature curves are shared between LEDs of the same kind.")
    w("- `Pictures/`: one picture per LED, 96 x 96 pixels: PNG with transparency, JPEG, GIF and BMP.")
    w("- `Tags/`: tag images, PNG, 16 pixels high; `Charts/`: colour-bin charts of white LEDs.")
    w("- `pack.txt`: how each file is stored in the container (plain, zlib or LZW).\n")
    w("Units: current in mA, voltage in V, flux in the LED's unit (lm unless stated). The flux-current")
    w("curves are 100 % at the datasheet test current; the flux factor is 1.0 at the binning")
    w("temperature (25 C unless stated). The news group is filled by the program from the `added`")
    w("dates: the LEDs added in the 30 days before the day it runs, at most four. On %s it holds"
      % NEWS_REFERENCE.strftime("%d.%m.%Y"))
    news = [g for g in lib.groups if g["special"] == 1]
    w("%s.\n" % ", ".join(i for i, _ in news[0]["items"]) if news else "nothing.\n")
    w("## LED types\n")
    w("Nominal current: where the flux-current curve gives the bin flux (the test current, or with a")
    w("flux multiplier m the current where the curve reaches 100/m %). Top bin: the highest bin known")
    w("to exist, at the nominal current and binning temperature. Vf: forward voltage at the nominal")
    w("current at the curve's reference temperature.\n")
    for gname, items in by_group.items():
        w("### %s\n" % gname)
        w("| LED | Description | Nominal current, mA | Top bin | Vf at nominal, V | Notes |")
        w("|---|---|---:|---|---:|---|")
        for led, lines, fig in items:
            rec = led.rec
            notes = []
            if rec.copy_of:
                notes.append("copy of %s" % rec.copy_of)
            if rec.flux_multiplier != 1:
                notes.append("flux multiplier %g (test current %g mA)" % (rec.flux_multiplier, fig["test"]))
            if rec.binning_temperature != 25:
                notes.append("binned at %g C" % rec.binning_temperature)
            if rec.vt_mode == 1 and rec.vt_t != 25:
                notes.append("I(U) at %g C" % rec.vt_t)
            top = fig["top"]
            w("| %s | %s | %.0f | %s: %s %s | %.2f | %s |" % (
                rec.name, rec.full_name, fig["nominal"], top[0], _num(top[1]), rec.units, fig["vf"],
                "; ".join(notes)))
        w("")
    w("## Thermal data\n")
    w("Read by the luminaire design (junction temperature from the heat sink). Typical values by")
    w("package, not a maker's datasheet (`thermal()` in `gen_library.py`): through-hole 5 mm 300 K/W")
    w("(3 mm 350) to the leads and 100 C (110 for red); small SMD chips 350 (0603, 105 C) and 110 K/W")
    w("(3528, 110 C); mid-power SMD 20-30 K/W and 125 C, the small ones (2216, 3014) 40 K/W and 105 C,")
    w("the deep red 115 C; ceramic 1-3 W packages 5-8 K/W and 150 C (125 for red, amber and UV, 145")
    w("for IR); a star board 10 K/W and 135 C;")
    w("multi-die ceramic 1.5-2.5 K/W and 150 C; COB 0.5-1.5 K/W junction to case and 140 C, their")
    w("curves taken at the case (solder point). Luminous efficacy of the radiation by colour: cool white")
    w("310, neutral 320, warm 335, red 220, amber 480, green 520, blue 75 lm/W; LEDs rated in mW need")
    w("none, and the program takes 300 lm/W when it is absent.\n")
    w("Elements (children of `led`, attribute `value`, inherited through `copy-of`):")
    w("`thermal-resistance` (K/W, junction to solder point), `max-junction-temperature` (C),")
    w("`curves-temperature` (`junction`, the default, or `solder-point`) and `radiation-efficacy`")
    w("(lm per optical W).\n")
    w("| LED | R j-sp, K/W | Tj max, C | Curves at | Radiation efficacy, lm/W |")
    w("|---|---:|---:|---|---:|")
    for led in lib.leds:
        th = led.thermal
        w("| %s | %s | %s | %s | %s |" % (led.name, th.get("thermal-resistance", "-"),
                                          th.get("max-junction-temperature", "-"),
                                          th.get("curves-temperature", "junction"),
                                          th.get("radiation-efficacy", "-")))
    w("")
    w("## Schema features and where they are used\n")
    w("| Feature | Used by |")
    w("|---|---|")
    for f in REQUIRED_FEATURES:
        where = lib.features.get(f, [])
        shown = ", ".join(where[:4]) + (", ..." if len(where) > 4 else "")
        w("| %s | %s |" % (f, shown.replace("|", "/")))
    w("")
    return "\n".join(out)


def _num(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    data_dir = args[0] if args else os.path.join(REPO, "data")
    rep = run_checks(data_dir, verbose="-v" in sys.argv)
    print(rep.summary())
    return 0 if rep.ok else 1


if __name__ == "__main__":
    sys.exit(main())
