#!/usr/bin/env python3
"""Draws the app's interface pictures (mod thumbnails, icons, language badges, the logo).

Run it from this folder when a picture should change; the PNG files it writes are kept here so
that building needs nothing but CMake. Only the standard library is used. Shapes are sampled
4 x 4 times per pixel, so their edges come out smooth.
"""
import math
import struct
import zlib

SAMPLES = 4


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type: none
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def over(dst, src):
    """Source-over blend of two straight-alpha colours (floats 0..1)."""
    sa = src[3]
    da = dst[3] * (1 - sa)
    a = sa + da
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((src[i] * sa + dst[i] * da) / a for i in range(3)) + (a,)


def render(path, size, layers):
    """layers: list of (inside(u, v) -> bool, colour(u, v) -> (r, g, b, a)); u, v in 0..1, v down."""
    w, h = size

    def pixel(x, y):
        acc = [0.0, 0.0, 0.0, 0.0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                u = (x + (sx + 0.5) / SAMPLES) / w
                v = (y + (sy + 0.5) / SAMPLES) / h
                c = (0.0, 0.0, 0.0, 0.0)
                for inside, colour in layers:
                    if inside(u, v):
                        c = over(c, colour(u, v))
                # premultiplied accumulation
                acc[0] += c[0] * c[3]
                acc[1] += c[1] * c[3]
                acc[2] += c[2] * c[3]
                acc[3] += c[3]
        n = SAMPLES * SAMPLES
        a = acc[3] / n
        if a <= 0:
            return (0, 0, 0, 0)
        return tuple(max(0, min(255, round(acc[i] / acc[3] * 255))) for i in range(3)) + (round(a * 255),)

    write_png(path, w, h, pixel)


def rgb(hex_colour, a=1.0):
    hex_colour = hex_colour.lstrip("#")
    return tuple(int(hex_colour[i:i + 2], 16) / 255 for i in (0, 2, 4)) + (a,)


def solid(hex_colour, a=1.0):
    c = rgb(hex_colour, a)
    return lambda u, v: c


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def rounded_rect(x0, y0, x1, y1, r):
    def inside(u, v):
        if u < x0 or u > x1 or v < y0 or v > y1:
            return False
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)

    def inside(u, v):
        du, dv = u - cx, v - cy
        x = du * ca + dv * sa
        y = -du * sa + dv * ca
        return (x / rx) ** 2 + (y / ry) ** 2 <= 1
    return inside


def polygon(points):
    def inside(u, v):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def thick_line(x0, y0, x1, y1, width):
    def inside(u, v):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (u - px) ** 2 + (v - py) ** 2 <= (width / 2) ** 2
    return inside


def arc(cx, cy, r, width, a0, a1):
    def inside(u, v):
        d = math.hypot(u - cx, v - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.atan2(v - cy, u - cx)
        return a0 <= a <= a1
    return inside


def both(a, b):
    return lambda u, v: a(u, v) and b(u, v)


def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


card = rounded_rect(0.0, 0.0, 1.0, 1.0, 0.16)


def ember_thumb():
    hot, dark = rgb("#FFB347"), rgb("#7A1F0C")
    glow = lambda u, v: mix(hot, dark, math.hypot(u - 0.5, v - 0.75) * 1.6)
    flame = polygon([(0.5, 0.16), (0.66, 0.4), (0.72, 0.6), (0.64, 0.78), (0.5, 0.84),
                     (0.36, 0.78), (0.28, 0.6), (0.36, 0.42), (0.44, 0.5)])
    inner = polygon([(0.5, 0.42), (0.6, 0.6), (0.58, 0.74), (0.5, 0.78), (0.42, 0.74), (0.4, 0.62)])
    layers = [(card, glow), (flame, solid("#FF7A1A")), (inner, solid("#FFE08A"))]
    for cx, cy, r in [(0.2, 0.3, 0.025), (0.8, 0.25, 0.02), (0.75, 0.45, 0.015), (0.25, 0.55, 0.018)]:
        layers.append((circle(cx, cy, r), solid("#FFD27A")))
    return layers


def hearthside_thumb():
    warm, deep = rgb("#F3D9A4"), rgb("#B9783B")
    back = lambda u, v: mix(warm, deep, v)
    bowl = both(ellipse(0.5, 0.56, 0.32, 0.26), lambda u, v: v >= 0.56)
    rim = ellipse(0.5, 0.56, 0.34, 0.06)
    soup = ellipse(0.5, 0.56, 0.29, 0.045)
    steam = [arc(0.4, 0.36, 0.07, 0.03, -math.pi, 0), arc(0.6, 0.3, 0.07, 0.03, 0, math.pi)]
    layers = [(card, back), (bowl, solid("#6B3E1F")), (rim, solid("#8A5229")), (soup, solid("#E0913E"))]
    layers += [(s, solid("#FFFFFF", 0.85)) for s in steam]
    return layers


def glowcap_thumb():
    night, teal = rgb("#0E2A33"), rgb("#1F5F66")
    back = lambda u, v: mix(teal, night, math.hypot(u - 0.5, v - 0.45) * 1.8)
    halo = circle(0.5, 0.45, 0.34)
    halo_colour = lambda u, v: rgb("#9CF5D6", max(0.0, 0.45 - math.hypot(u - 0.5, v - 0.45) * 1.3))
    stem = rounded_rect(0.44, 0.45, 0.56, 0.8, 0.04)
    cap = both(ellipse(0.5, 0.47, 0.27, 0.2), lambda u, v: v <= 0.47)
    dots = [circle(0.4, 0.36, 0.03), circle(0.56, 0.32, 0.025), circle(0.63, 0.42, 0.02)]
    layers = [(card, back), (halo, halo_colour), (stem, solid("#E9F3E0")), (cap, solid("#52E3B5"))]
    layers += [(d, solid("#D9FFF2")) for d in dots]
    layers.append((rounded_rect(0.3, 0.8, 0.7, 0.84, 0.02), solid("#3D7A5A")))
    return layers


def speaker(on):
    """A speaker on its own button face: blue when sound is on, grey when it is off."""
    body = polygon([(0.18, 0.38), (0.34, 0.38), (0.54, 0.2), (0.54, 0.8), (0.34, 0.62), (0.18, 0.62)])
    face = rounded_rect(0.0, 0.0, 1.0, 1.0, 0.22)
    layers = [(face, solid("#2B4C7E" if on else "#8A94A6")), (body, solid("#FFFFFF"))]
    if on:
        layers.append((arc(0.54, 0.5, 0.14, 0.06, -0.9, 0.9), solid("#FFFFFF")))
        layers.append((arc(0.54, 0.5, 0.27, 0.06, -0.9, 0.9), solid("#FFFFFF")))
    else:
        layers.append((thick_line(0.64, 0.36, 0.88, 0.64, 0.07), solid("#FFFFFF")))
        layers.append((thick_line(0.64, 0.64, 0.88, 0.36, 0.07), solid("#FFFFFF")))
    return layers


def badge(bands, mark=None):
    """Horizontal colour bands in a rounded badge, with an optional round mark in the middle."""
    shape = rounded_rect(0.0, 0.0, 1.0, 1.0, 0.18)
    n = len(bands)
    layers = []
    for i, colour in enumerate(bands):
        layers.append((both(shape, lambda u, v, i=i: i / n <= v < (i + 1) / n + (1 if i == n - 1 else 0)),
                       solid(colour)))
    if mark:
        layers.append((ellipse(0.5, 0.5, 0.16, 0.26), solid(mark)))
    return layers


def check():
    tick = lambda u, v: thick_line(0.28, 0.52, 0.44, 0.68, 0.11)(u, v) or thick_line(0.44, 0.68, 0.74, 0.34, 0.11)(u, v)
    return [(circle(0.5, 0.5, 0.48), solid("#2E9E5B")), (tick, solid("#FFFFFF"))]


def back_arrow():
    return [(thick_line(0.62, 0.22, 0.34, 0.5, 0.1), solid("#FFFFFF")),
            (thick_line(0.34, 0.5, 0.62, 0.78, 0.1), solid("#FFFFFF"))]


def chevron(right):
    a, b = (0.38, 0.62) if right else (0.62, 0.38)
    return [(thick_line(a, 0.24, b, 0.5, 0.11), solid("#FFFFFF")), (thick_line(b, 0.5, a, 0.76, 0.11), solid("#FFFFFF"))]


def logo():
    top, bottom = rgb("#3E6DB5"), rgb("#22406E")
    back = lambda u, v: mix(top, bottom, v)
    feather = ellipse(0.52, 0.46, 0.13, 0.36, math.radians(35))
    vane = minus(feather, thick_line(0.3, 0.78, 0.74, 0.14, 0.025))
    shaft = thick_line(0.26, 0.84, 0.66, 0.26, 0.03)
    return [(rounded_rect(0.0, 0.0, 1.0, 1.0, 0.22), back), (vane, solid("#F4F1EA")), (shaft, solid("#F2B84B"))]


if __name__ == "__main__":
    import sys
    only = set(sys.argv[1:])  # names to redraw; all when none are given
    _render = render

    def render(path, size, layers):
        if not only or path in only:
            _render(path, size, layers)

    render("mod_ember_palette.png", (256, 256), ember_thumb())
    render("mod_hearthside_recipes.png", (256, 256), hearthside_thumb())
    render("mod_glowcap_lanterns.png", (256, 256), glowcap_thumb())
    render("sound_on.png", (128, 128), speaker(True))
    render("sound_off.png", (128, 128), speaker(False))
    render("lang_en.png", (160, 112), badge(["#1F3C88"], "#C8102E"))
    render("lang_ru.png", (160, 112), badge(["#F2F2F2", "#2E5AAC", "#D52B1E"], None))
    render("lang_id.png", (160, 112), badge(["#D7263D", "#F7F7F7"], "#F2B84B"))
    render("check.png", (96, 96), check())
    render("icon_back.png", (96, 96), back_arrow())
    render("icon_previous.png", (96, 96), chevron(False))
    render("icon_next.png", (96, 96), chevron(True))
    render("logo.png", (256, 256), logo())
