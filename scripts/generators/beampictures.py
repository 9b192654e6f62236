#!/usr/bin/env python3
"""Writes the pictures of the cross-section lay-out dialogs and of the beam
transverse load page under data/Data: the five beam cross-section shapes
with their dimension names, and a beam with its point load, distributed load
and end moments. Plain 24-bit BMP drawn from lines and a small pixel font.
Run from the top folder:
    python3 scripts/generators/beampictures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from pictures import Picture, INK, BLUE, RED, GREEN  # noqa: E402

WHITE = (255, 255, 255)
WALL = (150, 175, 210)

# A 5 x 7 pixel font of the letters the dimension names use.
GLYPHS = {
    "a": ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####"],
    "b": ["#    ", "#    ", "#### ", "#   #", "#   #", "#   #", "#### "],
    "f": ["  ## ", " #   ", "#### ", " #   ", " #   ", " #   ", " #   "],
    "h": ["#    ", "#    ", "#### ", "#   #", "#   #", "#   #", "#   #"],
    "i": ["  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "],
    "o": ["     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "],
    "q": ["     ", "     ", " ####", "#   #", " ####", "    #", "    #"],
    "s": ["     ", "     ", " ####", "#    ", " ### ", "    #", "#### "],
    "t": [" #   ", " #   ", "#### ", " #   ", " #   ", " #  #", "  ## "],
    "w": ["     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # "],
    "x": ["     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"],
    "y": ["     ", "     ", "#   #", "#   #", " ####", "    #", " ### "],
    "z": ["     ", "     ", "#####", "   # ", "  #  ", " #   ", "#####"],
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
}


def text(p, x, y, word, colour=INK):
    """Writes the name at (x, y); what follows '_' is a subscript."""
    low = 0
    for ch in word:
        if ch == "_":
            low = 3
            continue
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "#":
                    p.dot(x + col, y + row + low, colour)
        x += 6


def arrow_line(p, x0, y0, x1, y1, colour=INK):
    """A dimension line with arrow heads at both ends."""
    p.line(x0, y0, x1, y1, colour)
    for (xa, ya, xb, yb) in ((x0, y0, x1, y1), (x1, y1, x0, y0)):
        t = math.atan2(yb - ya, xb - xa)
        for s in (-0.5, 0.5):
            p.line(xa, ya, xa + 6 * math.cos(t + s), ya + 6 * math.sin(t + s), colour)


def arrow(p, x0, y0, x1, y1, colour):
    """A load arrow from (x0, y0) pointing at (x1, y1)."""
    p.line(x0, y0, x1, y1, colour, 2)
    t = math.atan2(y0 - y1, x0 - x1)
    for s in (-0.45, 0.45):
        p.line(x1, y1, x1 + 8 * math.cos(t + s), y1 + 8 * math.sin(t + s), colour, 2)


def fill_ring(p, cx, cy, ra, rb, ta, tb, colour):
    """Fills the ring between the ellipses (ra, rb) and (ra - ta, rb - tb)."""
    for y in range(cy - rb, cy + rb + 1):
        for x in range(cx - ra, cx + ra + 1):
            u, v = (x - cx) / ra, (y - cy) / rb
            ui, vi = (x - cx) / (ra - ta), (y - cy) / (rb - tb)
            if u * u + v * v <= 1.0 and ui * ui + vi * vi > 1.0:
                p.dot(x, y, colour)


def outline(p, x0, y0, x1, y1):
    p.rect(x0, y0, x1, y1, WALL)
    p.frame(x0, y0, x1, y1, INK)


def laminate_section():
    p = Picture(200, 150, WHITE)
    outline(p, 30, 65, 170, 85)
    arrow_line(p, 30, 105, 170, 105)
    text(p, 96, 110, "a")
    arrow_line(p, 182, 65, 182, 85)
    text(p, 188, 71, "h")
    p.bmp("Laminate-CS.bmp")


def circular_section():
    p = Picture(200, 150, WHITE)
    fill_ring(p, 90, 75, 55, 55, 8, 8, WALL)
    p.circle(90, 75, 55, INK, 1)
    p.circle(90, 75, 47, INK, 1)
    arrow_line(p, 35, 140, 145, 140)
    text(p, 84, 128, "a_o")
    arrow_line(p, 43, 75, 137, 75)
    text(p, 80, 63, "a_i")
    text(p, 150, 30, "h")
    p.line(146, 40, 134, 50, INK)
    p.bmp("Circular-CS.bmp")


def elliptic_section():
    p = Picture(200, 150, WHITE)
    fill_ring(p, 90, 72, 70, 45, 7, 7, WALL)
    arrow_line(p, 20, 135, 160, 135)
    text(p, 82, 138, "a_o")
    arrow_line(p, 27, 72, 153, 72)
    text(p, 60, 60, "a_i")
    arrow_line(p, 178, 27, 178, 117)
    text(p, 182, 60, "b_o")
    arrow_line(p, 115, 34, 115, 110)
    text(p, 119, 88, "b_i")
    p.bmp("Elliptic-CS.bmp")


def rectangular_section():
    p = Picture(200, 150, WHITE)
    outline(p, 30, 20, 150, 110)
    p.rect(38, 28, 142, 102, WHITE)
    p.frame(38, 28, 142, 102, INK)
    arrow_line(p, 30, 124, 150, 124)
    text(p, 82, 128, "a_o")
    arrow_line(p, 38, 65, 142, 65)
    text(p, 60, 53, "a_i")
    arrow_line(p, 166, 20, 166, 110)
    text(p, 172, 58, "b_o")
    arrow_line(p, 110, 28, 110, 102)
    text(p, 114, 80, "b_i")
    text(p, 60, 8, "h_tb")
    p.line(72, 17, 76, 22, INK)
    text(p, 4, 40, "h_s")
    p.line(20, 48, 31, 54, INK)
    p.bmp("Rectangular-CS.bmp")


def i_section():
    p = Picture(200, 150, WHITE)
    outline(p, 40, 20, 140, 30)
    outline(p, 40, 110, 140, 120)
    outline(p, 86, 30, 94, 110)
    arrow_line(p, 40, 134, 140, 134)
    text(p, 88, 138, "a")
    arrow_line(p, 160, 20, 160, 120)
    text(p, 166, 66, "b")
    arrow_line(p, 120, 30, 120, 110)
    text(p, 124, 66, "b_w")
    text(p, 10, 10, "h_f")
    p.line(28, 16, 41, 24, INK)
    text(p, 56, 66, "h_w")
    p.line(74, 70, 86, 70, INK)
    p.bmp("I-CS.bmp")


def beam_load():
    p = Picture(420, 140, WHITE)
    x0, x1, y = 64, 356, 78
    p.rect(x0, y, x1, y + 8, WALL)
    p.frame(x0, y, x1, y + 8, INK)
    text(p, x0 - 4, y + 14, "A")
    text(p, x1 - 2, y + 14, "B")
    # the distributed load from q_zA at A to q_zB at B
    for k in range(0, 11):
        x = x0 + (x1 - x0) * k / 10
        top = y - 18 - 22 * k / 10
        arrow(p, x, top, x, y - 2, BLUE)
    p.line(x0, y - 18, x1, y - 40, BLUE, 2)
    text(p, x0 - 30, y - 26, "q_zA", BLUE)
    text(p, x1 + 6, y - 48, "q_zB", BLUE)
    # the point load at a from A and b from B
    xp = x0 + 0.35 * (x1 - x0)
    arrow(p, xp, 6, xp, y - 44, RED)
    text(p, xp + 6, 8, "P_z", RED)
    arrow_line(p, x0, y + 28, xp, y + 28)
    text(p, (x0 + xp) / 2 - 2, y + 32, "a")
    arrow_line(p, xp, y + 28, x1, y + 28)
    text(p, (xp + x1) / 2 - 2, y + 32, "b")
    arrow_line(p, x0, y + 44, x1, y + 44)
    text(p, (x0 + x1) / 2 - 2, y + 32 + 16, "L")
    # the end moments
    for (cx, name, tx) in ((x0, "M_xA", x0 - 46), (x1, "M_xB", x1 + 18)):
        for a in range(200, 340, 3):
            t = math.radians(a)
            p.dot(round(cx + 14 * math.cos(t)), round(y + 4 + 14 * math.sin(t)), GREEN)
            p.dot(round(cx + 15 * math.cos(t)), round(y + 4 + 15 * math.sin(t)), GREEN)
        text(p, tx, y + 2, name, GREEN)
    p.bmp("Beamload.bmp")


if __name__ == "__main__":
    laminate_section()
    circular_section()
    elliptic_section()
    rectangular_section()
    i_section()
    beam_load()
