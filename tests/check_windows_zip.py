#!/usr/bin/env python3
"""The Windows zip as a user gets it: made with cpack from the build, it unpacks to one folder
of files (Extract All names the folder after the zip, so nothing may nest inside), holds the
files the project ships, and its texts read right in Notepad and PowerShell: UTF-8 with a byte
order mark where they are not ASCII, CR LF line ends, at most 79 columns (a wide character
takes two), and every file a text names is in the zip; the manual is there in Japanese too,
and the exe carries its icon in every size Explorer asks for, the largest as PNG.
Usage: check_windows_zip.py CPACK CPACK_CONFIG SCRATCH_DIR"""
import os
import re
import shutil
import struct
import subprocess
import sys
import unicodedata
import zipfile

EXPECTED = {"d88music.exe", "README.txt", "README-ja.txt", "d88music.txt", "d88music-ja.txt",
            "LICENSE.txt", "listing.schema.json"}
# The icon's images by width (0 stands for 256), as Explorer picks them from 16 px lists to
# extra large icons on high-DPI screens.
ICON_WIDTHS = [16, 24, 32, 48, 0]
RT_ICON, RT_GROUP_ICON = 3, 14


def resources(exe):
    """The exe's resources as {(type, id): bytes}, read from its .rsrc section by the PE
    format's own offsets: the PE header at 0x3C, the section table after the optional header,
    and the resource directory's tree of type, name and language."""
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", exe, pe + 6)
    table = pe + 24 + optional_size
    for k in range(sections):
        name, _, rva, _, raw = struct.unpack_from("<8sIIII", exe, table + 40 * k)
        if name.rstrip(b"\0") == b".rsrc":
            break
    else:
        return {}

    def entries(offset):
        named, numbered = struct.unpack_from("<12xHH", exe, raw + offset)
        for e in range(named + numbered):
            ident, target = struct.unpack_from("<II", exe, raw + offset + 16 + 8 * e)
            yield ident, target

    found = {}
    for kind, types in entries(0):
        for ident, names in entries(types & 0x7FFFFFFF):
            for _, leaf in entries(names & 0x7FFFFFFF):
                data_rva, size = struct.unpack_from("<II", exe, raw + leaf)
                start = raw + data_rva - rva
                found[(kind, ident)] = exe[start:start + size]
    return found


def problems_of_icon(exe):
    found = resources(exe)
    groups = [data for (kind, _), data in found.items() if kind == RT_GROUP_ICON]
    if not groups:
        return ["d88music.exe: no icon"]
    group = groups[0]
    count = struct.unpack_from("<H", group, 4)[0]
    widths, problems = [], []
    for k in range(count):
        width, bits, ident = struct.unpack_from("<B5xH4xH", group, 6 + 14 * k)
        widths.append(width)
        image = found.get((RT_ICON, ident), b"")
        if (width == 0) != image.startswith(b"\x89PNG\r\n\x1a\n"):
            problems.append(f"d88music.exe: icon image {width}: PNG only and always at 256 px")
        if bits != 32:
            problems.append(f"d88music.exe: icon image {width}: {bits} bits per pixel")
    if widths != ICON_WIDTHS:
        problems.append(f"d88music.exe: icon sizes {widths}, not {ICON_WIDTHS}")
    return problems


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def problems_of_text(name, data):
    problems = []
    bom = data.startswith(b"\xef\xbb\xbf")
    body = data[3:] if bom else data
    if not bom and any(b >= 0x80 for b in body):
        problems.append(f"{name}: not ASCII, and no UTF-8 byte order mark")
    if data.count(b"\n") != data.count(b"\r\n"):
        problems.append(f"{name}: a line end without CR")
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError as error:
        return problems + [f"{name}: not UTF-8: {error}"]
    if "\u2010" in text:
        problems.append(f"{name}: holds a hyphenation break (U+2010)")
    for number, line in enumerate(text.split("\r\n"), 1):
        if columns(line) > 79:
            problems.append(f"{name}:{number}: {columns(line)} columns: {line}")
    return problems


def named_files(text):
    """The files of this folder a text names: NAME.txt, NAME.exe, NAME.json as words, less those
    an example of the text writes itself ("> NAME")."""
    written = set(re.findall(r">\s*([\w.-]+)", text))
    names = set(re.findall(r"(?<![\w\\/.-])([\w-]+\.(?:txt|exe|json))(?![\w-])", text))
    return names - written


def check(zip_path):
    problems = []
    with zipfile.ZipFile(zip_path) as archive:
        entries = archive.namelist()
        nested = [e for e in entries if "/" in e.rstrip("/") or e.endswith("/")]
        if nested:
            problems.append(f"entries in a folder of the zip: {nested}")
        names = {e for e in entries if not e.endswith("/")}
        if names != EXPECTED:
            problems.append(f"the zip holds {sorted(names)}, not {sorted(EXPECTED)}")
        if "d88music.exe" in names:
            problems += problems_of_icon(archive.read("d88music.exe"))
        for name in sorted(names):
            if not name.endswith(".txt"):
                continue
            data = archive.read(name)
            problems += problems_of_text(name, data)
            text = data.decode("utf-8", "replace")
            for named in sorted(named_files(text)):
                if named not in names:
                    problems.append(f"{name} names {named}, which the zip does not hold")
    return problems


def main():
    cpack, config, scratch = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    made = subprocess.run([cpack, "--config", config, "-B", scratch], capture_output=True,
                          text=True)
    if made.returncode != 0:
        sys.exit(f"cpack failed:\n{made.stdout}{made.stderr}")
    zips = [f for f in os.listdir(scratch) if f.endswith(".zip")]
    if len(zips) != 1:
        sys.exit(f"cpack made {zips}")
    problems = check(os.path.join(scratch, zips[0]))
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
