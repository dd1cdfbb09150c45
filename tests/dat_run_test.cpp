// Disks held against software lists and DAT files end to end: each format written by the test
// around disks written by the test, the whole file and each image matched, the verdicts and the
// status the lists give, and a list that cannot be used stopping the run before any disk.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "d88_writer.h"
#include "listing_fixture.h"
#include "platform/platform.h"
#include "tool_runner.h"

namespace {

using d88test::Bytes;
using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

// A digest's bytes in lowercase hexadecimal digits.
template <size_t kSize>
std::string Hex(const uint8_t (&digest)[kSize]) {
  std::string hex;
  char pair[3];
  for (uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

std::string Sha1Of(const Bytes& bytes) {
  d88music::platform::Sha1 hash;
  hash.Start();
  hash.Update(bytes.data(), bytes.size());
  uint8_t digest[d88music::platform::kSha1Size];
  EXPECT_TRUE(hash.Finish(digest));
  return Hex(digest);
}

std::string Md5Of(const Bytes& bytes) {
  d88music::platform::Md5 hash;
  hash.Update(bytes.data(), bytes.size());
  uint8_t digest[d88music::platform::kMd5Size];
  EXPECT_TRUE(hash.Finish(digest));
  return Hex(digest);
}

// One rom of a list: its name, the bytes it stands for (size and hashes taken from them), the
// SHA-1 written instead when `sha1` is set, and its status.
struct Rom {
  std::string software;
  std::string name;
  Bytes bytes;
  std::string sha1;  // "" to take it from the bytes, "-" for none
  std::string status;
};

std::string Sha1Field(const Rom& rom) {
  if (rom.sha1 == "-") return "";
  return rom.sha1.empty() ? Sha1Of(rom.bytes) : rom.sha1;
}

std::string ClrMamePro(const std::vector<Rom>& roms) {
  std::string text = "clrmamepro (\n\tname \"Test list\"\n)\n";
  for (const Rom& rom : roms) {
    text += "game (\n\tname \"" + rom.software + "\"\n\trom ( name \"" + rom.name + "\" size " +
            std::to_string(rom.bytes.size()) + " crc " + d88test::Crc32Of(rom.bytes);
    const std::string sha1 = Sha1Field(rom);
    if (!sha1.empty()) text += " sha1 " + sha1;
    if (!rom.status.empty()) text += " status " + rom.status;
    text += " )\n)\n";
  }
  return text;
}

// A Logiqx DAT, with an entity in a name and a comment, as such files have them.
std::string Logiqx(const std::vector<Rom>& roms) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<!-- written by the test -->\n<datafile>\n"
      "<header><name>Test list</name></header>\n";
  for (const Rom& rom : roms) {
    text += "<game name=\"" + rom.software + "\"><description>" + rom.software +
            " &amp; co</description><rom name=\"" + rom.name + "\" size=\"" +
            std::to_string(rom.bytes.size()) + "\" crc=\"" + d88test::Crc32Of(rom.bytes) + "\"";
    const std::string sha1 = Sha1Field(rom);
    if (!sha1.empty()) text += " sha1=\"" + sha1 + "\"";
    if (!rom.status.empty()) text += " status=\"" + rom.status + "\"";
    text += "/></game>\n";
  }
  return text + "</datafile>\n";
}

// A software list: one part per disk, its rom in a dataarea.
std::string SoftwareList(const std::vector<Rom>& roms) {
  std::string text = "<?xml version=\"1.0\"?>\n<softwarelist name=\"test_flop\">\n";
  for (const Rom& rom : roms) {
    text += "<software name=\"" + rom.software + "\"><description>" + rom.software +
            "</description><part name=\"flop1\" interface=\"floppy_5_25\"><dataarea "
            "name=\"flop\" size=\"" +
            std::to_string(rom.bytes.size()) + "\"><rom name=\"" + rom.name + "\" size=\"" +
            std::to_string(rom.bytes.size()) + "\" crc=\"" + d88test::Crc32Of(rom.bytes) + "\"";
    const std::string sha1 = Sha1Field(rom);
    if (!sha1.empty()) text += " sha1=\"" + sha1 + "\"";
    if (!rom.status.empty()) text += " status=\"" + rom.status + "\"";
    text += "/></dataarea></part></software>\n";
  }
  return text + "</softwarelist>\n";
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(DatRun, EveryFormatMatchesWholeFilesAndImages) {
  const Bytes game = d88test::BuildImage(d88test::SampleDisk());
  const Bytes plain = d88test::BuildImage(d88test::SampleDisk(false));
  d88test::Image cut = d88test::SampleDisk();
  cut.name = "CUT";
  Bytes shortGame = d88test::BuildImage(cut);
  shortGame.resize(300000);
  d88test::Image bad = d88test::SampleDisk();
  bad.name = "BAD";
  const Bytes badGame = d88test::BuildImage(bad);
  d88test::Image other = d88test::SampleDisk();
  other.name = "OTHER";
  const Bytes otherGame = d88test::BuildImage(other);
  // A set of three images, whose second is "Disk 2 of 3" in the lists.
  Bytes set = plain;
  set.insert(set.end(), game.begin(), game.end());
  set.insert(set.end(), plain.begin(), plain.end());
  const std::vector<Rom> roms = {
      {"Game", "game.d88", game, "", ""},
      {"Game (Disk 2 of 3)", "disk2.d88", game, "", "good"},
      {"Cut dump", "short.d88", shortGame, "", "good"},
      {"Known bad", "bad.d88", badGame, "", "baddump"},
      // The same size and CRC-32 as the other disk, another SHA-1: no match.
      {"Decoy", "other.d88", otherGame, std::string(40, '0'), ""},
  };
  const struct {
    const char* format;
    std::string text;
  } lists[] = {
      {"clrmamepro", ClrMamePro(roms)},
      {"Logiqx", Logiqx(roms)},
      {"software list", SoftwareList(roms)},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.format);
    ScratchDir dir;
    dir.Write("list.dat", Text(list.text));
    dir.Write("game.d88", game);
    dir.Write("set.d88", set);
    dir.Write("short.d88", shortGame);
    dir.Write("bad.d88", badGame);
    dir.Write("other.d88", otherGame);
    const RunResult result = RunTool(dir, {"--dat", "list.dat", "-q", "game.d88", "set.d88",
                                           "short.d88", "bad.d88", "other.d88"});
    // The cut-short dump is the known dump: the list decides. The bad one is no good dump
    // however whole its sectors; the decoy is in no list.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "bad.d88: not a good dump: the list calls it baddump\n"
              "other.d88: not in the lists; its sectors: good dump\n"
              "disks: 5, good dumps: 3, not good dumps: 1, no game disk: 0, no disk image: 0, "
              "not read: 0, not in the lists: 1\n"
              "list.dat: 4 of 5 entries matched\n");
    const RunResult listed = RunTool(dir, {"-l", "--dat=list.dat", "set.d88", "game.d88"});
    EXPECT_EQ(listed.status, 0) << listed.out;
    EXPECT_NE(listed.out.find("\nimage 2 matches \"Game\" (game.d88) in "), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find(" (disk2.d88) in "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\nmatches \"Game\" (game.d88) in "), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find(", by sha1\n"), std::string::npos) << listed.out;
  }
}

// An entry without a SHA-1 is matched by its CRC-32 and size; a CRC-32 of another size is none.
TEST(DatRun, Crc32DecidesOnlyWhereTheEntryHasNoSha1) {
  const Bytes game = d88test::BuildImage(d88test::SampleDisk());
  Bytes longer = game;
  longer.push_back(0);
  ScratchDir dir;
  dir.Write("game.d88", game);
  dir.Write("list.dat", Text(ClrMamePro({{"Game", "game.d88", game, "-", ""}})));
  const RunResult result = RunTool(dir, {"-l", "--dat", "list.dat", "game.d88"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("matches \"Game\" (game.d88) in Test list, by crc32\n"),
            std::string::npos)
      << result.out;
  Rom sized{"Game", "game.d88", game, "-", ""};
  std::string text = ClrMamePro({sized});
  text.replace(text.find("size 348848"), 11, "size 348849");
  dir.Write("list.dat", Text(text));
  const RunResult other = RunTool(dir, {"-l", "--dat", "list.dat", "game.d88"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.out.find("\ngame.d88: matches nothing in the lists\n"), std::string::npos)
      << other.out;
}

// An MD5 decides where the entry has one and no SHA-1: alone, or over its size and CRC-32; the
// listing shows every MD5 with -v, and JSON always.
TEST(DatRun, Md5DecidesWhereTheEntryHasNoSha1) {
  const Bytes game = d88test::BuildImage(d88test::SampleDisk());
  d88test::Image other = d88test::SampleDisk();
  other.name = "OTHER";
  const Bytes otherGame = d88test::BuildImage(other);
  ScratchDir dir;
  dir.Write("game.d88", game);
  dir.Write("other.d88", otherGame);
  // The game by its MD5 alone, in capitals; the other disk's size and CRC-32 with another MD5.
  std::string upper = Md5Of(game);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  dir.Write("list.xml",
            Text("<?xml version=\"1.0\"?>\n<datafile><header><name>md5 list</name></header>\n"
                 "<game name=\"Game\"><rom name=\"game.d88\" md5=\"" +
                 upper + "\"/></game>\n<game name=\"Decoy\"><rom name=\"other.d88\" size=\"" +
                 std::to_string(otherGame.size()) + "\" crc=\"" + d88test::Crc32Of(otherGame) +
                 "\" md5=\"" + Md5Of(Text("other bytes")) + "\"/></game>\n</datafile>\n"));
  const RunResult result = RunTool(dir, {"-lv", "--dat", "list.xml", "game.d88", "other.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("\nmatches \"Game\" (game.d88) in md5 list, by md5\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("\"Decoy\""), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("; crc32 " + d88test::Crc32Of(game) + "; sha1 " + Sha1Of(game) +
                            "; md5 " + Md5Of(game) + "\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("other.d88: not in the lists"), std::string::npos) << result.out;
  // A malformed MD5 is a malformed field, its entry left out with its line.
  dir.Write("bad.dat", Text("game ( name g\n rom ( name r size 1 md5 0123 ) )\n"));
  const RunResult bad = RunTool(dir, {"--dat", "bad.dat", "game.d88"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("matches nothing in the lists"), std::string::npos) << bad.out;
  EXPECT_EQ(bad.err,
            "d88music: bad.dat: line 2: malformed MD5 '0123' (32 hexadecimal digits are needed); "
            "the entry is left out\n"
            "d88music: bad.dat: gives no entry: no disk can match it\n");
}

// A game disk whose CRC-32 begins with a zero, for the lists that leave its zeros out.
Bytes GameWithALeadingZeroCrc() {
  d88test::Image image = d88test::SampleDisk();
  for (int i = 0;; ++i) {
    image.name = "GAME " + std::to_string(i);
    Bytes bytes = d88test::BuildImage(image);
    if (d88test::Crc32Of(bytes)[0] == '0') return bytes;
  }
}

// Catalogs as collectors have them, each held against the disk it is written around: the
// numbers as their makers write them, a byte-order mark, an entry left out with a warning, a
// list with no entry.
TEST(DatRun, CatalogsAsTheyAreWrittenAreRead) {
  const Bytes game = GameWithALeadingZeroCrc();
  const std::string size = std::to_string(game.size());
  const std::string crc = d88test::Crc32Of(game);
  const std::string crc7 = crc.substr(1);
  char hexSize[32];
  (void)std::snprintf(hexSize, sizeof hexSize, "0x%zx", game.size());
  const std::string rom = "rom ( name game.d88 size " + size + " crc " + crc + " )";
  struct Case {
    const char* label;
    std::string text;
    bool matches;
    std::string err;
  };
  const Case cases[] = {
      {"a software list's hexadecimal size and offset",
       "<softwarelist name=\"l\"><software name=\"Game\"><part name=\"flop1\" "
       "interface=\"floppy_5_25\"><dataarea name=\"flop\" size=\"" +
           std::string(hexSize) + "\"><rom name=\"game.d88\" size=\"" + hexSize + "\" crc=\"" +
           crc +
           "\" offset=\"0x000000\"/></dataarea></part></software>"
           "</softwarelist>\n",
       true, ""},
      {"a Logiqx CRC-32 of 7 digits",
       "<datafile><game name=\"Game\"><rom name=\"game.d88\" size=\"" + size + "\" crc=\"" + crc7 +
           "\"/></game></datafile>\n",
       true, ""},
      {"a clrmamepro CRC-32 of 7 digits",
       "game ( name Game rom ( name game.d88 size " + size + " crc " + crc7 + " ) )\n", true, ""},
      {"a byte-order mark before a game", "\xEF\xBB\xBFgame ( name Game " + rom + " )\n", true, ""},
      {"one malformed entry among good ones",
       "game ( name Other\nrom ( name other.d88 size 12 crc 123456789 ) )\ngame ( name Game " +
           rom + " )\n",
       true,
       "d88music: list.dat: line 2: malformed CRC-32 '123456789' (1 to 8 hexadecimal digits are "
       "needed); the entry is left out\n"},
      {"an empty file", "", false, "d88music: list.dat: gives no entry: no disk can match it\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ScratchDir dir;
    dir.Write("game.d88", game);
    dir.Write("list.dat", Text(test.text));
    const RunResult result = RunTool(dir, {"-l", "--dat", "list.dat", "game.d88"});
    EXPECT_EQ(result.status, test.matches ? 0 : 1) << result.out;
    EXPECT_EQ(result.err, test.err);
    EXPECT_EQ(result.out.find("matches \"Game\" (game.d88) in ") != std::string::npos, test.matches)
        << result.out;
  }
}

// A list that cannot be used is named with its line, and no disk is read.
TEST(DatRun, AListThatCannotBeUsedStopsTheRunFirst) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  dir.Write("broken.dat", Text("clrmamepro ( name \"l\n)\ngame ( name g )\n"));
  const RunResult result = RunTool(dir, {"--dat", "broken.dat", "game.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "d88music: broken.dat: line 1: a quoted string is not closed; no disk is read\n");
  const RunResult missing = RunTool(dir, {"--dat", "nope.dat", "game.d88"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err.rfind("d88music: nope.dat: cannot open: ", 0), 0u) << missing.err;
  EXPECT_EQ(RunTool(dir, {"game.d88", "--dat"}).status, 1);
  dir.Write("readme.zip", d88test::BuildZip({{"readme.txt", Text("hi")}}));
  const RunResult zip = RunTool(dir, {"--dat", "readme.zip", "game.d88"});
  EXPECT_EQ(zip.status, 1);
  EXPECT_EQ(zip.out, "");
  EXPECT_EQ(zip.err, "d88music: readme.zip: is an archive with no .dat or .xml file in it\n");
  // Cut short inside a comment: refused at its line, by whichever words the system's parser
  // leads to, and the run ends.
  dir.Write("cut.xml", Text("<softwarelist name=\"l\">\n<software name=\"a\">\n<!-- side -"));
  const RunResult cut = RunTool(dir, {"--dat", "cut.xml", "game.d88"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.err.rfind("d88music: cut.xml: line 3: ", 0), 0u) << cut.err;
  const std::string end = "; no disk is read\n";
  EXPECT_TRUE(cut.err.size() > end.size() &&
              cut.err.compare(cut.err.size() - end.size(), end.size(), end) == 0)
      << cut.err;
}

#ifndef _WIN32
// A list from a source that never ends is refused at the limit lists are read within, before
// any disk is read.
TEST(DatRun, AListThatNeverEndsIsRefusedAtTheLimit) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const RunResult result = RunTool(dir, {"-l", "--dat", "/dev/zero", "game.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "d88music: /dev/zero: holds more than 268435456 bytes, past any real list; it is not "
            "read\n");
}
#endif

// With lists, a disk that no list knows is one to look at, whether or not it holds the game:
// -q shows it, the totals count it, and its line names it; a disk without the game that a list
// knows is a good dump.
TEST(DatRun, EveryDiskInNoListIsOneToLookAt) {
  const Bytes game = d88test::BuildImage(d88test::SampleDisk());
  const Bytes plain = d88test::BuildImage(d88test::SampleDisk(false));
  ScratchDir dir;
  dir.Write("game.d88", game);
  dir.Write("plain.d88", plain);
  dir.Write("none.dat", Text(ClrMamePro({{"Else", "else.d88", Text("else"), "-", ""}})));
  const RunResult quiet = RunTool(dir, {"--dat", "none.dat", "-q", "game.d88", "plain.d88"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out,
            "game.d88: not in the lists; its sectors: good dump\n"
            "plain.d88: not in the lists; its sectors: no game disk (1 image)\n"
            "disks: 2, good dumps: 0, not good dumps: 0, no game disk: 0, no disk image: 0, "
            "not read: 0, not in the lists: 2\n"
            "none.dat: 0 of 1 entry matched\n");
  const RunResult listed = RunTool(dir, {"--dat", "none.dat", "-l", "plain.d88"});
  EXPECT_NE(listed.out.find("\nplain.d88: matches nothing in the lists\n"), std::string::npos)
      << listed.out;
  dir.Write("plain.dat", Text(ClrMamePro({{"Plain", "plain.d88", plain, "", ""}})));
  const RunResult known = RunTool(dir, {"--dat", "plain.dat", "-q", "plain.d88"});
  EXPECT_EQ(known.status, 0) << known.out;
  EXPECT_EQ(known.out,
            "disks: 1, good dumps: 1, not good dumps: 0, no game disk: 0, no disk image: 0, "
            "not read: 0, not in the lists: 0\n"
            "plain.dat: 1 of 1 entry matched\n");
}

// A list's match never makes good what is no disk image: a 100-byte file whose size and CRC-32
// a list gives (and no SHA-1 to tell it apart) stays no disk image, with status 1.
TEST(DatRun, AListMatchNeverMakesANonImageGood) {
  ScratchDir dir;
  const Bytes small(100, 0x41);
  dir.Write("small.d88", small);
  dir.Write("small.dat", Text(ClrMamePro({{"Small", "small.d88", small, "-", ""}})));
  const RunResult quiet = RunTool(dir, {"--dat", "small.dat", "-q", "small.d88"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out.find("good dumps: 1"), std::string::npos) << quiet.out;
  EXPECT_NE(quiet.out.find("no disk image: 1"), std::string::npos) << quiet.out;
  EXPECT_NE(quiet.out.find("small.d88: no disk image"), std::string::npos) << quiet.out;
}

// Each list counts its entries that some disk matched, once whatever matched them (a whole file
// and an image of another alike), list by list.
TEST(DatRun, EachListCountsItsMatchedEntriesOnce) {
  const Bytes game = d88test::BuildImage(d88test::SampleDisk());
  const Bytes plain = d88test::BuildImage(d88test::SampleDisk(false));
  Bytes set = plain;
  set.insert(set.end(), game.begin(), game.end());
  ScratchDir dir;
  dir.Write("game.d88", game);
  dir.Write("set.d88", set);
  dir.Write("first.dat", Text(ClrMamePro({{"Game", "game.d88", game, "", ""},
                                          {"Else", "else.d88", Text("else"), "-", ""},
                                          {"Plain", "plain.d88", plain, "-", ""}})));
  dir.Write("second.xml", Text(SoftwareList({{"Another", "x.d88", Text("x"), "-", ""}})));
  const RunResult result =
      RunTool(dir, {"-q", "--dat", "first.dat", "--dat", "second.xml", "game.d88", "set.d88"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out,
            "disks: 2, good dumps: 2, not good dumps: 0, no game disk: 0, no disk image: 0, "
            "not read: 0, not in the lists: 0\n"
            "first.dat: 2 of 3 entries matched\n"
            "second.xml: 0 of 1 entry matched\n");
}

// --missing names each entry no disk matched, list by list in the file's order, with what it
// gives to match it by; --fixdat writes them as a Logiqx DAT that the tool reads back as a list
// of its own, and a fixdat that cannot be written fails the run and leaves no file.
TEST(DatRun, MissingEntriesAreListedAndWrittenAsAFixdat) {
  const Bytes game = d88test::BuildImage(d88test::SampleDisk());
  const Bytes plain = d88test::BuildImage(d88test::SampleDisk(false));
  ScratchDir dir;
  dir.Write("game.d88", game);
  dir.Write("plain.d88", plain);
  dir.Write("list.xml", Text(Logiqx({{"Zed &lt;1&gt;", "z.d88", Text("zed"), "-", "baddump"},
                                     {"Game", "game.d88", game, "", ""},
                                     {"A &amp; &quot;B&quot;", "plain.d88", plain, "", ""}})));
  const std::string crc = d88test::Crc32Of(Text("zed"));
  const RunResult result =
      RunTool(dir, {"-q", "--dat", "list.xml", "--missing", "--fixdat", "fix.dat", "game.d88"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "disks: 1, good dumps: 1, not good dumps: 0, no game disk: 0, no disk image: 0, "
            "not read: 0, not in the lists: 0\n"
            "list.xml: 1 of 3 entries matched\n"
            "missing in Test list: \"Zed <1>\" (Zed <1> & co), z.d88, 3 bytes, crc32 " +
                crc +
                ", baddump\n"
                "missing in Test list: \"A & \"B\"\" (A & \"B\" & co), plain.d88, 348848 bytes, "
                "crc32 " +
                d88test::Crc32Of(plain) + ", sha1 " + Sha1Of(plain) + "\n");
  ASSERT_TRUE(dir.Exists("fix.dat"));
  // The tool's own reader takes the fixdat back: its two entries, the plain disk among them.
  const RunResult back = RunTool(dir, {"-q", "--dat", "fix.dat", "--missing", "plain.d88"});
  EXPECT_EQ(back.status, 0) << back.out << back.err;
  EXPECT_EQ(back.out,
            "disks: 1, good dumps: 1, not good dumps: 0, no game disk: 0, no disk image: 0, "
            "not read: 0, not in the lists: 0\n"
            "fix.dat: 1 of 2 entries matched\n"
            "missing in fixdat: \"Zed <1>\" (Zed <1> & co), z.d88, 3 bytes, crc32 " +
                crc + ", baddump\n");
  // Texts XML cannot hold (a byte that starts no UTF-8 character, a control character) still
  // give a fixdat the tool reads back, and a fixdat there is replaced whole.
  dir.Write("raw.dat", Text("game ( name \"Bad\xff\x01name\" description \"tab\there\"\n"
                            "rom ( name \"r&<>.d88\" size 5 crc 12345678 ) )\n"));
  EXPECT_EQ(RunTool(dir, {"-q", "--dat", "raw.dat", "--fixdat", "fix.dat", "game.d88"}).err, "");
  const RunResult raw = RunTool(dir, {"-q", "--dat", "fix.dat", "--missing", "game.d88"});
  EXPECT_EQ(raw.err, "");
  EXPECT_NE(raw.out.find("fix.dat: 0 of 1 entry matched\nmissing in fixdat: \"Bad"),
            std::string::npos)
      << raw.out;
  // (How a console shows the tab is the system's.)
  EXPECT_NE(raw.out.find("here), r&<>.d88, 5 bytes, crc32 12345678\n"), std::string::npos)
      << raw.out;
  const RunResult failed =
      RunTool(dir, {"-q", "--dat", "list.xml", "--fixdat", "nowhere/fix.dat", "game.d88"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err.rfind("d88music: nowhere/fix.dat: its folder cannot be used: ", 0), 0u)
      << failed.err;
  EXPECT_FALSE(dir.Exists("nowhere"));
}

// An entry's MD5 goes with it into the missing lines and into the fixdat, whose entry a disk
// then matches by it.
TEST(DatRun, MissingEntriesKeepTheirMd5) {
  const Bytes game = d88test::BuildImage(d88test::SampleDisk());
  const Bytes plain = d88test::BuildImage(d88test::SampleDisk(false));
  ScratchDir dir;
  dir.Write("game.d88", game);
  dir.Write("plain.d88", plain);
  const std::string md5 = Md5Of(plain);
  dir.Write("md5.dat", Text("game ( name \"Plain\"\nrom ( name plain.d88 md5 " + md5 + " ) )\n"));
  const RunResult result =
      RunTool(dir, {"-q", "--dat", "md5.dat", "--missing", "--fixdat", "fix.dat", "game.d88"});
  EXPECT_NE(result.out.find("missing in md5: \"Plain\", plain.d88, md5 " + md5 + "\n"),
            std::string::npos)
      << result.out << result.err;
  const RunResult back = RunTool(dir, {"-q", "--dat", "fix.dat", "plain.d88"});
  EXPECT_EQ(back.status, 0) << back.out << back.err;
  EXPECT_NE(back.out.find("fix.dat: 1 of 1 entry matched\n"), std::string::npos) << back.out;
}

}  // namespace
