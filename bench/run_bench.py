#!/usr/bin/env python3
"""Times d88music on a file of 64 sample disks (832 files cut) against the baseline that does the
same reads and writes at fixed offsets; reports medians and the peak memory of each. Then lists
1,000 game-disk files in one run against the baseline's reads of them and against 1,000 runs of
the tool, one per file. Then cuts 5,000 game disks of one base name against 5,000 of distinct
names, and 5,000 game disks listed, cut, hashed and matched against a DAT of 10,000 entries
against cat, `cp -r` of the files the cut writes (on tmpfs), the baseline and sha1sum. Then
times the tool on the crafted files of make_crafted.py: walks that would never end,
header positions chosen to collide under a fixed hash key, and well-formed disks laid out last
track first with their records from R16 down; each should take at most 1 s. Then lists a
collection of 500 disks as zips of one disk each against `unzip -p` of the same members into
/dev/null, and 200 of them as LZH archives against `lhasa pq`. Then lists the archive bombs (LZH
members whose trees hold one symbol each, a zip whose entries all point at one member) against
plain archives of their sizes. Then reads lists past the bound lists are read within (256 MiB):
sources that never end, a file of blanks, a gzip that unpacks past it, XML nested without end;
each refused at the bound or before, within it in memory. Then the peak memory of a run over 1,
5,000 and 100,000 disks, given by name and in one folder, listed and cut. Each ratio names its
peer: the tool's time over the peer's.

Usage: run_bench.py TOOL BASELINE SAMPLE_WRITER PEAK_RSS LZH_WRITER [RUNS]
(the `bench` target passes these)
"""
import os
import random
import struct
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

PEAK_RSS = None
# A file system in memory for the files a cut writes, where the host has one.
TMPFS = "/dev/shm" if os.path.isdir("/dev/shm") else None


def run_once(command, cwd, check=True):
    """Wall time and peak resident memory (KiB) of one run, measured by the peak_rss wrapper.
    A crafted file's run may end with status 1 (its files are incomplete): `check` off."""
    result = subprocess.run([PEAK_RSS] + command, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=False)
    status, seconds, peak = result.stderr.split()[-3:]
    if check and status != "0":
        sys.exit(f"{command[0]} failed with status {status}")
    return float(seconds), int(peak)


def measure(name, command, runs, workdir, check=True):
    times, peaks = [], []
    run_once(command, workdir, check)  # warm the page cache
    for _ in range(runs):
        seconds, peak = run_once(command, workdir, check)
        times.append(seconds)
        peaks.append(peak)
    median = statistics.median(times)
    print(f"{name:9s} median {median * 1000:8.2f} ms over {runs} runs, "
          f"peak memory {max(peaks) / 1024:.2f} MiB")
    return median, max(peaks)


def bytes_read(command, cwd):
    """The bytes a run's read calls brought in, as the system counts them for the children this
    process waited for (Linux: rchar in /proc/self/io), less what a run over one empty file reads
    to start up; None where the system does not count them."""
    def rchar():
        with open("/proc/self/io") as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
        return None

    if not os.path.exists("/proc/self/io"):
        return None
    empty = os.path.join(cwd, "empty-for-bytes-read")
    open(empty, "wb").close()
    before = rchar()
    subprocess.run([command[0], "-lq", empty], cwd=cwd, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    start_up = rchar() - before
    os.remove(empty)
    before = rchar()
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)
    return rchar() - before - start_up


def read_ratio(command, cwd, file_bytes):
    """bytes_read of the run over the bytes of the files it was given, as text."""
    read = bytes_read(command, cwd)
    return "unknown" if read is None else f"{read / file_bytes:.3f}"


def bench_many_disks(tool, baseline, sample, work, out, runs):
    """1,000 game disks (links to one sample disk) listed in one run."""
    disks = os.path.join(work, "disks")
    os.mkdir(disks)
    paths = []
    for i in range(1000):
        path = os.path.join(disks, f"disk{i:04d}.d88")
        os.link(sample, path)
        paths.append(path)
    print("input: 1000 game-disk files, listed")
    many_time, many_peak = measure("1000 -l", [tool, "-l"] + paths, max(3, runs // 3), out)
    base_time, _ = measure("baseline", [baseline, "-l"] + paths, max(3, runs // 3), out)
    _, one_peak = measure("1 disk -l", [tool, "-l", paths[0]], runs, out)
    start = time.perf_counter()
    for path in paths:
        subprocess.run([tool, "-l", path], cwd=out, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
    separate = time.perf_counter() - start
    print(f"time ratio d88music -l / baseline -l over 1000 disks: {many_time / base_time:.2f} "
          f"(goal <= 1.3)")
    print(f"1000 separate runs: {separate * 1000:.0f} ms, {separate / many_time:.1f} times "
          f"one run over all of them")
    print(f"peak memory 1 disk vs 1000 disks: {one_peak / 1024:.2f} vs {many_peak / 1024:.2f} MiB "
          f"(goal: equal, below 3.5 MB)")


def bench_shared_names(tool, sample, work, runs):
    """5,000 game disks cut in one run, all of one base name (set*/disk1.d88, as collections
    hold them) against 5,000 of distinct names: finding free folder names costs no more."""
    count = 5000
    shared = os.path.join(work, "shared")
    distinct = os.path.join(work, "distinct")
    os.mkdir(shared)
    os.mkdir(distinct)
    shared_paths, distinct_paths = [], []
    for i in range(count):
        folder = os.path.join(shared, f"set{i:04d}")
        os.mkdir(folder)
        os.link(sample, os.path.join(folder, "disk1.d88"))
        shared_paths.append(os.path.join(f"set{i:04d}", "disk1.d88"))
        os.link(sample, os.path.join(distinct, f"disk{i:04d}.d88"))
        distinct_paths.append(f"disk{i:04d}.d88")
    print(f"input: {count} game disks cut in one run, of one base name and of distinct names")
    times = {}
    for name, folder, paths in (("one name", shared, shared_paths),
                                ("distinct", distinct, distinct_paths)):
        out = os.path.join(folder, "out")
        best = None
        for _ in range(max(1, runs // 5)):
            shutil.rmtree(out, ignore_errors=True)
            os.mkdir(out)
            seconds, peak = run_once([tool, "-d", "out"] + paths, folder)
            best = seconds if best is None else min(best, seconds)
        times[name] = best
        print(f"{name:9s} {best * 1000:8.0f} ms, peak memory {peak / 1024:.2f} MiB")
    print(f"time ratio d88music cut of one base name / of distinct names over {count} disks: "
          f"{times['one name'] / times['distinct']:.2f} (goal <= 2)")


def sha1_of(path):
    import hashlib
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def write_dat(path, sample, count):
    """A clrmamepro DAT of `count` entries, the sample disk's among them."""
    import zlib
    with open(sample, "rb") as f:
        disk = f.read()
    crc = zlib.crc32(disk) & 0xFFFFFFFF
    with open(path, "w") as f:
        f.write('clrmamepro (\n\tname "bench"\n)\n')
        for i in range(count - 1):
            f.write(f'game ( name "g{i}" rom ( name "g{i}.d88" size {348848 + i} '
                    f'crc {i:08x} sha1 {i:040x} ) )\n')
        f.write(f'game ( name "sample" rom ( name "sample.d88" size {len(disk)} '
                f'crc {crc:08x} sha1 {sha1_of(sample)} ) )\n')


def write_logiqx(path, sample, count):
    """A Logiqx DAT of `count` entries with MD5s and SHA-1s, the sample disk's among them."""
    import hashlib
    import zlib
    with open(sample, "rb") as f:
        disk = f.read()
    crc = zlib.crc32(disk) & 0xFFFFFFFF
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n<datafile><header><name>bench</name></header>\n')
        for i in range(count - 1):
            f.write(f'<game name="g{i}"><description>g{i}</description><rom name="g{i}.d88" '
                    f'size="{348848 + i}" crc="{i:08x}" md5="{i:032x}" sha1="{i:040x}"/></game>\n')
        f.write(f'<game name="sample"><rom name="sample.d88" size="{len(disk)}" crc="{crc:08x}" '
                f'md5="{hashlib.md5(disk).hexdigest()}" sha1="{sha1_of(sample)}"/></game>\n')
        f.write("</datafile>\n")


def bench_shelf(tool, baseline, sample, work, runs):
    """5,000 game disks in one run: listed (text and -q) against cat of the same files, cut
    into a folder on tmpfs against `cp -r` of the files it wrote (and the baseline's writes of
    them), as JSON Lines with every SHA-1 against sha1sum, against a DAT of 10,000 entries, and
    against a Logiqx DAT of 40,000 entries with MD5s (every MD5 and SHA-1 shown) against sha1sum
    and md5sum of the same files; the peak memory of each."""
    count = 5000
    shelf = os.path.join(work, "shelf")
    os.mkdir(shelf)
    names = []
    for i in range(count):
        name = f"disk{i:04d}.d88"
        os.link(sample, os.path.join(shelf, name))
        names.append(name)
    dat = os.path.join(work, "bench.dat")
    write_dat(dat, sample, 10000)
    logiqx = os.path.join(work, "bench.xml")
    write_logiqx(logiqx, sample, 40000)
    print(f"input: {count} game disks in one run")
    n = max(3, runs // 5)
    quiet = ["/bin/sh", "-c", 'exec "$0" "$@" >/dev/null']
    cat_time, _ = measure("cat", quiet + ["cat"] + names, n, shelf)
    sha_time, _ = measure("sha1sum", quiet + ["sha1sum"] + names, n, shelf)
    md5_time, _ = measure("md5sum", quiet + ["md5sum"] + names, n, shelf)
    list_time, list_peak = measure("-l", quiet + [tool, "-l"] + names, n, shelf)
    q_time, q_peak = measure("-lq", quiet + [tool, "-lq"] + names, n, shelf)
    jl_time, jl_peak = measure("jsonl", quiet + [tool, "--json-lines"] + names, n, shelf)
    dat_time, dat_peak = measure("--dat", quiet + [tool, "--json-lines", "--dat", dat] + names,
                                 n, shelf)
    md5_dat_time, md5_dat_peak = measure(
        "--dat md5", quiet + [tool, "--json-lines", "--dat", logiqx] + names, n, shelf)
    # The files a cut writes, and their copies, in memory: the time is the tool's, not a disk's.
    written = tempfile.mkdtemp(prefix="d88music-bench-", dir=TMPFS) if TMPFS else work
    try:
        out = os.path.join(written, "out")
        os.mkdir(out)
        cut_time, cut_peak = measure("cut", [tool, "-d", out] + names, n, shelf)
        copy_time, _ = measure("cp -r", [shutil.which("cp"), "-r", "-T", out,
                                         os.path.join(written, "copy")], n, shelf)
        base_out = os.path.join(written, "baseline")
        os.mkdir(base_out)
        base_time, _ = measure("baseline", [baseline] + [os.path.join(shelf, name)
                                                         for name in names], n, base_out)
    finally:
        if written != work:
            shutil.rmtree(written)
    where = "tmpfs" if TMPFS else "no tmpfs on this host: the work folder"
    print(f"time ratio d88music -l / cat: {list_time / cat_time:.2f}, d88music -lq / cat: "
          f"{q_time / cat_time:.2f} (goal <= 0.9)")
    print(f"time ratio d88music cut / cp -r of the files it writes ({where}): "
          f"{cut_time / copy_time:.2f} (goal <= 1.0); / baseline's writes: "
          f"{cut_time / base_time:.2f}")
    print(f"time ratio d88music --json-lines (every SHA-1) / sha1sum: {jl_time / sha_time:.2f} "
          f"(goal <= 0.85), / cat: {jl_time / cat_time:.2f}")
    print(f"time ratio d88music --json-lines --dat (10,000 entries) / sha1sum: "
          f"{dat_time / sha_time:.2f} (goal <= 1), / cat: {dat_time / cat_time:.2f}")
    print(f"time ratio d88music --json-lines --dat (40,000 Logiqx entries with MD5s) / "
          f"(sha1sum + md5sum): "
          f"{md5_dat_time / (sha_time + md5_time):.2f} (goal <= 1), peak memory "
          f"{md5_dat_peak / 1024:.2f} MiB (goal < 4 MB and the entries)")
    shelf_bytes = count * os.path.getsize(sample)
    print(f"bytes read per disk, as a ratio to the file, over {count} disks: -l "
          f"{read_ratio([tool, '-l'] + names, shelf, shelf_bytes)}, -lq "
          f"{read_ratio([tool, '-lq'] + names, shelf, shelf_bytes)}, --json-lines "
          f"{read_ratio([tool, '--json-lines'] + names, shelf, shelf_bytes)}, cut "
          f"{read_ratio([tool, '-d', 'out'] + names, shelf, shelf_bytes)} (goal: 1.000)")
    print(f"peak memory -l {list_peak / 1024:.2f}, -lq {q_peak / 1024:.2f}, cut "
          f"{cut_peak / 1024:.2f}, --json-lines {jl_peak / 1024:.2f} MiB (goal < 4 MB), "
          f"with the DAT {dat_peak / 1024:.2f} MiB (goal < 4 MB and the entries)")


def bench_archives(tool, sample, lzh_writer, work, out, runs):
    """A collection as archives of one disk each, listed in one run, against the archivers'
    own extraction of the same members into /dev/null, one run per archive as they take them:
    500 zips against `unzip -p`, 200 LZH archives against `lhasa pq` (lhasa whatever `lha`
    stands for: where `lha` is another program, its time would be that program's)."""
    import zipfile
    zip_count, lzh_count = 500, 200
    with open(sample, "rb") as f:
        disk = bytearray(f.read())
    zips = os.path.join(work, "zips")
    lzhs = os.path.join(work, "lzhs")
    os.mkdir(zips)
    os.mkdir(lzhs)
    rng = random.Random(88)
    for i in range(zip_count):
        # Each disk its own: a few bytes of its unused sectors differ.
        data = bytearray(disk)
        for _ in range(16):
            data[rng.randrange(688, len(data))] = rng.randrange(256)
        member = os.path.join(work, f"disk{i:04d}.d88")
        with open(member, "wb") as f:
            f.write(data)
        with zipfile.ZipFile(os.path.join(zips, f"disk{i:04d}.zip"), "w",
                             zipfile.ZIP_DEFLATED) as z:
            z.write(member, f"disk{i:04d}.d88")
        if i < lzh_count:
            subprocess.run([lzh_writer, os.path.join(lzhs, f"disk{i:04d}.lzh"), member,
                            f"disk{i:04d}.d88"], check=True)
        os.remove(member)
    lhasa = shutil.which("lhasa")
    print(f"input: {zip_count} disks as zips, {lzh_count} of them as LZH (-lh5-) archives, of "
          f"one disk each, listed")
    zip_paths = sorted(os.path.join(zips, name) for name in os.listdir(zips))
    lzh_paths = sorted(os.path.join(lzhs, name) for name in os.listdir(lzhs))
    tool_zip, zip_peak = measure("zips -l", [tool, "-l"] + zip_paths, max(3, runs // 3), out,
                                 check=False)
    unzip_time, _ = measure("unzip -p", ["/bin/sh", "-c",
                                         'for f in "$@"; do unzip -p "$f"; done >/dev/null',
                                         "sh"] + zip_paths, max(3, runs // 3), out)
    print(f"time ratio d88music -l / unzip -p over {zip_count} zips: "
          f"{tool_zip / unzip_time:.2f} (goal <= 0.45)")
    # The same, a run of the tool per archive, as unzip runs: the reading alone compared.
    each_zip, _ = measure("zips each", ["/bin/sh", "-c",
                                        f'for f in "$@"; do "{tool}" -l "$f"; done >/dev/null',
                                        "sh"] + zip_paths, max(3, runs // 3), out, check=False)
    print(f"time ratio one d88music -l per zip / unzip -p: {each_zip / unzip_time:.2f}")
    tool_lzh, lzh_peak = measure("lzh -l", [tool, "-l"] + lzh_paths, max(3, runs // 3), out,
                                 check=False)
    if lhasa is None:
        print("no lhasa on this host: the LZH ratio is not measured")
    else:
        lhasa_time, _ = measure("lhasa pq", ["/bin/sh", "-c",
                                             f'for f in "$@"; do "{lhasa}" pq "$f"; done '
                                             '>/dev/null', "sh"] + lzh_paths,
                                max(3, runs // 3), out)
        print(f"time ratio d88music -l / lhasa pq over {lzh_count} LZH archives: "
              f"{tool_lzh / lhasa_time:.2f} (goal <= 0.9)")
        each_lzh, _ = measure("lzh each", ["/bin/sh", "-c",
                                           f'for f in "$@"; do "{tool}" -l "$f"; done >/dev/null',
                                           "sh"] + lzh_paths, max(3, runs // 3), out,
                              check=False)
        print(f"time ratio one d88music -l per LZH archive / lhasa pq: "
              f"{each_lzh / lhasa_time:.2f}")
    _, plain_peak = measure("1 disk -l", [tool, "-l", sample], runs, out)
    print(f"peak memory zips, LZH, one plain disk: {zip_peak / 1024:.2f}, "
          f"{lzh_peak / 1024:.2f}, {plain_peak / 1024:.2f} MiB (goal: below 4 MB)")


def shared_entries_zip(path, disk, count):
    """A zip of one deflated member whose central directory lists it `count` times."""
    import struct
    import zipfile
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("game.d88", bytes(disk))
    with open(path, "rb") as f:
        data = f.read()
    end = len(data) - 22
    size, offset = struct.unpack_from("<II", data, end + 12)
    entry = data[offset:offset + size]
    directory = entry * count
    record = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(directory), offset, 0)
    with open(path, "wb") as f:
        f.write(data[:offset] + directory + record)


def plain_archive_of(path, size, members):
    """A plain zip of about `size` bytes holding `members` members of random bytes, which no
    packing shrinks, or as many as fit in that size (each takes some 100 bytes of headers)."""
    import zipfile
    count = max(1, min(members, size // 100))
    each = max(1, size // count - 100)
    rng = random.Random(size)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for i in range(count):
            z.writestr(f"{i}.bin", rng.randbytes(each))
    return count


def bench_bombs(tool, sample, lzh_writer, work, out, runs):
    """Archives whose cost is not their size's unless the bound holds: LZH members whose three
    trees each hold one symbol (1.7 KB stating 4 GiB, one member and ten), and a zip whose 1,000
    central entries all point at one game disk. Each listed against a plain archive of its size:
    the bound refuses what it would unpack past, before a byte of it is copied."""
    bombs = os.path.join(work, "bombs")
    os.mkdir(bombs)
    with open(sample, "rb") as f:
        disk = f.read()
    rows = []
    for count in (1, 10):
        path = os.path.join(bombs, f"one-symbol-{count}.lzh")
        subprocess.run([lzh_writer, "--one-symbol-trees", path, str(count)], check=True)
        rows.append((f"LZH of one-symbol trees, {count} member(s)", path, count))
    shared = os.path.join(bombs, "shared.zip")
    shared_entries_zip(shared, disk, 1000)
    rows.append(("zip of 1,000 entries at one game disk", shared, 1000))
    for name, path, members in rows:
        size = os.path.getsize(path)
        plain = os.path.join(bombs, "plain.zip")
        held = plain_archive_of(plain, size, members)
        listing = subprocess.run([tool, "-l", path], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True, check=False).stdout
        refused = sum(listing.count(words) for words in (
            "would unpack past what its archive may give", "lies over another member's"))
        bomb_time, bomb_peak = measure("bomb -l", [tool, "-l", path], runs, out, check=False)
        plain_time, _ = measure("plain -l", [tool, "-l", plain], runs, out, check=False)
        print(f"{name}: {size} bytes, {refused} of {members} members refused; time ratio / a "
              f"plain zip of {os.path.getsize(plain)} bytes and {held} members: "
              f"{bomb_time / plain_time:.2f} (goal <= 1), peak memory {bomb_peak / 1024:.2f} MiB")
        os.remove(plain)


LIST_BOUND = 256 << 20


def bench_lists_past_the_bound(tool, sample, work, out):
    """Lists no real catalog comes near, each refused before any disk is read: the memory stays
    within the bound and a few MiB, and the time is the reading of the bound at most."""
    lists = os.path.join(work, "lists")
    os.mkdir(lists)
    blanks = os.path.join(lists, "blanks.dat")
    with open(blanks, "wb") as f:
        chunk = b" " * (1 << 20)
        for _ in range((LIST_BOUND >> 20) + 1):
            f.write(chunk)
    packed = os.path.join(lists, "zeros.dat.gz")
    with open(packed, "wb") as f:
        z = zlib.compressobj(9, zlib.DEFLATED, 16 + 15)
        chunk = bytes(1 << 20)
        for _ in range((LIST_BOUND >> 20) + 16):
            f.write(z.compress(chunk))
        f.write(z.flush())
    deep = os.path.join(lists, "deep.xml")
    with open(deep, "wb") as f:
        f.write(b"<datafile>\n" + b"<x>\n" * 1000000)
    rows = [
        ("--dat /dev/zero", [tool, "-l", "--dat", "/dev/zero", sample]),
        ("yes | --dat /dev/stdin",
         ["/bin/sh", "-c", 'yes | "$0" -l --dat /dev/stdin "$1"', tool, sample]),
        ("257 MiB of blanks", [tool, "-l", "--dat", blanks, sample]),
        ("a gzip unpacking to 272 MiB", [tool, "-l", "--dat", packed, sample]),
        ("XML nested 1,000,000 deep", [tool, "-l", "--dat", deep, sample]),
    ]
    for name, command in rows:
        result = subprocess.run(command, cwd=out, capture_output=True, text=True, check=False)
        refused = result.returncode == 1 and result.stdout == "" and "d88music: " in result.stderr
        seconds, peak = measure(name, command, 3, out, check=False)
        print(f"list of {name}: {'refused' if refused else 'NOT refused'} in {seconds:.2f} s, peak "
              f"memory {peak / 1024:.0f} MiB (goal: refused, peak memory <= "
              f"{(LIST_BOUND >> 20) + 8} MiB)")
    shutil.rmtree(lists)


def plain_disk():
    """A 2D disk image of the game disk's size (80 tracks of 16 sectors of 256 zero bytes) that
    holds no game disk: read whole by a listing, passed over by a cut."""
    tracks, sectors = 80, 16
    track_size = sectors * (16 + 256)
    header = bytearray(0x2B0)
    header[0:5] = b"PLAIN"
    struct.pack_into("<I", header, 0x1C, 0x2B0 + tracks * track_size)
    body = bytearray()
    for track in range(tracks):
        struct.pack_into("<I", header, 0x20 + 4 * track, 0x2B0 + track * track_size)
        for r in range(1, sectors + 1):
            body += struct.pack("<BBBBHBBB5xH", track // 2, track % 2, r, 1, sectors, 0, 0, 0,
                                256) + bytes(256)
    return bytes(header + body)


def bench_memory_by_disks(tool, sample, work):
    """The peak memory of a run as its disks grow: 1 game disk; 5,000 game disks given by name and
    the same in one folder; a folder of 100,000 hard links to a few disks (one game disk in a
    thousand, so that the cut writes 1,300 files rather than 1.3 million). Each listed and cut,
    once: memory does not vary from run to run as time does."""
    root = os.path.join(work, "memory")
    os.mkdir(root)
    plains = []
    for k in range(4):  # a file system may cap the links to one file (ext4: 65,000)
        path = os.path.join(root, f"plain{k}.d88")
        with open(path, "wb") as f:
            f.write(plain_disk())
        plains.append(path)
    five = os.path.join(root, "five")
    os.mkdir(five)
    names = [f"disk{i:04d}.d88" for i in range(5000)]
    for name in names:
        os.link(sample, os.path.join(five, name))
    hundred = os.path.join(root, "hundred")
    os.mkdir(hundred)
    games = os.path.join(root, "game.d88")
    shutil.copyfile(sample, games)
    for i in range(100000):
        source = games if i % 1000 == 0 else plains[i % 4]
        os.link(source, os.path.join(hundred, f"disk{i:06d}.d88"))
    quiet = ["/bin/sh", "-c", 'exec "$0" "$@" >/dev/null']
    rows = [("1 disk", five, [names[0]]), ("5,000 by name", five, names),
            ("5,000 in a folder", root, ["five"]), ("100,000 in a folder", root, ["hundred"])]
    peaks = []
    for what, cwd, disks in rows:
        _, listed = run_once(quiet + [tool, "-lq"] + disks, cwd)
        out = os.path.join(root, "out")
        _, cut = run_once([tool, "-d", out] + disks, cwd)
        shutil.rmtree(out, ignore_errors=True)
        peaks.append(f"{what}: -lq {listed / 1024:.2f}, cut {cut / 1024:.2f}")
    print("peak memory by disks, in MiB: " + "; ".join(peaks) + " (goal: each under 4 MB)")
    shutil.rmtree(root)


def main():
    global PEAK_RSS
    tool, baseline, writer, PEAK_RSS, lzh_writer = sys.argv[1:6]
    runs = int(sys.argv[6]) if len(sys.argv) > 6 else 15
    work = tempfile.mkdtemp(prefix="d88music-bench-")
    try:
        sample = os.path.join(work, "sample.d88")
        subprocess.run([writer, sample], check=True, stdout=subprocess.DEVNULL)
        with open(sample, "rb") as f:
            disk = f.read()
        many = os.path.join(work, "sample64.d88")
        with open(many, "wb") as f:
            f.write(disk * 64)
        out = os.path.join(work, "out")
        os.mkdir(out)
        print(f"input: 64 sample disks, {len(disk) * 64} bytes, 832 files cut per run")
        tool_time, tool_peak = measure("d88music", [tool, many], runs, out)
        base_time, _ = measure("baseline", [baseline, many], runs, out)
        _, one_peak = measure("1 image", [tool, sample], runs, out)
        list_time, _ = measure("-l", [tool, "-l", many], runs, out)
        json_time, _ = measure("--json", [tool, "--json", many], runs, out)
        print(f"time ratio d88music cut / baseline's writes over 64 images: "
              f"{tool_time / base_time:.2f} (goal <= 1.3)")
        # JSON carries every SHA-1, which a text listing computes only with -v or lists: its cost
        # is held against sha1sum below, not against -l.
        print(f"time ratio d88music --json (with every SHA-1) / d88music -l over 64 images: "
              f"{json_time / list_time:.2f}")
        piped = ["/bin/sh", "-c", 'cat "$1" | "$0" -l -', tool, sample]
        print(f"bytes read per disk, as a ratio to the file: one disk -l "
              f"{read_ratio([tool, '-l', sample], out, len(disk))}, cut "
              f"{read_ratio([tool, sample], out, len(disk))} (goal: 1.000), from a pipe -l "
              f"{read_ratio(piped, out, len(disk))} (cat's read of the file counted too: goal "
              f"2.000); 64 images in one file -l "
              f"{read_ratio([tool, '-l', many], out, 64 * len(disk))}, cut "
              f"{read_ratio([tool, many], out, 64 * len(disk))}")
        print(f"peak memory 1 image vs 64 images: {one_peak / 1024:.2f} vs "
              f"{tool_peak / 1024:.2f} MiB (goal: equal, below 3.5 MB)")

        bench_archives(tool, sample, lzh_writer, work, out, runs)
        bench_bombs(tool, sample, lzh_writer, work, out, runs)
        bench_lists_past_the_bound(tool, sample, work, out)
        bench_many_disks(tool, baseline, sample, work, out, runs)
        bench_shared_names(tool, sample, work, runs)
        bench_shelf(tool, baseline, sample, work, runs)
        bench_memory_by_disks(tool, sample, work)

        crafted = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_crafted.py")
        subprocess.run([sys.executable, crafted, work], check=True)
        print("crafted: walks that trust the counts never end; header positions that collide "
              "under a fixed hash key (goal: each <= 1 s)")
        print("crafted: headers 65,551 bytes apart, 64 images of 18 chains walked to the cap "
              "(goal: each <= 1 s, cut and listing, from the file and from a pipe)")
        descending = os.path.join(work, "descending64.d88")
        print(f"crafted: 64 well-formed game disks, tracks in descending order, records R16 down "
              f"to R1, {os.path.getsize(descending)} bytes (goal: each <= 1 s, every file cut)")
        for name in ("never", "never64", "collide", "apart64", "descending64"):
            path = os.path.join(work, name + ".d88")
            for how, command in (
                    ("cut", [tool, path]),
                    ("-l", [tool, "-l", path]),
                    ("pipe", ["/bin/sh", "-c", 'cat "$1" | "$0" -l -', tool, path])):
                seconds, _ = measure(f"{name} {how}", command, 3, out, check=False)
                if seconds > 1.0:
                    print(f"{name} {how}: over the 1 s goal")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
