#!/usr/bin/env python3
"""Writes the pictures of the main window under data/Data: the tool-button
icons, the scenario button pictures, the window logo and the splash picture.
Plain 24-bit BMP (and one PNG), drawn from simple shapes, so the repository
holds the generator beside its output. Run from the top folder:
    python3 scripts/generators/pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "Data")


class Picture:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[int(y)][int(x)] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0 + 1, colour)
        self.rect(x0, y1 - 1, x1, y1, colour)
        self.rect(x0, y0, x0 + 1, y1, colour)
        self.rect(x1 - 1, y0, x1, y1, colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            for dx in range(width):
                for dy in range(width):
                    self.dot(round(x) + dx, round(y) + dy, colour)

    def circle(self, cx, cy, r, colour, width=2):
        for a in range(0, 360, 2):
            t = math.radians(a)
            for w in range(width):
                self.dot(round(cx + (r - w) * math.cos(t)), round(cy + (r - w) * math.sin(t)), colour)

    def bmp(self, name):
        row = (self.width * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.pixels[y]:
                line += bytes((b, g, r))
            data += line + bytes(row - len(line))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(header + info + data)

    def png(self, name):
        raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in self.pixels)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(os.path.join(OUT, name), "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))


GREY = (192, 192, 192)   # the corner colour shows through (masked)
INK = (40, 40, 48)
PAPER = (250, 250, 246)
BLUE = (40, 90, 170)
RED = (190, 40, 40)
GREEN = (40, 140, 70)
AMBER = (220, 160, 40)
FIBRE = (70, 70, 80)


def page(p):
    p.rect(6, 3, 22, 25, PAPER)
    p.frame(6, 3, 22, 25, INK)


def tool_icons():
    def icon(name, draw):
        p = Picture(28, 28, GREY)
        draw(p)
        p.bmp(name)

    icon("new_case.bmp", lambda p: (page(p), p.rect(16, 15, 26, 17, GREEN), p.rect(20, 11, 22, 21, GREEN)))
    icon("open_case.bmp", lambda p: (p.rect(3, 9, 25, 23, AMBER), p.frame(3, 9, 25, 23, INK), p.rect(3, 6, 12, 9, AMBER)))
    icon("save_case.bmp", lambda p: (p.rect(4, 4, 24, 24, BLUE), p.rect(8, 4, 20, 11, PAPER), p.rect(8, 16, 20, 24, PAPER)))
    icon("search_case.bmp", lambda p: (p.circle(12, 12, 7, INK), p.line(17, 17, 24, 24, INK, 3)))
    icon("case_info.bmp", lambda p: (p.circle(14, 14, 10, BLUE), p.rect(13, 12, 16, 20, BLUE), p.rect(13, 7, 16, 10, BLUE)))

    def layers(p):
        for i, colour in enumerate((BLUE, AMBER, BLUE, AMBER)):
            p.rect(4, 6 + 4 * i, 20, 9 + 4 * i, colour)

    icon("new_object.bmp", lambda p: (layers(p), p.rect(17, 20, 27, 22, GREEN), p.rect(21, 16, 23, 26, GREEN)))
    icon("mod_object.bmp", lambda p: (layers(p), p.line(14, 24, 25, 13, RED, 2)))
    icon("copy_object.bmp", lambda p: (p.rect(3, 3, 17, 17, BLUE), p.frame(3, 3, 17, 17, INK),
                                       p.rect(10, 10, 24, 24, AMBER), p.frame(10, 10, 24, 24, INK)))
    icon("delete_object.bmp", lambda p: (layers(p), p.line(14, 14, 25, 25, RED, 3), p.line(25, 14, 14, 25, RED, 3)))
    icon("view_object.bmp", lambda p: (p.circle(14, 14, 9, INK), p.circle(14, 14, 4, BLUE, 4)))


def plies(p, x0, y0, angles):
    """A stack of plies seen from the edge with fibre hatching at the angles."""
    height = 5
    for i, angle in enumerate(angles):
        top = y0 + i * (height + 1)
        p.rect(x0, top, x0 + 44, top + height, PAPER)
        p.frame(x0, top, x0 + 44, top + height, INK)
        if angle == 90:
            continue
        for x in range(x0 + 2, x0 + 44, 4 if angle else 44):
            if angle == 0:
                p.rect(x0 + 1, top + 2, x0 + 43, top + 3, FIBRE)
            else:
                dx = 4 if angle > 0 else -4
                p.line(x, top + height - 1, x + dx, top, FIBRE)


def scenario_pictures():
    def picture(name, draw):
        p = Picture(56, 34, GREY)
        draw(p)
        p.bmp(name)

    picture("Fiber-matrix.bmp", lambda p: (p.rect(6, 4, 50, 30, (230, 215, 170)),
                                          [p.circle(12 + 10 * i, 11 + 10 * j, 3, FIBRE, 3) for i in range(4) for j in range(2)]))
    picture("Plies.bmp", lambda p: plies(p, 6, 12, [0]))
    picture("laminates.bmp", lambda p: plies(p, 6, 3, [0, 45, -45, 90, 0]))
    picture("cplates.bmp", lambda p: ([p.line(6 + i, 26 - int(8 * math.sin(i / 14)), 6 + i, 28 - int(8 * math.sin(i / 14)), BLUE)
                                       for i in range(44)], p.rect(6, 28, 50, 30, INK)))
    picture("beams.bmp", lambda p: (p.rect(8, 6, 48, 9, BLUE), p.rect(26, 9, 30, 25, BLUE), p.rect(8, 25, 48, 28, BLUE)))
    picture("feimports.bmp", lambda p: ([p.line(6, y, 50, y, INK) for y in range(6, 31, 6)],
                                        [p.line(x, 6, x, 30, INK) for x in range(6, 51, 11)]))
    picture("bjoints.bmp", lambda p: (p.rect(4, 10, 34, 16, BLUE), p.rect(22, 16, 52, 22, AMBER), p.rect(22, 15, 34, 17, RED)))
    picture("mjoints.bmp", lambda p: (p.rect(4, 10, 36, 16, BLUE), p.rect(20, 16, 52, 22, AMBER),
                                      p.rect(25, 7, 28, 25, INK), p.rect(31, 7, 34, 25, INK)))
    picture("cylshell.bmp", lambda p: (p.circle(14, 17, 10, BLUE), p.line(14, 7, 46, 7, BLUE, 2), p.line(14, 27, 46, 27, BLUE, 2),
                                       p.circle(46, 17, 10, BLUE)))
    picture("ms-button.bmp", lambda p: (p.rect(6, 8, 50, 11, (150, 150, 160)), p.rect(6, 11, 50, 23, (230, 215, 170)),
                                        p.rect(6, 23, 50, 26, (150, 150, 160))))
    picture("Opencell-button.bmp", lambda p: ([p.frame(6 + 11 * i, 6, 18 + 11 * i, 28, INK) for i in range(4)]))
    picture("delamination.bmp", lambda p: (plies(p, 6, 5, [0, 90]), plies(p, 6, 20, [90, 0]), p.line(12, 17, 44, 17, RED)))


def logo_and_splash():
    logo = Picture(32, 32, PAPER)
    plies(logo, -6, 4, [0, 45, -45, 90])
    logo.bmp("korvan.bmp")

    splash = Picture(480, 480, (236, 238, 242))
    for i, angle in enumerate([0, 45, -45, 90, 90, -45, 45, 0]):
        top = 120 + i * 26
        splash.rect(60, top, 420, top + 22, (250, 250, 246))
        splash.frame(60, top, 420, top + 22, (57, 56, 56))
        if angle == 0:
            for y in range(top + 4, top + 20, 4):
                splash.rect(62, y, 418, y + 1, (90, 110, 140))
        elif angle != 90:
            for x in range(64, 416, 10):
                dx = 20 if angle > 0 else -20
                splash.line(x, top + 20, x + dx, top + 2, (90, 110, 140))
        else:
            for x in range(66, 416, 8):
                splash.rect(x, top + 2, x + 2, top + 20, (90, 110, 140))
    splash.png("splashKorvan2020.png")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    tool_icons()
    scenario_pictures()
    logo_and_splash()
