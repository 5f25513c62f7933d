#!/usr/bin/env python3
"""Draws the page view's built-in pictures under resources/bitmaps/.

Point, line and arrow pictures are 8-bit grey levels used as alpha; the
widget, hint and notebook pictures are RGBA. Every picture is power-of-two
sized. Run again after changing a drawing; the build compiles the folder in.
"""
import math, os, struct, zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'bitmaps')

def png(width, height, rows, grey):
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    raw = b''.join(b'\0' + bytes(row) for row in rows)
    colour_type = 0 if grey else 6
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v

def write(name, width, height, pixel, grey):
    """pixel(x, y) gives a level 0..1 (grey) or an (r, g, b, a) tuple 0..1."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            p = pixel(x + 0.5, y + 0.5)
            if grey:
                row.append(int(round(clamp(p) * 255)))
            else:
                row.extend(int(round(clamp(c) * 255)) for c in p)
        rows.append(row)
    path = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(png(width, height, rows, grey))

# Signed distances (negative inside) of the point shapes, centred in 32 x 32.
def box(px, py, hx, hy):
    dx, dy = abs(px) - hx, abs(py) - hy
    return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0)

def cross(px, py, arm, width, diagonal):
    if diagonal:
        px, py = (px + py) / math.sqrt(2), (px - py) / math.sqrt(2)
    return min(box(px, py, arm, width / 2), box(px, py, width / 2, arm))

SHAPES = {
    'vcl': lambda x, y: cross(x, y, 11, 4.0, False),
    'vct': lambda x, y: cross(x, y, 7.5, 3.0, False),
    'dcl': lambda x, y: cross(x, y, 11, 4.0, True),
    'dct': lambda x, y: cross(x, y, 7.5, 3.0, True),
    'dil': lambda x, y: math.hypot(x, y) - 8.5,
    'dit': lambda x, y: math.hypot(x, y) - 5.5,
    'sql': lambda x, y: box(x, y, 7.5, 7.5),
    'sqt': lambda x, y: box(x, y, 5, 5),
}

def point_level(shape, level):
    d = SHAPES[shape]
    def pixel(x, y):
        s = d(x - 16, y - 16)
        if level == 1:
            return 0.5 - s                     # the mark, one pixel of soft edge
        if level == 2:
            return 0.5 - (s - 1.5)             # a slightly larger underlay
        return math.exp(-max(s, 0) ** 2 / 18.0)   # a blurred glow, full inside
    return pixel

def draw_points():
    for shape in SHAPES:
        for level in (1, 2, 3):
            write('points/point_%s%d.png' % (shape, level), 32, 32, point_level(shape, level), True)

# Lines: 16 x 16, u along the line (x), v across it (y).
def draw_lines():
    full = lambda x, y: clamp(5.0 - abs(y - 8))
    crapo = lambda x, y: math.exp(-((y - 8) / 3.2) ** 2)
    dash = lambda x, y: full(x, y) * (1.0 if x < 8 else 0.0)
    write('lines/line_full.png', 16, 16, full, True)
    write('lines/line_crapo.png', 16, 16, crapo, True)
    write('lines/line_background_outline.png', 16, 16, dash, True)

# Arrow heads: 32 x 32, the tip at the right edge, v across.
def arrow_distance(x, y):
    # a triangle with its tip at (31, 16) and its base at x = 4, half width 12
    t = (x - 4) / 27.0
    half = 12 * (1 - t)
    return max(abs(y - 16) - half, 4 - x, x - 31)

def draw_arrows():
    write('arrows/arrow.png', 32, 32, lambda x, y: 0.5 - arrow_distance(x, y), True)
    write('arrows/arrow_blurred.png', 32, 32, lambda x, y: math.exp(-max(arrow_distance(x, y), 0) ** 2 / 8.0), True)
    write('arrows/arrow_crapo.png', 32, 32, lambda x, y: 0.5 - (arrow_distance(x, y) - 1.5) / 2.5, True)

# RGBA helpers.
def rounded(x, y, size, radius, inset=1.0):
    h = size / 2.0
    return box(x - h, y - h, h - inset - radius, h - inset - radius) - radius

def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))

# A raised face lit from the top; pressed, the light comes from the bottom.
def face(top, bottom, y, size, down):
    return mix(bottom, top, y / size) if down else mix(top, bottom, y / size)

# The fill, an outline band of the given width just inside the edge at
# distance d, and the edge's soft alpha.
def edged(d, fill, band, outline):
    return (outline if -band < d <= 0 else fill) + (clamp(0.5 - d),)

def key(colour, down):
    def pixel(x, y):
        d = rounded(x, y, 64, 10)
        top, bottom = mix(colour, (1, 1, 1), 0.45), mix(colour, (0, 0, 0), 0.25)
        c = face(top, bottom, y, 64.0, down)
        return edged(d, c, 3, mix(c, (0, 0, 0), 0.3))
    return pixel

def draw_calculator():
    colours = {'red': (0.85, 0.25, 0.2), 'green': (0.3, 0.7, 0.3), 'blue': (0.25, 0.45, 0.85)}
    for name, colour in colours.items():
        write('calculator/key_%s_up.png' % name, 64, 64, key(colour, False), False)
        write('calculator/key_%s_down.png' % name, 64, 64, key(colour, True), False)
    def body(x, y):
        d = rounded(x, y, 128, 14)
        c = mix((0.78, 0.8, 0.84), (0.55, 0.57, 0.62), y / 128.0)
        return c + (clamp(0.5 - d),)
    write('calculator/body.png', 128, 128, body, False)
    def form(light):
        def pixel(x, y):
            c = (0.93, 0.96, 0.9) if light else (0.85, 0.9, 0.95)
            return edged(rounded(x, y, 64, 6), c, 2, (0.4, 0.4, 0.45))
        return pixel
    write('calculator/form1.png', 64, 64, form(True), False)
    write('calculator/form2.png', 64, 64, form(False), False)
    def close(x, y):
        d = math.hypot(x - 16, y - 16) - 14
        c = (0.8, 0.2, 0.2)
        cross_d = cross((x - 16), (y - 16), 7, 2.5, True)
        if cross_d < 0.5:
            c = mix(c, (1, 1, 1), clamp(0.5 - cross_d))
        return c + (clamp(0.5 - d),)
    write('calculator/close.png', 32, 32, close, False)

def draw_slider():
    def thumb(vertical, hilited):
        base = (0.55, 0.75, 1.0) if hilited else (0.85, 0.86, 0.9)
        def pixel(x, y):
            hx, hy = (7, 13) if vertical else (13, 7)
            d = box(x - 16, y - 16, hx - 3, hy - 3) - 3
            c = mix(mix(base, (1, 1, 1), 0.4), mix(base, (0, 0, 0), 0.2), y / 32.0)
            if -1.5 < d <= 0:
                c = (0.35, 0.38, 0.45)
            return c + (clamp(0.5 - d),)
        return pixel
    write('slider/thumb_v.png', 32, 32, thumb(True, False), False)
    write('slider/thumb_h.png', 32, 32, thumb(False, False), False)
    write('slider/thumb_hilited_v.png', 32, 32, thumb(True, True), False)
    write('slider/thumb_hilited_h.png', 32, 32, thumb(False, True), False)
    groove = lambda v: clamp(1.0 - abs(v - 8) / 3.5)
    write('slider/bar_left.png', 16, 16, lambda x, y: mix((0.45, 0.47, 0.52), (0.75, 0.77, 0.8), x / 16) + (groove(x),), False)
    write('slider/bar_top.png', 16, 16, lambda x, y: mix((0.45, 0.47, 0.52), (0.75, 0.77, 0.8), y / 16) + (groove(y),), False)

def draw_qcm():
    def check_box(checked):
        def pixel(x, y):
            d = box(x - 16, y - 16, 11, 11) - 2
            c = (1, 1, 1)
            if -2 < d <= 0:
                c = (0.3, 0.33, 0.4)
            if checked:
                m = 99.0
                for (x0, y0, x1, y1) in ((9, 16, 14, 22), (14, 22, 24, 9)):
                    dx, dy = x1 - x0, y1 - y0
                    t = clamp(((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy))
                    m = min(m, math.hypot(x - x0 - t * dx, y - y0 - t * dy) - 1.6)
                c = mix(c, (0.1, 0.45, 0.85), clamp(0.5 - m))
            return c + (clamp(0.5 - d),)
        return pixel
    def radio(checked, grayed):
        def pixel(x, y):
            r = math.hypot(x - 16, y - 16)
            d = r - 13
            c = (0.92, 0.92, 0.92) if grayed else (1, 1, 1)
            if -2 < d <= 0:
                c = (0.3, 0.33, 0.4)
            if checked:
                dot = (0.55, 0.55, 0.6) if grayed else (0.1, 0.45, 0.85)
                c = mix(c, dot, clamp(0.5 - (r - 6)))
            return c + (clamp(0.5 - d),)
        return pixel
    write('qcm/checked.png', 32, 32, check_box(True), False)
    write('qcm/unchecked.png', 32, 32, check_box(False), False)
    write('qcm/radio_checked.png', 32, 32, radio(True, False), False)
    write('qcm/radio_checked_grayed.png', 32, 32, radio(True, True), False)
    write('qcm/radio_unchecked.png', 32, 32, radio(False, False), False)

def draw_hint():
    # the rotation axis: a vertical axis with a ring turning round it
    def pixel(x, y):
        axis = box(x - 32, y - 32, 2, 28)
        ex, ey = (x - 32) / 24.0, (y - 40) / 8.0
        ring = abs(math.hypot(ex, ey) - 1) * 8 - 1.5
        tip = max(abs(y - 40) - (x - 50) * 0.9, 50 - x, x - 60) if x > 48 else 99
        d = min(axis, ring, tip)
        return (0.32, 0.64, 0.9, clamp(0.5 - d))
    write('hints/object_rotation_axis.png', 64, 64, pixel, False)

def draw_notebook():
    # The frame is drawn without blending, over the colour round the page:
    # every picture is opaque and carries that colour itself.
    paper = (231 / 255.0, 237 / 255.0, 243 / 255.0)

    def over(colour, alpha):
        return tuple(c * alpha + p * (1 - alpha) for c, p in zip(colour, paper)) + (1.0,)

    def spiral(x, y):
        # One turn of the binding per picture: 64 rows are about 16 pixels
        # on the screen, so distances are measured with rows a quarter high.
        sx, sy = x + 0.5, (y + 0.5) / 4.0
        hole = math.hypot(sx - 27, sy - 8) - 2.5
        if hole < 0:
            return over((0.2, 0.2, 0.24), clamp(0.5 - hole))
        ring = abs(math.hypot((sx - 15) / 12.0, (sy - 8) / 5.0) - 1) * 5 - 1.2
        shade = clamp(0.55 + 0.45 * math.cos((sy - 5) / 4.0))
        return over((0.45 * shade + 0.2, 0.47 * shade + 0.2, 0.52 * shade + 0.2), clamp(0.5 - ring))
    write('notebook/spiral.png', 32, 64, spiral, False)
    fall = lambda t: 0.45 * (1 - clamp(t)) ** 2
    shade = lambda a: over((0, 0, 0), a)
    write('notebook/shadow_n.png', 16, 16, lambda x, y: shade(fall(1 - y / 16)), False)
    write('notebook/shadow_s.png', 16, 16, lambda x, y: shade(fall(y / 16)), False)
    write('notebook/shadow_e.png', 16, 16, lambda x, y: shade(fall(x / 16)), False)
    corners = {'ne': (0, 16), 'nw': (16, 16), 'se': (0, 0), 'sw': (16, 0)}
    for name, (cx, cy) in corners.items():
        write('notebook/shadow_%s.png' % name, 16, 16,
              lambda x, y, cx=cx, cy=cy: shade(fall(math.hypot(x - cx, y - cy) / 16)), False)

def draw_buttons():
    # 96 x 96: an icon of 80 x 80 sits 8 pixels inside the face.
    def button(down):
        def pixel(x, y):
            c = face((0.97, 0.97, 0.98), (0.78, 0.8, 0.84), y, 96, down)
            return edged(rounded(x, y, 96, 18), c, 2.0, (0.45, 0.47, 0.52))
        return pixel
    write('buttons/button_down.png', 96, 96, button(True), False)
    write('buttons/button_up.png', 96, 96, button(False), False)
    def gloss(x, y):
        d = rounded(x, y, 64, 12, 3)
        return (1, 1, 1, clamp(0.5 - d) * (0.55 * clamp(1 - y / 32.0)))
    write('buttons/button_gloss.png', 64, 64, gloss, False)
    # The tooltip's halo spreads this under every pixel of its letters: grey
    # levels, dark (strong) in the middle fading to white (none) at the rim.
    def blur(x, y):
        r2 = (x - 7.5) ** 2 + (y - 7.5) ** 2
        return 1 - 0.5 * math.exp(-r2 / 12.0)
    write('tooltip_blur.png', 15, 15, blur, True)

# The action editor's small pictures: strokes, discs and boxes, each shape a
# signed distance with its colour, painted in order (the last on top).
def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = clamp(((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy or 1))
    return math.hypot(px - x0 - t * dx, py - y0 - t * dy)

def picture(shapes):
    """shapes: (distance(x, y), (r, g, b)) pairs; coverage from the distance."""
    def pixel(x, y):
        r = g = b = a = 0.0
        for distance, colour in shapes:
            cover = clamp(0.5 - distance(x, y))
            if cover <= 0:
                continue
            r, g, b = (colour[i] * cover + c * (1 - cover) for i, c in enumerate((r, g, b)))
            a = cover + a * (1 - cover)
        return (r, g, b, a)
    return pixel

def stroke(x0, y0, x1, y1, width):
    return lambda x, y: segment_distance(x, y, x0, y0, x1, y1) - width / 2

def disc(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius

def ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - width / 2

def rect(x0, y0, x1, y1):
    return lambda x, y: box(x - (x0 + x1) / 2, y - (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2)

def outline(distance, width):
    return lambda x, y: abs(distance(x, y)) - width / 2

def draw_editor_pictures():
    red, green, dark, blue = (0.8, 0.15, 0.15), (0.15, 0.6, 0.2), (0.2, 0.2, 0.25), (0.2, 0.4, 0.75)
    yellow, paper = (0.95, 0.78, 0.3), (1, 1, 1)
    write('ok.png', 16, 16, picture([(stroke(3, 8.5, 6.5, 12, 2.2), green), (stroke(6.5, 12, 13, 4, 2.2), green)]), False)
    write('cancel.png', 16, 16, picture([(stroke(4, 4, 12, 12, 2.2), red), (stroke(12, 4, 4, 12, 2.2), red)]), False)
    def chain(linked):
        left = [(outline(lambda x, y: box(x - 5.5, y - 8, 4, 2.2) - 1.2, 1.4), dark)]
        right = [(outline(lambda x, y: box(x - 10.5, y - 8, 4, 2.2) - 1.2, 1.4), dark)]
        if linked:
            return picture(left + right + [(stroke(6, 8, 10, 8, 1.4), dark)])
        shift = lambda d, dx: (lambda x, y: d(x - dx, y))
        return picture([(shift(left[0][0], -1.5), dark), (shift(right[0][0], 1.5), dark),
                        (stroke(7, 3, 9, 13, 1.2), red)])
    write('link_on.png', 16, 16, chain(True), False)
    write('link_off.png', 16, 16, chain(False), False)
    write('folder.png', 16, 16, picture([(rect(1.5, 4, 7, 6), yellow), (rect(1.5, 5.5, 14.5, 13.5), yellow),
                                         (outline(rect(1.5, 5.5, 14.5, 13.5), 1), (0.6, 0.45, 0.1))]), False)
    def sheet(x0, y0, x1, y1):
        lines = [(stroke(x0 + 2, y, x1 - 2, y, 0.8), (0.6, 0.6, 0.65)) for y in range(int(y0) + 3, int(y1) - 1, 2)]
        return picture([(rect(x0, y0, x1, y1), paper), (outline(rect(x0, y0, x1, y1), 1), dark)] + lines)
    write('orientation_landscape.png', 16, 16, sheet(1.5, 3.5, 14.5, 12.5), False)
    write('orientation_portrait.png', 16, 16, sheet(3.5, 1.5, 12.5, 14.5), False)
    write('choose_objects.png', 16, 16, picture([(disc(5, 11, 2.2), blue), (disc(11, 5, 2.2), blue),
                                                 (stroke(7, 7, 14, 14, 1.6), dark), (stroke(7, 7, 7, 11, 1.6), dark),
                                                 (stroke(7, 7, 11, 7, 1.6), dark)]), False)
    write('application-creator.png', 32, 32, picture([(stroke(5, 26, 27, 26, 2.5), blue), (stroke(5, 26, 16, 6, 2.5), blue),
                                                      (stroke(16, 6, 27, 26, 2.5), blue), (ring(16, 19, 5, 2), red)]), False)
def draw_model_placeholder():
    """3ds.png: the media panel's picture of a 3D model without a preview, a
    shaded cube seen from above a corner."""
    size = 64
    c = size / 2
    r = 24.0
    # Hexagon corners of the cube's outline, the centre vertex at (c, c).
    top = (c, c - r); upper_r = (c + r * 0.866, c - r / 2); lower_r = (c + r * 0.866, c + r / 2)
    bottom = (c, c + r); lower_l = (c - r * 0.866, c + r / 2); upper_l = (c - r * 0.866, c - r / 2)
    centre = (c, c)
    def inside(p, poly):
        sign = 0
        for i in range(len(poly)):
            (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
            cross_z = (x2 - x1) * (p[1] - y1) - (y2 - y1) * (p[0] - x1)
            if cross_z != 0:
                if sign == 0: sign = 1 if cross_z > 0 else -1
                elif (cross_z > 0) != (sign > 0): return False
        return True
    faces = [([top, upper_r, centre, upper_l], (0.62, 0.78, 0.95)),
             ([upper_l, centre, bottom, lower_l], (0.32, 0.52, 0.78)),
             ([centre, upper_r, lower_r, bottom], (0.20, 0.36, 0.60))]
    def pixel(x, y):
        for poly, (red, green, blue) in faces:
            hits = sum(inside((x + dx, y + dy), poly) for dx in (-0.25, 0.25) for dy in (-0.25, 0.25))
            if hits:
                return (red, green, blue, hits / 4.0)
        return (0, 0, 0, 0)
    write('3ds.png', size, size, pixel, False)

def draw_edit_buttons():
    """Small 16 x 16 buttons of the editors: add, remove, back."""
    def sign(colour, horizontal_only):
        def pixel(x, y):
            px, py = x - 8, y - 8
            disc = math.hypot(px, py) - 7.0
            bar = box(px, py, 4.5, 1.1)
            if not horizontal_only:
                bar = min(bar, box(px, py, 1.1, 4.5))
            inside = clamp(0.5 - disc)
            white = clamp(0.5 - bar)
            shade = face(tuple(min(1, c + 0.25) for c in colour), colour, y, 16, False)
            r, g, b = mix(shade, (1, 1, 1), white)
            return (r, g, b, inside)
        return pixel
    write('add.png', 16, 16, sign((0.16, 0.55, 0.2), False), False)
    write('remove.png', 16, 16, sign((0.75, 0.18, 0.15), True), False)
    def back(x, y):
        px, py = x - 8, y - 8
        # An arrow pointing left: a head and a shaft.
        head = max(-px - 6.5 + abs(py) * 0.0, px - 0.5 + 0 * py, abs(py) - (px + 6.5) * 0.9)
        shaft = box(px - 3.0, py, 3.5, 1.4)
        d = min(head, shaft)
        return (0.2, 0.35, 0.7, clamp(0.5 - d))
    write('back.png', 16, 16, back, False)

# The colour picker: 48 cells in six staggered rows of eight, a shaded
# picture to show and a pick map of flat opaque cells on transparency. Each
# cell's centre is listed for the tests.
PALETTE_COLOURS = [
    ['800000', '808000', '008000', '008080', '000080', '800080', '7F7F7F', '808080'],
    ['804000', '408000', '008040', '004080', '400080', '800040', '666666', '999999'],
    ['FF0000', 'FFFF00', '00FF00', '00FFFF', '0000FF', 'FF00FF', '4C4C4C', 'B3B3B3'],
    ['FF8000', '80FF00', '00FF80', '0080FF', '8000FF', 'FF0080', '333333', 'CCCCCC'],
    ['FF6666', 'FFFF66', '66FF66', '66FFFF', '6666FF', 'FF66FF', '191919', 'E6E6E6'],
    ['FFCC66', 'CCFF66', '66FFCC', '66CCFF', 'CC66FF', 'FF6FCF', '000000', 'FFFFFF'],
]
PALETTE_SIZE = 186
CELL_PITCH, CELL_WIDTH, ROW_PITCH = 22, 20, 31

def palette_cell_box(row, column):
    """(left, top, right, bottom), right and bottom excluded."""
    left = (1 if row % 2 == 0 else 12) + column * CELL_PITCH
    top = row * ROW_PITCH + 1
    bottom = PALETTE_SIZE if row == 5 else top + ROW_PITCH - 2
    return left, top, left + CELL_WIDTH, bottom

def palette_cell_at(x, y):
    for row in range(6):
        for column in range(8):
            l, t, r, b = palette_cell_box(row, column)
            if l <= x < r and t <= y < b:
                return row, column
    return None

def rgb_of(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) / 255.0 for i in (0, 2, 4))

def write_rgb(name, width, height, pixel):
    """An RGB picture without alpha; pixel(x, y) gives (r, g, b) 0..1."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            row.extend(int(round(clamp(c) * 255)) for c in pixel(x + 0.5, y + 0.5))
        rows.append(row)
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    raw = b''.join(b'\0' + bytes(r) for r in rows)
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(os.path.join(ROOT, name), 'wb') as f:
        f.write(data)

def draw_palette():
    def shown(x, y):
        cell = palette_cell_at(int(x), int(y))
        if cell is None:
            return (0.93, 0.93, 0.94)
        l, t, r, b = palette_cell_box(*cell)
        colour = rgb_of(PALETTE_COLOURS[cell[0]][cell[1]])
        if int(x) in (l, r - 1) or int(y) in (t, b - 1):
            return mix(colour, (0, 0, 0), 0.45)
        # lit from the top: lighter above, darker below
        t_ = (y - t) / float(b - t)
        return mix(mix(colour, (1, 1, 1), 0.25), mix(colour, (0, 0, 0), 0.15), t_)
    write_rgb('palette.png', PALETTE_SIZE, PALETTE_SIZE, shown)
    def mask(x, y):
        cell = palette_cell_at(int(x), int(y))
        if cell is None:
            return (0, 0, 0, 0)
        return rgb_of(PALETTE_COLOURS[cell[0]][cell[1]]) + (1,)
    write('palette_mask.png', PALETTE_SIZE, PALETTE_SIZE, mask, False)
    lines = ['# row, column, centre x, centre y, colour: the cells of palette_mask.png']
    for row in range(6):
        for column in range(8):
            l, t, r, b = palette_cell_box(row, column)
            lines.append('%d,%d,%d,%d,%s' % (row, column, (l + r) // 2, (t + b) // 2, PALETTE_COLOURS[row][column]))
    listing = os.path.join(ROOT, '..', '..', 'tests', 'data', 'panels', 'palette_cells.csv')
    os.makedirs(os.path.dirname(listing), exist_ok=True)
    with open(listing, 'w') as f:
        f.write('\n'.join(lines) + '\n')

# The attributes panel: point shapes, pen sizes, the label pictures, the
# emphasis buttons and the picture of differing colours.
INK = (0.15, 0.16, 0.2)

def ink(level, colour=INK):
    return colour + (clamp(level),)

def panel_segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp(((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)

def strokes(segments, width):
    def distance(x, y):
        return min(panel_segment_distance(x, y, *s) for s in segments) - width / 2.0
    return distance

def arc_distance(x, y, cx, cy, radius, start, end):
    """Distance to an arc of the circle from angle start to end (degrees, y down)."""
    a = math.degrees(math.atan2(y - cy, x - cx)) % 360
    lo, hi = start % 360, end % 360
    inside = lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
    if inside:
        return abs(math.hypot(x - cx, y - cy) - radius)
    ends = [(cx + radius * math.cos(math.radians(v)), cy + radius * math.sin(math.radians(v))) for v in (start, end)]
    return min(math.hypot(x - px, y - py) for px, py in ends)

def draw_attribute_panel():
    for shape in SHAPES:
        write('point_%s.png' % shape, 32, 32, lambda x, y, d=SHAPES[shape]: ink(0.5 - d(x - 16, y - 16)), False)
    for index, width in ((1, 2.0), (2, 4.0), (3, 6.0)):
        write('stroke_%d.png' % index, 32, 32, lambda x, y, w=width: ink(0.5 - (abs(y - 16) - w / 2) if 4 <= x <= 28 else 0), False)
    pen = strokes([(8, 24, 22, 10), (22, 10, 25, 7)], 4.0)
    nib = lambda x, y: max(abs(x - 7.5 + (y - 24.5)) - 1.5, 0) + max(panel_segment_distance(x, y, 6, 26, 9, 23) - 1.5, 0)
    def pen_color(x, y):
        if y > 27 and 4 <= x <= 28:
            return (0.85, 0.2, 0.2, 1.0)
        return ink(0.5 - min(pen(x, y), nib(x, y)))
    write('attributes/pen_color.png', 32, 32, pen_color, False)
    def fill_color(x, y):
        d = box(x - 16, y - 15, 10, 9)
        if d <= -1.5:
            return (0.25, 0.5, 0.9, 1.0)
        return ink(0.5 - abs(d + 0.75) + 0.75)
    write('attributes/fill_color.png', 32, 32, fill_color, False)
    def animation_point(x, y):
        if math.hypot(x - 25, y - 10) < 4:
            return (0.85, 0.2, 0.2, 1.0)
        d = arc_distance(x, y, 16, 17, 10, 330, 250) - 1.2
        head = strokes([(12, 7, 16, 10), (12, 13, 16, 10)], 2.2)(x, y + 3)
        return ink(0.5 - min(d, head))
    write('attributes/animation_point.png', 32, 32, animation_point, False)
    def animation_timer(x, y):
        ring = abs(math.hypot(x - 16, y - 17) - 11) - 1.2
        hands = strokes([(16, 17, 16, 9), (16, 17, 22, 17)], 2.2)(x, y)
        button = box(x - 16, y - 4, 2.5, 1.5)
        return ink(0.5 - min(ring, hands, button))
    write('attributes/animation_timer.png', 32, 32, animation_timer, False)
    def slider_minmax(x, y):
        bar = strokes([(6, 16, 26, 16)], 2.0)(x, y)
        ends = strokes([(5, 10, 5, 22), (27, 10, 27, 22)], 2.5)(x, y)
        if box(x - 14, y - 16, 3, 5) < 0:
            return (0.25, 0.5, 0.9, 1.0)
        return ink(0.5 - min(bar, ends))
    write('attributes/slider_minmax.png', 32, 32, slider_minmax, False)
    def slider_ticks(x, y):
        bar = strokes([(4, 12, 28, 12)], 2.0)(x, y)
        ticks = strokes([(tx, 17, tx, 24) for tx in (5, 11, 16, 21, 27)], 1.8)(x, y)
        return ink(0.5 - min(bar, ticks))
    write('attributes/slider_ticks.png', 32, 32, slider_ticks, False)
    # B: a stem and two bowls; I: a slanted stem with serifs; U: a cup over a rule.
    def bold(x, y):
        stem = strokes([(10, 7, 10, 25)], 4.5)(x, y)
        upper = arc_distance(x, y, 16, 11.5, 4.5, 270, 90) - 2.2
        lower = arc_distance(x, y, 16.5, 20.5, 5, 270, 90) - 2.2
        bars = strokes([(10, 7, 16, 7), (10, 16, 16, 16), (10, 25.5, 16.5, 25.5)], 4.0)(x, y)
        return ink(0.5 - min(stem, upper, lower, bars))
    write('edit_menu/bold.png', 32, 32, bold, False)
    def italic(x, y):
        return ink(0.5 - strokes([(18, 7, 13, 25), (14, 7, 22, 7), (9, 25, 17, 25)], 2.2)(x, y))
    write('edit_menu/italic.png', 32, 32, italic, False)
    def underlined(x, y):
        cup = min(strokes([(10, 5, 10, 17), (22, 5, 22, 17)], 2.4)(x, y), arc_distance(x, y, 16, 17, 6, 0, 180) - 1.2)
        rule = strokes([(7, 27, 25, 27)], 2.0)(x, y)
        return ink(0.5 - min(cup, rule))
    write('edit_menu/underlined.png', 32, 32, underlined, False)
    # Differing colours: diagonal bands of several colours.
    bands = [(0.9, 0.2, 0.2), (0.95, 0.75, 0.15), (0.3, 0.7, 0.3), (0.2, 0.55, 0.9), (0.6, 0.3, 0.8)]
    write('heterogeneous_colors.png', 100, 86,
          lambda x, y: bands[int((x + y) / 26) % len(bands)] + (1.0,), False)

# The style palette of the player: a painter's palette, twelve paint blobs
# (each also checked: a blue ring and a white tick), the eraser, the eye of
# hide and show, and the pointer.
STYLE_PALETTE_COLOURS = ['FFFFFF', 'FF0000', 'F4FF00', '27FF00', '00FFFF', 'FF14E2',
                         '000000', '8B3400', 'FF6C00', '009321', '3E00FF', '92003D']
SELECTION_BLUE = (81 / 255.0, 163 / 255.0, 230 / 255.0)

def over(top, bottom):
    """top drawn over bottom, both (r, g, b, a)."""
    a = top[3] + bottom[3] * (1 - top[3])
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple((top[i] * top[3] + bottom[i] * bottom[3] * (1 - top[3])) / a for i in range(3)) + (a,)

def draw_style_palette():
    wood, dark = (0.86, 0.7, 0.48), (0.55, 0.4, 0.24)
    def board(x, y):
        # an ellipse with a bite on the right and a thumb hole
        d = math.hypot((x - 150) / 148.0, (y - 51) / 49.0) - 1
        bite = 1 - math.hypot((x - 300) / 40.0, (y - 80) / 34.0)
        hole = 1 - math.hypot((x - 24) / 11.0, (y - 54) / 10.0)
        d = max(d * 48, bite * 30, hole * 12)
        if d > 0.5:
            return (0, 0, 0, 0)
        shade = clamp((y - 2) / 100.0)
        colour = mix(wood, dark, 0.35 * shade) if d < -2.5 else dark
        return colour + (clamp(0.5 - d),)
    write('style_palette/color_palette.png', 300, 102, board, False)
    def blob(colour, checked):
        rgb = rgb_of(colour)
        outline = mix(rgb, (0, 0, 0), 0.5)
        def pixel(x, y):
            wobble = 1.2 * math.sin(5 * math.atan2(y - 20, x - 20))
            d = math.hypot(x - 20, y - 20) - (13 + wobble)
            shine = clamp(1 - math.hypot(x - 15, y - 15) / 5.0) * 0.6
            paint = mix(rgb, (1, 1, 1), shine) if d < -1.5 else outline
            p = paint + (clamp(0.5 - d),)
            if checked:
                ring = abs(math.hypot(x - 20, y - 20) - 17.5) - 1.6
                p = over(SELECTION_BLUE + (clamp(0.5 - ring),), p)
                tick = strokes([(13, 20, 18, 25), (18, 25, 28, 13)], 3.2)(x, y)
                edge = strokes([(13, 20, 18, 25), (18, 25, 28, 13)], 5.2)(x, y)
                p = over((0.1, 0.1, 0.15, clamp(0.5 - edge)), p)
                p = over((1, 1, 1, clamp(0.5 - tick)), p)
            return p
        return pixel
    for index, colour in enumerate(STYLE_PALETTE_COLOURS):
        write('style_palette/color%02d.png' % index, 40, 40, blob(colour, False), False)
        write('style_palette/color_checked%02d.png' % index, 40, 40, blob(colour, True), False)
    def eraser(x, y):
        # a slanted block, pink rubber below a blue sleeve
        u, v = (x - 20) * 0.707 + (y - 20) * 0.707, -(x - 20) * 0.707 + (y - 20) * 0.707
        d = box(u, v, 14, 7)
        if d > 0.5:
            return (0, 0, 0, 0)
        colour = (0.95, 0.55, 0.6) if u > 2 else (0.25, 0.45, 0.85)
        if d > -1.5:
            colour = INK
        return colour + (clamp(0.5 - d),)
    write('style_palette/eraser.png', 40, 40, eraser, False)
    def eye(x, y):
        lid = max(math.hypot(x - 20, y - 31) - 17, math.hypot(x - 20, y - 9) - 17)
        outline = abs(lid) - 1.2
        iris = math.hypot(x - 20, y - 20) - 5
        cross_out = strokes([(8, 32, 32, 8)], 2.6)(x, y)
        p = (1, 1, 1, clamp(0.5 - lid))
        p = over((0.2, 0.45, 0.8, clamp(0.5 - iris)), p)
        p = over(ink(0.5 - outline), p)
        return over((0.85, 0.15, 0.15, clamp(0.5 - cross_out)), p)
    write('style_palette/show_hide.png', 40, 40, eye, False)
    arrow = [(10, 6), (10, 32), (16, 26), (21, 36), (25, 34), (20, 24), (28, 24)]
    def inside(x, y):
        hit = False
        for i in range(len(arrow)):
            (ax, ay), (bx, by) = arrow[i], arrow[(i + 1) % len(arrow)]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / float(by - ay):
                hit = not hit
        return hit
    def pointer(x, y):
        edge = min(panel_segment_distance(x, y, *(arrow[i] + arrow[(i + 1) % len(arrow)])) for i in range(len(arrow)))
        if edge < 1.2:
            return ink(clamp(1.7 - edge))
        return (1, 1, 1, 1.0) if inside(x, y) else (0, 0, 0, 0)
    write('style_palette/pointer_pc.png', 40, 40, pointer, False)

# The banner of the page appearance dialog: a sheet lying on a background.
def draw_page_appearance():
    def banner(x, y):
        back = mix((0.55, 0.7, 0.9), (0.85, 0.9, 0.97), y / 64.0)
        sheet = box(x - 260, y - 34, 200, 22)
        shadow = box(x - 264, y - 38, 200, 22)
        p = back + (1.0,)
        p = over((0, 0, 0, 0.25 * clamp(0.5 - shadow / 3.0)), p)
        p = over(((1, 1, 1) if sheet < -1 else INK) + (clamp(0.5 - sheet),), p)
        grid = min(abs((x - 60) % 20 - 10), abs((y - 12) % 20 - 10))
        if sheet < -1 and grid > 9.3:
            p = over((0.8, 0.85, 0.95, 1.0), p)
        return p
    write('page_appearance.png', 520, 64, banner, False)


# Interface icons: layers of (signed distance, colour) painted in order over a
# transparent ground, each with one pixel of soft edge.
def layered(layers):
    def pixel(x, y):
        r = g = b = a = 0.0
        for dist, colour in layers:
            ca = clamp(0.5 - dist(x, y)) * (colour[3] if len(colour) > 3 else 1.0)
            na = ca + a * (1 - ca)
            if na > 0:
                r, g, b = ((colour[i] * ca + c * a * (1 - ca)) / na for i, c in enumerate((r, g, b)))
            a = na
        return (r, g, b, a)
    return pixel

def segment(x0, y0, x1, y1, width):
    def dist(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = clamp(((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) - width / 2.0
    return dist

def union(*parts):
    return lambda x, y: min(p(x, y) for p in parts)

def icon_rect(x0, y0, x1, y1, radius=0.0):
    return lambda x, y: box(x - (x0 + x1) / 2.0, y - (y0 + y1) / 2.0,
                            (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius) - radius

def icon_outline(dist, width):
    return lambda x, y: abs(dist(x, y) + width / 2.0) - width / 2.0

def icon_disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r

def triangle(ax, ay, bx, by, cx, cy):
    # convex: the largest distance to the three edges' half-planes
    pts = ((ax, ay), (bx, by), (cx, cy))
    area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
    side = 1.0 if area > 0 else -1.0
    def dist(x, y):
        d = -99.0
        for i in range(3):
            (px, py), (qx, qy) = pts[i], pts[(i + 1) % 3]
            ex, ey = qx - px, qy - py
            d = max(d, -side * (ex * (y - py) - ey * (x - px)) / math.hypot(ex, ey))
        return d
    return dist

ICON_INK = (0.25, 0.28, 0.35)
PAPER = (0.99, 0.99, 1.0)
GREEN = (0.2, 0.65, 0.25)
RED = (0.85, 0.2, 0.18)
BLUE = (0.2, 0.45, 0.85)

def sheet(x0, y0, x1, y1):
    """A page with a folded top-right corner: its fill and its icon_outline."""
    fold = 5
    body = lambda x, y: max(icon_rect(x0, y0, x1, y1)(x, y), (x - x1 + fold) + (y0 - y) - fold * 0.3 - 0.0)
    corner = triangle(x1 - fold, y0, x1 - fold, y0 + fold, x1, y0 + fold)
    return [(body, PAPER), (icon_outline(body, 1.3), ICON_INK), (corner, (0.8, 0.82, 0.88)), (icon_outline(corner, 1.0), ICON_INK)]

def arrow(x0, x1, y, colour):
    """A horizontal arrow from x0 to x1 (its tip)."""
    head = 4.5 if x1 > x0 else -4.5
    return [(union(segment(x0, y, x1 - head, y, 2.6), triangle(x1, y, x1 - head * 1.3, y - 4.5, x1 - head * 1.3, y + 4.5)),
             colour)]

def draw_interface():
    page = lambda: sheet(4, 2, 18, 21)
    write('page.png', 24, 24, layered(page()), False)
    plus = union(segment(17, 12, 17, 22, 3), segment(12, 17, 22, 17, 3))
    write('page_insert.png', 24, 24, layered(page() + [(icon_outline(plus, 1.2), PAPER), (plus, GREEN)]), False)
    write('page_duplicate.png', 24, 24, layered(sheet(2, 1, 14, 17) + sheet(9, 6, 21, 22)), False)
    write('page_move_left.png', 24, 24, layered(sheet(8, 2, 21, 21) + arrow(14, 2, 15, BLUE)), False)
    write('page_move_right.png', 24, 24, layered(sheet(3, 2, 16, 21) + arrow(10, 22, 15, BLUE)), False)
    cross_ = union(segment(13, 13, 21, 21, 3), segment(21, 13, 13, 21, 3))
    write('page_remove.png', 24, 24, layered(page() + [(icon_outline(cross_, 1.2), PAPER), (cross_, RED)]), False)
    # The shared background under the page, in colour: the layer being edited.
    ground = icon_rect(2, 9, 20, 22, 1.5)
    write('background_edit.png', 24, 24, layered(
        [(ground, (0.55, 0.75, 0.95)), (icon_outline(ground, 1.3), ICON_INK)] + sheet(7, 2, 22, 16)), False)
    # A button with the pointer on it.
    key_ = icon_rect(1, 4, 19, 16, 3)
    pointer = union(triangle(10, 7, 10, 20, 19, 15.5), segment(13, 15, 17, 22, 2.6))
    write('editbuttons.png', 24, 24, layered(
        [(key_, (0.86, 0.88, 0.93)), (icon_outline(key_, 1.3), ICON_INK), (icon_outline(pointer, 1.5), PAPER), (pointer, ICON_INK)]), False)
    # The style palette: a painter's board with its colours.
    def palette(size, colours):
        c = size / 2.0
        board = lambda x, y: max(math.hypot((x - c) / (c - 1.5), (y - c) / (c * 0.8 - 1.5)) - 1, 0) * c * 0.8 - \
            (0 if math.hypot((x - c) / (c - 1.5), (y - c) / (c * 0.8 - 1.5)) > 1 else
             (1 - math.hypot((x - c) / (c - 1.5), (y - c) / (c * 0.8 - 1.5))) * c * 0.8)
        hole = icon_disc(c + c * 0.35, c + c * 0.3, size * 0.08)
        body = lambda x, y: max(board(x, y), -hole(x, y))
        layers = [(body, (0.93, 0.82, 0.62)), (icon_outline(body, 1.2), (0.45, 0.33, 0.2))]
        for i, colour in enumerate(colours):
            angle = math.pi * (1.05 + 0.3 * i)
            layers.append((icon_disc(c + math.cos(angle) * c * 0.5, c + math.sin(angle) * c * 0.42 + c * 0.05,
                                size * 0.1), colour))
        return layered(layers)
    write('style_palette_icon.png', 24, 24, palette(24, [RED, (0.95, 0.8, 0.15), GREEN, BLUE]), False)
    write('style_palette_icon_creator.png', 16, 16, palette(16, [RED, (0.95, 0.8, 0.15), GREEN, BLUE]), False)
    # The side panels' tab: an arrow that points where the panels go.
    def tab(pointing_right):
        band = icon_rect(1, 1, 11, 47, 3)
        x0, x1 = (3, 9) if pointing_right else (9, 3)
        head = triangle(x1, 24, x0, 18, x0, 30)
        return layered([(band, (0.86, 0.88, 0.93)), (icon_outline(band, 1.2), ICON_INK), (head, ICON_INK)])
    write('tab_on.png', 12, 48, tab(True), False)
    write('tab_off.png', 12, 48, tab(False), False)
    # Full screen: four corners pointing out (to enter) or in (to leave).
    def corners(outward):
        parts = []
        for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
            cx, cy = 12 + sx * 8, 12 + sy * 8
            ix, iy = 12 + sx * 3, 12 + sy * 3
            tip_x, tip_y = (cx, cy) if outward else (ix, iy)
            base_x, base_y = (ix, iy) if outward else (cx, cy)
            parts.append(segment(base_x, base_y, tip_x, tip_y, 2.2))
            parts.append(segment(tip_x, tip_y, tip_x - sx * 5 * (1 if outward else -1), tip_y, 2.2))
            parts.append(segment(tip_x, tip_y, tip_x, tip_y - sy * 5 * (1 if outward else -1), 2.2))
        return layered([(union(*parts), ICON_INK)])
    write('fullscreen_on.png', 24, 24, corners(True), False)
    write('fullscreen_off.png', 24, 24, corners(False), False)
    # The calculator's settable mode: a small calculator whose lamp is lit
    # while values may be set.
    def calculator(on):
        body = icon_rect(4, 1, 20, 23, 2.5)
        screen = icon_rect(6.5, 3.5, 17.5, 8.5, 1)
        layers = [(body, (0.78, 0.8, 0.84)), (icon_outline(body, 1.2), ICON_INK), (screen, (0.85, 0.93, 0.85))]
        for row in range(3):
            for col in range(3):
                layers.append((icon_rect(6.5 + col * 4, 11 + row * 4, 9.5 + col * 4, 13.5 + row * 4, 0.6), ICON_INK))
        lamp = icon_disc(18.5, 3.5, 3.2)
        layers += [(lamp, GREEN if on else (0.6, 0.62, 0.66)), (icon_outline(lamp, 1.0), ICON_INK)]
        return layered(layers)
    write('calc_settable_mode_on.png', 24, 24, calculator(True), False)
    write('calc_settable_mode_off.png', 24, 24, calculator(False), False)
    # A picture that could not be read: a frame with a red cross.
    frame = icon_rect(4, 8, 60, 56, 3)
    hill = triangle(8, 52, 26, 30, 44, 52)
    cross_big = union(segment(20, 20, 44, 44, 5), segment(44, 20, 20, 44, 5))
    write('image-not-found.png', 64, 64, layered(
        [(frame, (0.92, 0.94, 0.97)), (icon_outline(frame, 2), ICON_INK), (hill, (0.7, 0.78, 0.7)), (icon_disc(46, 20, 5), (0.95, 0.8, 0.3)),
         (icon_outline(cross_big, 2), PAPER), (cross_big, RED)]), False)
    # The program's icon: a page of squared paper with a triangle and its
    # circumscribed circle.
    paper = icon_rect(10, 6, 118, 122, 8)
    grid = lambda x, y: min(abs(((x - 10) % 12) - 6), abs(((y - 6) % 12) - 6)) * -1 + 5.6
    ring = icon_outline(icon_disc(64, 66, 38), 4)
    tri = triangle(30, 84, 98, 84, 64, 28)
    layers = [(lambda x, y: max(paper(x, y) + 3, 0) - 6, (0, 0, 0, 0.25)), (paper, PAPER),
              (lambda x, y: max(paper(x, y), grid(x, y)), (0.75, 0.85, 0.95)), (icon_outline(paper, 3), ICON_INK),
              (tri, (0.55, 0.75, 0.95, 0.6)), (icon_outline(tri, 4), BLUE), (ring, RED)]
    for px, py in ((30, 84), (98, 84), (64, 28)):
        layers.append((icon_disc(px, py, 6), ICON_INK))
    write('application-player.png', 128, 128, layered(layers), False)

if __name__ == '__main__':
    draw_points(); draw_lines(); draw_arrows(); draw_calculator(); draw_slider()
    draw_qcm(); draw_hint(); draw_notebook(); draw_buttons()
    draw_editor_pictures()
    draw_model_placeholder()
    draw_edit_buttons()
    draw_palette(); draw_attribute_panel()
    draw_style_palette(); draw_page_appearance()
    draw_interface()
