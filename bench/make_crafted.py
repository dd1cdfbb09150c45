#!/usr/bin/env python3
"""Writes the crafted D88 files of the benchmark, as sparse files where they are large.

never.d88: one game disk whose every track starts at one chain of 2 Mi headers (32 MiB): the
first says its track holds 65535 sectors, every later one says 1, so a walk that trusts the
counts never ends.
never64.d88: 64 such images of 1 MiB each, one after another.
collide.d88: one game disk whose walked tracks are chains of headers placed so that, under a
hash with a fixed key, they would all fall on a few neighbouring slots of the header index.
apart64.d88: 64 images whose 18 walked tracks are each a chain of its own, walked to the cap of
1,024 headers, whose headers lie 65,551 bytes apart (data size 65,535): every header a walk
reads lies outside any window the last read left.
descending64.d88: 64 well-formed game disks of just the 18 tracks the game reads, each written
last track first and each track's records R16 down to R1, as some writers lay a disk out: every
read of a run lies just before the one before it.

Usage: make_crafted.py FOLDER
"""
import os
import re
import struct
import sys

HEADER = 688
TRACKS = 164
MASK = (1 << 64) - 1


def index_constants():
    """The header index's slot count and starting key, as the tool's own source gives them."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "d88",
                          "sector_index.h")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    bits = int(re.search(r"kSlotBits\s*=\s*(\d+)", text).group(1))
    key = int(re.search(r"key\s*=\s*(0x[0-9A-Fa-f]+)", text).group(1), 16)
    return bits, key


# The multiply-shift hash with a fixed key and the index's slots: what a crafted file would aim
# at if the key were not drawn afresh.
SLOT_BITS, FIXED_KEY = index_constants()


def game_tracks():
    """The tracks the game disk's probe and files are read from, as the tool's own layout table
    (src/extract/game_disk.h) gives its rows: {track, R, bytes}, and the probe's track."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "extract",
                          "game_disk.h")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    probe = int(re.search(r"SectorAddress\{(\d+),", text).group(1))
    tracks = {probe}
    for track, r, size in re.findall(r"\{(\d+), (\d+), (\d+)\}", text):
        track, r, size = int(track), int(r), int(size)
        if r == 0:
            continue
        sectors = (r - 1) + size // 256
        tracks.update(track + t for t in range((sectors + 15) // 16))
    return sorted(tracks)


GAME_TRACKS = game_tracks()


def record(count, size, chrn=(0xEE, 0xEE, 0xEE, 0xEE)):
    """A sector header; by default with an ID no query asks for."""
    return struct.pack("<4BH8xH", *chrn, count, size)


def pattern(track, r):
    """The sample disk's sector data: its track and sector, and the signature in the probe."""
    line = b"track %02d sector %02d\n" % (track, r)
    text = b"ASHEA" if (track, r) == (3, 15) else b""
    while len(text) < 256:
        text += line
    return text[:256]


def game_sectors(tracks):
    """The sectors of the given tracks, with counts that never end a walk."""
    return b"".join(record(1, 256, (t >> 1, t & 1, r, 1)) + pattern(t, r)
                    for t in tracks for r in range(1, 17))


def header(size, offsets):
    out = bytearray(HEADER)
    out[0:5] = b"CRAFT"
    struct.pack_into("<i", out, 0x1C, size)
    for t in range(TRACKS):
        struct.pack_into("<i", out, 0x20 + 4 * t, offsets[t] if isinstance(offsets, list) else offsets)
    return bytes(out)


def never_ending_image(headers, lead=700):
    """One game disk, every track at one chain whose counts never end a walk: `lead` fillers,
    the game disk's sectors (so every read walks far), then fillers up to `headers`."""
    sectors = len(GAME_TRACKS) * 16
    chain = (record(0xFFFF, 0) + record(1, 0) * (lead - 1) + game_sectors(GAME_TRACKS) +
             record(1, 0) * (headers - lead - sectors))
    return header(HEADER + len(chain), HEADER) + chain


def slot(position):
    return ((position * FIXED_KEY) & MASK) >> (64 - SLOT_BITS)


def write_collide(path, per_track=1000, window=64):
    """Each walked track is a chain of per_track fillers whose slots under the fixed key lie in
    [0, window), the data size of each leading to the next, and then the track's own sectors."""
    offsets = [0] * TRACKS
    position = HEADER
    pieces = []  # (position, bytes)
    for track in GAME_TRACKS:
        chain = []
        for _ in range(per_track):
            while slot(position) >= window:
                position += 1
            chain.append(position)
            position += 16
        sectors = game_sectors([track])
        offsets[track] = chain[0]
        for here, there in zip(chain, chain[1:] + [position]):
            pieces.append((here, record(0xFFFF, there - here - 16)))
        pieces.append((position, sectors))
        position += len(sectors)
    with open(path, "wb") as f:
        f.write(header(position, offsets))
        for here, data in pieces:
            f.seek(here)
            f.write(data)


def write_apart(path, images=64, walk=1024, stride=16 + 65535):
    """Image k's header at k * 1008, then its 17 game tracks' chains and its probe sector (just
    the signature: five bytes are all the recognition needs), so each image is the game disk
    and the 17 walks go on; record j of every chain lies j * stride further on. Every chain
    record has an ID no query asks for and says its track holds 65535 sectors, so each walk
    goes on to the cap."""
    size = 1008
    chains = [t for t in GAME_TRACKS if t != 3]
    probe = HEADER + 16 * len(chains)
    assert images * size < stride and probe + 16 + 5 <= size
    cluster = bytearray(images * size)
    first = bytearray(images * size)
    for k in range(images):
        offsets = [0] * TRACKS
        for i, track in enumerate(chains):
            offsets[track] = HEADER + 16 * i
            at = k * size + HEADER + 16 * i
            cluster[at:at + 16] = record(0xFFFF, stride - 16)
        offsets[3] = probe
        first[k * size:k * size + HEADER] = header(size, offsets)
        at = k * size + probe
        first[at:at + 21] = record(1, 5, (1, 1, 15, 1)) + b"ASHEA"
    for k in range(images):
        for i in range(len(chains)):
            at = k * size + HEADER + 16 * i
            first[at:at + 16] = cluster[at:at + 16]
    with open(path, "wb") as f:
        f.write(first)
        for j in range(1, walk):
            f.seek(j * stride)
            f.write(cluster)


def write_descending(path, images=64):
    """Each image: a header, then the game's tracks from the highest down, each track's records
    from R16 down to R1, each header saying the track holds 16 sectors."""
    offsets = [0] * TRACKS
    body = b""
    for track in sorted(GAME_TRACKS, reverse=True):
        offsets[track] = HEADER + len(body)
        body += b"".join(record(16, 256, (track >> 1, track & 1, r, 1)) + pattern(track, r)
                         for r in range(16, 0, -1))
    image = header(HEADER + len(body), offsets) + body
    with open(path, "wb") as f:
        f.write(image * images)


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "never.d88"), "wb") as f:
        f.write(never_ending_image(2 * 1024 * 1024))
    image = never_ending_image(65536)
    with open(os.path.join(folder, "never64.d88"), "wb") as f:
        f.write(image * 64)
    write_collide(os.path.join(folder, "collide.d88"))
    write_apart(os.path.join(folder, "apart64.d88"))
    write_descending(os.path.join(folder, "descending64.d88"))


if __name__ == "__main__":
    main()
