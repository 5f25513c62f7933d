#!/usr/bin/env python3
"""Draws the pictures of the tool bars and the pages browser.

Two sets: the 40 x 40 tool pictures (one per entry of the built-in tool-bar
layouts, and "undef_tool" for a name without one), which draw_icons.py stores
in resources/icons.xml; and the window pictures under resources/bitmaps/
(the express tool bar's buttons and the page arrows), which this script
writes when run.
Each picture is a list of antialiased shapes (strokes, rings, discs, filled
polygons) laid over each other in order. Run again after changing a drawing.
"""
import math, os, struct, zlib

def png(width, height, pixels):
    raw = b''.join(b'\0' + bytes(sum((pixels[y * width + x] for x in range(width)), ())) for y in range(height))
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

BLUE = (30, 80, 170)
RED = (190, 40, 40)
GREEN = (30, 130, 60)
DARK = (40, 40, 50)
GREY = (120, 120, 130)
ORANGE = (220, 130, 20)
YELLOW = (240, 200, 60)
LIGHT = (200, 215, 240)
WHITE = (255, 255, 255)

def seg_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - x0 - t * dx, py - y0 - t * dy)

def inside(px, py, points):
    hit = False
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]; x1, y1 = points[(i + 1) % n]
        if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit

class Picture:
    def __init__(self, size=40):
        self.size = size
        self.shapes = []
    def line(self, x0, y0, x1, y1, colour=DARK, width=2.0):
        self.shapes.append(('line', (x0, y0, x1, y1), colour, width)); return self
    def path(self, points, colour=DARK, width=2.0, closed=False):
        pts = list(points) + ([points[0]] if closed else [])
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], colour, width)
        return self
    def ring(self, cx, cy, r, colour=DARK, width=2.0):
        self.shapes.append(('ring', (cx, cy, r), colour, width)); return self
    def arc(self, cx, cy, r, a0, a1, colour=DARK, width=2.0, steps=24):
        pts = [(cx + r * math.cos(a0 + (a1 - a0) * i / steps), cy - r * math.sin(a0 + (a1 - a0) * i / steps))
               for i in range(steps + 1)]
        return self.path(pts, colour, width)
    def disc(self, cx, cy, r, colour=BLUE):
        self.shapes.append(('disc', (cx, cy, r), colour, 0)); return self
    def fill(self, points, colour=LIGHT):
        self.shapes.append(('fill', tuple(points), colour, 0)); return self
    def point(self, x, y, colour=BLUE):
        return self.disc(x, y, 3.2, colour)
    def coverage(self, shape, px, py):
        kind, p, _, w = shape
        if kind == 'line':
            d = seg_distance(px, py, *p) - w / 2
        elif kind == 'ring':
            d = abs(math.hypot(px - p[0], py - p[1]) - p[2]) - w / 2
        elif kind == 'disc':
            d = math.hypot(px - p[0], py - p[1]) - p[2]
        else:
            edge = min(seg_distance(px, py, *p[i], *p[(i + 1) % len(p)]) for i in range(len(p)))
            d = -edge if inside(px, py, p) else edge
        return max(0.0, min(1.0, 0.5 - d))
    def render(self):
        pixels = []
        for y in range(self.size):
            for x in range(self.size):
                r = g = b = a = 0.0
                for shape in self.shapes:
                    c = self.coverage(shape, x + 0.5, y + 0.5)
                    if c <= 0:
                        continue
                    colour = shape[2]
                    na = c + a * (1 - c)
                    r = (colour[0] * c + r * a * (1 - c)) / na
                    g = (colour[1] * c + g * a * (1 - c)) / na
                    b = (colour[2] * c + b * a * (1 - c)) / na
                    a = na
                pixels.append((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
        return png(self.size, self.size, pixels)

def regular(cx, cy, r, n, start=math.pi / 2):
    return [(cx + r * math.cos(start + 2 * math.pi * i / n), cy - r * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]

def arrow(p, x0, y0, x1, y1, colour=DARK, width=2.0, head=6):
    p.line(x0, y0, x1, y1, colour, width)
    ang = math.atan2(y1 - y0, x1 - x0)
    for side in (-0.5, 0.5):
        p.line(x1, y1, x1 - head * math.cos(ang + side), y1 - head * math.sin(ang + side), colour, width)
    return p

def padlock(p, x, y, colour=DARK, open_=False):
    p.fill([(x - 8, y), (x + 8, y), (x + 8, y + 12), (x - 8, y + 12)], colour)
    if open_:
        p.arc(x + 6, y, 5, 0, math.pi, colour, 2.4)
    else:
        p.arc(x, y, 5, 0, math.pi, colour, 2.4)
    return p

def digits_box(p, text_lines, colour=DARK):
    for seg in text_lines:
        p.line(*seg, colour=colour, width=2.0)
    return p

# --- tool pictures --------------------------------------------------------------------------------------

def pointer():
    return Picture().fill([(12, 6), (12, 32), (18, 26), (23, 36), (27, 34), (22, 24), (30, 24)], DARK)

def mask():
    p = Picture().ring(20, 20, 11, DARK, 2.4).disc(20, 20, 4, DARK)
    return p.line(7, 33, 33, 7, RED, 2.6)

def lock_move():
    p = Picture(); padlock(p, 20, 20, DARK)
    arrow(p, 6, 8, 14, 8, GREY, 1.6, 4); arrow(p, 34, 8, 26, 8, GREY, 1.6, 4)
    return p

def lock_edit():
    p = Picture(); padlock(p, 22, 20, DARK)
    return p.line(6, 34, 14, 26, ORANGE, 3.0)

def block_pattern():
    p = Picture()
    p.fill(regular(14, 20, 8, 6, 0), YELLOW).fill([(24, 12), (34, 12), (34, 22), (24, 22)], ORANGE)
    return p.fill([(24, 26), (34, 26), (29, 35)], GREEN)

def tangram():
    p = Picture().fill([(6, 6), (34, 6), (20, 20)], RED).fill([(6, 6), (20, 20), (6, 34)], BLUE)
    return p.fill([(20, 20), (34, 34), (6, 34)], GREEN).fill([(34, 6), (34, 20), (27, 13)], YELLOW)

def template():
    p = Picture().path([(8, 8), (32, 8), (32, 32), (8, 32)], GREY, 1.4, True)
    return p.fill([(12, 28), (20, 12), (28, 28)], LIGHT).path([(12, 28), (20, 12), (28, 28)], BLUE, 2.0, True)

def point():
    return Picture().line(14, 14, 26, 26, GREY, 1.2).line(14, 26, 26, 14, GREY, 1.2).disc(20, 20, 4.5, BLUE)

def point_inter():
    return Picture().line(6, 30, 34, 10, DARK).line(6, 10, 34, 30, DARK).disc(20, 20, 4, RED)

def point_middle():
    return Picture().line(6, 28, 34, 12, DARK).point(6, 28).point(34, 12).disc(20, 20, 4, RED)

def line():
    return Picture().line(2, 32, 38, 8, DARK).point(12, 25).point(28, 15)

def ray():
    return Picture().line(8, 30, 38, 10, DARK).point(8, 30).point(24, 19)

def segment():
    return Picture().line(7, 30, 33, 10, DARK).point(7, 30).point(33, 10)

def vector():
    p = Picture().point(7, 30)
    return arrow(p, 7, 30, 33, 10, DARK, 2.0, 8)

def perpendicular():
    p = Picture().line(2, 30, 38, 30, GREY).line(20, 4, 20, 36, DARK)
    return p.path([(20, 24), (26, 24), (26, 30)], GREY, 1.4)

def parallel():
    return Picture().line(2, 30, 38, 18, GREY).line(2, 20, 38, 8, DARK).point(16, 15)

def bisector():
    p = Picture().line(6, 32, 36, 32, DARK).line(6, 32, 30, 6, DARK)
    return p.line(6, 32, 38, 18, RED).arc(6, 32, 12, 0, 0.83, GREY, 1.4)

def circle():
    return Picture().ring(20, 20, 13, DARK).point(20, 20).point(33, 20)

def arc_of_circle():
    return Picture().arc(20, 24, 14, 0.2, 2.9, DARK).point(33.7, 21.2).point(6.3, 20.6).point(20, 10)

def compass():
    p = Picture().line(20, 6, 10, 34, DARK, 2.4).line(20, 6, 30, 34, DARK, 2.4).disc(20, 6, 3.5, GREY)
    return p.arc(20, 6, 29, math.pi * 1.38, math.pi * 1.62, RED, 1.4)

def ruler():
    p = Picture().fill([(4, 26), (30, 4), (36, 12), (10, 34)], YELLOW)
    for i in range(1, 6):
        x, y = 4 + 26 * i / 6, 26 - 22 * i / 6
        p.line(x, y, x + 3, y + 3.5, DARK, 1.2)
    return p

def protractor():
    p = Picture().fill([(20 + 16 * math.cos(a * math.pi / 16), 30 - 16 * math.sin(a * math.pi / 16)) for a in range(17)],
                       LIGHT)
    p.arc(20, 30, 16, 0, math.pi, BLUE, 1.6).line(4, 30, 36, 30, BLUE, 1.6)
    return p.line(20, 30, 30, 18, RED, 1.6)

def set_square():
    return Picture().fill([(6, 34), (6, 6), (34, 34)], LIGHT).path([(6, 34), (6, 6), (34, 34)], BLUE, 2.0, True)

def polygon_tool(n):
    def draw():
        if n == 3:
            pts = [(6, 32), (34, 30), (16, 8)]
        elif n == 4:
            pts = [(6, 30), (30, 34), (34, 10), (12, 8)]
        else:
            pts = [(6, 26), (16, 34), (34, 28), (30, 8), (12, 6)]
        p = Picture().fill(pts, LIGHT).path(pts, DARK, 2.0, True)
        for x, y in pts:
            p.point(x, y)
        return p
    return draw

def regular_tool(n):
    def draw():
        pts = regular(20, 21, 14, n, math.pi / 2 if n % 2 else math.pi / 2 + math.pi / n)
        return Picture().fill(pts, LIGHT).path(pts, GREEN, 2.0, True).point(20, 21, GREEN)
    return draw

def axial():
    p = Picture().line(20, 2, 20, 38, GREY, 1.4)
    p.fill([(6, 30), (16, 30), (10, 12)], LIGHT).path([(6, 30), (16, 30), (10, 12)], DARK, 1.8, True)
    return p.path([(34, 30), (24, 30), (30, 12)], RED, 1.8, True)

def central():
    p = Picture().disc(20, 20, 2.5, GREY)
    p.path([(4, 30), (14, 30), (8, 16)], DARK, 1.8, True)
    return p.path([(36, 10), (26, 10), (32, 24)], RED, 1.8, True)

def translation():
    p = Picture().path([(4, 32), (14, 32), (8, 20)], DARK, 1.8, True)
    p.path([(22, 16), (32, 16), (26, 4)], RED, 1.8, True)
    return arrow(p, 12, 26, 30, 12, GREY, 1.4, 5)

def rotation():
    p = Picture().disc(20, 30, 2.5, GREY).line(20, 30, 34, 30, DARK).line(20, 30, 30, 16, RED)
    return arrow(p, 30, 30, 28.5, 22, GREY, 1.4, 4).arc(20, 30, 10, 0, 0.95, GREY, 1.4)

def dilation():
    p = Picture().disc(6, 34, 2.5, GREY)
    p.path([(12, 30), (20, 30), (14, 22)], DARK, 1.8, True).path([(20, 26), (36, 26), (24, 10)], RED, 1.8, True)
    return p.line(6, 34, 24, 10, GREY, 1.0)

def transfer():
    p = Picture().line(4, 10, 18, 10, DARK).point(4, 10).point(18, 10)
    arrow(p, 14, 16, 24, 24, GREY, 1.4, 5)
    return p.ring(26, 30, 7, RED, 1.8).point(26, 30)

def redefinition():
    p = Picture().line(6, 30, 34, 30, DARK).point(20, 30, GREY)
    return arrow(p, 20, 30, 20, 12, RED, 2.0, 6).point(20, 10, RED)

def trace():
    p = Picture()
    for i in range(5):
        p.point(6 + i * 7, 28 - 14 * math.sin(i * 0.7), (120 + i * 20, 140, 220))
    return p

def locus():
    pts = [(4 + i, 22 - 12 * math.sin(i / 32 * 2 * math.pi)) for i in range(0, 33, 2)]
    return Picture().path(pts, RED, 2.0).point(20, 22)

def prism():
    front = [(6, 14), (24, 14), (24, 34), (6, 34)]
    p = Picture().fill(front, LIGHT).path(front, DARK, 1.6, True)
    return p.path([(6, 14), (16, 6), (34, 6), (24, 14)], DARK, 1.6).path([(34, 6), (34, 26), (24, 34)], DARK, 1.6)

def pyramid():
    p = Picture().fill([(4, 32), (26, 34), (20, 6)], LIGHT).path([(4, 32), (26, 34), (36, 26)], DARK, 1.6)
    return p.line(20, 6, 4, 32, DARK, 1.6).line(20, 6, 26, 34, DARK, 1.6).line(20, 6, 36, 26, DARK, 1.6)

def cylinder():
    p = Picture().arc(20, 9, 12, 0, 2 * math.pi, DARK, 1.6)
    p.line(8, 9, 8, 31, DARK, 1.6).line(32, 9, 32, 31, DARK, 1.6)
    return p.arc(20, 31, 12, math.pi, 2 * math.pi, DARK, 1.6)

def cone():
    p = Picture().line(20, 4, 7, 30, DARK, 1.6).line(20, 4, 33, 30, DARK, 1.6)
    return p.arc(20, 30, 13, math.pi, 2 * math.pi, DARK, 1.6).arc(20, 30, 13, 0, math.pi, GREY, 1.0)

def sphere():
    p = Picture().disc(20, 20, 14, LIGHT).ring(20, 20, 14, DARK, 1.6)
    return p.arc(20, 20, 14, math.pi, 2 * math.pi, GREY, 1.0).point(20, 20)

def tetrahedron():
    p = Picture().fill([(6, 30), (30, 34), (20, 6)], LIGHT)
    p.path([(6, 30), (30, 34), (34, 22), (20, 6), (6, 30)], GREEN, 1.8)
    return p.line(20, 6, 30, 34, GREEN, 1.8)

def cube():
    front = [(6, 14), (24, 14), (24, 32), (6, 32)]
    p = Picture().fill(front, LIGHT).path(front, GREEN, 1.8, True)
    return p.path([(6, 14), (16, 6), (34, 6), (24, 14)], GREEN, 1.8).path([(34, 6), (34, 24), (24, 32)], GREEN, 1.8)

def octahedron():
    p = Picture().fill([(20, 3), (6, 20), (20, 37), (30, 22)], LIGHT)
    p.path([(20, 3), (6, 20), (20, 37), (34, 18), (20, 3)], GREEN, 1.8)
    return p.path([(20, 3), (30, 22), (20, 37)], GREEN, 1.8).line(6, 20, 30, 22, GREEN, 1.8)

def dodecahedron():
    outer = regular(20, 20, 16, 10)
    inner = regular(20, 20, 8, 5)
    p = Picture().fill(outer, LIGHT).path(outer, GREEN, 1.6, True).path(inner, GREEN, 1.6, True)
    for i in range(5):
        p.line(*inner[i], *outer[2 * i], colour=GREEN, width=1.6)
    return p

def icosahedron():
    outer = regular(20, 20, 16, 6)
    inner = regular(20, 20, 7, 3)
    p = Picture().fill(outer, LIGHT).path(outer, GREEN, 1.6, True).path(inner, GREEN, 1.6, True)
    for i in range(3):
        for k in (-1, 0, 1):
            p.line(*inner[i], *outer[(2 * i + k) % 6], colour=GREEN, width=1.2)
    return p

def free_net():
    p = Picture()
    for x, y in ((14, 4), (4, 14), (14, 14), (24, 14), (14, 24), (14, 34 - 10)):
        p.path([(x, y), (x + 10, y), (x + 10, y + 10), (x, y + 10)], GREEN, 1.6, True)
    return p.fill([(14, 14), (24, 14), (24, 24), (14, 24)], LIGHT)

def length():
    p = Picture().line(6, 26, 34, 26, DARK).point(6, 26).point(34, 26)
    p.line(6, 14, 34, 14, RED, 1.4).line(6, 10, 6, 18, RED, 1.4).line(34, 10, 34, 18, RED, 1.4)
    return p

def distance():
    p = Picture().line(4, 32, 36, 32, DARK).point(20, 8)
    return p.line(20, 8, 20, 32, RED, 1.4).path([(20, 27), (25, 27), (25, 32)], GREY, 1.0)

def area():
    pts = [(6, 30), (34, 32), (28, 8), (10, 10)]
    return Picture().fill(pts, (240, 170, 170)).path(pts, RED, 2.0, True)

def volume():
    p = cube()
    return p.fill([(8, 16), (22, 16), (22, 30), (8, 30)], (240, 170, 170))

def angle3():
    p = Picture().line(6, 32, 36, 32, DARK).line(6, 32, 28, 8, DARK)
    return p.arc(6, 32, 14, 0, 0.83, RED, 2.0).point(36, 32).point(28, 8).point(6, 32)

def text():
    p = Picture().path([(10, 8), (30, 8)], DARK, 3.0).line(20, 8, 20, 32, DARK, 3.0)
    return p.line(15, 32, 25, 32, DARK, 2.0)

def text_zone():
    p = Picture().fill([(4, 6), (36, 6), (36, 34), (4, 34)], (250, 250, 230)).path(
        [(4, 6), (36, 6), (36, 34), (4, 34)], GREY, 1.4, True)
    for y in (13, 20, 27):
        p.line(9, y, 31 if y < 27 else 22, y, DARK, 1.8)
    return p

def qcm():
    p = Picture()
    for y, on in ((10, True), (20, False), (30, False)):
        p.ring(9, y, 4, DARK, 1.4)
        if on:
            p.disc(9, y, 2, BLUE)
        p.line(17, y, 34, y, DARK, 1.8)
    return p

def free_number():
    p = Picture().path([(4, 10), (36, 10), (36, 30), (4, 30)], GREY, 1.4, True)
    # "12"
    p.line(11, 14, 14, 12, DARK, 2).line(14, 12, 14, 27, DARK, 2)
    return p.path([(20, 15), (23, 12), (28, 12), (30, 16), (20, 27), (31, 27)], DARK, 2)

def timer():
    p = Picture().ring(20, 22, 13, DARK, 2.0).line(20, 22, 20, 13, DARK, 2.0).line(20, 22, 27, 22, RED, 2.0)
    return p.line(17, 5, 23, 5, DARK, 2.4).line(20, 5, 20, 9, DARK, 2.0)

def slider():
    p = Picture().line(4, 22, 36, 22, GREY, 3.0)
    return p.fill([(18, 12), (26, 12), (26, 26), (22, 32), (18, 26)], BLUE)

def expression():
    p = Picture()
    # "f(x)"
    p.path([(14, 8), (10, 8), (8, 12), (8, 32)], DARK, 2).line(4, 18, 13, 18, DARK, 2)
    p.arc(22, 21, 9, 2.0, 4.3, DARK, 2).arc(18, 21, 9, -1.1, 1.1, DARK, 2)
    return p.line(16, 16, 24, 26, DARK, 2).line(24, 16, 16, 26, DARK, 2)

def expression_instance():
    p = expression()
    return arrow(p, 26, 32, 36, 32, RED, 1.6, 4)

def container():
    p = Picture().path([(4, 10), (4, 34), (36, 34), (36, 10)], DARK, 2.4)
    return p.disc(13, 27, 4.5, RED).disc(25, 28, 4, BLUE).fill([(17, 21), (25, 21), (21, 14)], GREEN)

def container_property():
    p = container()
    return p.ring(31, 7, 4, ORANGE, 1.6).line(34, 10, 38, 14, ORANGE, 1.6)

def inside_counter():
    p = Picture().path([(4, 14), (4, 36), (36, 36), (36, 14)], DARK, 2.4).disc(12, 29, 4, RED).disc(24, 29, 4, RED)
    return p.line(18, 4, 18, 12, DARK, 1.8).line(14, 8, 22, 8, DARK, 1.8)

def user_change_counter():
    p = Picture().ring(20, 20, 12, DARK, 2.0)
    arrow(p, 32, 20, 31, 26, DARK, 2.0, 5)
    return p.line(20, 14, 20, 26, RED, 2.0).line(14, 20, 26, 20, RED, 2.0)

def boolean(symbol):
    def draw():
        p = Picture().fill([(4, 8), (36, 8), (36, 32), (4, 32)], (230, 240, 230)).path(
            [(4, 8), (36, 8), (36, 32), (4, 32)], GREEN, 1.4, True)
        if symbol in ('eq', 'neq'):
            p.line(12, 16, 28, 16, DARK, 2.4).line(12, 24, 28, 24, DARK, 2.4)
            if symbol == 'neq':
                p.line(24, 11, 16, 29, DARK, 2.0)
        elif symbol == 'lt':
            p.path([(27, 12), (13, 20), (27, 28)], DARK, 2.4)
        elif symbol == 'and':
            p.path([(12, 28), (20, 12), (28, 28)], DARK, 2.4)
        elif symbol == 'or':
            p.path([(12, 12), (20, 28), (28, 12)], DARK, 2.4)
        else:
            p.path([(11, 16), (29, 16), (29, 24)], DARK, 2.4)
        return p
    return draw

def calculator():
    p = Picture().fill([(8, 3), (32, 3), (32, 37), (8, 37)], GREY).fill([(11, 6), (29, 6), (29, 13), (11, 13)], LIGHT)
    for r in range(3):
        for c in range(3):
            x, y = 11 + c * 7, 17 + r * 6.5
            p.fill([(x, y), (x + 5, y), (x + 5, y + 4.5), (x, y + 4.5)], WHITE)
    return p

def page_arrow(direction, double=False):
    def draw():
        p = page_outline(Picture())
        if direction > 0:
            p.fill([(14, 12), (28, 20), (14, 28)], BLUE)
        else:
            p.fill([(28, 12), (14, 20), (28, 28)], BLUE)
        return p
    return draw

def goto_page():
    p = page_arrow(1)()
    return p.line(12, 31, 30, 31, DARK, 1.6)

def open_url():
    p = Picture().ring(20, 20, 14, BLUE, 2.0).line(6, 20, 34, 20, BLUE, 1.4)
    p.path([(20 + 7 * math.sin(t / 12 * math.pi), 6 + 28 * t / 12) for t in range(13)], BLUE, 1.4)
    p.path([(20 - 7 * math.sin(t / 12 * math.pi), 6 + 28 * t / 12) for t in range(13)], BLUE, 1.4)
    return p.line(20, 6, 20, 34, BLUE, 1.4)

def open_document():
    p = Picture().fill([(6, 12), (16, 12), (19, 16), (34, 16), (34, 34), (6, 34)], YELLOW)
    return p.path([(6, 12), (16, 12), (19, 16), (34, 16), (34, 34), (6, 34), (6, 12)], ORANGE, 1.4)

def print_page():
    p = Picture().fill([(12, 4), (28, 4), (28, 16), (12, 16)], WHITE).path([(12, 4), (28, 4), (28, 16), (12, 16)],
                                                                           GREY, 1.2, True)
    p.fill([(4, 14), (36, 14), (36, 30), (4, 30)], GREY)
    return p.fill([(11, 24), (29, 24), (29, 36), (11, 36)], WHITE).path([(11, 24), (29, 24), (29, 36), (11, 36)],
                                                                        DARK, 1.2, True)

def hideshow():
    p = Picture().arc(20, 30, 16, 0.5, math.pi - 0.5, DARK, 2.0).arc(20, 10, 16, math.pi + 0.5, 2 * math.pi - 0.5,
                                                                      DARK, 2.0)
    return p.disc(20, 20, 5, BLUE).line(6, 34, 34, 6, RED, 2.2)

def animation():
    p = Picture().ring(20, 20, 14, DARK, 1.4)
    arrow(p, 20, 20, 26, 8, BLUE, 2.0, 5)
    return p.point(20, 20).arc(20, 20, 10, 0.2, 1.1, GREY, 1.2)

def timers_action():
    p = timer()
    return p.fill([(28, 28), (36, 32), (28, 36)], GREEN)

def page_outline(p):
    p.fill([(8, 4), (28, 4), (34, 10), (34, 36), (8, 36)], WHITE)
    return p.path([(8, 4), (28, 4), (34, 10), (34, 36), (8, 36), (8, 4)], GREY, 1.4)

def close_document():
    return page_outline(Picture()).line(13, 13, 29, 29, RED, 3.0).line(29, 13, 13, 29, RED, 3.0)

def reset_document():
    p = page_outline(Picture()).arc(21, 21, 8, 0.6, 2 * math.pi - 0.3, BLUE, 2.4)
    return p.fill([(26, 9), (32, 14), (25, 17)], BLUE)

def toggle_visibility():
    p = Picture().arc(20, 26, 16, 0.5, math.pi - 0.5, DARK, 2.0).arc(20, 6, 16, math.pi + 0.5,
                                                                     2 * math.pi - 0.5, DARK, 2.0)
    p.disc(20, 16, 5, BLUE)
    # Shown and hidden swap at each click.
    arrow(p, 20, 36, 34, 36, GREEN, 2.0, 4)
    arrow(p, 20, 36, 6, 36, GREEN, 2.0, 4)
    return p

def speaker(p):
    return p.fill([(4, 15), (11, 15), (19, 7), (19, 33), (11, 25), (4, 25)], DARK)

def play_sound():
    p = speaker(Picture())
    return p.arc(19, 20, 7, -0.9, 0.9, BLUE, 2.0).arc(19, 20, 13, -0.9, 0.9, BLUE, 2.0)

def stop_sound():
    return speaker(Picture()).line(24, 14, 35, 26, RED, 2.6).line(35, 14, 24, 26, RED, 2.6)

def sound_toggle():
    p = speaker(Picture()).arc(19, 20, 7, -0.9, 0.9, BLUE, 2.0)
    return p.disc(31, 30, 6, GREEN)

def push_button():
    p = Picture().fill([(4, 10), (36, 10), (36, 30), (4, 30)], LIGHT).path([(4, 10), (36, 10), (36, 30), (4, 30)],
                                                                           BLUE, 2.0, True)
    return p.line(4, 31, 36, 31, DARK, 2.0).line(37, 10, 37, 31, DARK, 2.0).line(12, 20, 28, 20, DARK, 2.0)

def toggle_button():
    p = Picture().fill([(4, 12), (36, 12), (36, 28), (4, 28)], LIGHT).path([(4, 12), (36, 12), (36, 28), (4, 28)],
                                                                           BLUE, 2.0, True)
    return p.disc(27, 20, 6, GREEN)

def undef():
    p = Picture().path([(6, 6), (34, 6), (34, 34), (6, 34)], GREY, 1.6, True)
    p.arc(20, 14, 6, -1.2, math.pi, DARK, 2.6).path([(22.2, 19.6), (20, 23), (20, 26)], DARK, 2.6)
    return p.disc(20, 31, 1.8, DARK)

TOOLS = [
    ('pointer_tool', pointer), ('mask_tool', mask), ('lock_move_tool', lock_move), ('lock_edit_tool', lock_edit),
    ('block_pattern_tool', block_pattern), ('tangram_block_tool', tangram), ('template_tool', template),
    ('point_tool', point), ('point_s_inter_tool', point_inter), ('point_middle_tool', point_middle),
    ('line_tool', line), ('ray_tool', ray), ('segment_tool', segment), ('vector_tool', vector),
    ('perpendicular_line_tool', perpendicular), ('parallel_line_tool', parallel),
    ('angle_bisector_tool', bisector), ('circle_and_compass_tool', circle), ('arc_of_circle_tool', arc_of_circle),
    ('virtual_compass_tool', compass), ('virtual_ruler_tool', ruler), ('virtual_protractor_tool', protractor),
    ('virtual_triangle_draft_tool', set_square), ('triangle_tool', polygon_tool(3)),
    ('quadrilateral_tool', polygon_tool(4)), ('polygon_tool', polygon_tool(5)),
    ('rp_triangle_tool', regular_tool(3)), ('rp_square_tool', regular_tool(4)),
    ('rp_pentagon_tool', regular_tool(5)), ('rp_hexagon_tool', regular_tool(6)),
    ('rp_octogon_tool', regular_tool(8)), ('axial_symetry_tool', axial), ('central_symetry_tool', central),
    ('translation_tool', translation), ('rotation_tool', rotation), ('dilation_tool', dilation),
    ('measurement_transfer_tool', transfer), ('redefinition_tool', redefinition), ('trace_tool', trace),
    ('locus_tool', locus), ('prism_by_polygon_and_number_tool', prism),
    ('pyramid_by_polygon_and_number_tool', pyramid), ('cylinder_by_circle_and_number_tool', cylinder),
    ('cone_by_circle_and_number_tool', cone), ('sphere_by_point_and_number_tool', sphere),
    ('rp_tetrahedron_tool', tetrahedron), ('rp_cube_tool', cube), ('rp_octahedron_tool', octahedron),
    ('rp_dodecahedron_tool', dodecahedron), ('rp_icosahedron_tool', icosahedron),
    ('free_net_oneclic_tool', free_net), ('length_tool', length), ('distance_tool', distance),
    ('area_tool', area), ('volume_tool', volume), ('angle_of_3_points_tool', angle3), ('text_tool', text),
    ('text_zone_tool', text_zone), ('qcm_tool', qcm), ('free_number_tool', free_number),
    ('free_timer_tool', timer), ('slider_tool', slider), ('expression_tool', expression),
    ('expression_instanciation_tool', expression_instance), ('container_tool', container),
    ('container_property_tool', container_property), ('inside_counter_tool', inside_counter),
    ('user_change_counter_tool', user_change_counter), ('boolean_eq_tool', boolean('eq')),
    ('boolean_neq_tool', boolean('neq')), ('boolean_lt_tool', boolean('lt')), ('boolean_and_tool', boolean('and')),
    ('boolean_or_tool', boolean('or')), ('boolean_not_tool', boolean('not')),
    ('virtual_calculator_tool', calculator), ('next_page_action', page_arrow(1)),
    ('previous_page_action', page_arrow(-1)), ('goto_page_action', goto_page), ('open_url_action', open_url),
    ('open_document_action', open_document), ('close_document_action', close_document),
    ('reset_document_action', reset_document), ('toggle_visibility_action', toggle_visibility),
    ('print_page_action', print_page), ('hideshow_action', hideshow), ('play_sound_action', play_sound),
    ('stop_sound_action', stop_sound), ('sound_action', sound_toggle),
    ('animation_action', animation), ('timers_action', timers_action), ('generic_push_action', push_button),
    ('generic_toggle_action', toggle_button), ('undef_tool', undef),
]

def tool_pictures():
    """(key, PNG bytes) of every tool picture, for icons.xml."""
    return [(key, draw().render()) for key, draw in TOOLS]

# --- window pictures --------------------------------------------------------------------------------------

def scaled(draw, size):
    """A 40-unit drawing redrawn at another size."""
    p = draw()
    k = size / 40.0
    q = Picture(size)
    for kind, params, colour, width in p.shapes:
        if kind == 'fill':
            params = tuple((x * k, y * k) for x, y in params)
        else:
            params = tuple(v * k for v in params)
        q.shapes.append((kind, params, colour, width * k))
    return q

def file_new():
    p = Picture().fill([(8, 4), (26, 4), (32, 10), (32, 36), (8, 36)], WHITE)
    p.path([(8, 4), (26, 4), (32, 10), (32, 36), (8, 36), (8, 4)], DARK, 1.6).path([(26, 4), (26, 10), (32, 10)],
                                                                                  DARK, 1.4)
    return p.disc(30, 30, 6, YELLOW)

def file_save():
    p = Picture().fill([(5, 5), (31, 5), (35, 9), (35, 35), (5, 35)], BLUE)
    p.fill([(11, 5), (27, 5), (27, 15), (11, 15)], WHITE)
    return p.fill([(10, 22), (30, 22), (30, 35), (10, 35)], WHITE).fill([(22, 7), (25, 7), (25, 13), (22, 13)], DARK)

def undo_redo(direction):
    def draw():
        p = Picture()
        if direction < 0:
            p.arc(22, 24, 11, -math.pi / 2, math.pi / 2 + 0.2, BLUE, 3.4)
            return p.fill([(4, 13), (16, 5), (16, 21)], BLUE)
        p.arc(18, 24, 11, math.pi / 2 - 0.2, 3 * math.pi / 2, BLUE, 3.4)
        return p.fill([(36, 13), (24, 5), (24, 21)], BLUE)
    return draw

def reset_view():
    p = Picture().arc(20, 20, 13, 0.4, 2 * math.pi - 0.2, GREEN, 3.0)
    return p.fill([(33, 25), (38, 13), (28, 14)], GREEN).disc(20, 20, 3, DARK)

def lock_picture(on):
    def draw():
        p = Picture()
        padlock(p, 20, 20, DARK if on else GREY, not on)
        return p
    return draw

def animate_picture(on):
    def draw():
        p = Picture().ring(20, 20, 15, GREEN if on else GREY, 2.4)
        if on:
            return p.fill([(15, 12), (15, 28), (23, 28), (23, 12)], GREEN).fill([(25, 12), (25, 28), (28, 28), (28, 12)],
                                                                                 WHITE).fill(
                [(14, 12), (17, 12), (17, 28), (14, 28)], GREEN).fill([(23, 12), (26, 12), (26, 28), (23, 28)], GREEN)
        return p.fill([(15, 11), (30, 20), (15, 29)], GREY)
    return draw

def info():
    return Picture().disc(20, 20, 16, BLUE).disc(20, 11, 2.6, WHITE).line(20, 17, 20, 30, WHITE, 4.0)

def close():
    return Picture().disc(20, 20, 16, RED).line(13, 13, 27, 27, WHITE, 3.6).line(27, 13, 13, 27, WHITE, 3.6)

# Name under resources/bitmaps/, drawing and size in pixels.
WINDOW_PICTURES = [
    ('filenew.png', file_new, 32), ('fileopen.png', open_document, 32), ('filesave.png', file_save, 32),
    ('editundo.png', undo_redo(-1), 32), ('editredo.png', undo_redo(1), 32), ('resetview.png', reset_view, 32),
    ('lock_on.png', lock_picture(True), 32), ('lock_off.png', lock_picture(False), 32),
    ('animate_on.png', animate_picture(True), 32), ('animate_off.png', animate_picture(False), 32),
    ('info.png', info, 32), ('close.png', close, 32), ('page_previous.png', page_arrow(-1), 16),
    ('page_next.png', page_arrow(1), 16),
]

def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'bitmaps')
    for name, draw, size in WINDOW_PICTURES:
        picture = draw() if size == draw().size else scaled(draw, size)
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as out:
            out.write(picture.render())

if __name__ == '__main__':
    main()
