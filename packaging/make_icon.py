#!/usr/bin/env python3
"""Draws the icon of d88music.exe: a floppy disk with a note on its label, computed pixel by
pixel (no image from elsewhere), and writes it as a Windows .ico with a 16, 24, 32 and 48
pixel image in 32-bit colour, and a 256 pixel one stored as PNG, as Windows keeps its large
icons (Explorer's extra large icons and high-DPI screens). Usage: make_icon.py OUTPUT.ico"""
import struct
import sys
import zlib

NAVY = (0x1F, 0x3A, 0x6E)
SHUTTER = (0xC8, 0xCD, 0xD4)
SLOT = (0x4A, 0x50, 0x5A)
LABEL = (0xF4, 0xF1, 0xE8)
NOTE = (0xC0, 0x30, 0x38)


def in_box(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def in_ellipse(x, y, cx, cy, rx, ry, tilt):
    # An ellipse turned by `tilt` (a slope): the head of the note.
    dx, dy = x - cx, y - cy
    u = dx + tilt * dy
    v = dy - tilt * dx
    return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0


def colour_at(x, y):
    """The colour at (x, y) in a unit square (y down), or None where the icon is clear."""
    # The disk's body: a square with its top right corner cut off.
    if not in_box(x, y, 0.06, 0.06, 0.94, 0.94) or x - y > 0.94 - 0.06 - 0.12:
        return None
    # The metal shutter at the top, with its window.
    if in_box(x, y, 0.26, 0.06, 0.70, 0.34):
        return SLOT if in_box(x, y, 0.52, 0.11, 0.62, 0.29) else SHUTTER
    # The label, with an eighth note on it.
    if in_box(x, y, 0.16, 0.44, 0.84, 0.94):
        head = in_ellipse(x, y, 0.44, 0.81, 0.085, 0.06, 0.35)
        stem = in_box(x, y, 0.505, 0.52, 0.545, 0.81)
        flag = in_box(x, y, 0.505, 0.52, 0.66, 0.60) and (x - 0.505) * 0.5 <= 0.60 - y + 0.02
        return NOTE if head or stem or flag else LABEL
    return NAVY


def image(size):
    """The picture at `size` pixels: BGRA rows from the top, each pixel averaged over 4 x 4
    samples, so that edges are smooth."""
    rows = []
    samples = 4
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size,
                                  (py + (sy + 0.5) / samples) / size)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((b // a, g // a, r // a, a * 255 // (samples * samples)))
        rows.append(row)
    return rows


def bitmap(size):
    """One image of the .ico: its header, its pixels from the bottom row up, its AND mask."""
    rows = image(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(channel for pixel in row for channel in pixel) for row in reversed(rows))
    mask_row = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def png(size):
    """The image at `size` pixels as a PNG: RGBA, each row after a filter byte of 0 (none),
    written with zlib alone."""
    raw = b"".join(b"\0" + bytes(channel for b, g, r, a in row for channel in (r, g, b, a))
                   for row in image(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# Past this size an image is stored as PNG: a bitmap of 256 pixels would take 256 KiB.
PNG_FROM = 256


def icon(sizes):
    images = [png(size) if size >= PNG_FROM else bitmap(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("Usage: make_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon([16, 24, 32, 48, 256]))
