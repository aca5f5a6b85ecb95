#!/usr/bin/env python3
"""Draws the interface sprites of the screens into resources/ as PNG files.

Standard library only (zlib + struct write the PNG). Every sprite is drawn at about the
size it is shown on the 720-unit canvas, since the window stretches a sprite to its
node's rectangle and samples it nearest: a sprite drawn at its own size keeps its round
corners round and its hairlines sharp.

Sprites meant to be tinted by a screen's colour (the dialog buttons) are drawn light and
neutral, so the tint gives their hue; the others are drawn in their final colours and
shown untinted (colour white in the screens).

    python3 scripts/gen_sprites.py            # writes into resources/
    python3 scripts/gen_sprites.py --out DIR  # writes into DIR instead
"""
import argparse
import math
import os
import struct
import sys
import zlib

# The dark ink-and-jade theme of the window, and its gold accent (0xRRGGBB).
INK_TOP = 0x222B3B
INK_BOTTOM = 0x151A25
PANEL_BORDER = 0x3A4763
GOLD = 0xD9B25C
GOLD_LIGHT = 0xF3DC9A
GOLD_DARK = 0x8A6A2E


def rgb(hex_value, alpha=1.0):
    return ((hex_value >> 16 & 255) / 255.0, (hex_value >> 8 & 255) / 255.0, (hex_value & 255) / 255.0, alpha)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def smoothstep(e0, e1, v):
    t = clamp01((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


class Canvas:
    """A straight-alpha RGBA picture of floats, drawn with anti-aliased shapes."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def blend(self, x, y, color, coverage):
        """Lays `color` over the pixel with `coverage` (0..1) times its alpha."""
        a = color[3] * coverage
        if a <= 0:
            return
        p = self.px[y * self.w + x]
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (color[i] * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def shape(self, distance, paint, bounds=None):
        """Fills where the signed distance is negative (one pixel of soft edge).

        `distance(x, y)` is evaluated at pixel centres; `paint(x, y)` gives the colour.
        """
        x0, y0, x1, y1 = bounds or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            cy = y + 0.5
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                cx = x + 0.5
                d = distance(cx, cy)
                coverage = clamp01(0.5 - d)
                if coverage > 0:
                    self.blend(x, y, paint(cx, cy), coverage)

    def png(self):
        raw = bytearray()
        for p in self.px:
            pixel = bytes(int(round(clamp01(c) * 255)) for c in p)
            # A clear pixel has no colour: one value for all of them packs better.
            raw += pixel if pixel[3] else bytes(4)
        return encode_png(self.w, self.h, bytes(raw))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def encode_png(w, h, rgba):
    """An 8-bit RGBA PNG; each row takes the filter that leaves the smallest residue."""
    stride = w * 4
    rows = bytearray()
    prev = bytes(stride)
    for y in range(h):
        row = rgba[y * stride:(y + 1) * stride]
        left = bytes(4) + row[:-4]
        upleft = bytes(4) + prev[:-4]
        candidates = [
            (0, row),
            (1, bytes((r - a) & 255 for r, a in zip(row, left))),
            (2, bytes((r - b) & 255 for r, b in zip(row, prev))),
            (3, bytes((r - (a + b) // 2) & 255 for r, a, b in zip(row, left, prev))),
            (4, bytes((r - paeth(a, b, c)) & 255 for r, a, b, c in zip(row, left, prev, upleft))),
        ]

        def cost(data):
            return sum(v if v < 128 else 256 - v for v in data)

        kind, data = min(candidates, key=lambda c: cost(c[1]))
        rows.append(kind)
        rows += data
        prev = row

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


# Signed distances (negative inside).

def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r
    return d


def ring(distance, width):
    """The band of `width` just inside a shape's edge."""
    return lambda x, y: abs(distance(x, y) + width / 2) - width / 2


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Scaled circle distance: close enough to one pixel of soft edge at these sizes.
    k = min(rx, ry)
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k


def diamond(cx, cy, r):
    return lambda x, y: (abs(x - cx) + abs(y - cy) - r) / math.sqrt(2)


def segment(ax, ay, bx, by, half_width):
    def d(x, y):
        vx, vy = bx - ax, by - ay
        t = clamp01(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy))
        return math.hypot(x - ax - vx * t, y - ay - vy * t) - half_width
    return d


def union(*ds):
    return lambda x, y: min(d(x, y) for d in ds)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / (y1 - y0)))


def solid(color):
    return lambda x, y: color


# The sprites.

def panel(w, h, radius, top, bottom, border, inner_line=None, ornaments=True, glow=None):
    """A lacquered panel: gradient body, a soft border, an inner hairline, corner studs."""
    c = Canvas(w, h)
    body = rounded_rect(1, 1, w - 1, h - 1, radius)
    c.shape(body, vertical(rgb(top), rgb(bottom), 0, h))
    if glow:
        # A faint light under the top edge, as on a tablet lit from above.
        g = rgb(glow[0])
        c.shape(rounded_rect(1, 1, w - 1, h - 1, radius),
                lambda x, y: (g[0], g[1], g[2], glow[1] * (1 - smoothstep(0, h * 0.35, y))))
    c.shape(ring(body, 3), lambda x, y: mix(rgb(border), rgb(GOLD_DARK), clamp01(y / h) * 0.6))
    if inner_line:
        inset = 9
        c.shape(ring(rounded_rect(inset, inset, w - inset, h - inset, max(2, radius - inset + 2)), 1.2),
                solid(rgb(inner_line[0], inner_line[1])))
    if ornaments:
        for cx, cy in ((9, 9), (w - 9, 9), (9, h - 9), (w - 9, h - 9)):
            c.shape(diamond(cx, cy, 6), solid(rgb(GOLD_LIGHT)), (cx - 8, cy - 8, cx + 8, cy + 8))
            c.shape(diamond(cx, cy, 2.5), solid(rgb(GOLD_DARK)), (cx - 4, cy - 4, cx + 4, cy + 4))
    return c


def button_face(w, h, radius):
    """A neutral, light button face for tinting: lit rim, soft body, a gloss on top."""
    c = Canvas(w, h)
    body = rounded_rect(1, 1, w - 1, h - 1, radius)
    c.shape(body, vertical(rgb(0xF2F2F2), rgb(0xB8B8B8), 0, h))
    c.shape(rounded_rect(5, 4, w - 5, h * 0.5, radius - 4),
            lambda x, y: (1, 1, 1, 0.28 * (1 - clamp01((y - 4) / (h * 0.46)))))
    c.shape(ring(body, 2.5), vertical(rgb(0xFFFFFF), rgb(0xD8D8D8), 0, h))
    c.shape(ring(rounded_rect(4, 4, w - 4, h - 4, radius - 3), 1), solid(rgb(0x808080, 0.35)))
    return c


def tab_face(w, h, top, bottom, rim, shine):
    """A sub-tab button in its final colours."""
    c = Canvas(w, h)
    radius = 14
    body = rounded_rect(1, 1, w - 1, h - 1, radius)
    c.shape(body, vertical(rgb(top), rgb(bottom), 0, h))
    c.shape(rounded_rect(4, 3, w - 4, h * 0.5, radius - 3),
            lambda x, y: (1, 1, 1, shine * (1 - clamp01((y - 3) / (h * 0.47)))))
    c.shape(ring(body, 2), vertical(rgb(rim), rgb(rim, 0.55), 0, h))
    return c


def bar_fill(w, h):
    """The fill of a bar (hit points, progress): white with a lit top, tinted by the screen.

    Its rows are uniform, so it stretches to any length and a partial fill cuts it cleanly.
    """
    c = Canvas(w, h)
    c.shape(lambda x, y: -1, lambda x, y: mix(rgb(0xFFFFFF), rgb(0xA8A8A8), clamp01((y - h * 0.35) / (h * 0.65)))
            if y > h * 0.35 else mix(rgb(0xFFFFFF), rgb(0xE4E4E4), y / (h * 0.35)))
    c.shape(lambda x, y: abs(y - 1.5) - 0.8, solid((1, 1, 1, 0.9)))
    c.shape(lambda x, y: abs(y - (h - 1)) - 0.8, solid(rgb(0x707070)))
    return c


def tip_bar(w, h):
    """A translucent ink band with gold hairlines, fading out at both ends."""
    c = Canvas(w, h)

    def fade(x):
        return smoothstep(0, w * 0.18, x) * smoothstep(0, w * 0.18, w - x)

    c.shape(lambda x, y: -1, lambda x, y: (0.05, 0.06, 0.09, 0.9 * fade(x)))
    for line_y in (2, h - 3):
        c.shape(lambda x, y, ly=line_y: abs(y - ly) - 0.9, lambda x, y: rgb(GOLD, 0.9 * fade(x)))
    return c


# Robe and sky colours of the further portraits (variant 1 and up), so each id of the
# picker looks its own: (robe top, robe bottom) and (sky top, sky bottom).
PORTRAIT_ROBES = [
    (0x3F9A80, 0x22604F), (0xC4607E, 0x7A2E48), (0x5B7FD0, 0x2E467E), (0xD09A3F, 0x7E5A22),
    (0x8E5BC4, 0x4E2E7A), (0xC44F3F, 0x7A2A22), (0x4FB0C4, 0x24667A), (0x7FA05B, 0x46602E),
    (0xE0E0E0, 0x8A8A96), (0x3A3A48, 0x1A1A24),
]
PORTRAIT_SKIES = [
    (0x2E4A6E, 0x16223A), (0x5A3550, 0x24172A), (0x3A5A3E, 0x18261A), (0x6E4A2E, 0x2A1A10),
    (0x2E2E5A, 0x12122A), (0x5A2E2E, 0x261212),
]


def portrait(size, girl, variant=0):
    """A cultivator's bust in a gold-framed medallion: jade robe for him, rose for her.

    Variant 0 is the default portrait of the sex; the others change robe and sky."""
    c = Canvas(size, size)
    s = size / 120.0
    frame = rounded_rect(1, 1, size - 1, size - 1, 18 * s)
    sky_top, sky_bottom = (0x5A3550, 0x24172A) if girl else (0x2E4A6E, 0x16223A)
    if variant:
        sky_top, sky_bottom = PORTRAIT_SKIES[(variant // len(PORTRAIT_ROBES)) % len(PORTRAIT_SKIES)]
    c.shape(frame, vertical(rgb(sky_top), rgb(sky_bottom), 0, size))
    # A pale moon behind the head.
    c.shape(circle(60 * s, 50 * s, 34 * s), solid(rgb(0xF3E7C4, 0.16)))
    skin = rgb(0xF1D2B0)
    hair = rgb(0x1A1420)
    robe_top, robe_bottom = (0xC4607E, 0x7A2E48) if girl else (0x3F9A80, 0x22604F)
    if variant:
        robe_top, robe_bottom = PORTRAIT_ROBES[variant % len(PORTRAIT_ROBES)]
    inside = lambda d: (lambda x, y: max(d(x, y), frame(x, y) + 3 * s))
    # Shoulders and robe, with the crossed collar.
    robe = ellipse(60 * s, 124 * s, 46 * s, 36 * s)
    c.shape(inside(robe), vertical(rgb(robe_top), rgb(robe_bottom), 88 * s, size))
    collar = union(segment(46 * s, 92 * s, 60 * s, 112 * s, 3 * s), segment(74 * s, 92 * s, 60 * s, 112 * s, 3 * s))
    c.shape(inside(collar), solid(rgb(0xF3ECD8)))
    # Neck and face.
    c.shape(rounded_rect(52 * s, 70 * s, 68 * s, 94 * s, 5 * s), solid(mix(skin, (0, 0, 0, 1), 0.12)))
    c.shape(ellipse(60 * s, 60 * s, 19 * s, 23 * s), solid(skin))
    # Hair: a topknot for him, a bun with a pin and long sides for her.
    fringe = subtract(ellipse(60 * s, 52 * s, 21 * s, 20 * s), rounded_rect(38 * s, 54 * s, 82 * s, 90 * s, 4 * s))
    if girl:
        sides = union(rounded_rect(38 * s, 48 * s, 46 * s, 92 * s, 4 * s), rounded_rect(74 * s, 48 * s, 82 * s, 92 * s, 4 * s))
        c.shape(sides, solid(hair))
        c.shape(fringe, solid(hair))
        c.shape(circle(60 * s, 28 * s, 12 * s), solid(hair))
        c.shape(segment(42 * s, 22 * s, 80 * s, 30 * s, 1.8 * s), solid(rgb(GOLD)))
        c.shape(circle(80 * s, 30 * s, 3.2 * s), solid(rgb(0xE0506A)))
    else:
        c.shape(fringe, solid(hair))
        c.shape(ellipse(60 * s, 27 * s, 9 * s, 8 * s), solid(hair))
        c.shape(segment(46 * s, 27 * s, 74 * s, 27 * s, 1.8 * s), solid(rgb(GOLD)))
    # Eyes.
    for ex in (53 * s, 67 * s):
        c.shape(ellipse(ex, 62 * s, 2.6 * s, 1.8 * s), solid(rgb(0x2A2030)))
    c.shape(ring(frame, 4 * s), vertical(rgb(GOLD_LIGHT), rgb(GOLD_DARK), 0, size))
    return c


def emblem(w, h):
    """The naming screen's vignette: a pale moon over layered peaks, fading into the night."""
    c = Canvas(w, h)
    m = w / 2
    moon_y, moon_r = h * 0.36, h * 0.20
    for k, a in ((1.75, 0.05), (1.4, 0.07)):
        c.shape(circle(m, moon_y, moon_r * k), solid(rgb(GOLD, a)))
    c.shape(circle(m, moon_y, moon_r), solid(rgb(0xE9D9A8, 0.9)))

    def ridge(points):
        # Inside below the line through `points` (x, y).
        def d(x, y):
            for (ax, ay), (bx, by) in zip(points, points[1:]):
                if ax <= x <= bx:
                    return (ay + (by - ay) * (x - ax) / (bx - ax)) - y
            return 1.0
        return d

    def night(color):
        # Flat ink fading out over the lowest fifth, so the vignette has no lower edge.
        return lambda x, y: rgb(color, 1 - smoothstep(h * 0.78, h, y))

    # Both ridges rise from the lower corners: no side edge either.
    far = [(0, h), (w * 0.20, h * 0.50), (w * 0.34, h * 0.60), (w * 0.50, h * 0.42), (w * 0.64, h * 0.58),
           (w * 0.80, h * 0.48), (w, h)]
    near = [(0, h), (w * 0.16, h * 0.70), (w * 0.32, h * 0.80), (w * 0.46, h * 0.64), (w * 0.60, h * 0.82),
            (w * 0.76, h * 0.66), (w, h)]
    c.shape(ridge(far), night(0x2B3852))
    c.shape(ridge(near), night(0x19212F))
    return c


def glyph_shape(kind, size=48):
    """The distance function of a bottom-tab glyph drawn in a square of `size`."""
    k = size / 48.0
    S = lambda v: v * k
    if kind == "fight":  # two crossed swords
        shape = union(segment(S(10), S(38), S(38), S(10), S(2.6)), segment(S(10), S(10), S(38), S(38), S(2.6)),
                      segment(S(12), S(29), S(19), S(36), S(2.2)), segment(S(36), S(29), S(29), S(36), S(2.2)))
    elif kind == "role":  # a bust
        shape = union(circle(S(24), S(15), S(8)), ellipse(S(24), S(47), S(16), S(15)))
    elif kind == "bag":  # a chest: lid, body and clasp
        body = rounded_rect(S(8), S(15), S(40), S(40), S(4))
        shape = subtract(body, union(rounded_rect(S(5), S(23), S(43), S(25), 0),
                                     rounded_rect(S(21), S(21), S(27), S(30), S(1.5))))
        shape = union(shape, rounded_rect(S(22.5), S(23), S(25.5), S(28), S(1)))
    elif kind == "shop":  # a cash coin with its square hole
        shape = subtract(circle(S(24), S(24), S(17)), rounded_rect(S(18.5), S(18.5), S(29.5), S(29.5), S(1)))
    elif kind == "partner":  # two busts side by side
        shape = union(circle(S(16), S(15), S(6.5)), circle(S(32), S(15), S(6.5)),
                      ellipse(S(16), S(45), S(12), S(14)), ellipse(S(32), S(45), S(12), S(14)))
    elif kind == "abode":  # a hall: upswept roof over two pillars
        roof = union(segment(S(6), S(20), S(24), S(9), S(2.4)), segment(S(24), S(9), S(42), S(20), S(2.4)),
                     segment(S(4), S(16), S(7), S(21), S(1.8)), segment(S(44), S(16), S(41), S(21), S(1.8)))
        shape = union(roof, rounded_rect(S(12), S(20), S(36), S(24), S(1)), rounded_rect(S(15), S(24), S(19), S(40), S(1)),
                      rounded_rect(S(29), S(24), S(33), S(40), S(1)), rounded_rect(S(9), S(39), S(39), S(42), S(1)))
    elif kind == "realm":  # a crescent moon over a peak
        peak = lambda x, y: max(y - S(42), S(22) + 1.25 * abs(x - S(20)) - y)
        shape = union(subtract(circle(S(33), S(12), S(8)), circle(S(37), S(9), S(7))), peak)
    else:
        raise ValueError(kind)
    return shape


def glyph(kind, size=48):
    """A bottom-tab glyph in pale gold with a dark rim, readable on the jade tab face."""
    c = Canvas(size, size)
    shape = glyph_shape(kind, size)
    k = size / 48.0
    c.shape(lambda x, y: shape(x, y) - 1.6 * k, solid(rgb(0x10251F, 0.55)))
    c.shape(shape, vertical(rgb(0xFBEFC8), rgb(GOLD), 6 * k, 42 * k))
    return c


def introduction(kind, step, w=480, h=320):
    """A picture of the guide's strip: the glyph of the part it introduces, large, on a
    panel, with one gold stud per step under it so the pictures read in order."""
    c = panel(w, h, 22, INK_TOP, INK_BOTTOM, GOLD, inner_line=(GOLD, 0.25), glow=(0x6C82B0, 0.10))
    size = 176
    ox, oy = (w - size) / 2, 34
    shape = glyph_shape(kind, size)
    moved = lambda x, y: shape(x - ox, y - oy)
    k = size / 48.0
    box = (ox - 4, oy - 4, ox + size + 4, oy + size + 4)
    c.shape(circle(w / 2, oy + size / 2, size * 0.56), solid(rgb(0x6C82B0, 0.10)))
    c.shape(lambda x, y: moved(x, y) - 1.6 * k, solid(rgb(0x10251F, 0.55)), box)
    c.shape(moved, vertical(rgb(0xFBEFC8), rgb(GOLD), oy + 6 * k, oy + 42 * k), box)
    gap = 30
    x0 = w / 2 - gap * (step - 1) / 2
    for i in range(step):
        cx, cy = x0 + gap * i, h - 52
        c.shape(diamond(cx, cy, 9), solid(rgb(GOLD_LIGHT)), (cx - 11, cy - 11, cx + 11, cy + 11))
        c.shape(diamond(cx, cy, 3.5), solid(rgb(GOLD_DARK)), (cx - 5, cy - 5, cx + 5, cy + 5))
    return c


def padlock(closed, size=48):
    """The detail view's lock button: gold and shut when locked, grey and open when not."""
    c = Canvas(size, size)
    k = size / 48.0
    S = lambda v: v * k
    shackle = subtract(ring(circle(S(24), S(20), S(10)), S(3.5)), rounded_rect(S(0), S(20), S(48), S(48), 0))
    legs = union(rounded_rect(S(14), S(19), S(17.5), S(24), 0), rounded_rect(S(30.5), S(19), S(34), S(24), 0))
    if not closed:  # the shackle lifted out of its right socket
        shackle = lambda x, y, d=union(shackle, legs): d(x, y + S(6)) if x > S(24) else d(x, y)
    else:
        shackle = union(shackle, legs)
    body = subtract(rounded_rect(S(9), S(23), S(39), S(43), S(4)), rounded_rect(S(22), S(29), S(26), S(37), S(1.5)))
    top, bottom = (rgb(0xFBEFC8), rgb(GOLD)) if closed else (rgb(0xC9CED8), rgb(0x7D8696))
    shape = union(shackle, body)
    c.shape(lambda x, y: shape(x, y) - S(1.6), solid(rgb(0x10151F, 0.6)))
    c.shape(shape, vertical(top, bottom, S(8), S(43)))
    return c


def gear_icon(slot, size=64):
    """The picture of an equipment piece of a slot, on a dark tile, in pale gold."""
    c = Canvas(size, size)
    k = size / 64.0
    S = lambda v: v * k
    c.shape(rounded_rect(S(1), S(1), S(63), S(63), S(10)), vertical(rgb(0x2B3650), rgb(0x161C2A), 0, size))
    c.shape(ring(rounded_rect(S(1), S(1), S(63), S(63), S(10)), S(1.5)), solid(rgb(PANEL_BORDER)))
    if slot == 0:  # ring with a stone
        shape = union(ring(circle(S(32), S(37), S(15)), S(5)), diamond(S(32), S(19), S(7)))
    elif slot == 1:  # amulet on its cord
        shape = union(ring(circle(S(32), S(24), S(14)), S(2.2)), diamond(S(32), S(42), S(12)))
    elif slot == 2:  # sword
        shape = union(segment(S(18), S(46), S(46), S(14), S(3.2)), segment(S(14), S(38), S(26), S(50), S(2.6)),
                      segment(S(12), S(52), S(18), S(46), S(2.4)))
    elif slot == 3:  # necklace
        shape = union(subtract(ring(ellipse(S(32), S(24), S(18), S(16)), S(2.6)),
                               rounded_rect(S(0), S(0), S(64), S(14), 0)), circle(S(32), S(44), S(6)))
    elif slot == 4:  # trousers
        shape = union(rounded_rect(S(17), S(12), S(47), S(20), S(2)), rounded_rect(S(17), S(18), S(30), S(52), S(3)),
                      rounded_rect(S(34), S(18), S(47), S(52), S(3)))
    elif slot == 5:  # robe with sleeves
        shape = union(rounded_rect(S(22), S(12), S(42), S(52), S(4)), segment(S(22), S(16), S(11), S(32), S(4.5)),
                      segment(S(42), S(16), S(53), S(32), S(4.5)))
    elif slot == 6:  # helmet
        shape = union(subtract(circle(S(32), S(36), S(17)), rounded_rect(S(0), S(37), S(64), S(64), 0)),
                      rounded_rect(S(11), S(36), S(53), S(42), S(2)), segment(S(32), S(14), S(32), S(8), S(2.2)))
    else:  # boots
        shape = union(rounded_rect(S(14), S(14), S(26), S(44), S(3)), ellipse(S(24), S(46), S(12), S(6)),
                      rounded_rect(S(36), S(14), S(48), S(44), S(3)), ellipse(S(46), S(46), S(12), S(6)))
    c.shape(lambda x, y: shape(x, y) - S(1.6), solid(rgb(0x0B0F18, 0.6)))
    c.shape(shape, vertical(rgb(0xFBEFC8), rgb(GOLD), S(10), S(52)))
    return c


# The nine star grades of the pets, 1 to 9: their colour (the panel's name colour) and the
# last pet number of each.
PET_GRADES = [(0x808A87, 12), (0x3B6FE0, 23), (0x2FCF4F, 33), (0x66CCFF, 42), (0x1E90FF, 50),
              (0xE8D23A, 57), (0xE040E0, 63), (0xFF6103, 68), (0xFF3030, 72)]


def pet_grade(n):
    for i, (_, last) in enumerate(PET_GRADES):
        if n <= last:
            return i + 1
    return 9


def pet_portrait(n, size=150):
    """A pet's medallion: a beast's head in its grade's colour inside a ring of that colour,
    its star grade as gold studs below. The ears, eyes and brow mark change with the pet's
    number, so two pets of a grade never look alike."""
    stars = pet_grade(n)
    colour = PET_GRADES[stars - 1][0]
    c = Canvas(size, size)
    k = size / 150.0
    S = lambda v: v * k
    c.shape(circle(S(75), S(75), S(72)), vertical(rgb(0x2B3650), rgb(0x121725), 0, size))
    c.shape(ring(circle(S(75), S(75), S(72)), S(5)), solid(rgb(colour)))
    c.shape(circle(S(75), S(70), S(56)), solid(rgb(colour, 0.10)))
    variant = (n * 7) % 12
    ear_h = 26 + (variant % 4) * 6
    ear_w = 14 + (variant // 4) * 4
    head = ellipse(S(75), S(76), S(36), S(32))
    ears = union(segment(S(52), S(54), S(52 - ear_w / 2), S(54 - ear_h), S(ear_w / 2)),
                 segment(S(98), S(54), S(98 + ear_w / 2), S(54 - ear_h), S(ear_w / 2)))
    muzzle = ellipse(S(75), S(92), S(16), S(11))
    body = mix(rgb(colour), rgb(0xFFFFFF), 0.25)
    c.shape(lambda x, y: union(head, ears)(x, y) - S(2), solid(rgb(0x0B0F18, 0.6)))
    c.shape(union(head, ears), vertical(body, rgb(colour), S(30), S(108)))
    c.shape(muzzle, solid(rgb(0xFBEFC8, 0.85)))
    eye = 4 + variant % 3
    for ex in (62, 88):
        c.shape(circle(S(ex), S(72), S(eye)), solid(rgb(0x10151F)))
        c.shape(circle(S(ex + 1.5), S(70.5), S(1.6)), solid(rgb(0xFFFFFF)))
    c.shape(circle(S(75), S(88), S(3.5)), solid(rgb(0x10151F)))
    mark = n % 3
    if mark == 0:
        c.shape(diamond(S(75), S(56), S(6)), solid(rgb(GOLD_LIGHT)))
    elif mark == 1:
        c.shape(segment(S(66), S(58), S(84), S(58), S(2)), solid(rgb(GOLD_LIGHT)))
    else:
        c.shape(circle(S(75), S(57), S(4)), solid(rgb(GOLD_LIGHT)))
    gap = 13
    x0 = 75 - gap * (stars - 1) / 2
    for i in range(stars):
        cx, cy = S(x0 + gap * i), S(130)
        c.shape(diamond(cx, cy, S(6)), solid(rgb(GOLD_LIGHT)), (cx - S(8), cy - S(8), cx + S(8), cy + S(8)))
    return c


def assist_seal(size=72):
    """The picture of an assist slot: a paw inside a seal, drawn white so the page's tint
    shows it white when owned and black when not."""
    c = Canvas(size, size)
    k = size / 72.0
    S = lambda v: v * k
    c.shape(ring(circle(S(36), S(36), S(33)), S(4)), solid(rgb(0xFFFFFF)))
    pad = ellipse(S(36), S(44), S(12), S(10))
    toes = union(circle(S(22), S(30), S(6)), circle(S(31), S(22), S(6)), circle(S(41), S(22), S(6)),
                 circle(S(50), S(30), S(6)))
    c.shape(union(pad, toes), solid(rgb(0xFFFFFF)))
    return c


def board_piece(white, size=44):
    """A piece of the flip-board puzzle on its square of the wooden board."""
    c = Canvas(size, size)
    c.shape(rounded_rect(0.5, 0.5, size - 0.5, size - 0.5, 4), vertical(rgb(0x9A7440), rgb(0x7A5A2E), 0, size))
    r = size * 0.40
    stone = circle(size / 2, size / 2, r)
    if white:
        c.shape(stone, vertical(rgb(0xFBF8EE), rgb(0xD6D0C0), 0, size))
        c.shape(ring(stone, 1.5), solid(rgb(0x8A8270)))
    else:
        c.shape(stone, vertical(rgb(0x3A3A3A), rgb(0x0E0E0E), 0, size))
        c.shape(circle(size * 0.40, size * 0.38, size * 0.10), solid(rgb(0xFFFFFF, 0.25)))
    return c


def sea_map(w=300, h=400):
    """The sea boss's island at dusk: sky, a low sun, the island with its watchtower, and
    the waves of the strait before it, dark enough for the fight's text over it."""
    c = Canvas(w, h)
    horizon = h * 0.46
    c.shape(lambda x, y: -1, vertical(rgb(0x2B2347), rgb(0x8A4B3C), 0, horizon), (0, 0, w, horizon + 1))
    c.shape(circle(w * 0.70, horizon - h * 0.07, w * 0.11), solid(rgb(0xF2A65A, 0.9)))
    c.shape(lambda x, y: -1, vertical(rgb(0x1D3550), rgb(0x0B1522), horizon, h), (0, horizon, w, h))
    island = union(ellipse(w * 0.36, horizon + 2, w * 0.30, h * 0.09),
                   ellipse(w * 0.24, horizon - h * 0.02, w * 0.12, h * 0.07))
    c.shape(island, solid(rgb(0x16121C)))
    c.shape(rounded_rect(w * 0.40, horizon - h * 0.16, w * 0.44, horizon - h * 0.04, 1), solid(rgb(0x16121C)))
    c.shape(rounded_rect(w * 0.37, horizon - h * 0.18, w * 0.47, horizon - h * 0.15, 2), solid(rgb(0x16121C)))
    for i in range(7):
        y = horizon + h * (0.06 + 0.07 * i)
        half = 0.6 + 0.25 * i
        for k in range(4):
            x = w * ((k * 0.31 + i * 0.17) % 1.0)
            c.shape(segment(x, y, x + w * 0.12, y, half), solid(rgb(0x6F9BC4, 0.35 - 0.03 * i)))
    c.shape(segment(w * 0.55, horizon + 3, w * 0.85, horizon + 3, 1.2), solid(rgb(0xF2A65A, 0.5)))
    return c


SPRITES = {
    # The flip-board puzzle's two pieces; the puzzle reads a piece's state from its name.
    "ActiveJpg/white": lambda: board_piece(True),
    "ActiveJpg/black": lambda: board_piece(False),
    # Dialog template: the buttons are tinted by their Image colour.
    "UI/Button": lambda: button_face(180, 84, 22),
    "UI/DialogPanel": lambda: panel(648, 520, 26, 0x252F42, 0x151A25, GOLD, inner_line=(GOLD, 0.28),
                                    glow=(0x6C82B0, 0.10)),
    # Fill of the fight view's hit-point and progress bars, tinted by their colour.
    "UI/Bar": lambda: bar_fill(8, 28),
    # Smaller pop-ups over a tab (purchase, sweep count).
    "UI/PopupPanel": lambda: panel(600, 360, 24, 0x252F42, 0x151A25, GOLD, inner_line=(GOLD, 0.28),
                                   glow=(0x6C82B0, 0.10)),
    # The rolling tip.
    "UI/TipBar": lambda: tip_bar(648, 64),
    # Sub-tab buttons: the usual blue, and the gold of the immortal realm.
    "Picture/blue": lambda: tab_face(108, 60, 0x30507E, 0x1C2F50, 0x7FA6DE, 0.20),
    "Picture/yellow2": lambda: tab_face(108, 60, 0xA27A2E, 0x6E4E17, 0xF3DC9A, 0.22),
    # Backgrounds of the information sheet: mortal and immortal realm.
    "Picture/showItem": lambda: panel(352, 456, 16, INK_TOP, INK_BOTTOM, GOLD, inner_line=(GOLD, 0.22)),
    "_A_UI/Test/role_bg": lambda: panel(352, 456, 16, 0x2E2446, 0x15101F, 0xC7A6F0, inner_line=(0xC7A6F0, 0.25),
                                        glow=(0xB08AE0, 0.12)),
    # Glyphs of the six bottom tabs.
    "UI/TabFight": lambda: glyph("fight"),
    "UI/TabRole": lambda: glyph("role"),
    "UI/TabBag": lambda: glyph("bag"),
    "UI/TabShop": lambda: glyph("shop"),
    "UI/TabPartner": lambda: glyph("partner"),
    "UI/TabAbode": lambda: glyph("abode"),
    # The naming screen's vignette.
    "UI/Emblem": lambda: emblem(340, 210),
    # The guide's seven introduction pictures: fight, role, bag, shop, partner, abode, realm.
    **{"Introduction/%d" % (i + 1): (lambda kind=kind, step=i + 1: introduction(kind, step))
       for i, kind in enumerate(("fight", "role", "bag", "shop", "partner", "abode", "realm"))},
    # Default portraits of the top bar.
    "icon/Boy/100": lambda: portrait(120, girl=False),
    "icon/Girl/200": lambda: portrait(120, girl=True),
    # The detail view's lock, shut and open.
    "UI/LockYes": lambda: padlock(True),
    "UI/LockNo": lambda: padlock(False),
    # Pictures of the eight gear slots in the bag's list.
    **{"icon/Equipment/%d" % slot: (lambda slot=slot: gear_icon(slot)) for slot in range(8)},
    # The pet panel: the commander's portrait of each pet and the assist slots' seal.
    **{"DrMonsterLv2/Pet%d" % n: (lambda n=n: pet_portrait(n)) for n in range(1, 73)},
    "UI/PetHelp": lambda: assist_seal(),
    # The sea boss's fight backdrop and its secret-realm card.
    "UI/Map/NiHong": lambda: sea_map(),
}
# The further portraits, enough for the two pages of the portrait picker.
PORTRAITS_PER_SEX = 60
for _v in range(1, PORTRAITS_PER_SEX):
    SPRITES["icon/Boy/%d" % (100 + _v)] = lambda v=_v: portrait(120, girl=False, variant=v)
    SPRITES["icon/Girl/%d" % (200 + _v)] = lambda v=_v: portrait(120, girl=True, variant=v)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    parser.add_argument("--out", default=root, help="folder to write into (default: resources/)")
    parser.add_argument("names", nargs="*", help="only these sprites (default: all)")
    args = parser.parse_args(argv)
    unknown = [n for n in args.names if n not in SPRITES]
    if unknown:
        print("gen_sprites.py: unknown sprite(s): " + ", ".join(unknown), file=sys.stderr)
        return 2
    for name in args.names or SPRITES:
        data = SPRITES[name]().png()
        path = os.path.join(args.out, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
        print("%s.png %d bytes" % (name, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
