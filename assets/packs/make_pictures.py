#!/usr/bin/env python3
"""Draws the pictures of the sample packs (pack icons and textures) as small PNG files.

Run it from this folder when a picture should change; its output is kept beside the pack
sources so that building needs nothing but CMake. Only the standard library is used.
"""
import math
import struct
import zlib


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


def noise(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return (n & 0xFF) / 255.0


def clamp(v):
    return max(0, min(255, int(v)))


def shade(rgb, f):
    return (clamp(rgb[0] * f), clamp(rgb[1] * f), clamp(rgb[2] * f), 255)


def ember_icon(x, y):
    glow = 1.0 - math.hypot(x - 32, y - 40) / 40.0
    base = (60 + 170 * max(glow, 0), 20 + 90 * max(glow, 0) ** 2, 10, 255)
    if noise(x, y, 1) > 0.97:
        return (255, 200, 80, 255)
    return tuple(clamp(c) for c in base)


def ember_planks(x, y):
    board = y // 4
    grain = 0.85 + 0.25 * noise(x // 3, y, board + 3)
    if y % 4 == 3 or (x + board * 5) % 16 == 0:
        grain = 0.55
    return shade((176, 84, 48), grain)


def ember_cobble(x, y):
    stone = noise(x // 5, y // 4, 7)
    edge = (x % 5 == 0) or (y % 4 == 0)
    return shade((150, 110, 96), 0.55 if edge else 0.75 + 0.35 * stone)


def ember_wool(x, y):
    return shade((242, 226, 196), 0.9 + 0.12 * noise(x, y, 11))


def hearth_icon(x, y):
    # a stone hearth with a small fire in the middle
    if 20 <= x < 44 and 28 <= y < 50:
        flame = 1.0 - abs(x - 32) / 12.0 - (y - 28) / 40.0
        if flame > 0.35 + 0.3 * noise(x, y, 5):
            return (255, clamp(120 + 120 * flame), 40, 255)
        return (40, 28, 24, 255)
    return shade((128, 120, 112), 0.7 + 0.3 * noise(x // 6, y // 5, 2))


def glowcap_icon(x, y):
    cap = (x - 32) ** 2 / 400.0 + (y - 26) ** 2 / 160.0
    if cap < 1.0 and y < 30:
        return shade((60, 220, 190), 1.0 - 0.3 * cap)
    if 28 <= x < 36 and 26 <= y < 54:
        return (222, 214, 190, 255)
    return (16, 24, 40, 255)


def glowcap_behavior_icon(x, y):
    r, g, b, a = glowcap_icon(x, y)
    if (x // 8 + y // 8) % 2 == 0 and (r, g, b) == (16, 24, 40):
        return (24, 36, 58, 255)
    return (r, g, b, a)


def glowcap_lantern(x, y):
    if y < 2 or x < 3 or x > 12:
        return (0, 0, 0, 0)
    if y < 4 or y > 13 or x in (3, 12):
        return (70, 60, 52, 255)
    glow = 1.0 - math.hypot(x - 7.5, y - 9) / 6.0
    return (clamp(40 + 80 * glow), clamp(160 + 90 * glow), clamp(150 + 80 * glow), 255)


if __name__ == "__main__":
    write_png("ember_palette/pack_icon.png", 64, 64, ember_icon)
    write_png("ember_palette/textures/blocks/planks_oak.png", 16, 16, ember_planks)
    write_png("ember_palette/textures/blocks/cobblestone.png", 16, 16, ember_cobble)
    write_png("ember_palette/textures/blocks/wool_colored_white.png", 16, 16, ember_wool)
    write_png("hearthside_recipes/pack_icon.png", 64, 64, hearth_icon)
    write_png("glowcap_lanterns/resources/pack_icon.png", 64, 64, glowcap_icon)
    write_png("glowcap_lanterns/resources/textures/items/glowcap_lantern.png", 16, 16, glowcap_lantern)
    write_png("glowcap_lanterns/behavior/pack_icon.png", 64, 64, glowcap_behavior_icon)
