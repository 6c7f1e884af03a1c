#!/usr/bin/env python3
"""Draws every picture the program carries: header gradients, patterns, textures and shadow, the maker's
logos, the program icon and the link cursor. Output goes to the folder given as the only argument."""

import math
import os
import struct
import sys
import zlib


class Picture:
    """An RGBA canvas, rows top to bottom."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = [list(fill) * width for _ in range(height)]

    def get(self, x, y):
        row, i = self.px[y], 4 * x
        return tuple(row[i:i + 4])

    def put(self, x, y, rgba):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][4 * x:4 * x + 4] = list(rgba)

    def blend(self, x, y, rgba):
        """Source-over compositing, for drawing on pictures that are themselves translucent."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b, a = rgba
        dr, dg, db, da = self.get(x, y)
        sa, ta = a / 255.0, da / 255.0
        oa = sa + ta * (1 - sa)
        if oa == 0:
            return
        mix = lambda s, d: round((s * sa + d * ta * (1 - sa)) / oa)
        self.put(x, y, (mix(r, dr), mix(g, dg), mix(b, db), round(oa * 255)))

    def rect(self, x0, y0, w, h, rgba):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.blend(x, y, rgba)


def png_bytes(pic):
    raw = b"".join(b"\x00" + bytes(row) for row in pic.px)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", pic.width, pic.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def bmp24_bytes(pic):
    stride = (pic.width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(pic.height)):
        line = bytearray()
        for x in range(pic.width):
            r, g, b, _ = pic.get(x, y)
            line += bytes((b, g, r))
        rows.append(bytes(line) + b"\x00" * (stride - len(line)))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, pic.width, pic.height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


def dib32_bytes(pic):
    """The bitmap form of an icon image: 32-bit BGRA rows bottom up, then an all-clear AND mask."""
    xor = b"".join(bytes(c for x in range(pic.width) for c in (lambda p: (p[2], p[1], p[0], p[3]))(pic.get(x, y)))
                   for y in reversed(range(pic.height)))
    mask_stride = ((pic.width + 31) // 32) * 4
    and_mask = b"\x00" * (mask_stride * pic.height)
    info = struct.pack("<IiiHHIIiiII", 40, pic.width, pic.height * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return info + xor + and_mask


def ico_bytes(pictures):
    images = [png_bytes(p) if p.width >= 256 else dib32_bytes(p) for p in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for pic, data in zip(pictures, images):
        out += struct.pack("<BBBBHHII", pic.width % 256, pic.height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def cur_bytes(rows, hot_x, hot_y):
    """A 32 x 32 monochrome cursor from text rows: '#' black, '.' white, anything else transparent."""
    size = 32
    xor_bits, and_bits = [], []
    for y in reversed(range(size)):
        line = rows[y].ljust(size) if y < len(rows) else " " * size
        xor_bits.append([1 if c == "." else 0 for c in line])
        and_bits.append([0 if c in "#." else 1 for c in line])
    pack = lambda bits: b"".join(bytes(int("".join(map(str, row[i:i + 8])), 2) for i in range(0, size, 8))
                                 for row in bits)
    xor, mask = pack(xor_bits), pack(and_bits)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    palette = b"\x00\x00\x00\x00\xff\xff\xff\x00"
    image = info + palette + xor + mask
    return struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 2, 0, hot_x, hot_y, len(image), 22) + image


def gradient(width, height, top, bottom):
    pic = Picture(width, height)
    for y in range(height):
        t = y / (height - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
        for x in range(width):
            pic.put(x, y, colour)
    return pic


def pattern(width, height, alpha_at):
    """A translucent picture: alpha_at(x, y) gives (light, alpha); light pixels white, the others black."""
    pic = Picture(width, height)
    for y in range(height):
        row = pic.px[y]
        for x in range(width):
            light, alpha = alpha_at(x, y)
            if alpha > 0:
                v = 255 if light else 0
                row[4 * x:4 * x + 4] = [v, v, v, alpha]
    return pic


def noise(seed):
    state = [seed]

    def next_value():
        state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
        return state[0] >> 16

    return next_value


def backgrounds():
    def fade(x, width):
        return max(0.0, 1.0 - x / width)

    yield "MW_HEADER_BACKGROUND_1", pattern(
        1329, 295, lambda x, y: (True, round(22 * fade(x, 1329))) if (x + y) % 14 < 5 else (True, 0))
    yield "MW_HEADER_BACKGROUND_2", pattern(
        1329, 295, lambda x, y: (True, round(26 * fade(x, 1329))) if (x - y) % 24 < 9 else (True, 0))
    yield "MW_HEADER_BACKGROUND_3", pattern(879, 250, lambda x, y: (True, 18 if y % 5 == 0 else 0))

    def curves(x, y):
        d = math.hypot(x - 920, y - 400)
        return (True, 20 if int(d) % 18 < 3 else 0)

    yield "MW_HEADER_BACKGROUND_4", pattern(920, 260, curves)

    def waves(x, y):
        phase = y - 20 * math.sin(x / 90.0)
        return (True, 20 if int(phase) % 22 < 4 else 0)

    yield "MW_HEADER_BACKGROUND_5", pattern(1300, 214, waves)


def textures():
    def cell_grid(size, alpha):
        # One grid line at the tile's top and left edge, so the tile repeats exactly at its own size.
        return lambda x, y: (True, alpha if x == 0 or y == 0 else 0)

    def grain(size, seed, alpha):
        rnd = noise(seed)
        values = [[rnd() % 3 for _ in range(size)] for _ in range(size)]
        return lambda x, y: (values[y][x] == 0, alpha if values[y][x] != 1 else 0)

    def geometric(x, y):
        u, v = x % 80, y % 80
        return (True, 16 if abs(u - v) < 2 or abs(u + v - 80) < 2 else 0)

    yield "MW_HEADER_TEXTURE_GEOMETRIC", pattern(1920, 200, geometric)
    yield "MW_HEADER_TEXTURE_GRAIN", pattern(64, 64, grain(64, 7, 14))
    yield "MW_HEADER_TEXTURE_GRID", pattern(64, 64, lambda x, y: (True, 18 if x % 32 == 0 or y % 32 == 0 else 0))
    yield "MW_HEADER_TEXTURE_GRID1", pattern(56, 56, cell_grid(56, 24))
    yield "MW_HEADER_TEXTURE_GRID2", pattern(50, 50, cell_grid(50, 24))
    yield "MW_HEADER_TEXTURE_LINES", pattern(64, 64, lambda x, y: (False, 16 if y % 4 == 0 else 0))
    yield "MW_HEADER_TEXTURE_STRIPES", pattern(64, 64, lambda x, y: (True, 16 if (x + y) % 16 < 4 else 0))
    yield "MW_HEADER_TEXTURE_PAPER", pattern(100, 100, grain(100, 11, 10))
    yield "MW_HEADER_TEXTURE_SQUARE", pattern(20, 20, lambda x, y: (False, 20 if x in (0, 19) or y in (0, 19) else 0))
    yield "MW_HEADER_TEXTURE_DOT", pattern(8, 8, lambda x, y: (True, 30 if (x, y) == (3, 3) else 0))
    yield "MW_HEADER_TEXTURE_METAL", pattern(8, 8, lambda x, y: (y % 2 == 0, 12))


def shadow_divider():
    width, height = 918, 12

    def shade(x, y):
        across = math.sin(math.pi * (x + 0.5) / width)
        down = y / (height - 1)
        return (False, round(110 * across * down * down))

    return pattern(width, height, shade)


# A 5 x 7 face for the maker's name: enough letters for "MERROWIND SOFTWARE".
GLYPHS = {
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    " ": ["..", "..", "..", "..", "..", "..", ".."],
}


def draw_text(pic, text, x, y, scale, gap, rgba):
    for c in text:
        glyph = GLYPHS[c]
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == "#":
                    pic.rect(x + gx * scale, y + gy * scale, scale, scale, rgba)
        x += len(glyph[0]) * scale + gap


def draw_emblem(pic, cx, cy, radius, ring, fill):
    """Three overlapping rings: the maker's mark."""
    for y in range(pic.height):
        for x in range(pic.width):
            for ox, oy in ((0, -radius * 0.45), (-radius * 0.45, radius * 0.3), (radius * 0.45, radius * 0.3)):
                d = math.hypot(x + 0.5 - (cx + ox), y + 0.5 - (cy + oy))
                if abs(d - radius * 0.55) < 1.0:
                    pic.blend(x, y, ring)
                elif d < radius * 0.55 - 1.0:
                    pic.blend(x, y, fill)


def logo(width, height, mark_size, lettering, mark):
    """The maker's mark on the left, the name in two lines beside it; the name ends inside the width."""
    pic = Picture(width, height)
    draw_emblem(pic, mark_size / 2 + 1, height / 2, mark_size / 2, mark + (255,), mark + (60,))
    left = mark_size + 4
    gap = 2 if left + 9 * 10 + 3 * 2 + 8 * 2 <= width else 1
    draw_text(pic, "MERROWIND", left, 3, 2, gap, lettering + (255,))
    draw_text(pic, "SOFTWARE", left, height - 10, 1, 2, lettering + (220,))
    return pic


def program_icon(size):
    """A folder-like card with an address line and a magnifier: the program lists recorded addresses."""
    pic = Picture(size, size)
    s = size / 64.0
    body = (46, 110, 190, 255)
    pic.rect(round(6 * s), round(10 * s), round(44 * s), round(46 * s), body)
    pic.rect(round(9 * s), round(16 * s), round(38 * s), round(37 * s), (250, 250, 252, 255))
    for i in range(4):
        pic.rect(round(13 * s), round((22 + 8 * i) * s), round((30 - 6 * (i % 2)) * s), max(1, round(3 * s)),
                 (120, 150, 200, 255))
    cx, cy, r = 44 * s, 42 * s, 12 * s
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d < r - 2.5 * s:
                pic.blend(x, y, (200, 225, 255, 150))
            elif d < r + 0.5 * s:
                pic.blend(x, y, (30, 60, 110, 255))
            ax, ay = x + 0.5 - cx, y + 0.5 - cy
            along = (ax + ay) / math.sqrt(2)
            off = abs(ax - ay) / math.sqrt(2)
            if r < along < r + 12 * s and off < 3 * s:
                pic.blend(x, y, (60, 40, 30, 255))
    return pic


HAND = [
    "##",
    "#.#",
    "#..#",
    "#...#",
    " #...#",
    "  #...#  ###",
    "   #...##...##",
    "    #..#...#..#",
    "     #.#..#...#",
    "    ##.#..#..#.#",
    "   #..#...#.#..#",
    "   #..........#",
    "    #.........#",
    "     #........#",
    "      #.......#",
    "       #.....#",
    "        #....#",
    "         #...#",
    "          ####",
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def save(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    save("MW_HEADER_BKGND_3.bmp", bmp24_bytes(gradient(1, 96, (61, 122, 199), (13, 83, 154))))
    save("MW_HEADER_BKGND_2.bmp", bmp24_bytes(gradient(6, 112, (250, 250, 251), (225, 235, 247))))
    save("MW_HEADER_BKGND_4.bmp", bmp24_bytes(gradient(4, 98, (25, 93, 163), (22, 87, 155))))
    for name, pic in backgrounds():
        save(name + ".png", png_bytes(pic))
    for name, pic in textures():
        save(name + ".png", png_bytes(pic))
    save("MW_SHADOW_DIVIDER_1.png", png_bytes(shadow_divider()))
    save("MW_LOGO_HEADER.png", png_bytes(logo(124, 33, 24, (255, 255, 255), (255, 255, 255))))
    save("MW_LOGO_ABOUT.png", png_bytes(logo(148, 39, 36, (28, 58, 110), (46, 110, 190))))
    save("ORDANEL_ICON_64.png", png_bytes(program_icon(64)))
    save("ordanel.ico", ico_bytes([program_icon(n) for n in (16, 32, 48, 256)]))
    save("hand.cur", cur_bytes(HAND, 0, 0))


if __name__ == "__main__":
    main()
