#!/usr/bin/env python3
"""Draws the picker bundle's images (our own simple artwork) as small "@2x" PNG files.

Run from this folder: ./draw-artwork.py. It rewrites VNQMImagePickerController.bundle/,
with its language folders. Each image is a plain glyph: rings and discs for the select
marks, triangles for arrows and play buttons, a plus for the add cell, a chevron for back.
"""
import math
import os
import struct
import zlib

BUNDLE = "VNQMImagePickerController.bundle"
LANGUAGES = ["en", "vi", "zh-Hans", "zh-Hant"]


def png(path, size, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x + 0.5, y + 0.5)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


GREEN = (31, 185, 34, 255)
WHITE = (255, 255, 255, 255)
GREY = (200, 200, 200, 255)
DARK = (60, 60, 60, 255)
CLEAR = (0, 0, 0, 0)


def ring(colour, fill=CLEAR):
    def draw(x, y, n):
        r = math.hypot(x - n / 2, y - n / 2)
        if r <= n / 2 - 1 and r >= n / 2 - 4:
            return colour
        return fill if r < n / 2 - 4 else CLEAR
    return draw


def tick_disc(colour):
    def draw(x, y, n):
        r = math.hypot(x - n / 2, y - n / 2)
        if r > n / 2 - 1:
            return CLEAR
        u, v = x / n, y / n
        on_tick = abs(v - (0.5 + (u - 0.3))) < 0.06 and 0.28 < u < 0.45 or abs(v - (0.65 - (u - 0.45))) < 0.06 and 0.43 < u < 0.75
        return WHITE if on_tick else colour
    return draw


def arrow(up):
    def draw(x, y, n):
        a, b, c = ((n * 0.2, n * 0.65), (n * 0.8, n * 0.65), (n * 0.5, n * 0.3)) if up else \
            ((n * 0.2, n * 0.35), (n * 0.8, n * 0.35), (n * 0.5, n * 0.7))
        return WHITE if inside_triangle(x, y, a, b, c) else CLEAR
    return draw


def play(colour):
    def draw(x, y, n):
        if inside_triangle(x, y, (n * 0.35, n * 0.25), (n * 0.35, n * 0.75), (n * 0.78, n * 0.5)):
            return colour
        return ring(colour)(x, y, n)
    return draw


def plus(x, y, n):
    bar = n * 0.08
    return GREY if abs(x - n / 2) < bar or abs(y - n / 2) < bar else CLEAR


def chevron(x, y, n):
    on = abs((x - n * 0.3) - abs(y - n / 2)) < n * 0.07 and x < n * 0.65
    return DARK if on else CLEAR


def camera(x, y, n):
    body = n * 0.2 < x < n * 0.8 and n * 0.32 < y < n * 0.72
    lens = math.hypot(x - n / 2, y - n * 0.52) < n * 0.12
    top = n * 0.38 < x < n * 0.58 and n * 0.25 < y <= n * 0.32
    return WHITE if lens else (GREY if body or top else (235, 235, 235, 255))


def square(colour):
    def draw(x, y, n):
        return colour if n * 0.15 < x < n * 0.85 and n * 0.25 < y < n * 0.75 else CLEAR
    return draw


IMAGES = {
    "takePicture80": (160, camera),
    "photo_sel_photoPickerVc": (54, tick_disc(GREEN)),
    "photo_def_photoPickerVc": (54, ring(WHITE, (0, 0, 0, 40))),
    "new_origin_unselected": (40, ring(GREY)),
    "new_origin_selected": (40, tick_disc(GREEN)),
    "new_preview_unselected": (54, ring(WHITE, (0, 0, 0, 40))),
    "preview_original_def": (40, ring(GREY)),
    "photo_arrow_down": (28, arrow(False)),
    "photo_arrow_up": (28, arrow(True)),
    "limit_add_icon": (48, plus),
    "navi_back": (44, chevron),
    "VideoSendIcon": (36, square(WHITE)),
    "HJVideoPreviewPlay": (120, play(WHITE)),
    "HJVideoPreviewPlayHL": (120, play(GREY)),
}


def main():
    os.makedirs(BUNDLE, exist_ok=True)
    for name, (size, draw) in IMAGES.items():
        png(os.path.join(BUNDLE, name + "@2x.png"), size, lambda x, y, d=draw, n=size: d(x, y, n))
    for language in LANGUAGES:
        folder = os.path.join(BUNDLE, language + ".lproj")
        os.makedirs(folder, exist_ok=True)
        # The picker's texts come from the core's localisation; the folder names the language.
        with open(os.path.join(folder, "language.txt"), "w") as f:
            f.write(language + "\n")


if __name__ == "__main__":
    main()
