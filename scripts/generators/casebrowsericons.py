#!/usr/bin/env python3
"""Writes the six 16 x 16 pictures of the case browser's top-level entries
under data/Data: user, company, data bank and demo cases, the other folders
(a computer) and the recent cases (a clock). Plain 24-bit BMP; the grey of
the background is the colour the program makes transparent. Run from the
top folder:
    python3 scripts/generators/casebrowsericons.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from pictures import Picture, GREY, INK, PAPER, BLUE, GREEN, AMBER  # noqa: E402

SKIN = (235, 190, 150)
SCREEN = (120, 170, 220)


def user(p):
    p.circle(8, 5, 3, SKIN, 3)
    p.circle(8, 5, 3, INK, 1)
    p.rect(3, 10, 13, 15, BLUE)
    p.rect(4, 9, 12, 10, BLUE)


def company(p):
    p.rect(2, 3, 14, 15, AMBER)
    p.frame(2, 3, 14, 15, INK)
    for x in (4, 7, 10):
        for y in (5, 8):
            p.rect(x, y, x + 2, y + 2, PAPER)
    p.rect(7, 11, 9, 15, INK)


def databank(p):
    for top in (2, 6, 10):
        p.rect(3, top + 1, 13, top + 4, BLUE)
        p.rect(4, top, 12, top + 1, SCREEN)
        p.rect(4, top + 4, 12, top + 5, INK)


def demo(p):
    for y in range(3, 14):
        half = (y - 3) if y <= 8 else (13 - y)
        p.rect(4, y, 5 + half * 2, y + 1, GREEN)


def computer(p):
    p.rect(1, 2, 15, 11, INK)
    p.rect(2, 3, 14, 10, SCREEN)
    p.rect(7, 11, 9, 13, INK)
    p.rect(4, 13, 12, 15, INK)


def clock(p):
    p.circle(8, 8, 6, PAPER, 6)
    p.circle(8, 8, 6, INK, 1)
    p.line(8, 8, 8, 4, INK)
    p.line(8, 8, 11, 8, BLUE)


if __name__ == "__main__":
    for name, draw in (("user16.bmp", user), ("company16.bmp", company), ("databank16.bmp", databank),
                       ("demo16.bmp", demo), ("mycomp16.bmp", computer), ("recent16.bmp", clock)):
        picture = Picture(16, 16, GREY)
        draw(picture)
        picture.bmp(name)
