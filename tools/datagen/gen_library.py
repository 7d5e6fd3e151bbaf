#!/usr/bin/env python3
"""Generates the bundled LED library sources under data/: bins.xml, curve files, pictures,
tag images, colour-bin charts, the container packing manifest pack.txt and data/README.md.

Usage: python3 tools/datagen/gen_library.py [--out DIR]

Every maker and product here is invented. The curves come from device physics fitted to the
kind of figures LED datasheets publish (see physics.py). The script is deterministic and
finishes by running the self-check of check_library.py over what it wrote.
"""

import argparse
import math
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from curves import Spline  # noqa: E402
from imagecodecs import encode_png, encode_jpeg, encode_gif, encode_bmp  # noqa: E402
import physics  # noqa: E402
import pictures  # noqa: E402
import check_library  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))

# ---------------------------------------------------------------- makers

MAKERS = {
    "QN": ("Quenta Lightworks", "quenta-light.example"),
    "OV": ("Orvane Semiconductor", "orvane-semi.example"),
    "BL": ("Brisklume", "brisklume.example"),
    "SVR": ("Sevrin Optoelectronics", "sevrin-opto.example"),
    "TLV": ("Taluvo", "taluvo.example"),
    "KSM": ("Kestrima Photonics", "kestrima.example"),
}

GROUPS = [
    ("low", "Индикаторные и маломощные"),
    ("mid", "Средней мощности"),
    ("power", "Мощные 1-3 Вт"),
    ("multi", "Многокристальные"),
    ("cob", "COB-матрицы"),
    ("color", "Цветные"),
    ("irv", "ИК и УФ"),
]

# ---------------------------------------------------------------- tags
# (name, caption, image text, badge colour, dot colour, includes)

TAG_GROUPS = [
    ("color", "Цвет излучения", [
        ("white", "Белый", "W", (130, 130, 130), (250, 250, 245), None),
        ("cw", "Холодный белый", "CW", (70, 110, 170), (235, 242, 255), "white"),
        ("nw", "Нейтральный белый", "NW", (120, 120, 110), (252, 246, 226), "white"),
        ("ww", "Тёплый белый", "WW", (190, 120, 30), (255, 214, 150), "white"),
        ("red", "Красный", "R", (190, 30, 30), (240, 60, 50), None),
        ("deep-red", "Тёмно-красный", "DR", (130, 10, 30), (180, 20, 40), "red"),
        ("amber", "Янтарный", "A", (200, 120, 0), (255, 170, 30), None),
        ("green", "Зелёный", "G", (20, 140, 60), (60, 220, 110), None),
        ("blue", "Синий", "B", (30, 80, 190), (70, 130, 250), None),
        ("royal-blue", "Насыщенный синий", "RB", (40, 30, 150), (80, 70, 230), "blue"),
        ("ir", "Инфракрасный", "IR", (90, 20, 40), None, "invisible"),
        ("uv", "Ультрафиолетовый", "UV", (110, 40, 170), None, "invisible"),
    ]),
    ("package", "Корпус", [
        ("tht", "Выводной", "THT", (100, 100, 100), None, None),
        ("smd", "SMD", "SMD", (60, 110, 90), None, None),
        ("ceramic", "Керамический SMD", "CER", (90, 90, 120), None, "smd"),
        ("star", "На плате-звезде", "STAR", (120, 100, 60), None, None),
        ("cob", "COB", "COB", (150, 110, 30), None, None),
    ]),
    ("power", "Мощность", [
        ("low", "До 0,2 Вт", "0.2W", (80, 140, 80), None, None),
        ("mid", "0,2-1 Вт", "1W", (70, 120, 160), None, None),
        ("high", "1-5 Вт", "5W", (170, 110, 40), None, None),
        ("ultra", "Более 5 Вт", "5W+", (180, 50, 40), None, None),
    ]),
    ("quality", "Цветопередача и особенности", [
        ("cri80", "CRI 80+", "CRI80", (90, 70, 140), None, None),
        ("cri90", "CRI 90+", "CRI90", (120, 60, 160), None, "cri80"),
        ("hot", "Биннинг при 85 °C", "85C", (200, 70, 20), None, None),
        ("narrow", "Узкий луч", "NARROW", (40, 120, 140), None, None),
        ("horti", "Для растений", "PLANT", (40, 130, 40), None, "deep-red"),
    ]),
]
# Tags outside any group; "invisible" has no image on purpose.
LOOSE_TAGS = [
    ("invisible", "Невидимое излучение", None, None, None, None),
    ("legacy", "Устаревшая модель", "OLD", (110, 110, 110), None, None),
]

# ---------------------------------------------------------------- curve profiles shared by LEDs

# flux against temperature: binning temperature, linear coefficient, bow, range, step, file format
FT_PROFILES = {
    "white": (25, 0.0011, 2.0e-6, -40, 125, 15, "bin2"),
    "white-mid": (25, 0.0016, 3.0e-6, -40, 110, 10, "xml"),
    "white-old": (25, 0.0022, 4.0e-6, -30, 100, 10, "bin1"),
    "white-hot": (85, 0.0012, 2.0e-6, -40, 125, 15, "bin2"),
    "cob": (25, 0.0013, 2.2e-6, -40, 120, 10, "bin2z"),
    "cob-hot": (85, 0.0013, 2.0e-6, -40, 120, 10, "xml"),
    "red": (25, 0.0045, 1.2e-5, -20, 100, 10, "xml-1251"),
    "amber": (25, 0.0058, 1.5e-5, -10, 90, 10, "bin2"),
    "deepred": (25, 0.0035, 1.0e-5, -20, 100, 10, "bin2"),
    "green": (25, 0.0018, 3.0e-6, -40, 110, 10, "bin2"),
    "blue": (25, 0.0006, 2.0e-6, -40, 110, 10, "xml"),
    "ir": (25, 0.0032, 6.0e-6, -40, 100, 10, "bin2"),
    "uv": (25, 0.0028, 5.0e-6, -30, 100, 10, "bin1"),
}

# intensity against angle: model, half angle, file format, logarithmic intensity axis
ANG_PROFILES = {
    "lambert120": ("cos", 60, "xml-range", False),
    "lambert125": ("cos", 62.5, "bin2", False),
    "wide130": ("cos", 65, "bin2z", False),
    "wide140": ("cos", 70, "xml", False),
    "beam105": ("cos", 52.5, "bin2", False),
    "beam90": ("cos", 45, "bin1", False),
    "diffused60": ("diffused", 30, "bin2", False),
    "narrow30": ("gauss", 15, "bin2", True),
    "narrow20": ("gauss", 10, "xml", True),
    "narrow15": ("gauss", 7.5, "xml-bom", True),
}

# voltage against temperature, for the curve-driven modes: mode, junctions in series, format
VT_PROFILES = {
    "mult-ingan": ("multiply", None, "bin2"),
    "add-1j": ("add", 1, "xml"),
    "add-2j": ("add", 2, "bin2"),
    "add-6j": ("add", 6, "bin2z"),
    "add-11j": ("add", 11, "bin2"),
    "add-12j": ("add", 12, "xml"),
}


# ---------------------------------------------------------------- bins

def rng(names, start, step):
    return ("range", [(n, start + k * step, start + (k + 1) * step) for k, n in enumerate(names)])


def mins(names, start, step):
    return ("min", [(n, start + k * step) for k, n in enumerate(names)])


def vals(names, start, step):
    return ("value", [(n, start + k * step) for k, n in enumerate(names)])


# Shared tables of the bins-library; one of each value type at least.
SHARED_BINS = {
    "OV-3528": rng(["G5", "G6", "G7", "G8", "G9"], 6.0, 0.5),
    "QN-2835": mins(["2A", "2B", "2C", "2D", "2E", "2F"], 22, 2),
    "OV-3030-6V": vals(["H1", "H2", "H3", "H4"], 88, 6),
    "TLV-MID": rng(["J1", "J2", "J3", "J4", "J5"], 28, 2),
    "BL-1W": vals(["N1", "N2", "N3", "N4"], 85, 10),
    "SVR-37": rng(["E1", "E2", "E3", "E4"], 230, 20),
    "QN-3535-CW": rng(["K1", "K2", "K3", "K4", "K5", "K6"], 110, 10),
    "QN-5050": rng(["M3", "M4", "M5", "M6"], 500, 40),
    "KSM-X": vals(["Q1", "Q2", "Q3", "Q4"], 700, 50),
    "QN-COB": rng(["C1", "C2", "C3", "C4"], 1050, 100),
    "BL-COB": vals(["Z1", "Z2", "Z3", "Z4"], 6000, 400),
    "QN-RB": rng(["RB5", "RB6", "RB7"], 550, 50),
    "KSM-IR": vals(["I8", "I9", "IA", "IB"], 850, 100),
    "TLV-UV": mins(["U1", "U2", "U3", "U4", "U5"], 800, 100),
}


def shared(ref, lowest=None, highest=None, known_all=False):
    return {"ref": ref, "lowest": lowest, "highest": highest, "known_all": known_all}


def inline(table, lowest=None, highest=None):
    return {"table": table, "lowest": lowest, "highest": highest}


# ---------------------------------------------------------------- the catalogue

def led(name, group, **kw):
    d = dict(name=name, group=group, maker=name.split("-")[0])
    d.update(kw)
    return d


def L(name, group, *, full, vf, inom, imax, rs, n=2.6, s=1, p=1, droop=0.8, peak=0.05, ft, ang, vt, bins,
      pic, tags, mrc=None, units=None, added=None, syn=(), iv=("bin2", None), fi=("bin2", None), fm=None,
      bt=None, t_ref=25.0, cbi=(), url=True, fi_from_zero=True, in_group=None, ident=None, extra=None):
    return led(name, group, full=full, vf=vf, inom=inom, imax=imax, rs=rs, n=n, s=s, p=p, droop=droop, peak=peak,
               ft=ft, ang=ang, vt=vt, bins=bins, pic=pic, tags=tags, mrc=mrc, units=units, added=added, syn=syn,
               iv=iv, fi=fi, fm=fm, bt=bt, t_ref=t_ref, cbi=cbi, url=url, fi_from_zero=fi_from_zero,
               in_group=in_group, ident=ident, extra=extra or [])


def C(name, group, source, **kw):
    """An LED declared with copy-of: only what differs from its source."""
    d = dict(name=name, group=group, maker=name.split("-")[0], copy_of=source)
    d.update(kw)
    return d


LIN = ("linear",)

CATALOGUE = [
    # ---- low power and indicator LEDs
    L("QN-5W30", "low", full="Quenta QN-5W30 5 mm white 30 deg", vf=3.05, inom=20, imax=30, mrc=30, rs=12, n=3.0,
      droop=0.9, peak=0.08, ft="white-old", ang="narrow30", vt=None,
      bins=inline(rng(["S1", "S2", "S3", "S4", "S5"], 4.0, 0.5), lowest="4.5", highest="S4"),
      pic=("tht", "cw", {"diameter": 5}, "jpg"), tags="cw;tht;low;narrow", added="14032023",
      iv=("bin2", "y"), fi=("bin1", None), in_group="5 mm white 30"),
    L("QN-3W60", "low", full="Quenta QN-3W60 3 mm white diffused", vf=3.0, inom=20, imax=30, mrc=25, rs=15, n=3.0,
      droop=0.9, peak=0.08, ft="white-old", ang="diffused60", vt=("linear", -0.0028, 25),
      bins=inline(mins(["D1", "D2", "D3", "D4"], 3.0, 0.4), lowest="D2", highest="D3"),
      pic=("tht", "cw", {"diameter": 3, "diffused": True}, "png"), tags="cw;tht;low", added="14032023",
      iv=("bin2z", None), fi=("bin2", None)),
    L("OV-0603W", "low", full="Orvane OV-0603W chip white", vf=2.8, inom=5, imax=20, mrc=15, rs=25, n=2.8,
      droop=0.82, peak=0.1, ft="white-mid", ang="lambert120", vt=("linear", -0.0025, 25),
      bins=inline(vals(["P1", "P2", "P3"], 0.7, 0.15)),
      pic=("smd", "cw", {"w_mm": 1.6, "h_mm": 0.8}, "png"), tags="cw;smd;low", added="02052024",
      iv=("xml", "y"), fi=("xml", None), syn=[("OV0603W", None)]),
    L("OV-3528W", "low", full="Orvane OV-3528W white", vf=3.1, inom=20, imax=30, mrc=30, rs=10, n=2.8,
      droop=0.85, peak=0.06, ft="white-mid", ang="lambert120", vt=("linear", -0.0024, 25),
      bins=shared("OV-3528", lowest="G6", highest="G8"),
      pic=("smd", "cw", {"w_mm": 3.5, "h_mm": 2.8, "cavity": "round"}, "png"), tags="cw;smd;low;cri80",
      added="21082023", iv=("bin2", None), fi=("xml", None), syn=[("OV-3528W-65", "id")]),
    C("OV-3528WW", "low", "OV-3528W", full="Orvane OV-3528WW warm white", fm=0.86,
      pic=("smd", "ww", {"w_mm": 3.5, "h_mm": 2.8, "cavity": "round"}, "png"), tags="ww;smd;low;cri80",
      added="21082023", syn=[("OV-3528W-30", "id in-group")]),
    L("BL-5R15", "low", full="Brisklume BL-5R15 5 mm red 15 deg", vf=2.0, inom=20, imax=30, mrc=30, rs=12, n=2.0,
      droop=0.94, peak=0.1, ft="red", ang="narrow15", vt=None, units="mcd",
      bins=inline(("range", [("R7", 6000, 8000), ("R8", 8000, 10000), ("R9", 10000, 12500), ("RA", 12500, 16000)]),
                  highest="12000"),
      pic=("tht", "red", {"diameter": 5}, "bmp"), tags="red;tht;low;narrow;legacy", added="30062023",
      iv=("bin1", None), fi=("bin2", None)),

    # ---- mid power
    L("QN-2835M", "mid", full="Quenta QN-2835M 0.2 W cool white", vf=2.95, inom=60, imax=100, mrc=90, rs=2.5,
      n=2.8, droop=0.85, peak=0.05, ft="white-mid", ang="lambert120", vt=("linear", -0.0022, 25),
      bins=shared("QN-2835", lowest="24", highest="2E"),
      pic=("smd", "cw", {"w_mm": 3.5, "h_mm": 2.8}, "png"), tags="cw;smd;mid;cri80", added="10012025",
      cbi=["Charts\\QN-2835_cw.png"], syn=[("2835M", None)],
      iv=("bin2", None), fi=("bin2", "y")),
    C("QN-2835M-WW", "mid", "QN-2835M", full="Quenta QN-2835M 0.2 W warm white",
      bins=inline(mins(["W1", "W2", "W3", "W4"], 19, 2), lowest="W1", highest="W3"),
      pic=("smd", "ww", {"w_mm": 3.5, "h_mm": 2.8}, "png"), tags="ww;smd;mid;cri80", added="10012025",
      cbi=["Charts\\QN-2835_ww.png"], syn=[("Quenta QN-2835M warm white", "full in-group")]),
    L("OV-3030E", "mid", full="Orvane OV-3030E 1 W class 3030", vf=2.9, inom=150, imax=300, mrc=240, rs=1.2,
      droop=0.8, peak=0.04, ft="white-mid", ang="lambert120", vt=("mult-ingan",),
      bins=inline(rng(["F4", "F5", "F6", "F7"], 60, 6), lowest="F4", highest="F6"),
      pic=("smd", "nw", {"w_mm": 3.0, "h_mm": 3.0, "cavity": "round"}, "gif"), tags="nw;smd;mid;cri80",
      added="05092024", iv=("xml", None), fi=("xml", None)),
    L("OV-3030E6", "mid", full="Orvane OV-3030E6 6 V 3030", vf=5.9, inom=100, imax=200, mrc=160, rs=3.0, s=2,
      droop=0.82, peak=0.04, ft="white-mid", ang="lambert120", vt=("mult-ingan",),
      bins=shared("OV-3030-6V", known_all=True),
      pic=("smd", "cw", {"w_mm": 3.0, "h_mm": 3.0, "dies": 2}, "png"), tags="cw;smd;mid;cri80", added="05092024",
      iv=("bin2", "y"), fi=("bin2", None)),
    L("SVR-5630", "mid", full="Sevrin SVR-5630 0.5 W", vf=3.1, inom=150, imax=200, mrc=180, rs=1.8, n=2.9,
      droop=0.86, peak=0.05, ft="white-old", ang="lambert120", vt=("linear", -0.0026, 25),
      bins=inline(rng(["5K", "5L", "5M", "5N"], 50, 4), lowest="50", highest="5M"),
      pic=("smd", "cw", {"w_mm": 5.6, "h_mm": 3.0, "dies": 2}, "png"), tags="cw;smd;mid;legacy", added="17022023",
      iv=("bin1", None), fi=("bin2", None)),
    L("SVR-5050T", "mid", full="Sevrin SVR-5050T three-chip 5050", vf=3.15, inom=60, imax=90, mrc=75, rs=4.0, p=3,
      droop=0.86, peak=0.05, ft="white-old", ang="wide130", vt=("add-1j",),
      bins=inline(mins(["T2", "T3", "T4", "T5"], 18, 2), highest="23"),
      pic=("smd", "nw", {"w_mm": 5.0, "h_mm": 5.0, "dies": 3}, "jpg"), tags="nw;smd;mid", added="17022023",
      iv=("bin2", None), fi=("bin2z", None)),
    L("TLV-2216H", "mid", full="Taluvo TLV-2216H high efficacy 2216", vf=2.75, inom=65, imax=150, mrc=120, rs=2.0,
      n=2.7, droop=0.78, peak=0.04, ft="white-mid", ang="lambert120", vt=("linear", -0.0020, 25),
      bins=shared("TLV-MID", known_all=True),
      pic=("smd", "cw", {"w_mm": 2.2, "h_mm": 1.6}, "png"), tags="cw;smd;mid;cri80", added="02122026",
      iv=("xml", None), fi=("xml", None), syn=[("Taluvo 2216H", None)]),
    L("TLV-3014S", "mid", full="Taluvo TLV-3014S slim 3014", vf=3.0, inom=30, imax=60, mrc=50, rs=6.0,
      droop=0.84, peak=0.05, ft="white-mid", ang="wide140", vt=("linear", -0.0023, 25),
      bins=inline(vals(["V1", "V2", "V3"], 10, 1), highest="V2"),
      pic=("smd", "nw", {"w_mm": 3.0, "h_mm": 1.4}, "gif"), tags="nw;smd;low", added="11072025",
      iv=("xml", None), fi=("xml", None)),

    # ---- 1-3 W power LEDs
    L("QN-P35", "power", full="Quenta QN-P35 3535 cool white", vf=2.85, inom=350, imax=1500, mrc=1200, rs=0.35,
      droop=0.74, peak=0.04, ft="white", ang="lambert125", vt=("linear", -0.0022, 25),
      bins=shared("QN-3535-CW", lowest="K2", highest="K5"),
      pic=("ceramic", "cw", {}, "png"), tags="cw;ceramic;high;cri80", added="20042024",
      cbi=["Charts\\QN-P35_cw.png"], syn=[("QNP35-CW", "id"), ("Quenta QN-P35", None)],
      iv=("bin2", "y"), fi=("bin2", None), in_group="P35 CW"),
    C("QN-P35-NW", "power", "QN-P35", full="Quenta QN-P35 3535 neutral white", fm=0.95,
      pic=("ceramic", "nw", {}, "png"), tags="nw;ceramic;high;cri80", added="20042024",
      syn=[("QNP35-NW", "id"), ("P35 NW", "in-group")]),
    L("OV-Kite35", "power", full="Orvane Kite 3535 3 W", vf=3.0, inom=700, imax=2000, mrc=1800, rs=0.3,
      droop=0.76, peak=0.03, ft="white", ang="lambert125", vt=("add-1j",),
      bins=inline(rng(["V4", "V5", "V6", "V7", "V8"], 200, 20), lowest="V4", highest="V7"),
      pic=("ceramic", "cw", {"base": "dark"}, "both"), tags="cw;ceramic;high;cri80", added="13062025",
      syn=[("Kite35", None), ("Kite 35 CW", "in-group")], iv=("xml", "y"), fi=("xml", None)),
    C("OV-Kite35-H90", "power", "OV-Kite35", full="Orvane Kite 3535 3 W CRI 90", fm=0.82,
      bins={"ref": "OV-Kite35.bins", "lowest": "V4", "highest": "V7", "known_all": False},
      pic=("ceramic", "nw", {"base": "dark"}, "png"), tags="nw;ceramic;high;cri90", added="13062025",
      syn=[("Kite35-H90", "in-group")]),
    L("BL-Star1", "power", full="Brisklume Star1 1 W on star board", vf=3.25, inom=350, imax=700, mrc="-", rs=0.55,
      n=3.0, droop=0.86, peak=0.05, ft="white-old", ang="wide140", vt=("linear", -0.0030, 25),
      bins=shared("BL-1W", lowest="85", highest="105"), bt="-",
      pic=("star", "cw", {}, "bmp"), tags="cw;star;high;legacy", added=None, iv=("bin1", None), fi=("bin1", None),
      syn=[("Star-1W", None)]),
    L("SVR-3737F", "power", full="Sevrin SVR-3737F flat top 3 W", vf=2.95, inom=700, imax=2500, mrc=2000, rs=0.25,
      droop=0.74, peak=0.03, ft="white", ang="wide130", vt=("mult-ingan",),
      bins=shared("SVR-37", lowest="E1", highest="E3"),
      pic=("ceramic", "cw", {"flat": True, "dome": False, "size_mm": 3.7}, "png"), tags="cw;ceramic;high;cri80",
      added="29102025", iv=("xml", "y"), fi=("bin2", None)),
    L("KSM-2525P", "power", full="Kestrima KSM-2525P compact 2525", vf=2.8, inom=350, imax=1000, mrc=1000, rs=0.4,
      droop=0.76, peak=0.04, ft="white", ang="lambert120", vt=("linear", -0.0021, 25),
      bins=inline(vals(["P7", "P8", "P9", "PA"], 150, 10), highest="P9"),
      pic=("ceramic", "nw", {"size_mm": 2.5}, "png"), tags="nw;ceramic;high;cri80", added="25112026",
      iv=("bin2", None), fi=("bin2", None)),
    L("TLV-3535L", "power", full="Taluvo TLV-3535L 90 deg lens, hot binned", vf=2.70, inom=350, imax=1500, mrc=1200,
      rs=0.35, droop=0.74, peak=0.04, ft="white-hot", ang="beam90", vt=("linear", -0.0023, 85), t_ref=85.0,
      bins=inline(rng(["H1", "H2", "H3", "H4"], 115, 10), lowest="H1", highest="H3"), bt="85",
      pic=("ceramic", "nw", {}, "png"), tags="nw;ceramic;high;hot;narrow", added="03032026",
      iv=("bin2", None), fi=("xml", None)),

    # ---- high-power multi-die
    L("QN-Q50-12", "multi", full="Quenta QN-Q50 12 V four-die 5050", vf=11.4, inom=350, imax=1050, mrc=1000,
      rs=1.3, s=4, droop=0.8, peak=0.04, ft="white", ang="lambert125", vt=("mult-ingan",),
      bins=shared("QN-5050", lowest="M3", highest="M5"),
      pic=("ceramic", "cw", {"dies": (2, 2), "size_mm": 5}, "png"), tags="cw;ceramic;high;cri80", added="08082025",
      iv=("bin2", None), fi=("bin2", None), syn=[("QN-Q50 12V", "in-group")]),
    L("QN-Q50-6", "multi", full="Quenta QN-Q50 6 V four-die 5050", vf=5.7, inom=700, imax=2100, mrc=2000, rs=0.65,
      s=2, p=2, droop=0.8, peak=0.04, ft="white", ang="lambert125", vt=("add-2j",),
      bins=shared("QN-5050", lowest="M3", highest="M5"),
      pic=("ceramic", "cw", {"dies": (2, 2), "size_mm": 5}, "jpg"), tags="cw;ceramic;high;cri80", added="08082025",
      iv=("bin2", None), fi=("bin2", None), syn=[("QN-Q50 6V", "in-group")]),
    L("OV-Tetra70", "multi", full="Orvane Tetra 7070 6 V", vf=5.85, inom=1500, imax=3000, mrc=3000, rs=0.28,
      s=2, p=2, droop=0.8, peak=0.03, ft="white", ang="lambert120", vt=("mult-ingan",),
      bins=inline(mins(["T1", "T2", "T3", "T4", "T5"], 1000, 60), lowest="T1", highest="T4"),
      pic=("ceramic", "nw", {"dies": (2, 2), "size_mm": 7, "dome": False}, "png"), tags="nw;ceramic;ultra;cri80",
      added="19052025", iv=("xml", None), fi=("xml", "y")),
    L("SVR-Hexa90", "multi", full="Sevrin Hexa 9090 18 V six-die", vf=17.4, inom=700, imax=1400, mrc=1400, rs=3.0,
      s=6, droop=0.82, peak=0.04, ft="white", ang="lambert120", vt=("add-6j",),
      bins=inline(rng(["X1", "X2", "X3", "X4"], 1500, 100), lowest="1500", highest="1800"),
      pic=("ceramic", "nw", {"dies": (3, 2), "size_mm": 9, "dome": False}, "png"), tags="nw;ceramic;ultra;cri80",
      added="18112026", iv=("bin2", "y"), fi=("bin2", None)),
    L("KSM-X4", "multi", full="Kestrima KSM-X4 four-die 3535", vf=5.8, inom=1000, imax=2000, mrc=1500, rs=0.6,
      s=2, p=2, droop=0.78, peak=0.04, ft="white", ang="lambert125", vt=("linear", -0.0044, 25),
      bins=shared("KSM-X", lowest="Q1", highest="Q3"),
      pic=("ceramic", "cw", {"dies": (2, 2)}, "gif"), tags="cw;ceramic;high;cri80", added="22012026",
      iv=("bin2", None), fi=("bin2", None)),

    # ---- chip-on-board
    L("QN-C9", "cob", full="Quenta QN-C9 9 V COB", vf=8.7, inom=1000, imax=2000, mrc=1800, rs=0.9, s=3, p=8,
      droop=0.8, peak=0.04, ft="cob", ang="lambert120", vt=("mult-ingan",),
      bins=shared("QN-COB", lowest="C1", highest="C3"),
      pic=("cob", "cw", {"les": 0.45}, "png"), tags="cw;cob;ultra;cri80", added="04022024",
      iv=("bin2", None), fi=("bin2", None)),
    L("QN-C36", "cob", full="Quenta QN-C36 36 V COB", vf=35.5, inom=350, imax=700, mrc=700, rs=8.0, s=12, p=4,
      droop=0.84, peak=0.04, ft="cob", ang="lambert120", vt=("add-12j",),
      bins=inline(vals(["C7", "C8", "C9", "CA"], 1600, 100), lowest="C7", highest="C9"),
      pic=("cob", "nw", {"les": 0.5}, "png"), tags="nw;cob;ultra;cri80", added="04022024",
      iv=("bin2", "y"), fi=("bin2", None)),
    L("OV-Disk19", "cob", full="Orvane Disk19 36 V round COB", vf=36.2, inom=700, imax=1400, mrc=1400, rs=4.0,
      s=12, p=8, droop=0.82, peak=0.04, ft="cob", ang="lambert120", vt=("mult-ingan",),
      bins=inline(rng(["D5", "D6", "D7", "D8"], 3200, 200), lowest="D5", highest="D7"),
      pic=("cob", "cw", {"substrate": "round", "les": 0.62}, "png"), tags="cw;cob;ultra;cri80", added="27092025",
      cbi=["Charts\\OV-Disk19_cw.png"], iv=("xml", None), fi=("xml", None)),
    C("OV-Disk19-WW", "cob", "OV-Disk19", full="Orvane Disk19 36 V round COB warm white CRI 90",
      bins=inline(vals(["W5", "W6", "W7"], 2800, 200), lowest="W5", highest="W6"),
      pic=("cob", "ww", {"substrate": "round", "les": 0.62}, "png"), tags="ww;cob;ultra;cri90", added="27092025",
      cbi=["Charts\\OV-Disk19_ww.png"], syn=[("Disk19 WW", "in-group"), ("OV-Disk19-WW-90", "id")]),
    L("SVR-C1311", "cob", full="Sevrin SVR-C1311 34 V COB", vf=34.0, inom=700, imax=1200, mrc=1050, rs=5.0,
      s=11, p=6, droop=0.84, peak=0.04, ft="cob", ang="wide130", vt=("add-11j",),
      bins=inline(mins(["S5", "S6", "S7", "S8"], 3300, 200), highest="S7"),
      pic=("cob", "nw", {"substrate": "rect", "les": 0.55}, "png"), tags="nw;cob;ultra;cri80", added="12042026",
      iv=("bin2", None), fi=("bin2", None)),
    L("BL-COB27", "cob", full="Brisklume COB27 36 V, hot binned", vf=37.0, inom=1500, imax=2700, mrc=2400, rs=1.8,
      s=12, p=16, droop=0.82, peak=0.04, ft="cob-hot", ang="lambert120", vt=("mult-ingan",),
      bins=shared("BL-COB", lowest="Z1", highest="Z3"), bt="85",
      pic=("cob", "nw", {"les": 0.7}, "png"), tags="nw;cob;ultra;cri80;hot", added="16062024",
      iv=("bin2", None), fi=("bin2", None)),
    L("TLV-C6", "cob", full="Taluvo TLV-C6 3 V COB", vf=3.05, inom=3000, imax=4500, mrc=4500, rs=0.08, p=12,
      droop=0.84, peak=0.04, ft="cob", ang="lambert120", vt=("linear", -0.0022, 25),
      bins=inline(rng(["L1", "L2", "L3", "L4"], 1100, 100), highest="L3"),
      pic=("cob", "cw", {"les": 0.4}, "png"), tags="cw;cob;ultra;cri80", added="08122026",
      iv=("xml", None), fi=("xml", None)),

    # ---- coloured
    L("QN-P35R", "color", full="Quenta QN-P35 red 625 nm", vf=2.15, inom=350, imax=700, mrc=700, rs=0.6, n=2.0,
      droop=0.9, peak=0.05, ft="red", ang="lambert125", vt=("linear", -0.0019, 25), units="lm",
      bins=inline(rng(["R2", "R3", "R4"], 50, 8), highest="R3"),
      pic=("ceramic", "red", {}, "png"), tags="red;ceramic;high", added="20042024",
      iv=("bin2", None), fi=("bin2", None)),
    L("QN-P35A", "color", full="Quenta QN-P35 amber 590 nm", vf=2.15, inom=350, imax=700, mrc=700, rs=0.6, n=2.0,
      droop=0.9, peak=0.05, ft="amber", ang="lambert125", vt=("linear", -0.0021, 25),
      bins=inline(mins(["A3", "A4", "A5"], 40, 6)),
      pic=("ceramic", "amber", {}, "png"), tags="amber;ceramic;high", added="20042024",
      iv=("bin2z", None), fi=("bin2", None)),
    L("QN-P35G", "color", full="Quenta QN-P35 green 525 nm", vf=3.2, inom=350, imax=1000, mrc=1000, rs=0.55, n=3.5,
      droop=0.72, peak=0.03, ft="green", ang="lambert125", vt=("linear", -0.0030, 25),
      bins=inline(vals(["G1", "G2", "G3", "G4"], 90, 10), highest="G3"),
      pic=("ceramic", "green", {}, "png"), tags="green;ceramic;high", added="20042024",
      iv=("bin2", "y"), fi=("bin2", None)),
    L("QN-P35B", "color", full="Quenta QN-P35 blue 470 nm", vf=3.05, inom=350, imax=1000, mrc=1000, rs=0.5, n=3.2,
      droop=0.76, peak=0.03, ft="blue", ang="lambert125", vt=("linear", -0.0025, 25),
      bins=inline(vals(["B1", "B2", "B3"], 28, 4)),
      pic=("ceramic", "blue", {}, "png"), tags="blue;ceramic;high", added="20042024",
      iv=("bin2", None), fi=("bin2", None)),
    L("QN-P35RB", "color", full="Quenta QN-P35 royal blue 450 nm", vf=3.0, inom=350, imax=1500, mrc=1500, rs=0.45,
      n=3.0, droop=0.74, peak=0.03, ft="blue", ang="lambert125", vt=("add-1j",), units="mW",
      bins=shared("QN-RB", lowest="RB5", highest="RB6"),
      pic=("ceramic", "royal", {}, "png"), tags="royal-blue;ceramic;high", added="20042024",
      iv=("bin2", None), fi=("bin2", None)),
    L("OV-3030DR", "color", full="Orvane OV-3030DR deep red 660 nm", vf=2.1, inom=350, imax=700, mrc=500, rs=0.7,
      n=2.0, droop=0.9, peak=0.05, ft="deepred", ang="lambert120", vt=("linear", -0.0019, 25), units="mW",
      bins=inline(rng(["DR3", "DR4", "DR5"], 330, 30), highest="DR4"),
      pic=("smd", "deepred", {"w_mm": 3.0, "h_mm": 3.0, "cavity": "round"}, "png"),
      tags="deep-red;smd;mid;horti", added="15112026", iv=("xml", None), fi=("xml", None)),

    # ---- infrared and ultraviolet
    L("KSM-IR850", "irv", full="Kestrima KSM-IR850 3535 850 nm", vf=1.75, inom=1000, imax=1500, mrc=1500, rs=0.3,
      n=2.0, droop=0.9, peak=0.05, ft="ir", ang="beam90", vt=("linear", -0.0018, 25), units="mW",
      bins=shared("KSM-IR", lowest="I8", highest="IA"),
      pic=("ceramic", "ir", {"base": "dark"}, "png"), tags="ir;ceramic;high;narrow", added="07072025",
      iv=("bin2", "y"), fi=("bin2", None)),
    L("KSM-IR940", "irv", full="Kestrima KSM-IR940 3535 940 nm", vf=1.55, inom=1000, imax=1500, mrc=1500, rs=0.25,
      n=1.9, droop=0.9, peak=0.05, ft="ir", ang="lambert120", vt=("linear", -0.0016, 25), units="mW",
      bins=shared("KSM-IR", lowest="I8", highest="I9"),
      pic=("ceramic", "ir", {"base": "dark"}, "png"), tags="ir;ceramic;high", added="07072025",
      iv=("bin2", None), fi=("bin2", None)),
    L("KSM-IR850N", "irv", full="Kestrima KSM-IR850N 5 mm 850 nm 20 deg", vf=1.5, inom=100, imax=200, mrc=100,
      rs=2.5, n=1.8, droop=0.92, peak=0.06, ft="ir", ang="narrow20", vt=("linear", -0.0017, 25), units="mW",
      bins=inline(vals(["E4", "E5", "E6"], 40, 8), highest="E5"),
      pic=("tht", "ir", {"diameter": 5}, "jpg"), tags="ir;tht;low;narrow", added="07072025",
      iv=("xml", "xy"), fi=("xml", None)),
    L("TLV-UV365", "irv", full="Taluvo TLV-UV365 3535 365 nm", vf=3.8, inom=700, imax=1000, mrc=1000, rs=0.55,
      n=3.2, droop=0.86, peak=0.08, ft="uv", ang="beam105", vt=("add-1j",), units="mW",
      bins=shared("TLV-UV", lowest="U1", highest="U2"),
      pic=("ceramic", "uv", {}, "png"), tags="uv;ceramic;high", added="11112025",
      iv=("bin2", "y"), fi=("bin2", None)),
    L("TLV-UV395", "irv", full="Taluvo TLV-UV395 3535 395 nm", vf=3.35, inom=700, imax=1000, mrc=1000, rs=0.45,
      n=3.0, droop=0.86, peak=0.06, ft="uv", ang="lambert120", vt=("mult-ingan",), units="mW",
      bins=shared("TLV-UV", lowest="U3", highest="U4"),
      pic=("ceramic", "uv", {}, "png"), tags="uv;ceramic;high", added="11112025",
      iv=("bin2", None), fi=("bin2", None)),
]

# ---------------------------------------------------------------- thermal data
# Typical values by package, not a maker's datasheet: thermal resistance junction to solder point
# (K/W), the highest junction temperature (C), which temperature the curves refer to, and the
# luminous efficacy of the radiation (lm per optical W) by colour. LEDs rated in mW need none.

LER_BY_COLOUR = {"cw": 310, "nw": 320, "ww": 335, "red": 220, "amber": 480, "green": 520, "blue": 75}


def thermal(d):
    """(rth, tj_max, reference, ler) of an LED declared in full."""
    package, colour, geometry = d["pic"][0], d["pic"][1], d["pic"][2]
    aiingap = colour in ("red", "amber", "deepred")
    if package == "tht":
        rth, tj = (350, 100) if geometry.get("diameter") == 3 else (300, 100)
        if aiingap:
            tj = 110
    elif package == "smd" and d["group"] == "low":
        rth, tj = (350, 105) if geometry["w_mm"] < 2 else (110, 110)
    elif package == "smd":
        dies = geometry.get("dies", 1)
        small = geometry["w_mm"] * geometry["h_mm"] < 5
        rth = 40 if small else (20 if d["imax"] >= 200 else 30)
        rth = max(20, rth // dies) if dies > 1 else rth
        tj = 115 if aiingap else 105 if small else 125
    elif package == "star":
        rth, tj = 10, 135
    elif package == "ceramic" and d["group"] == "multi":
        rth, tj = (1.5 if geometry.get("size_mm", 3.5) >= 7 else 2.5), 150
    elif package == "ceramic":
        rth = 5 if d["imax"] >= 1500 else 6 if d["imax"] >= 1000 else 8
        tj = 125 if aiingap or colour == "uv" else 145 if colour == "ir" else 150
    elif package == "cob":
        rth, tj = (0.5 if d["imax"] * d["vf"] > 50000 else 0.9 if d["imax"] * d["vf"] > 20000 else 1.5), 140
    else:
        raise ValueError("no thermal rule for %s" % d["name"])
    reference = "solder-point" if package == "cob" else "junction"
    ler = None if d.get("units") == "mW" else LER_BY_COLOUR.get(colour)
    return rth, tj, reference, ler


FAVORITES = [("QN-P35", True), ("Kite35", True), ("2835M", False), ("SVR-C1311", True), ("KSM-IR850", False)]


# ---------------------------------------------------------------- curve generation

def curve_bytes(spline, fmt):
    if fmt == "bin2":
        return spline.to_binary(2, True)
    if fmt == "bin2z":
        return spline.to_binary(2, False)
    if fmt == "bin1":
        return spline.to_binary(1, False)
    if fmt == "xml":
        return spline.to_xml()
    if fmt == "xml-bom":
        return spline.to_xml(bom=True)
    if fmt == "xml-1251":
        return spline.to_xml(declaration="windows-1251")
    if fmt == "xml-range":
        return spline.to_xml(x_range=True)
    raise ValueError(fmt)


def _sig(v, digits):
    if v == 0:
        return 0.0
    return round(v, digits - 1 - int(math.floor(math.log10(abs(v)))))


def iv_curve(d):
    diode = physics.Diode(d["vf"], d["inom"], d["rs"], d["n"], d["s"], d["p"], d["t_ref"])
    lo = d["inom"] * 0.01
    hi = d["imax"] * 1.1
    steps = 18
    currents = sorted(set([_sig(lo * (hi / lo) ** (k / steps), 3) for k in range(steps + 1)] + [d["inom"]]))
    currents = [i for i in currents if i == d["inom"] or abs(i / d["inom"] - 1) > 0.04]
    ylog = d["iv"][1] in ("y", "xy")
    xlog = d["iv"][1] == "xy"
    sp = Spline(xlog=xlog, ylog=ylog)
    for i in currents:
        v = d["vf"] if i == d["inom"] else round(diode.voltage(i), 4)
        sp.add_outer(v, i)
    return sp


def fi_curve(d):
    model = physics.Droop(d["inom"], d["imax"], d["droop"], d["peak"])
    ylog = d["fi"][1] == "y"
    inom, imax = d["inom"], d["imax"]
    pts = set(_sig(imax * k / 12, 3) for k in range(1, 13))
    pts.update(_sig(inom * f, 3) for f in (0.1, 0.2, 0.35, 0.5, 0.7))
    pts = sorted(p for p in pts if abs(p / inom - 1) > 0.06)
    pts = sorted(pts + [inom])
    if ylog:
        pts = [p for p in pts if p >= inom * 0.1]
    sp = Spline(ylog=ylog)
    if not ylog:
        sp.add_outer(0.0, 0.0)
    for i in pts:
        sp.add_outer(i, 100.0 if i == inom else round(model.relative(i), 2))
    return sp


def ft_curve(profile):
    tb, a, b, tmin, tmax, step, _ = FT_PROFILES[profile]
    temps = sorted(set(list(range(tmin, tmax + 1, step)) + [tmax, tb]))
    sp = Spline()
    for t in temps:
        sp.add_outer(float(t), 1.0 if t == tb else round(physics.flux_temperature(t, tb, a, b), 4))
    return sp


def ang_curve(profile):
    model, half, _, ylog = ANG_PROFILES[profile]
    if model == "gauss":
        angles = sorted(set([k * half / 6 for k in range(0, 19)] + list(range(int(3 * half) + 5, 91, 5)) + [90]))
        angles = [round(a, 2) for a in angles if a <= 90]
    else:
        angles = list(range(0, 91, 5))
    sp = Spline(ylog=ylog)
    for a in angles:
        if model == "gauss":
            v = physics.gaussian_beam(a, half)
        elif model == "diffused":
            v = physics.diffused_beam(a, half)
        else:
            v = physics.cos_power(a, half)
        v = 1.0 if a == 0 else round(v, 4)
        sp.add_outer(float(a), v)
    return sp


def vt_curve(profile):
    mode, junctions, _ = VT_PROFILES[profile]
    sp = Spline()
    for t in sorted(set(range(-40, 126, 15)) | {25, 125}):
        d = t - 25
        if mode == "multiply":
            # relative forward voltage of an InGaN junction near 3 V: -2.1 mV/K, slightly bowed
            v = 1.0 - 0.0007 * d - 4e-7 * d * d
        else:
            v = junctions * (-0.0021 * d - 1.5e-6 * d * d)
        sp.add_outer(float(t), round(v, 5))
    return sp


# ---------------------------------------------------------------- the library document

def xml_escape(s):
    return (s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
            .replace("'", "&apos;"))


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("__", "-").replace("_", "-")
        out.append('%s="%s"' % (k, xml_escape(str(v))))
    return " ".join(out)


def fmt_num(v):
    return ("%.4f" % v).rstrip("0").rstrip(".") if isinstance(v, float) else str(v)


def bins_xml(table, extra, indent):
    kind, items = table
    t = "\t" * indent
    head = attrs(values_type=None if kind == "value" else kind, **extra)
    lines = [t + ("<bins %s>" % head if head else "<bins>")]
    # Tables are written highest bin first, as datasheets list them; the loader sorts them.
    for item in reversed(items):
        if kind == "range":
            lines.append(t + "\t<bin %s/>" % attrs(name=item[0], low=fmt_num(item[1]), high=fmt_num(item[2])))
        else:
            lines.append(t + "\t<bin %s/>" % attrs(name=item[0], value=fmt_num(item[1])))
    lines.append(t + "</bins>")
    return lines


class Library:
    def __init__(self, out):
        self.out = out
        self.files = {}  # relative path -> bytes

    def put(self, rel, data):
        self.files[rel] = data

    def write(self):
        for rel, data in sorted(self.files.items()):
            path = os.path.join(self.out, *rel.split("\\"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)


def picture_files(lib, d):
    style, spec, kw, fmt = d["pic"]
    canvas = pictures.draw_style(style, spec, **kw)
    rows = canvas.rows()
    base = "Pictures\\" + d["name"]
    result = {}
    if fmt in ("png", "both"):
        lib.put(base + ".png", encode_png(rows))
        result["png-picture"] = base + ".png"
    if fmt in ("jpg", "both"):
        lib.put(base + ".jpg", encode_jpeg(rows, 90))
        result["picture"] = base + ".jpg"
    if fmt == "gif":
        lib.put(base + ".gif", encode_gif(rows))
        result["picture"] = base + ".gif"
    if fmt == "bmp":
        lib.put(base + ".bmp", encode_bmp(rows))
        result["picture"] = base + ".bmp"
    return result


def resolve(cat):
    """Full parameter sets: copy-of entries take their source's physics."""
    by_name = {}
    out = []
    for d in cat:
        if "copy_of" in d:
            full = dict(by_name[d["copy_of"]])
            full.update(d)
        else:
            full = d
        by_name[d["name"]] = full
        out.append(full)
    return out


def build(out):
    lib = Library(out)
    resolved = resolve(CATALOGUE)
    cur = {}  # curve file name -> bytes (shared curves written once)

    def curve(rel, sp, fmt):
        data = curve_bytes(sp, fmt)
        if rel in cur and cur[rel] != data:
            raise RuntimeError("curve %s generated twice with different content" % rel)
        cur[rel] = data
        lib.put(rel, data)
        return rel

    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<quarvel-bins version="1">',
             "\t<!-- Bundled LED library. Generated by tools/datagen/gen_library.py: edit the generator, not this"
             " file. Every maker and product named here is invented. -->"]

    # tags
    lines.append("\t<tags>")

    def tag_line(t, indent):
        name, caption, text, fill, dot, includes = t
        image = None
        if text:
            image = name
            lib.put("Tags\\%s.png" % name, encode_png(pictures.tag_image(text, fill, dot=dot).rows()))
        return "\t" * indent + "<tag %s/>" % attrs(name=name, caption=caption, image=image, includes=includes)

    for gname, gcaption, tags in TAG_GROUPS:
        lines.append("\t\t<tag-group %s>" % attrs(name=gname, caption=gcaption))
        for t in tags:
            lines.append(tag_line(t, 3))
        lines.append("\t\t</tag-group>")
    for t in LOOSE_TAGS:
        lines.append(tag_line(t, 2))
    lines.append("\t</tags>")

    # shared bin tables
    lines.append("\t<bins-library>")
    for ident, table in SHARED_BINS.items():
        lines.append("\t\t<library %s>" % attrs(id=ident))
        lines.extend(bins_xml(table, {}, 3))
        lines.append("\t\t</library>")
    lines.append("\t</bins-library>")

    # groups
    lines.append("\t<groups>")
    lines.append('\t\t<group %s/>' % attrs(name="Новинки", special="news"))
    lines.append('\t\t<group %s>' % attrs(name="Избранное", special="favorites"))
    for name, fav in FAVORITES:
        lines.append("\t\t\t<led %s/>" % attrs(name=name, favorite="true" if fav else "false"))
    lines.append("\t\t</group>")
    for key, title in GROUPS:
        lines.append("\t\t<group %s>" % attrs(name=title))
        for d in resolved:
            if d["group"] != key:
                continue
            # some items name the LED by a synonym, as hand-made lists do
            ref = next((s for s, roles in d.get("syn", ()) if roles is None), d["name"]) \
                if d["name"] in ("OV-0603W", "BL-Star1") else d["name"]
            fav = ' favorite="true"' if d["name"] in ("QN-P35", "OV-Kite35", "QN-C9", "TLV-2216H") else ""
            lines.append('\t\t\t<led %s%s/>' % (attrs(name=ref), fav))
        lines.append("\t\t</group>")
    lines.append("\t</groups>")

    # LEDs
    lines.append("\t<leds>")
    pics = {}
    resolved_by_name = {d["name"]: d for d in resolved}
    for raw, d in zip(CATALOGUE, resolved):
        copy = "copy_of" in raw
        maker, domain = MAKERS[raw["maker"]]
        head = attrs(Name=d["name"], copy__of=raw.get("copy_of"))
        lines.append("\t\t<led %s>" % head)
        t = "\t\t\t"
        roles_used = set()
        for value, roles in raw.get("syn", ()):
            lines.append(t + "<synonym %s/>" % attrs(value=value, using_as=roles))
            roles_used.update((roles or "").split())
        if "full" not in roles_used:
            lines.append(t + "<synonym %s/>" % attrs(value=raw["full"], using_as="full"))
        if raw.get("in_group"):
            lines.append(t + "<synonym %s/>" % attrs(value=raw["in_group"], using_as="in-group"))
        if not copy:
            stem = "Curves\\" + d["name"]
            lines.append(t + "<curve-current-voltage %s/>" % attrs(filename=curve(stem + "_iv.spl", iv_curve(d),
                                                                                   d["iv"][0])))
            lines.append(t + "<curve-lux-current %s/>" % attrs(filename=curve(stem + "_fi.spl", fi_curve(d),
                                                                               d["fi"][0])))
            lines.append(t + "<curve-lux-temp %s/>" % attrs(filename=curve(
                "Curves\\%s_ft.spl" % d["ft"], ft_curve(d["ft"]), FT_PROFILES[d["ft"]][6])))
            lines.append(t + "<curve-lux-angle %s/>" % attrs(filename=curve(
                "Curves\\%s_ang.spl" % d["ang"], ang_curve(d["ang"]), ANG_PROFILES[d["ang"]][2])))
            vt = d["vt"]
            if vt and vt[0] == "linear":
                lines.append(t + "<curve-voltage-temp %s/>" % attrs(mode="linear", k=fmt_num(vt[1]),
                                                                     T=fmt_num(float(vt[2]))))
            elif vt:
                mode, _, fmt = VT_PROFILES[vt[0]]
                lines.append(t + "<curve-voltage-temp %s/>" % attrs(
                    filename=curve("Curves\\%s_vt.spl" % vt[0], vt_curve(vt[0]), fmt), mode=mode))
            lines.append(t + "<max-reasonable-current %s/>" % attrs(value=d["mrc"]))
            if d.get("units"):
                lines.append(t + "<units %s/>" % attrs(value=d["units"]))
            if d.get("bt"):
                lines.append(t + "<binning-temperature %s/>" % attrs(value=d["bt"]))
        rth, tj, reference, ler = thermal(d)
        if not copy:
            lines.append(t + "<thermal-resistance %s/>" % attrs(value=fmt_num(float(rth))))
            lines.append(t + "<max-junction-temperature %s/>" % attrs(value=fmt_num(float(tj))))
            if reference != "junction":
                lines.append(t + "<curves-temperature %s/>" % attrs(value=reference))
        if ler and (not copy or ler != thermal(resolved_by_name[raw["copy_of"]])[3]):
            lines.append(t + "<radiation-efficacy %s/>" % attrs(value=fmt_num(float(ler))))
        if raw.get("fm") is not None:
            lines.append(t + "<flux-multiplier %s/>" % attrs(value=fmt_num(raw["fm"])))
        if "bins" in raw:
            b = raw["bins"]
            extra = {"lowest_known": b.get("lowest"), "highest_known": b.get("highest")}
            if "ref" in b:
                extra = dict(reference=b["ref"], **extra)
                if b.get("known_all"):
                    extra["known"] = "all"
                lines.append(t + "<bins %s/>" % attrs(**extra))
            else:
                lines.extend(bins_xml(b["table"], extra, 3))
        for img in raw.get("cbi", ()):
            lines.append(t + "<color-bins-image %s/>" % attrs(filename=img))
        own = picture_files(lib, d)
        pics[d["name"]] = own
        if copy:
            # a picture kind that only the source has would otherwise show through
            for elem in pics[raw["copy_of"]]:
                own.setdefault(elem, "")
        for elem, fname in sorted(own.items()):
            lines.append(t + "<%s %s/>" % (elem, attrs(filename=fname)))
        lines.append(t + "<tags %s/>" % attrs(value=raw["tags"]))
        lines.append(t + "<url %s/>" % attrs(value="http://www.%s/led/%s" % (domain, d["name"].lower())))
        if raw.get("added"):
            lines.append(t + "<added %s/>" % attrs(date=raw["added"]))
        lines.append("\t\t</led>")
    lines.append("\t</leds>")
    lines.append("</quarvel-bins>")
    lib.put("bins.xml", ("\r\n".join(lines) + "\r\n").encode("utf-8"))

    # colour-bin charts
    for rel, ccts, title in (("Charts\\QN-2835_cw.png", [6500, 5700], "QN-2835M CW"),
                             ("Charts\\QN-2835_ww.png", [3000, 2700], "QN-2835M WW"),
                             ("Charts\\QN-P35_cw.png", [6500, 5700, 5000], "QN-P35"),
                             ("Charts\\OV-Disk19_cw.png", [5700, 5000, 4000], "DISK19"),
                             ("Charts\\OV-Disk19_ww.png", [3500, 3000, 2700], "DISK19 WW")):
        lib.put(rel, encode_png(pictures.colour_bin_chart(ccts, title).rows(), alpha=False))

    lib.put("pack.txt", PACK_TXT.encode("utf-8"))
    # Curve files carry LF CR line breaks and must reach the container byte for byte.
    lib.put(".gitattributes", b"* -text\n")
    return lib


PACK_TXT = """\
# How each file under data/ is stored in Data/Data.container.
#
# One rule a line: a glob and a storage method, separated by blanks. Globs are matched
# without regard to letter case against the file's path relative to data/, written with
# "/"; "*" and "?" do not cross a "/". The first matching rule decides; a file that no
# rule matches is not packed (this file, README.md, .gitattributes). The cell name is the same
# relative path with "\\" separators, e.g. Curves\\QN-P35_iv.spl, Tags\\cw.png.
#
# Methods (cell versions of the container format):
#   plain       stored as it is, UTF-16 name (version "B")
#   plain-ansi  stored as it is, 8-bit windows-1251 name (version "A")
#   zlib        zlib stream (version "C")
#   lzw         LZW stream (version "D")
#
# Already compressed pictures are stored as they are; text and binary curves are packed.

bins.xml            zlib
Curves/*_iv.spl     lzw
Curves/*_fi.spl     zlib
Curves/*_ang.spl    plain
Curves/*.spl        plain-ansi
Pictures/*.bmp      lzw
Pictures/*.png      plain
Pictures/*.jpg      plain-ansi
Pictures/*.gif      plain
Tags/*.png          plain-ansi
Charts/*.png        plain
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(REPO, "data"), help="output folder (default: data/)")
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    for sub in ("Curves", "Pictures", "Tags", "Charts"):
        shutil.rmtree(os.path.join(out, sub), ignore_errors=True)
    lib = build(out)
    lib.write()
    report = check_library.run_checks(out, verbose=False)
    with open(os.path.join(out, "README.md"), "w", encoding="utf-8") as f:
        f.write(check_library.readme(out, report))
    print(report.summary())
    return 0 if report.ok else 1


if __name__ == "__main__":
    sys.exit(main())
