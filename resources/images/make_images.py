#!/usr/bin/env python3
"""Draws the icons and the tool-bar bitmap of the resource scripts as
16-colour pictures (.ico with 32x32 and 16x16 images, .bmp 184x23), and each
of them once more at twice the size as PNG (*@2x.png) for screens that scale
by two. The pictures are pixel drawings, so the double size repeats every
pixel as a 2x2 block: the same picture, sharp, with no new detail.

Run it in this folder after changing a picture; the files it writes are kept
beside it, so the build needs no Python.
"""
import struct
import sys
import zlib
from pathlib import Path

# The standard 16-colour palette, index -> (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
CLEAR = -1  # transparent in an icon; button face in the tool bar


class Canvas:
    def __init__(self, w, h, fill=CLEAR):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def box(self, x0, y0, x1, y1, inner, edge=BLACK):
        self.fill(x0, y0, x1, y1, inner)
        self.frame(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def doubled(self):
        out = Canvas(self.w * 2, self.h * 2)
        for y in range(out.h):
            out.px[y] = [self.px[y // 2][x // 2] for x in range(out.w)]
        return out

    def blit(self, pattern, x0, y0, colours):
        for dy, row in enumerate(pattern):
            for dx, ch in enumerate(row):
                if ch in colours:
                    self.set(x0 + dx, y0 + dy, colours[ch])

    def arrow(self, x0, x1, y, c, head):
        """Horizontal arrow from x0 to x1 (either direction), shaft 3 px."""
        step = 1 if x1 > x0 else -1
        tip = x1
        base = x1 - step * head
        lo, hi = sorted((x0, base))
        self.fill(lo, y - 1, hi, y + 1, c)
        for i in range(head + 1):
            x = base + step * i
            half = head - i
            for yy in range(y - half, y + half + 1):
                self.set(x, yy, c)
        self.set(tip, y, c)


# Pictograms, drawn into a square area of size s at (x, y).

def device(cv, x, y, s):
    """An MU50 device: a grey housing with a green display and two keys."""
    cv.box(x, y, x + s - 1, y + s - 1, SILVER)
    cv.frame(x + 1, y + 1, x + s - 2, y + s - 2, WHITE)
    cv.frame(x, y, x + s - 1, y + s - 1, BLACK)
    d = max(1, s // 6)
    cv.box(x + d, y + d, x + s - 1 - d, y + s // 2, GREEN)
    k = max(1, s // 5)
    cv.fill(x + d, y + s - d - k, x + d + k - 1, y + s - d - 1, RED)
    cv.fill(x + s - d - k, y + s - d - k, x + s - d - 1, y + s - d - 1, NAVY)


def pc(cv, x, y, s):
    """A PC: a monitor on a foot."""
    h = s * 2 // 3
    cv.box(x, y, x + s - 1, y + h, GREY)
    cv.box(x + 2, y + 2, x + s - 3, y + h - 2, AQUA)
    cv.fill(x + s // 2 - 1, y + h + 1, x + s // 2, y + s - 2, BLACK)
    cv.fill(x + 1, y + s - 1, x + s - 2, y + s - 1, BLACK)


def transfer_icon(size, to_pc):
    cv = Canvas(size, size)
    part = size * 7 // 16
    device(cv, 0, size - part, part)
    pc(cv, size - part, 0, part)
    y = size // 2
    head = max(2, size // 8)
    left, right = part // 2, size - part // 2 - 1
    if to_pc:
        cv.arrow(left, right, y, RED, head)
    else:
        cv.arrow(right, left, y, BLUE, head)
    return cv


I_GLYPH = [
    "..##..",
    "..##..",
    "......",
    ".###..",
    "..##..",
    "..##..",
    "..##..",
    "..##..",
    ".####.",
]


def info_icon(size):
    cv = Canvas(size, size)
    r = size / 2 - 1
    cv.disc(size / 2 - 0.5, size / 2 - 0.5, r, BLUE)
    scale = max(1, size // 12)
    pat = [''.join(ch * scale for ch in row) for row in I_GLYPH for _ in range(scale)]
    cv.blit(pat, (size - len(pat[0])) // 2, (size - len(pat)) // 2, {'#': WHITE})
    return cv


def program_icon(size):
    """The program: an MU50 device with the tool's blue badge."""
    cv = Canvas(size, size)
    device(cv, 1, 1, size - 2)
    b = size // 3
    cv.disc(size - b / 2 - 1, size - b / 2 - 1, b / 2, BLUE)
    cv.fill(size - b // 2 - 1, size - b + 1, size - b // 2, size - 3, WHITE)
    return cv


# Tool-bar buttons, 23 x 23 each.

def tb_exit(cv, x):
    cv.box(x + 4, x * 0 + 3, x + 13, 19, OLIVE)          # door frame
    cv.fill(x + 6, 5, x + 11, 17, MAROON)                # door
    cv.set(x + 10, 11, YELLOW)
    cv.arrow(x + 12, x + 20, 11, RED, 3)


def tb_new(cv, x):
    cv.box(x + 5, 2, x + 17, 20, WHITE)
    cv.line(x + 13, 2, x + 17, 6, BLACK)
    cv.fill(x + 14, 2, x + 17, 5, CLEAR)
    cv.line(x + 13, 2, x + 13, 6, BLACK)
    cv.line(x + 13, 6, x + 17, 6, BLACK)
    cv.line(x + 13, 2, x + 17, 6, BLACK)


def tb_open(cv, x):
    cv.box(x + 2, 6, x + 19, 18, YELLOW)
    cv.box(x + 2, 4, x + 9, 6, YELLOW)
    cv.box(x + 5, 10, x + 21, 18, OLIVE)


def tb_save_as(cv, x):
    cv.box(x + 3, 3, x + 19, 19, NAVY)
    cv.box(x + 6, 3, x + 16, 9, WHITE)
    cv.box(x + 7, 13, x + 15, 19, SILVER)
    cv.fill(x + 13, 14, x + 14, 17, NAVY)
    cv.line(x + 15, 21, x + 21, 15, RED)                 # the pen of "as..."
    cv.line(x + 16, 21, x + 21, 16, RED)


def tb_about(cv, x):
    q = [
        ".#####.",
        "##...##",
        ".....##",
        "....##.",
        "...##..",
        "...##..",
        ".......",
        "...##..",
        "...##..",
    ]
    cv.disc(x + 11, 11, 9.5, YELLOW)
    cv.blit([''.join(c * 1 for c in r) for r in q], x + 8, 6, {'#': BLACK})


def tb_icon(cv, x, icon):
    for yy in range(16):
        for xx in range(16):
            c = icon.px[yy][xx]
            if c != CLEAR:
                cv.set(x + 3 + xx, 3 + yy, c)


def toolbar():
    cv = Canvas(184, 23)
    tb_exit(cv, 0)
    tb_new(cv, 23)
    tb_open(cv, 46)
    tb_save_as(cv, 69)
    info = Canvas(16, 16)
    device(info, 0, 0, 16)
    info.fill(10, 4, 11, 4, WHITE)
    info.fill(10, 6, 11, 10, WHITE)
    tb_icon(cv, 92, info)
    tb_icon(cv, 115, transfer_icon(16, True))
    tb_icon(cv, 138, transfer_icon(16, False))
    tb_about(cv, 161)
    for row in cv.px:
        for i, c in enumerate(row):
            if c == CLEAR:
                row[i] = SILVER
    return cv


# Files.

def palette_bytes():
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)


def pixel_rows_4bpp(cv):
    stride = ((cv.w * 4 + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(cv.h)):
        row = bytearray(stride)
        for x in range(cv.w):
            c = cv.px[y][x]
            c = 0 if c == CLEAR else c
            row[x // 2] |= c << (4 if x % 2 == 0 else 0)
        out += row
    return bytes(out)


def mask_rows(cv):
    stride = ((cv.w + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(cv.h)):
        row = bytearray(stride)
        for x in range(cv.w):
            if cv.px[y][x] == CLEAR:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def dib(cv, height_factor, with_mask):
    bits = pixel_rows_4bpp(cv)
    mask = mask_rows(cv) if with_mask else b''
    header = struct.pack('<IiiHHIIiiII', 40, cv.w, cv.h * height_factor, 1, 4, 0,
                         len(bits) + len(mask), 0, 0, 16, 0)
    return header + palette_bytes() + bits + mask


def write_ico(path, canvases):
    images = [dib(cv, 2, True) for cv in canvases]
    offset = 6 + 16 * len(images)
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    for cv, img in zip(canvases, images):
        out += struct.pack('<BBBBHHII', cv.w, cv.h, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    for img in images:
        out += img
    Path(path).write_bytes(bytes(out))


def write_bmp(path, cv):
    body = dib(cv, 1, False)
    off = 14 + 40 + 64
    Path(path).write_bytes(struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, off) + body)


def write_png(path, cv):
    """8-bit RGBA; CLEAR is transparent black, as the icons' mask makes it."""
    raw = bytearray()
    for row in cv.px:
        raw.append(0)  # no filter
        for c in row:
            raw += bytes((0, 0, 0, 0)) if c == CLEAR else bytes(PALETTE[c] + (255,))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack('>IIBBBBB', cv.w, cv.h, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) +
                           chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def main():
    here = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    write_ico(here / 'QT40.ico', [program_icon(32), program_icon(16)])
    write_ico(here / 'upload.ico', [transfer_icon(32, True)])
    write_ico(here / 'download.ico', [transfer_icon(32, False)])
    write_ico(here / 'info.ico', [info_icon(32)])
    write_bmp(here / 'toolbar.bmp', toolbar())
    # Twice the size of each icon's largest picture and of the strip.
    write_png(here / 'QT40@2x.png', program_icon(32).doubled())
    write_png(here / 'upload@2x.png', transfer_icon(32, True).doubled())
    write_png(here / 'download@2x.png', transfer_icon(32, False).doubled())
    write_png(here / 'info@2x.png', info_icon(32).doubled())
    write_png(here / 'toolbar@2x.png', toolbar().doubled())


if __name__ == '__main__':
    main()
