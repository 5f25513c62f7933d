#!/usr/bin/env python3
"""Draws the program's cursors and icons and writes resources/icons.xml.

Each picture is a small RGBA drawing made of lines, discs and rings with a
white outline, stored base64 in the bitmap group; the cursors' hot spots go
in the int group. Run again after changing a drawing.
"""
import base64, math, os, struct, zlib

def png(width, height, pixels):
    raw = b''.join(b'\0' + bytes(sum((pixels[y * width + x] for x in range(width)), ())) for y in range(height))
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

class Canvas:
    def __init__(self, size):
        self.size = size
        self.ink = [[0.0] * size for _ in range(size)]   # distance-based coverage of the strokes
        self.shapes = []
    def line(self, x0, y0, x1, y1, width=1.6):
        self.shapes.append(('line', x0, y0, x1, y1, width))
    def ring(self, cx, cy, r, width=1.6):
        self.shapes.append(('ring', cx, cy, r, width))
    def disc(self, cx, cy, r):
        self.shapes.append(('disc', cx, cy, r))
    def distance(self, shape, px, py):
        kind = shape[0]
        if kind == 'line':
            _, x0, y0, x1, y1, w = shape
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy or 1)))
            return math.hypot(px - x0 - t * dx, py - y0 - t * dy) - w / 2
        if kind == 'ring':
            _, cx, cy, r, w = shape
            return abs(math.hypot(px - cx, py - cy) - r) - w / 2
        _, cx, cy, r = shape
        return math.hypot(px - cx, py - cy) - r
    def render(self, colour):
        pixels = []
        for y in range(self.size):
            for x in range(self.size):
                d = min(self.distance(s, x + 0.5, y + 0.5) for s in self.shapes)
                if d <= 0:
                    pixels.append(colour + (255,))
                elif d <= 1.2:
                    pixels.append((255, 255, 255, 255))   # outline, visible on dark pages
                else:
                    pixels.append((0, 0, 0, 0))
        return png(self.size, self.size, pixels)

def arrow_head(c, x, y, angle, length=4):
    for side in (-0.6, 0.6):
        c.line(x, y, x - length * math.cos(angle + side), y - length * math.sin(angle + side))

DARK = (30, 30, 40)

def panning():
    c = Canvas(24)
    c.line(12, 3, 12, 21); c.line(3, 12, 21, 12)
    for a in range(4):
        ang = a * math.pi / 2
        arrow_head(c, 12 + 9 * math.cos(ang), 12 + 9 * math.sin(ang), ang)
    return c, (12, 12)

def pen():
    c = Canvas(24)
    c.line(3, 21, 18, 6, 3.0); c.line(17, 5, 20, 8, 3.0); c.line(2, 22, 4, 20, 1.0)
    return c, (2, 22)

def finger(rotating=False):
    c = Canvas(24)
    c.line(9, 3, 9, 13, 3.0)
    for x in (12, 15, 18):
        c.line(x, 9, x, 14, 2.6)
    c.line(9, 14, 18, 14, 3.0); c.line(9, 14, 11, 21, 3.0); c.line(18, 14, 16, 21, 3.0); c.line(11, 21, 16, 21, 2.0)
    if rotating:
        c.ring(18, 5, 4, 1.2)
    return c, (9, 2)

def drag():
    c = Canvas(24)
    c.line(4, 4, 4, 17); c.line(4, 4, 13, 13); c.line(4, 17, 8, 13); c.line(8, 13, 13, 13)
    c.line(14, 18, 22, 18); c.line(18, 14, 18, 22)
    return c, (4, 4)

def ball(direction=None):
    c = Canvas(24)
    c.ring(12, 12, 8); c.line(4, 12, 20, 12, 1.0); c.ring(12, 12, 3, 1.0)
    if direction == 'h':
        arrow_head(c, 22, 12, 0); arrow_head(c, 2, 12, math.pi)
    if direction == 'v':
        c.line(12, 2, 12, 22, 1.0); arrow_head(c, 12, 22, math.pi / 2); arrow_head(c, 12, 2, -math.pi / 2)
    return c, (12, 12)

def eraser():
    c = Canvas(24)
    c.line(5, 17, 14, 8, 5.0); c.line(14, 8, 19, 13, 5.0); c.line(10, 22, 19, 13, 5.0); c.line(5, 17, 10, 22, 5.0)
    c.line(3, 22, 21, 22, 1.0)
    return c, (5, 20)

def show_hide():
    c = Canvas(24)
    c.ring(12, 16, 9, 1.4); c.disc(12, 12, 3); c.line(4, 20, 20, 4, 1.6)
    return c, (12, 12)

def brush():
    c = Canvas(24)
    c.line(20, 3, 11, 12, 2.2); c.disc(8, 15, 3.5); c.line(6, 17, 3, 21, 2.5)
    return c, (3, 21)

def application_icon():
    c = Canvas(32)
    c.line(5, 26, 27, 26, 2.0); c.line(5, 26, 16, 6, 2.0); c.line(16, 6, 27, 26, 2.0); c.ring(16, 19, 5, 1.6)
    return c, None

# The action commands' icons (key: the command name + "_cmd"), 16 pixels.
def eye(c, shut=False):
    c.line(2, 8, 5, 5, 1.2); c.line(5, 5, 11, 5, 1.2); c.line(11, 5, 14, 8, 1.2)
    c.line(2, 8, 5, 11, 1.2); c.line(5, 11, 11, 11, 1.2); c.line(11, 11, 14, 8, 1.2)
    c.disc(8, 8, 2)
    if shut:
        c.line(3, 14, 13, 2, 1.4)

def padlock(c, open_=False):
    c.line(4, 8, 12, 8, 1.4); c.line(4, 8, 4, 14, 1.4); c.line(12, 8, 12, 14, 1.4); c.line(4, 14, 12, 14, 1.4)
    c.line(5.5, 8, 5.5, 4, 1.3); c.line(5.5, 4, 10.5, 4, 1.3)
    c.line(10.5, 4, 10.5, 8 if not open_ else 5, 1.3)
    if open_:
        c.line(10.5, 4, 13, 2, 1.3)

def pencil(c):
    c.line(3, 13, 11, 5, 2.2); c.line(2, 14, 3, 13, 1.0)

def clock(c):
    c.ring(8, 8, 5.5, 1.3); c.line(8, 8, 8, 4.5, 1.2); c.line(8, 8, 10.5, 9.5, 1.2)

def command_icon(draw):
    def make():
        c = Canvas(16)
        draw(c)
        return c, None
    return make

def cmd_select_tool(c): c.line(4, 2, 4, 13); c.line(4, 2, 12, 10); c.line(4, 13, 7, 10); c.line(7, 10, 12, 10)
def cmd_goto_page(c): c.line(3, 2, 3, 14); c.line(3, 2, 10, 2); c.line(3, 14, 10, 14); c.line(7, 8, 14, 8); arrow_head(c, 14, 8, 0, 3)
def cmd_open_url(c): c.ring(8, 8, 6, 1.2); c.line(2, 8, 14, 8, 1.0); c.line(8, 2, 8, 14, 1.0); c.ring(8, 8, 3, 1.0)
def cmd_open_document(c): c.line(3, 2, 3, 14); c.line(3, 14, 12, 14); c.line(12, 14, 12, 6); c.line(3, 2, 8, 2); c.line(8, 2, 12, 6); c.line(8, 2, 8, 6, 1.0); c.line(8, 6, 12, 6, 1.0)
def cmd_close_document(c): c.line(3, 2, 3, 14); c.line(3, 14, 11, 14); c.line(11, 14, 11, 2); c.line(3, 2, 11, 2); c.line(6, 6, 13, 13, 1.6); c.line(13, 6, 6, 13, 1.6)
def cmd_reset_document(c): c.ring(8, 8, 5, 1.4); c.line(13, 2, 13, 7, 1.4); c.line(13, 7, 9, 7, 1.4)
def cmd_play_sound(c): c.line(3, 6, 3, 10, 1.6); c.line(3, 6, 7, 3); c.line(3, 10, 7, 13); c.line(7, 3, 7, 13); c.ring(7, 8, 4, 1.0); c.ring(7, 8, 7, 1.0)
def cmd_stop_sound(c): c.line(3, 6, 3, 10, 1.6); c.line(3, 6, 7, 3); c.line(3, 10, 7, 13); c.line(7, 3, 7, 13); c.line(10, 5, 14, 11, 1.4); c.line(14, 5, 10, 11, 1.4)
def cmd_print_page(c): c.line(4, 2, 12, 2); c.line(4, 2, 4, 6); c.line(12, 2, 12, 6); c.line(2, 6, 14, 6); c.line(2, 6, 2, 11); c.line(14, 6, 14, 11); c.line(4, 10, 12, 10); c.line(4, 10, 4, 14); c.line(12, 10, 12, 14); c.line(4, 14, 12, 14)
def cmd_hide_objects(c): eye(c, True)
def cmd_show_objects(c): eye(c)
def cmd_toggle_objects_visibility(c): eye(c); c.line(2, 14, 14, 14, 1.0); c.line(8, 12, 8, 15, 1.0)
def cmd_pulse_objects(c): c.disc(8, 8, 2.5); c.ring(8, 8, 5, 1.0); c.ring(8, 8, 7, 0.8)
def cmd_unpulse_objects(c): c.disc(8, 8, 2.5); c.ring(8, 8, 5.5, 1.0); c.line(3, 13, 13, 3, 1.4)
def cmd_move_lock_objects(c): padlock(c)
def cmd_move_unlock_objects(c): padlock(c, True)
def cmd_edit_lock_objects(c): pencil(c); c.line(10, 10, 15, 15, 1.4); c.line(15, 10, 10, 15, 1.4)
def cmd_edit_unlock_objects(c): pencil(c); c.line(10, 13, 12, 15, 1.4); c.line(12, 15, 15, 10, 1.4)
def cmd_locate_objects(c): c.ring(8, 8, 4.5, 1.3); c.line(8, 1, 8, 5); c.line(8, 11, 8, 15); c.line(1, 8, 5, 8); c.line(11, 8, 15, 8)
def cmd_valuate_objects(c): c.line(3, 5, 13, 5, 1.4); c.line(3, 11, 13, 11, 1.4); c.disc(8, 8, 1.2)
def cmd_increment_objects(c): c.line(3, 8, 13, 8, 2.0); c.line(8, 3, 8, 13, 2.0)
def cmd_decrement_objects(c): c.line(3, 8, 13, 8, 2.0)
def cmd_animate_objects(c): c.line(4, 3, 4, 13, 1.4); c.line(4, 3, 13, 8, 1.4); c.line(4, 13, 13, 8, 1.4)
def cmd_deanimate_objects(c): c.line(4, 3, 4, 13, 2.2); c.line(11, 3, 11, 13, 2.2)
def cmd_delete_container_tokens(c): c.line(3, 4, 3, 14); c.line(3, 14, 13, 14); c.line(13, 14, 13, 4); c.disc(8, 10, 2); c.line(5, 2, 11, 8, 1.3); c.line(11, 2, 5, 8, 1.3)
def cmd_reset_timers(c): clock(c); c.line(1, 2, 4, 2, 1.2); c.line(1, 2, 1, 5, 1.2)
def cmd_unfreeze_timers(c): clock(c); c.line(12, 12, 15, 14, 1.0)
def cmd_freeze_timers(c): clock(c); c.line(11, 11, 15, 15, 1.2); c.line(15, 11, 11, 15, 1.2)

COMMAND_ICONS = [
    ('select_tool', cmd_select_tool), ('goto_page', cmd_goto_page), ('open_url', cmd_open_url),
    ('open_document', cmd_open_document), ('close_document', cmd_close_document),
    ('reset_document', cmd_reset_document), ('play_sound', cmd_play_sound), ('stop_sound', cmd_stop_sound),
    ('print_page', cmd_print_page), ('hide_objects', cmd_hide_objects), ('show_objects', cmd_show_objects),
    ('toggle_objects_visibility', cmd_toggle_objects_visibility), ('pulse_objects', cmd_pulse_objects),
    ('unpulse_objects', cmd_unpulse_objects), ('move_lock_objects', cmd_move_lock_objects),
    ('move_unlock_objects', cmd_move_unlock_objects), ('edit_lock_objects', cmd_edit_lock_objects),
    ('edit_unlock_objects', cmd_edit_unlock_objects), ('locate_objects', cmd_locate_objects),
    ('valuate_objects', cmd_valuate_objects), ('increment_objects', cmd_increment_objects),
    ('decrement_objects', cmd_decrement_objects), ('animate_objects', cmd_animate_objects),
    ('deanimate_objects', cmd_deanimate_objects), ('delete_container_tokens', cmd_delete_container_tokens),
    ('reset_timers', cmd_reset_timers), ('unfreeze_timers', cmd_unfreeze_timers),
    ('freeze_timers', cmd_freeze_timers),
]

DRAWINGS = [
    ('panning_cursor', panning, DARK),
    ('pen_cursor_24', pen, DARK),
    ('finger_cursor_24', lambda: finger(False), DARK),
    ('finger_rotation_cursor_24', lambda: finger(True), DARK),
    ('drag_cursor_24', drag, DARK),
    ('cristal_ball_cursor', lambda: ball(), (20, 60, 140)),
    ('cristal_ball_h_cursor', lambda: ball('h'), (20, 60, 140)),
    ('cristal_ball_v_cursor', lambda: ball('v'), (20, 60, 140)),
    ('eraser_cursor_24', eraser, (170, 40, 60)),
    ('show_hide_cursor_24', show_hide, DARK),
    ('brush_cursor_24', brush, (40, 110, 50)),
    ('application_icon', application_icon, (30, 80, 160)),
] + [(name + '_cmd', command_icon(draw), (40, 60, 110)) for name, draw in COMMAND_ICONS]

def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    bitmaps, ints = [], []
    for key, draw, colour in DRAWINGS:
        canvas, hot = draw()
        data = base64.b64encode(canvas.render(colour)).decode()
        bitmaps.append('    <id>%s</id>\n    <value encoding="base64">%s</value>' % (key, data))
        if hot:
            ints.append('    <id>%s_hotspot_x</id>\n    <value>%d</value>\n    <id>%s_hotspot_y</id>\n    <value>%d</value>'
                        % (key, hot[0], key, hot[1]))
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!-- Icons and cursors of the program, drawn by scripts/draw_icons.py;\n'
            '     a cursor\'s hot spot is given by its _hotspot_x and _hotspot_y. -->\n'
            '<resources>\n  <bitmap>\n' + '\n'.join(bitmaps) + '\n  </bitmap>\n  <int>\n' + '\n'.join(ints) +
            '\n  </int>\n</resources>\n')
    with open(os.path.join(root, 'icons.xml'), 'w') as out:
        out.write(text)

if __name__ == '__main__':
    main()
