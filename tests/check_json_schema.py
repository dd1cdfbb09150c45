#!/usr/bin/env python3
"""The JSON listing against its schema: d88music --json over disks of every kind (a good game
disk, one with marked and missing sectors and cut short, a raw 2D image, a zip, a missing file,
standard input), and against lists (a whole file a list calls a bad dump, disks in no list,
--missing), each document parsed with json and checked with jsonschema; and the fixdat that
--fixdat writes, read back with the XML parser.

Usage: check_json_schema.py TOOL MAKE_SAMPLE_DISK SCHEMA
"""
import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

import xml.etree.ElementTree as ElementTree
import zlib

import jsonschema

HEADER = 688
RECORD = 16 + 256


def record_at(track, r):
    """Where the sample disk's sector header of R on `track` starts."""
    return HEADER + track * 16 * RECORD + (r - 1) * RECORD


def damaged(disk):
    """Marks, a missing sector (its ID changed), and the file cut short."""
    data = bytearray(disk)
    data[record_at(41, 7) + 8] = 0xB0         # data CRC error
    data[record_at(41, 9) + 7] = 0x10         # deleted data
    data[record_at(43, 2) + 8] = 0x42         # a status no controller names
    data[record_at(39, 9) + 2] = 99           # R9 of track 39 is no longer there
    return bytes(data[: len(data) - 5000])


def raw(disk):
    out = bytearray()
    for track in range(80):
        for r in range(1, 17):
            at = record_at(track, r) + 16
            out += disk[at : at + 256]
    return bytes(out)


def other_cut_short():
    """A disk without the game whose size field runs past the end of the file."""
    header = bytearray(HEADER)
    header[0:5] = b"OTHER"
    header[0x1C:0x20] = struct.pack("<I", 0x80000000)
    return bytes(header) + bytes(200000 - HEADER)


def stored_zip(members):
    """A zip of stored members whose raw names (bytes) no zip library writes: a NUL in them."""
    local, central = b"", b""
    for name, data in members:
        crc = zlib.crc32(data)
        fields = struct.pack("<HHHHHIIIH", 20, 0x0800, 0, 0, 0, crc, len(data), len(data), len(name))
        central += (b"PK\x01\x02" + struct.pack("<H", 20) + fields
                    + struct.pack("<HHHHII", 0, 0, 0, 0, 0, len(local)) + name)
        local += b"PK\x03\x04" + fields + struct.pack("<H", 0) + name + data
    end = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(members), len(members), len(central),
                      len(local), 0)
    return local + central + end


def report(arguments, errors):
    errors = sorted(errors, key=lambda e: list(e.path))
    for error in errors:
        print(f"{arguments}: {'/'.join(map(str, error.path))}: {error.message}")
    return len(errors)


def write_list(work, disk, other):
    """A Logiqx DAT of three: the game disk as a bad dump (by its whole file), another disk's
    image by size and CRC-32, and one entry no disk matches, with names that need escaping."""
    def rom(name, data, extra=""):
        return (f'<rom name="{name}" size="{len(data)}" crc="{zlib.crc32(data):08x}"{extra}/>')
    bad = rom("game.d88", disk, ' status="baddump"')
    text = ('<?xml version="1.0"?>\n<datafile><header><name>Checked &amp; listed</name></header>\n'
            f'<game name="Game"><description>Game</description>{bad}</game>\n'
            f'<game name="Other"><description>Other</description>{rom("other.d88", other)}</game>\n'
            '<game name="Gone &lt;1&gt;"><description>Gone &quot;for good&quot;</description>'
            '<rom name="gone.d88" size="12" crc="0123abcd"/></game>\n</datafile>\n')
    with open(os.path.join(work, "list.xml"), "w", encoding="utf-8") as f:
        f.write(text)


def check_fixdat(tool, work):
    """The fixdat is well-formed XML that holds the one entry no disk matched, its texts as the
    list gave them."""
    result = subprocess.run([tool, "-q", "--dat", "list.xml", "--fixdat", "fix.dat", "other.d88"],
                            cwd=work, capture_output=True, check=False)
    try:
        root = ElementTree.parse(os.path.join(work, "fix.dat")).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"the fixdat cannot be read back: {error}; {result.stderr!r}")
        return 1
    games = [(g.get("name"), g.findtext("description"),
              [(r.get("name"), r.get("size"), r.get("crc"), r.get("status")) for r in g.findall("rom")])
             for g in root.findall("game")]
    expected = [("Game", "Game", [("game.d88", str(HEADER + 80 * 16 * RECORD), None, "baddump")]),
                ("Gone <1>", 'Gone "for good"', [("gone.d88", "12", "0123abcd", None)])]
    header = (root.findtext("header/name"), root.findtext("header/description"))
    if root.tag != "datafile" or header != ("fixdat", "missing from Checked & listed"):
        print(f"the fixdat's header: {root.tag} {header}")
        return 1
    # The game disk's entry is matched by no disk here; its CRC-32 is the disk's own.
    games = [(name, description, [(r[0], r[1], None, r[3]) if name == "Game" else r for r in roms])
             for name, description, roms in games]
    if games != expected:
        print(f"the fixdat's games: {games}")
        return 1
    return 0


def check_lists(tool, work):
    """What the lists say stands in the document: the bad dump's reason names no image, each
    disk in no list is counted, the list's matched entries, and the entries missing."""
    result = subprocess.run([tool, "--json", "--dat", "list.xml", "--missing", "game.d88",
                             "game.2d", "another.d88", "other.d88"], cwd=work, capture_output=True,
                            check=False)
    document = json.loads(result.stdout)
    disks = {d["path"]: d for d in document["disks"]}
    checks = [
        [(r["kind"], r["image"]) for r in disks["game.d88"]["reasons"]] == [("badInList", None)],
        disks["game.2d"]["verdict"] == "notInLists",
        (disks["another.d88"]["verdict"], disks["another.d88"]["sectorVerdict"])
        == ("notInLists", "noGameDisk"),
        disks["other.d88"]["verdict"] == "goodDump",
        document["totals"]["notInLists"] == 2,
        [(x["entries"], x["matched"], x["skipped"]) for x in document["totals"]["lists"]] == [(3, 2, 0)],
        [(m["software"], m["rom"], m["crc32"], m["sha1"]) for m in document["missing"]]
        == [("Gone <1>", "gone.d88", "0123abcd", None)],
    ]
    if not all(checks):
        print(f"the document against lists: {checks}")
        return 1
    return 0


def check_lines(tool, arguments, stdin, work, schema, document):
    """The same run as JSON Lines: one disk object per line, as the document holds them, and
    the totals last."""
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as source:
        result = subprocess.run([tool, "--json-lines"] + arguments, cwd=work, stdin=source,
                                capture_output=True, check=False)
    lines = result.stdout.decode("utf-8").splitlines()
    disk = jsonschema.Draft202012Validator({"$defs": schema["$defs"], "$ref": "#/$defs/disk"})
    end = jsonschema.Draft202012Validator({"$defs": schema["$defs"], "$ref": "#/$defs/end"})
    failures = 0
    try:
        objects = [json.loads(line) for line in lines]
    except ValueError as error:
        print(f"{arguments} as JSON Lines: a line that is no JSON: {error}")
        return 1
    for item in objects[:-1]:
        failures += report(arguments, disk.iter_errors(item))
    failures += report(arguments, end.iter_errors(objects[-1]))
    if (objects[:-1] != document["disks"] or objects[-1]["totals"] != document["totals"]
            or objects[-1].get("missing") != document.get("missing")):
        print(f"{arguments}: the JSON Lines differ from the document")
        failures += 1
    return failures


def main():
    tool, make_disk, schema_path = sys.argv[1:4]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    validator.check_schema(schema)
    with tempfile.TemporaryDirectory() as work:
        game = os.path.join(work, "game.d88")
        subprocess.run([make_disk, game], check=True, stdout=subprocess.DEVNULL)
        with open(game, "rb") as f:
            disk = f.read()
        files = {"bad.d88": damaged(disk), "game.2d": raw(disk), "two.d88": disk + disk,
                 "padded.d88": disk + bytes(2048), "empty.d88": b"",
                 "dirty.d88": disk + b"\x01" * 100, "many.d88": disk * 65,
                 "zeros.d88": bytes(len(disk)), "other.d88": other_cut_short(),
                 "another.d88": other_cut_short() + bytes(1)}
        # A list whose one entry has an MD5 and nothing else: matched by it, the whole file and
        # each image of a set of two.
        files["md5.xml"] = ('<?xml version="1.0"?>\n<datafile><header><name>md5 list</name>'
                            '</header><game name="g"><rom name="game.d88" md5="'
                            + hashlib.md5(disk).hexdigest() + '"/></game></datafile>\n').encode()
        # A clrmamepro DAT of the game's whole file, an entry left out for its 9-digit CRC-32 and
        # one that can never match (a name alone).
        files["skipped.dat"] = ("game ( name bad rom ( name bad.d88 size 1 crc 123456789 ) )\n"
                                "game ( name named rom ( name named.d88 ) )\n"
                                f"game ( name Game rom ( name game.d88 size {len(disk)} crc "
                                f"{zlib.crc32(disk):x} ) )\n").encode()
        for name, data in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        write_list(work, disk, files["other.d88"])
        with zipfile.ZipFile(os.path.join(work, "games.zip"), "w") as z:
            z.write(game, "game.d88")
        # Two members shown alike, their names differing only after a NUL: memberBytes tells them
        # apart.
        with open(os.path.join(work, "alike.zip"), "wb") as f:
            f.write(stored_zip([(b"a\x00one.d88", disk), (b"a\x00two.d88", disk)]))
        # A path of Shift_JIS bytes, which no UTF-8 reader can give back from the string.
        sjis = os.path.join(os.fsencode(work), b"\x83\x51\x81\x5b\x83\x80.d88")
        with open(sjis, "wb") as f:
            f.write(disk)
        runs = [
            (["game.d88"], None, 0),
            (["bad.d88"], None, 1),
            (["game.2d", "two.d88", "padded.d88"], None, 0),
            (["-v", "game.d88", "bad.d88", "games.zip", "missing.d88", "-", "empty.d88"], game, 1),
            ([os.path.basename(sjis)], None, 0),
            (["alike.zip"], None, 0),
            (["--dat", "md5.xml", "game.d88", "two.d88"], None, 0),
            (["game.d88", "dirty.d88", "many.d88", "zeros.d88", "other.d88"], None, 1),
            # Against lists: a whole file the list calls a bad dump, an image matched by its
            # CRC-32, disks in no list whether or not they hold the game, and what is missing.
            (["--dat", "list.xml", "--missing", "game.d88", "game.2d", "another.d88", "other.d88"],
             None, 1),
            (["--dat", "list.xml", "other.d88"], None, 0),
            # A list with an entry left out and one that can never match.
            (["--dat", "skipped.dat", "--missing", "game.d88"], None, 0),
        ]
        failures = 0
        for arguments, stdin, status in runs:
            with open(stdin, "rb") if stdin else open(os.devnull, "rb") as source:
                result = subprocess.run([tool, "--json"] + arguments, cwd=work, stdin=source,
                                        capture_output=True, check=False)
            try:
                document = json.loads(result.stdout.decode("utf-8"))
            except ValueError as error:
                print(f"{arguments}: not one JSON document: {error}")
                failures += 1
                continue
            failures += report(arguments, validator.iter_errors(document))
            if result.returncode != status or document["goodDump"] != (status == 0):
                print(f"{arguments}: status {result.returncode}, goodDump {document['goodDump']}")
                failures += 1
            failures += check_lines(tool, arguments, stdin, work, schema, document)
        # The list's totals count the entry left out and the one that can never match.
        result = subprocess.run([tool, "--json", "--dat", "skipped.dat", "game.d88"], cwd=work,
                                capture_output=True)
        lists = [(x["entries"], x["matched"], x["skipped"], x["neverMatch"])
                 for x in json.loads(result.stdout)["totals"]["lists"]]
        if lists != [(2, 1, 1, 1)]:
            print(f"the totals of a list with an entry left out: {lists}")
            failures += 1
        # The path of Shift_JIS bytes comes back from pathBytes.
        result = subprocess.run([tool, "--json", os.path.basename(sjis)], cwd=work,
                                capture_output=True)
        given = json.loads(result.stdout)["disks"][0]
        if bytes.fromhex(given["pathBytes"]) != os.path.basename(sjis):
            print(f"pathBytes {given['pathBytes']} is not the path's bytes")
            failures += 1
        # The members shown alike come back apart from memberBytes.
        result = subprocess.run([tool, "--json", "alike.zip"], cwd=work, capture_output=True)
        given = [(d["archive"]["member"], bytes.fromhex(d["archive"]["memberBytes"] or ""))
                 for d in json.loads(result.stdout)["disks"]]
        if given != [("a", b"a\x00one.d88"), ("a", b"a\x00two.d88")]:
            print(f"the members shown alike: {given}")
            failures += 1
        # The damaged disk shows what it holds: every mark, the stop, the image cut short.
        result = subprocess.run([tool, "--json", "bad.d88"], cwd=work, capture_output=True)
        image = json.loads(result.stdout)["disks"][0]["images"][0]
        files_by_name = {f["name"]: f for f in image["files"]}
        checks = [
            image["cutShort"],
            [m["what"] for m in files_by_name["MUS05"]["marks"]] == ["data CRC error", "deleted data"],
            [m["status"] for m in files_by_name["MUS07"]["marks"]] == [0x42],
            files_by_name["MUS03"]["stop"]["kind"] == "missing",
            files_by_name["MUS03"]["stop"]["r"] == 9,
        ]
        if not all(checks):
            print(f"the damaged disk's document: {checks}")
            failures += 1
        # Every MD5 is hashlib's, and the list's MD5-only entry is matched by it.
        result = subprocess.run([tool, "--json", "--dat", "md5.xml", "two.d88"], cwd=work,
                                capture_output=True)
        two = json.loads(result.stdout)["disks"][0]
        checks = [
            two["md5"] == hashlib.md5(disk + disk).hexdigest(),
            [i["md5"] for i in two["images"]] == [hashlib.md5(disk).hexdigest()] * 2,
            [(m["image"], m["by"]) for m in two["matches"]] == [(1, "md5"), (2, "md5")],
        ]
        if not all(checks):
            print(f"the MD5s of two.d88: {checks}")
            failures += 1
        # Damage beyond the sectors stands among the reasons, for a disk without the game too.
        result = subprocess.run([tool, "--json", "dirty.d88", "many.d88", "other.d88", "zeros.d88"],
                                cwd=work, capture_output=True)
        disks = json.loads(result.stdout)["disks"]
        kinds = [(d["verdict"], [r["kind"] for r in d["reasons"]]) for d in disks]
        expected = [("notGoodDump", ["trailing"]), ("notGoodDump", ["imagesPastLimit"]),
                    ("noGameDisk", ["cutShort"]), ("noDiskImage", [])]
        if kinds != expected:
            print(f"the reasons beyond the sectors: {kinds}")
            failures += 1
        failures += check_lists(tool, work)
        failures += check_fixdat(tool, work)
    if failures:
        sys.exit(f"{failures} problem(s)")
    print("every document matches the schema")


if __name__ == "__main__":
    main()
