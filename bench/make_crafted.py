#!/usr/bin/env python3
"""Writes the two crafted D88 files of the benchmark, as sparse files.

chain.d88: one game disk whose every track starts at the same chain of 8192 filler sectors of
64 KiB each; the sectors the cuts want come after the chain.
chain64.d88: 64 game disks whose tracks start at the next image's header, whose name field reads
as one more filler header; every image walks the last image's chain.

Usage: make_crafted.py FOLDER [FILLERS]
"""
import os
import struct
import sys

HEADER = 688
TRACKS = 164
FILLER_SIZE = 0xFFFF
SECTOR = 256


def pattern(track, r):
    """The sample disk's sector data: its track and sector, and the signature in the probe."""
    line = b"track %02d sector %02d\n" % (track, r)
    text = b"ASHEA" if (track, r) == (3, 15) else b""
    while len(text) < SECTOR:
        text += line
    return text[:SECTOR]


def record(c, h, r, n, size, data=b""):
    """A sector record whose count field never ends a walk early."""
    return struct.pack("<4BH8xH", c, h, r, n, 0xFFFF, size) + data


def header(name, size, track_offset):
    out = bytearray(HEADER)
    out[0:len(name)] = name
    struct.pack_into("<i", out, 0x1C, size)
    for t in range(TRACKS):
        struct.pack_into("<i", out, 0x20 + 4 * t, track_offset)
    return bytes(out)


def write_chain(f, fillers):
    """The filler chain from the current offset on, then every sector of an 80-track disk."""
    for _ in range(fillers):
        f.write(record(0xEE, 0xEE, 0xEE, 0xEE, FILLER_SIZE))
        f.seek(FILLER_SIZE, os.SEEK_CUR)  # zeros, left as a hole in the file
    for track in range(80):
        for r in range(1, 17):
            f.write(record(track >> 1, track & 1, r, 1, SECTOR, pattern(track, r)))


def chain_length(fillers):
    return fillers * (16 + FILLER_SIZE) + 80 * 16 * (16 + SECTOR)


def write_one(path, fillers):
    size = HEADER + chain_length(fillers)
    with open(path, "wb") as f:
        f.write(header(b"CHAIN", size, HEADER))
        write_chain(f, fillers)


def write_sixty_four(path, fillers):
    images = 64
    chain_start = HEADER * images
    with open(path, "wb") as f:
        for k in range(images):
            # Read as a sector header by the image before: an ID no query asks for, a count that
            # goes on, and a data size that leads to the chain.
            name = bytearray(b"ZZZZ\xff\xff" + b"\0" * 10)
            struct.pack_into("<H", name, 14, chain_start - (HEADER * k + 16))
            last = k == images - 1
            size = HEADER + chain_length(fillers) if last else HEADER
            f.write(header(bytes(name), size, HEADER))
        write_chain(f, fillers)


def main():
    folder = sys.argv[1]
    fillers = int(sys.argv[2]) if len(sys.argv) > 2 else 8192
    write_one(os.path.join(folder, "chain.d88"), fillers)
    write_sixty_four(os.path.join(folder, "chain64.d88"), fillers)


if __name__ == "__main__":
    main()
