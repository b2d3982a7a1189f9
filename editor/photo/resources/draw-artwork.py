#!/usr/bin/env python3
"""Draws the media editors' bundle images (our own simple artwork) as small PNG files.

Run from this folder: ./draw-artwork.py. It rewrites VNMediaEditingController.bundle/.
Each image is a shape of one colour on a transparent ground; "_HL" variants are lighter.
"""
import hashlib
import math
import os
import struct
import zlib

BUNDLE = "VNMediaEditingController.bundle"


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def colour(name):
    base = name.replace("_HL", "")
    h = hashlib.sha1(base.encode()).digest()
    r, g, b = 80 + h[0] % 150, 80 + h[1] % 150, 80 + h[2] % 150
    if "_HL" in name:
        r, g, b = (min(255, c + 70) for c in (r, g, b))
    return r, g, b


def shape(name, size):
    """A glyph chosen by the name: a ring, a disc, a square or a diamond."""
    r, g, b = colour(name)
    kind = hashlib.sha1(name.replace("_HL", "").encode()).digest()[3] % 4
    c = (size - 1) / 2

    def pixel(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        inside = [
            size * 0.28 < d < size * 0.42,
            d < size * 0.36,
            abs(dx) < size * 0.32 and abs(dy) < size * 0.32,
            abs(dx) + abs(dy) < size * 0.42,
        ][kind]
        return (r, g, b, 255) if inside else (0, 0, 0, 0)
    return pixel


def icon(path, size=88):
    name = os.path.basename(path).split("@")[0].split(".")[0]
    png(path, size, size, shape(name, size))


TOOLBAR = """AlbumCommentLine EditImageAddBtn EditImageAddBtn_HL EditImageBrushBlurryBtn EditImageBrushBlurryBtn_HL
EditImageAudioToolBtn EditImageAudioToolBtn_HL
EditImageBrushMosaicBtn EditImageBrushMosaicBtn_HL EditImageCancelBtn EditImageCancelBtn_HL EditImageConfirmBtn
EditImageConfirmBtn_HL EditImageCropToolBtn EditImageCropToolBtn_HL EditImageEmotionToolBtn EditImageEmotionToolBtn_HL
EditImageFilterToolBtn EditImageFilterToolBtn_HL EditImageMosaicToolBtn EditImageMosaicToolBtn_HL EditImagePenToolBtn
EditImagePenToolBtn_HL EditImagePenTool_Chalk EditImagePenTool_Eraser EditImagePenTool_Fluorescent
EditImagePenTool_Highlight EditImagePenTool_Paint EditImagePenTool_Stamp EditImageRateToolBtn EditImageRateToolBtn_HL
EditImageRevokeBtn EditImageRevokeBtn_HL EditImageStickRemove EditImageStickRemove_HL EditImageTextBG
EditImageTextBG_HL EditImageTextToolBtn EditImageTextToolBtn_HL EditImageTraditionalMosaicBtn
EditImageTraditionalMosaicBtn_HL EditImageWaterDrop EditVideoCropToolBtn EditVideoCropToolBtn_HL StickerDisplayFail
StickerDisplayPlaceholder StickerZoomingViewCircle StickerZoomingViewDelete""".split()
AUDIO = """EditImageSelectd EditImageNoSelect EditImageAllSelect EditImageAllSelect_HL EditImageUnSelect
EditImageUnSelect_HL EditImageInverseSelect EditImageInverseSelect_HL EditImageAddBtn EditImageAddBtn_HL""".split()
STAMP_SETS = {"animal": 5, "fruit": 6, "heart": 5}


def main():
    for name in TOOLBAR:
        icon(f"{BUNDLE}/{name}@2x.png")
    for name in AUDIO:
        icon(f"{BUNDLE}/AudioTrack/{name}@2x.png")
    # The tips guide's arrows: a diagonal shaft with its head in the corner each name points to.
    def arrow(x, y):
        shaft = abs(x - y) <= 1 and x >= 4
        head = x >= 24 and y >= 24 and x + y >= 63
        return (255, 255, 255, 255) if shaft or head else (0, 0, 0, 0)
    png(f"{BUNDLE}/right_down@2x.png", 40, 40, arrow)
    png(f"{BUNDLE}/left_down@2x.png", 40, 40, lambda x, y: arrow(39 - x, y))
    png(f"{BUNDLE}/right_top@2x.png", 40, 40, lambda x, y: arrow(x, 39 - y))
    png(f"{BUNDLE}/left_top@2x.png", 40, 40, lambda x, y: arrow(39 - x, 39 - y))
    # The frame of the tips guide's clear area: opaque only outside a rounded square, so
    # recoloured and stretched over the area it rounds the area's corners.
    def outside_round(x, y, r=8):
        cx, cy = min(max(x + 0.5, r), 40 - r), min(max(y + 0.5, r), 40 - r)
        return math.hypot(x + 0.5 - cx, y + 0.5 - cy) > r
    png(f"{BUNDLE}/whiteMask2@2x.png", 40, 40, lambda x, y: (255, 255, 255, 255) if outside_round(x, y) else (0, 0, 0, 0))
    for name in ("EditImageStampBrushAnimal", "EditImageStampBrushFruit", "EditImageStampBrushHeart"):
        icon(f"{BUNDLE}/brush/{name}@2x.png")
    for kind, count in STAMP_SETS.items():
        for i in range(1, count + 1):
            icon(f"{BUNDLE}/brush/{kind}/{i}@2x.png", 64)
    # Chalk texture and smear stamp: soft grey grounds.
    png(f"{BUNDLE}/brush/EditImageChalkBrush@2x.png", 32, 32,
        lambda x, y: (255, 255, 255, 255 if (x * 7 + y * 13) % 5 else 60))
    png(f"{BUNDLE}/brush/EditImageSmearBrush@2x.png", 32, 32,
        lambda x, y: (255, 255, 255, max(0, 255 - int(16 * math.hypot(x - 15.5, y - 15.5)))))
    for i in range(1, 4):
        icon(f"{BUNDLE}/stickers/{i}@2x.png", 120)
    # The notice bar's icons, one per notice type.
    for name in ("info", "success", "warning", "error"):
        icon(f"{BUNDLE}/{name}@2x.png", 60)


if __name__ == "__main__":
    main()
