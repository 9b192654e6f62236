#!/usr/bin/env python3
"""Writes the pictures of the bonded joint lay-out dialogs under data/Data:
the single lap, single strap, double lap, double strap, single scarf, double
scarf and bonded doubler joints seen from the side, with the adherend
laminates, the adhesive layers, the end load and the dimensions the dialogs
ask for. Plain 24-bit BMP drawn from simple shapes and a small pixel font.
Run from the top folder:
    python3 scripts/generators/jointpictures.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from pictures import OUT, Picture  # noqa: E402

BACK = (255, 255, 255)
INK = (30, 30, 40)
LAM1 = (120, 160, 210)
LAM2 = (230, 190, 110)
LAM3 = (150, 200, 150)
GLUE = (200, 40, 40)
DIM = (60, 60, 140)

# 5 x 7 glyphs of the few characters the pictures write.
GLYPHS = {
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "t": ["01000", "01000", "11110", "01000", "01000", "01001", "00110"],
    "h": ["10000", "10000", "10110", "11001", "10001", "10001", "10001"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "b": ["10000", "10000", "10110", "11001", "10001", "10001", "11110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "x": ["00000", "00000", "10001", "01010", "00100", "01010", "10001"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "_": ["00000", "00000", "00000", "00000", "00000", "00000", "11111"],
}


def text(p, x, y, word, colour=INK, scale=2):
    """Writes the word with its top left corner at (x, y); subscripts after
    an underscore are drawn smaller and lower."""
    sub = False
    for ch in word:
        if ch == "_":
            sub = True
            continue
        s = 1 if sub else scale
        dy = 7 * scale - 4 if sub else 0
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    p.rect(x + col * s, y + dy + row * s, x + (col + 1) * s, y + dy + (row + 1) * s, colour)
        x += 6 * s


def plate(p, x0, y0, x1, y1, colour):
    p.rect(x0, y0, x1, y1, colour)
    p.frame(x0, y0, x1, y1, INK)


def arrow_right(p, x, y):
    p.line(x - 22, y, x, y, INK, 2)
    p.line(x - 6, y - 5, x, y, INK, 2)
    p.line(x - 6, y + 5, x, y, INK, 2)


def arrow_left(p, x, y):
    p.line(x, y, x + 22, y, INK, 2)
    p.line(x, y, x + 6, y - 5, INK, 2)
    p.line(x, y, x + 6, y + 5, INK, 2)


def span(p, x0, x1, y, label):
    """A dimension line from x0 to x1 with its label underneath."""
    p.line(x0, y, x1, y, DIM)
    for x in (x0, x1):
        p.line(x, y - 4, x, y + 4, DIM)
    text(p, (x0 + x1) // 2 - 6 * len(label.replace("_", "")), y + 4, label, DIM)


def single_lap(width, height):
    p = Picture(width, height, BACK)
    mid = height // 2 - 10
    plate(p, 20, mid - 16, width // 2 + 40, mid - 2, LAM1)
    p.rect(width // 2 - 40, mid - 2, width // 2 + 40, mid + 2, GLUE)
    plate(p, width // 2 - 40, mid + 2, width - 20, mid + 16, LAM2)
    arrow_left(p, 0, mid - 9)
    arrow_right(p, width, mid + 9)
    span(p, width // 2 - 40, width // 2 + 40, mid + 30, "L")
    text(p, 30, mid - 36, "1")
    text(p, width - 40, mid + 22, "2")
    return p


def strap(width, height, double):
    p = Picture(width, height, BACK)
    mid = height // 2 - 12
    gap = 4
    plate(p, 20, mid - 7, width // 2 - gap, mid + 7, LAM1)
    plate(p, width // 2 + gap, mid - 7, width - 20, mid + 7, LAM2)
    left, right = width // 2 - 70, width // 2 + 70
    p.rect(left, mid - 11, right, mid - 7, GLUE)
    plate(p, left, mid - 23, right, mid - 11, LAM3)
    if double:
        p.rect(left, mid + 7, right, mid + 11, GLUE)
        plate(p, left, mid + 11, right, mid + 23, LAM3)
    arrow_left(p, 0, mid)
    arrow_right(p, width, mid)
    span(p, left, right, mid + 36, "2L")
    text(p, 28, mid + 12, "1")
    text(p, width - 40, mid + 12, "2")
    text(p, left - 18, mid - 26, "3")
    return p


def double_lap(width, height):
    p = Picture(width, height, BACK)
    mid = height // 2 - 12
    left, right = width // 2 - 45, width // 2 + 45
    plate(p, 20, mid - 7, right, mid + 7, LAM1)
    p.rect(left, mid - 11, right, mid - 7, GLUE)
    p.rect(left, mid + 7, right, mid + 11, GLUE)
    plate(p, left, mid - 25, width - 20, mid - 11, LAM2)
    plate(p, left, mid + 11, width - 20, mid + 25, LAM3)
    arrow_left(p, 0, mid)
    arrow_right(p, width, mid - 18)
    arrow_right(p, width, mid + 18)
    span(p, left, right, mid + 38, "L")
    text(p, 28, mid + 12, "1")
    text(p, width - 40, mid - 44, "2")
    text(p, width - 40, mid + 28, "3")
    return p


def doubler(width, height):
    p = Picture(width, height, BACK)
    mid = height // 2 - 8
    left, right = width // 2 - 70, width // 2 + 70
    plate(p, 20, mid - 7, width - 20, mid + 7, LAM1)
    p.rect(left, mid - 11, right, mid - 7, GLUE)
    plate(p, left, mid - 23, right, mid - 11, LAM2)
    arrow_left(p, 0, mid)
    arrow_right(p, width, mid)
    span(p, left, right, mid + 22, "2L")
    text(p, 28, mid + 10, "1")
    text(p, left - 18, mid - 26, "2")
    return p


def single_scarf(width, height):
    p = Picture(width, height, BACK)
    top, bottom = height // 2 - 32, height // 2 + 4
    left, right = width // 2 - 60, width // 2 + 60
    for y in range(top, bottom):
        # The scarf line runs from the bottom left to the top right.
        f = (y - top) / (bottom - top)
        xs = int(right - (right - left) * f)
        p.rect(20, y, xs - 2, y + 1, LAM1)
        p.rect(xs - 2, y, xs + 2, y + 1, GLUE)
        p.rect(xs + 2, y, width - 20, y + 1, LAM2)
    p.frame(20, top, width - 20, bottom, INK)
    p.line(left, bottom - 1, right, top, INK)
    arrow_left(p, 0, (top + bottom) // 2)
    arrow_right(p, width, (top + bottom) // 2)
    span(p, left, right, bottom + 12, "L")
    text(p, right + 6, top - 2, "t_1")
    text(p, left - 34, bottom - 16, "t_2")
    text(p, 28, top - 18, "h_1")
    text(p, width - 52, top - 18, "h_2")
    return p


def double_scarf(width, height):
    p = Picture(width, height, BACK)
    mid = height // 2 - 14
    left, right = width // 2 - 60, width // 2 + 60
    outer = 34
    inner = 18
    tip = 4
    plate(p, 20, mid - outer, width - 20, mid + outer, LAM2)
    for x in range(20, right + 1):
        if x <= left:
            half = inner
        else:
            half = int(inner - (inner - tip) * (x - left) / (right - left))
        p.rect(x, mid - half - 2, x + 1, mid + half + 2, GLUE)
        p.rect(x, mid - half, x + 1, mid + half, LAM1)
    p.frame(20, mid - outer, width - 20, mid + outer, INK)
    arrow_left(p, 0, mid)
    arrow_right(p, width, mid)
    span(p, left, right, mid + outer + 8, "L")
    text(p, right + 6, mid - 7, "t_1")
    text(p, left - 44, mid - outer + 2, "t_2t")
    text(p, left - 44, mid + outer - 16, "t_2b")
    return p


PICTURES = [
    ("SL-joint.bmp", lambda: single_lap(324, 108)),
    ("SS-joint.bmp", lambda: strap(296, 110, False)),
    ("DL-joint.bmp", lambda: double_lap(318, 126)),
    ("DS-joint.bmp", lambda: strap(292, 126, True)),
    ("BD-joint.bmp", lambda: doubler(287, 108)),
    ("SSC-joint.bmp", lambda: single_scarf(313, 131)),
    ("DSC-joint.bmp", lambda: double_scarf(299, 147)),
]

if __name__ == "__main__":
    for name, draw in PICTURES:
        draw().bmp(name)
