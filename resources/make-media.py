#!/usr/bin/env python3
"""Generate Glimmet's icons, menu images, overlay tile and shutter sound.

Everything is drawn or synthesised here from scratch with the Python standard
library only. Output is deterministic: running the script again reproduces
the committed files byte for byte.

    python3 resources/make-media.py           write the files next to this script
    python3 resources/make-media.py --check   only verify the committed files match
"""

import io
import math
import os
import struct
import sys
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette (RGB). ACCENT is the application's accent (link-colour family).
ACCENT = (0x1E, 0x6F, 0xD9)
ACCENT_DARK = (0x15, 0x4F, 0xA3)
ACCENT_LIGHT = (0xB9, 0xD4, 0xF6)
GREY = (0x4A, 0x55, 0x62)
WHITE = (0xFF, 0xFF, 0xFF)

SUPERSAMPLE = 4  # samples per pixel along each axis


# ----------------------------------------------------------------------------
# Shapes: a point-membership test plus a bounding box, in pixel coordinates
# (x to the right, y downwards, pixel (i, j) covers [i, i+1) x [j, j+1)).
# ----------------------------------------------------------------------------

class Shape:
    def __init__(self, inside, box):
        self.inside = inside
        self.box = box  # (x0, y0, x1, y1)

    def __or__(self, other):
        a, b = self.inside, other.inside
        return Shape(lambda x, y: a(x, y) or b(x, y),
                     (min(self.box[0], other.box[0]), min(self.box[1], other.box[1]),
                      max(self.box[2], other.box[2]), max(self.box[3], other.box[3])))

    def __sub__(self, other):
        a, b = self.inside, other.inside
        return Shape(lambda x, y: a(x, y) and not b(x, y), self.box)

    def __and__(self, other):
        a, b = self.inside, other.inside
        return Shape(lambda x, y: a(x, y) and b(x, y),
                     (max(self.box[0], other.box[0]), max(self.box[1], other.box[1]),
                      min(self.box[2], other.box[2]), min(self.box[3], other.box[3])))


def union(*shapes):
    result = shapes[0]
    for s in shapes[1:]:
        result = result | s
    return result


def rect(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1))


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        dx = max(x0 + r - x, 0.0, x - (x1 - r))
        dy = max(y0 + r - y, 0.0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return Shape(inside, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
                 (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r_out, r_in):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        return r_in * r_in <= d <= r_out * r_out
    return Shape(inside, (cx - r_out, cy - r_out, cx + r_out, cy + r_out))


def _angle_in(a, a0, a1):
    """Is angle a (degrees) on the arc going from a0 to a1 (a0 < a1)?"""
    return (a - a0) % 360.0 <= (a1 - a0)


def arc(cx, cy, r, width, a0, a1):
    """Ring segment of mean radius r; angles in degrees, 0 = east, 90 = south."""
    band = ring(cx, cy, r + width / 2, r - width / 2)

    def inside(x, y):
        return band.inside(x, y) and _angle_in(math.degrees(math.atan2(y - cy, x - cx)), a0, a1)
    return Shape(inside, band.box)


def wedge(cx, cy, r, a0, a1):
    def inside(x, y):
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return False
        return _angle_in(math.degrees(math.atan2(y - cy, x - cx)), a0, a1)
    return Shape(inside, (cx - r, cy - r, cx + r, cy + r))


def polygon(points):
    """Even-odd filled polygon."""
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        hit = False
        for (xa, ya), (xb, yb) in edges:
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                hit = not hit
        return hit
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(inside, (min(xs), min(ys), max(xs), max(ys)))


def line(xa, ya, xb, yb, width):
    """Segment with round caps."""
    dx, dy = xb - xa, yb - ya
    length2 = dx * dx + dy * dy or 1e-12
    h = width / 2

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
        px, py = xa + t * dx - x, ya + t * dy - y
        return px * px + py * py <= h * h
    return Shape(inside, (min(xa, xb) - h, min(ya, yb) - h, max(xa, xb) + h, max(ya, yb) + h))


def polyline(points, width):
    return union(*[line(a[0], a[1], b[0], b[1], width) for a, b in zip(points, points[1:])])


def rotate(points, cx, cy, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def arrow_up(cx, tip, base, head_w, head_h, shaft_w):
    """Upward arrow: tip at (cx, tip), shaft bottom at y = base."""
    return union(polygon([(cx, tip), (cx + head_w / 2, tip + head_h), (cx - head_w / 2, tip + head_h)]),
                 rect(cx - shaft_w / 2, tip + head_h - 0.01, cx + shaft_w / 2, base))


def arrow_down(cx, tip, top, head_w, head_h, shaft_w):
    """Downward arrow: tip at (cx, tip), shaft top at y = top."""
    return union(polygon([(cx, tip), (cx - head_w / 2, tip - head_h), (cx + head_w / 2, tip - head_h)]),
                 rect(cx - shaft_w / 2, top, cx + shaft_w / 2, tip - head_h + 0.01))


# ----------------------------------------------------------------------------
# Canvas: premultiplied RGBA floats, anti-aliased by supersampling coverage.
# ----------------------------------------------------------------------------

class Canvas:
    # `scale` pixels to a unit of the shapes' coordinates: the menu images are drawn in 16-pixel units and
    # rendered at 24 and 32 pixels too.
    def __init__(self, width, height, scale=1.0):
        self.w, self.h, self.scale = width, height, scale
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def _coverage(self, shape):
        n = SUPERSAMPLE
        k = self.scale
        offsets = [(i + 0.5) / n for i in range(n)]
        x0, y0, x1, y1 = (v * k for v in shape.box)
        for j in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)) + 1)):
            for i in range(max(0, int(math.floor(x0))), min(self.w, int(math.ceil(x1)) + 1)):
                hits = sum(1 for oy in offsets for ox in offsets if shape.inside((i + ox) / k, (j + oy) / k))
                if hits:
                    yield j * self.w + i, hits / (n * n)

    def fill(self, shape, rgb, opacity=1.0):
        r, g, b = (c / 255.0 for c in rgb)
        for index, cov in self._coverage(shape):
            a = cov * opacity
            p = self.px[index]
            keep = 1.0 - a
            p[0] = r * a + p[0] * keep
            p[1] = g * a + p[1] * keep
            p[2] = b * a + p[2] * keep
            p[3] = a + p[3] * keep

    def rgba(self):
        """Straight (non-premultiplied) 8-bit RGBA rows, top to bottom."""
        rows = []
        for j in range(self.h):
            row = []
            for r, g, b, a in self.px[j * self.w:(j + 1) * self.w]:
                a8 = int(round(a * 255))
                if a8 == 0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append(tuple(min(255, int(round(c / a * 255))) for c in (r, g, b)) + (a8,))
            rows.append(row)
        return rows


# ----------------------------------------------------------------------------
# File encoders
# ----------------------------------------------------------------------------

def png_bytes(rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib_bytes(rows):
    """Icon image entry: BITMAPINFOHEADER, bottom-up BGRA, then the AND mask."""
    height, width = len(rows), len(rows[0])
    mask_stride = ((width + 31) // 32) * 4
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for i, px in enumerate(row):
            if px[3] == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def ico_bytes(images):
    """images: list of row arrays; 256-pixel entries are stored as PNG."""
    blobs = [png_bytes(rows) if len(rows) >= 256 else dib_bytes(rows) for rows in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for rows, blob in zip(images, blobs):
        size = len(rows)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


# ----------------------------------------------------------------------------
# Application icon
# ----------------------------------------------------------------------------

# Lens geometry (outer radius, ring width, centre dot radius) hand-tuned for the
# small sizes so that the edges land on pixel boundaries; larger sizes scale.
LENS_HINTS = {16: (6, 2, 2), 20: (7, 2, 2.5), 24: (8, 3, 3), 32: (8, 3, 3)}


def draw_icon(size, busy=False):
    s = float(size)
    mid = s / 2
    c = Canvas(size, size)
    margin = 0 if size <= 16 else max(1, round(s / 32))
    c.fill(rrect(margin, margin, s - margin, s - margin, s * 0.2), ACCENT)

    # Viewfinder corners only where there is room for them.
    if size >= 32:
        if size <= 40:
            inset, arm, thick = round(s * 0.17), round(s * 0.19), 2
        else:
            inset, arm, thick = s * 0.17, s * 0.19, s * 0.055
        for sx in (1, -1):
            for sy in (1, -1):
                x = mid - sx * (mid - inset)
                y = mid - sy * (mid - inset)
                c.fill(polyline([(x + sx * arm, y), (x, y), (x, y + sy * arm)], thick), WHITE)

    # The lens: a white ring with a dot, or an upward arrow for the busy frame.
    r_out, width, dot = LENS_HINTS.get(size, (s * 0.25, s * 0.08, s * 0.088))
    hole = r_out - width
    c.fill(ring(mid, mid, r_out, hole), WHITE)
    if busy:
        shaft = max(2, 2 * round(hole / 4))
        c.fill(arrow_up(mid, mid - hole + 1, mid + hole - 1, hole * 1.5, hole * 0.75, shaft), WHITE)
    else:
        c.fill(circle(mid, mid, dot), WHITE)
    return c.rgba()


# ----------------------------------------------------------------------------
# Menu images (16 x 16)
# ----------------------------------------------------------------------------

def page(c, x0=3, y0=1, x1=13, y1=15, fold=3.5, ink=GREY):
    """A sheet of paper with a folded corner, outlined."""
    outer = polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])
    inner = polygon([(x0 + 1, y0 + 1), (x1 - fold - 0.4, y0 + 1), (x1 - 1, y0 + fold + 0.4),
                     (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)])
    c.fill(outer, ink)
    c.fill(inner, WHITE)
    c.fill(polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), ink)


def folder_shape(c):
    c.fill(rrect(1, 2.5, 7.5, 6, 1), ACCENT_DARK)
    c.fill(rrect(1, 4, 15, 14, 1.2), ACCENT)


def menu_capture(c):
    c.fill(rrect(5, 2, 11, 6, 1), ACCENT)
    c.fill(rrect(1, 4, 15, 14, 2), ACCENT)
    c.fill(ring(8, 9, 4, 2.6), WHITE)
    c.fill(circle(8, 9, 1.2), WHITE)
    c.fill(circle(12.6, 6.4, 0.8), WHITE)


def menu_history(c):
    c.fill(circle(8, 8, 7.5), ACCENT)
    c.fill(circle(8, 8, 6), WHITE)
    c.fill(line(8, 8, 8, 4, 1.5), GREY)
    c.fill(line(8, 8, 10.8, 9.8, 1.5), GREY)
    c.fill(circle(8, 8, 1.2), ACCENT)


def menu_folder(c):
    folder_shape(c)
    c.fill(rect(1, 6, 15, 7), ACCENT_LIGHT, 0.6)


def menu_destination(c):
    pin = circle(8, 6, 5) | polygon([(3.7, 8.5), (12.3, 8.5), (8, 15.5)])
    c.fill(pin - circle(8, 6, 2), ACCENT)


def menu_upload(c):
    cloud = union(circle(5, 10, 3.5), circle(9.3, 7.8, 4.6), circle(12.2, 10.4, 3.1),
                  rrect(1.5, 9, 15.3, 13.5, 2))
    c.fill(cloud, ACCENT)
    c.fill(arrow_up(8.5, 5.5, 12.5, 6, 3.2, 2), WHITE)


def menu_desktop(c):
    c.fill(rrect(1, 2, 15, 12, 1.2), ACCENT)
    c.fill(rect(2.5, 3.5, 13.5, 10.5), ACCENT_LIGHT)
    c.fill(rect(7, 12, 9, 14), GREY)
    c.fill(rrect(4.5, 13.5, 11.5, 15, 0.7), GREY)


def menu_savefolder(c):
    folder_shape(c)
    c.fill(arrow_down(8, 12.8, 5.5, 6, 3.2, 2), WHITE)


def menu_clipboard(c):
    c.fill(rrect(2, 2, 14, 15.5, 1.5), ACCENT)
    c.fill(rect(3.5, 4, 12.5, 14), WHITE)
    c.fill(rrect(5, 1, 11, 5, 1), GREY)
    for y, x1 in ((7, 11), (9.5, 11), (12, 9)):
        c.fill(rect(5, y, x1, y + 1), ACCENT)


def menu_format(c):
    c.fill(rrect(0.5, 2, 15.5, 14, 1.5), ACCENT)
    c.fill(rect(2, 3.5, 14, 12.5), WHITE)
    c.fill(polygon([(2, 12.5), (6.5, 6.8), (9.5, 10.2), (11, 8.8), (14, 12.5)]), ACCENT)
    c.fill(circle(11, 6, 1.4), ACCENT)


# Tiny pixel letters for the file-type bands (rows top to bottom).
LETTERS = {
    "J": ["001", "001", "001", "101", "010"],
    "P": ["110", "101", "110", "100", "100"],
    "G": ["011", "100", "101", "101", "011"],
    "B": ["110", "101", "110", "101", "110"],
    "N": ["1001", "1101", "1011", "1001", "1001"],
    "M": ["10001", "11011", "10101", "10001", "10001"],
}


def file_type(c, letters):
    page(c, 2, 1, 14, 15)
    c.fill(rect(0, 7, 15, 14), ACCENT)
    width = sum(len(LETTERS[ch][0]) for ch in letters) + len(letters) - 1
    x = (15 - width) // 2
    for ch in letters:
        for dy, bits in enumerate(LETTERS[ch]):
            for dx, bit in enumerate(bits):
                if bit == "1":
                    c.fill(rect(x + dx, 8 + dy, x + dx + 1, 9 + dy), WHITE)
        x += len(LETTERS[ch][0]) + 1


def menu_jpg(c):
    file_type(c, "JPG")


def menu_png(c):
    file_type(c, "PNG")


def menu_bmp(c):
    file_type(c, "BMP")


def menu_settings(c):
    tooth = [(6.6, 0.8), (9.4, 0.8), (9.8, 4), (6.2, 4)]
    gear = circle(8, 8, 5.4)
    for k in range(8):
        gear = gear | polygon(rotate(tooth, 8, 8, 45 * k))
    c.fill(gear - circle(8, 8, 2.3), ACCENT)


def menu_hotkeys(c):
    c.fill(rrect(0, 3, 15, 14, 1.5), ACCENT)
    for y in (5, 8):
        for x in (2, 5, 8, 11):
            c.fill(rect(x, y, x + 2, y + 2), WHITE)
    c.fill(rect(4, 11, 11, 12), WHITE)


def menu_sound(c):
    c.fill(polygon([(1, 5.5), (4, 5.5), (8, 2), (8, 14), (4, 10.5), (1, 10.5)]), ACCENT)
    c.fill(arc(8, 8, 3.2, 1.4, -50, 50), ACCENT)
    c.fill(arc(8, 8, 6, 1.4, -55, 55), ACCENT)


def menu_resize(c):
    for k in range(4, 12, 2):  # dashed frame
        c.fill(rect(k, 2, k + 1, 3), GREY)
        c.fill(rect(k, 13, k + 1, 14), GREY)
        c.fill(rect(2, k, 3, k + 1), GREY)
        c.fill(rect(13, k, 14, k + 1), GREY)
    c.fill(rect(4, 4, 12, 12), ACCENT_LIGHT)
    for x in (1, 12):
        for y in (1, 12):
            c.fill(rect(x, y, x + 3, y + 3), ACCENT)


def menu_openfile(c):
    page(c, 1, 2, 11, 15, 3)
    c.fill(line(6, 11, 12.2, 4.8, 1.8), ACCENT)
    c.fill(polygon([(15.5, 1.5), (15.5, 8), (9, 1.5)]), ACCENT)


def menu_autostart(c):
    c.fill(arc(8, 8.6, 5.6, 2, -50, 230), ACCENT)
    c.fill(line(8, 1.8, 8, 7.6, 2), ACCENT)


def menu_instant(c):
    c.fill(polygon([(10, 0.5), (3, 9.2), (7.4, 9.2), (5.8, 15.5), (13, 6.6), (8.6, 6.6)]), ACCENT)


def menu_clientarea(c):
    c.fill(rrect(0.5, 1.5, 15.5, 14.5, 1), GREY)
    c.fill(rect(1.5, 4.5, 14.5, 13.5), ACCENT)
    c.fill(rect(11.5, 2.5, 13.5, 3.5), WHITE)


def menu_quality(c):
    points = []
    for k in range(10):
        r = 7.6 if k % 2 == 0 else 3.1
        a = math.radians(-90 + 36 * k)
        points.append((8 + r * math.cos(a), 8.6 + r * math.sin(a)))
    c.fill(polygon(points), ACCENT)


def menu_compression(c):
    c.fill(arrow_down(8, 6, 0, 8, 3.5, 2), ACCENT)
    c.fill(arrow_up(8, 10, 16, 8, 3.5, 2), ACCENT)
    c.fill(rect(1, 7, 15, 9), GREY)


def arc_arrow(c, cx, cy, r, width, a0, a1, rgb):
    """Clockwise arc from a0 to a1 with an arrowhead at a1."""
    c.fill(arc(cx, cy, r, width, a0, a1 - 8), rgb)
    t = math.radians(a1)
    ex, ey = cx + r * math.cos(t), cy + r * math.sin(t)
    tx, ty = -math.sin(t), math.cos(t)  # direction of travel
    nx, ny = math.cos(t), math.sin(t)   # outward normal
    head, half = 3.8, 3
    c.fill(polygon([(ex + tx * head * 0.6, ey + ty * head * 0.6),
                    (ex - tx * head * 0.4 + nx * half, ey - ty * head * 0.4 + ny * half),
                    (ex - tx * head * 0.4 - nx * half, ey - ty * head * 0.4 - ny * half)]), rgb)


def menu_update(c):
    arc_arrow(c, 8, 8, 5.2, 2, 195, 335, ACCENT)
    arc_arrow(c, 8, 8, 5.2, 2, 15, 155, ACCENT)


def menu_support(c):
    buoy = ring(8, 8, 7.5, 3.4)
    c.fill(buoy, ACCENT)
    for a in (0, 90, 180, 270):
        c.fill(buoy & wedge(8, 8, 8, a + 20, a + 70), ACCENT_LIGHT)


def menu_help(c):
    c.fill(circle(8, 8, 7.5), ACCENT)
    c.fill(arc(8, 6, 2.3, 1.8, 175, 440), WHITE)
    c.fill(rect(7.1, 8.2, 8.9, 10), WHITE)
    c.fill(circle(8, 12.2, 1.1), WHITE)


def menu_about(c):
    c.fill(circle(8, 8, 7.5), ACCENT)
    c.fill(circle(8, 4.5, 1.15), WHITE)
    c.fill(rect(7.1, 6.8, 8.9, 12.5), WHITE)


def menu_close(c):
    c.fill(line(3.5, 3.5, 12.5, 12.5, 2.2) | line(12.5, 3.5, 3.5, 12.5, 2.2), ACCENT)


MENU_IMAGES = [
    ("capture", menu_capture), ("history", menu_history), ("folder", menu_folder),
    ("destination", menu_destination), ("upload", menu_upload), ("desktop", menu_desktop),
    ("savefolder", menu_savefolder), ("clipboard", menu_clipboard), ("format", menu_format),
    ("jpg", menu_jpg), ("png", menu_png), ("bmp", menu_bmp), ("settings", menu_settings),
    ("hotkeys", menu_hotkeys), ("sound", menu_sound), ("resize", menu_resize),
    ("openfile", menu_openfile), ("autostart", menu_autostart), ("instant", menu_instant),
    ("clientarea", menu_clientarea), ("quality", menu_quality), ("compression", menu_compression),
    ("update", menu_update), ("support", menu_support), ("help", menu_help),
    ("about", menu_about), ("close", menu_close),
]


MENU_SIZES = (16, 24, 32)  # 100 %, 150 % and 200 %


def menu_png_bytes(draw, size=16):
    c = Canvas(size, size, size / 16.0)
    draw(c)
    return png_bytes(c.rgba())


# ----------------------------------------------------------------------------
# Shutter sound
# ----------------------------------------------------------------------------

SAMPLE_RATE = 22050


def shutter_wav_bytes():
    n = int(SAMPLE_RATE * 0.25)
    seed = [12345]

    def noise():
        seed[0] = (seed[0] * 1103515245 + 12345) & 0x7FFFFFFF
        return seed[0] / 0x3FFFFFFF - 1.0

    def burst(start, cutoff_hz, decay_s, gain):
        """Band-limited noise burst: one-pole low-pass then high-pass."""
        out = [0.0] * n
        lp_k = 1.0 - math.exp(-2 * math.pi * cutoff_hz / SAMPLE_RATE)
        hp_k = 1.0 - math.exp(-2 * math.pi * (cutoff_hz / 6) / SAMPLE_RATE)
        lp = hp_state = 0.0
        begin = int(start * SAMPLE_RATE)
        for i in range(begin, n):
            t = (i - begin) / SAMPLE_RATE
            env = min(1.0, t / 0.0008) * math.exp(-t / decay_s)
            lp += lp_k * (noise() - lp)
            hp_state += hp_k * (lp - hp_state)
            out[i] = gain * env * (lp - hp_state)
        return out

    first = burst(0.0, 5200, 0.011, 1.0)
    second = burst(0.075, 2400, 0.018, 0.85)
    signal = [a + b for a, b in zip(first, second)]

    # DC blocker (y = x - x' + R y'), fade the very end, normalise to -3 dBFS.
    previous = blocked = 0.0
    for i, v in enumerate(signal):
        blocked = v - previous + 0.995 * blocked
        previous = v
        signal[i] = blocked
    fade = int(0.01 * SAMPLE_RATE)
    for k in range(fade):
        signal[n - 1 - k] *= k / fade
    peak = max(abs(v) for v in signal)
    scale = 10 ** (-3 / 20) * 32767 / peak
    samples = [int(round(v * scale)) for v in signal]

    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(struct.pack("<%dh" % n, *samples))
    return buf.getvalue()


# ----------------------------------------------------------------------------
# Output and self-check
# ----------------------------------------------------------------------------

def menu_file(name, size):
    return "menu/%s.png" % name if size == 16 else "menu/%s-%d.png" % (name, size)


def build():
    files = {}
    files["Glimmet.ico"] = ico_bytes([draw_icon(s) for s in (16, 20, 24, 32, 40, 48, 64, 256)])
    files["GlimmetBusy.ico"] = ico_bytes([draw_icon(s, busy=True) for s in (16, 20, 24, 32)])
    for name, draw in MENU_IMAGES:
        for size in MENU_SIZES:
            files[menu_file(name, size)] = menu_png_bytes(draw, size)
    files["blackPNG10px.png"] = png_bytes([[(0, 0, 0, 89)] * 10 for _ in range(10)])
    files["ResourceCameraShot.wav"] = shutter_wav_bytes()
    return files


def self_check(files):
    def check_png(data, width, height):
        assert data[:8] == b"\x89PNG\r\n\x1a\n"
        pos, pixels = 8, b""
        while pos < len(data):
            length, tag = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            assert struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0] == zlib.crc32(tag + body)
            if tag == b"IHDR":
                assert struct.unpack(">IIBBBBB", body) == (width, height, 8, 6, 0, 0, 0)
            elif tag == b"IDAT":
                pixels += body
            pos += 12 + length
        assert len(zlib.decompress(pixels)) == height * (1 + 4 * width)
        return zlib.decompress(pixels)

    def check_ico(data, sizes):
        assert struct.unpack("<HHH", data[:6]) == (0, 1, len(sizes))
        for k, size in enumerate(sizes):
            w, h, _, _, planes, bpp, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * k:22 + 16 * k])
            assert (w or 256, h or 256, planes, bpp) == (size, size, 1, 32)
            blob = data[offset:offset + length]
            if size >= 256:
                check_png(blob, size, size)
            else:
                assert struct.unpack("<Iii", blob[:12]) == (40, size, 2 * size)
                assert length == 40 + 4 * size * size + ((size + 31) // 32) * 4 * size

    check_ico(files["Glimmet.ico"], (16, 20, 24, 32, 40, 48, 64, 256))
    check_ico(files["GlimmetBusy.ico"], (16, 20, 24, 32))
    for name, _ in MENU_IMAGES:
        for size in MENU_SIZES:
            check_png(files[menu_file(name, size)], size, size)
    assert check_png(files["blackPNG10px.png"], 10, 10) == (b"\x00" + b"\x00\x00\x00\x59" * 10) * 10

    with wave.open(io.BytesIO(files["ResourceCameraShot.wav"])) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, SAMPLE_RATE)
        frames = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    peak_db = 20 * math.log10(max(abs(v) for v in samples) / 32767)
    assert -3.2 < peak_db < -2.8, peak_db
    assert abs(sum(samples) / len(samples)) < 2.0  # no DC offset (in LSBs)


def main():
    files = build()
    self_check(files)
    if "--check" in sys.argv[1:]:
        stale = []
        for name, data in sorted(files.items()):
            path = os.path.join(HERE, name)
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(name)
        if stale:
            print("out of date: " + ", ".join(stale))
            return 1
        print("all %d files up to date" % len(files))
        return 0
    os.makedirs(os.path.join(HERE, "menu"), exist_ok=True)
    for name, data in sorted(files.items()):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    print("wrote %d files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
