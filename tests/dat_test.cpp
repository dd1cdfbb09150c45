// The DAT readers and the index: small software lists, Logiqx and clrmamepro DATs written here
// around disks written here, read back, and the disks' hashes matched against them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "archive_writer.h"
#include "d88_writer.h"
#include "dat/dat_file.h"
#include "dat/dat_index.h"
#include "dat/dat_set.h"
#include "platform/platform.h"
#include "tool_runner.h"
#include "xml_seeds.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace d88music::dat {
namespace {

using d88test::Bytes;
using d88test::ScratchDir;

// --- The disks and their hashes -----------------------------------------------------------------

struct Hashes {
  uint64_t size = 0;
  uint32_t crc32 = 0;
  uint8_t sha1[platform::kSha1Size] = {};
  uint8_t md5[platform::kMd5Size] = {};
  std::string crcText;
  std::string sha1Text;
  std::string md5Text;
};

std::string HexOf(const uint8_t* bytes, size_t size) {
  std::string text;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    (void)std::snprintf(two, sizeof two, "%02x", bytes[i]);
    text += two;
  }
  return text;
}

Hashes HashesOf(const Bytes& bytes) {
  Hashes hashes;
  hashes.size = bytes.size();
  hashes.crc32 = static_cast<uint32_t>(
      crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
  platform::Sha1 sha1;
  sha1.Update(bytes.data(), bytes.size());
  EXPECT_TRUE(sha1.Finish(hashes.sha1));
  hashes.sha1Text = HexOf(hashes.sha1, platform::kSha1Size);
  platform::Md5 md5;
  md5.Update(bytes.data(), bytes.size());
  EXPECT_TRUE(md5.Finish(hashes.md5));
  hashes.md5Text = HexOf(hashes.md5, platform::kMd5Size);
  char crc[9];
  (void)std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(hashes.crc32));
  hashes.crcText = crc;
  return hashes;
}

// A disk of `tracks` sample tracks, named `name`.
Bytes Disk(const std::string& name, int tracks) {
  d88test::Image image;
  image.name = name;
  for (int track = 0; track < tracks; ++track) image.tracks[track] = d88test::SampleTrack(track);
  return d88test::BuildImage(image);
}

// --- The DATs -----------------------------------------------------------------------------------

struct RomSpec {
  std::string name;
  std::string size;
  std::string crc;
  std::string sha1;  // empty: none given (as for each field but the name)
  std::string status;
  std::string md5;
};

// Tells of a game without regard to format. WriteDat renders the same games in each format, so one
// set of expectations serves all three.
struct GameSpec {
  std::string name;
  std::string description;
  std::vector<RomSpec> roms;
};

// A new format needs a case in TestName and in WriteDat, and a place in kFormats to be tested at
// all.
enum class Format { kSoftwareList, kLogiqx, kClrMamePro };

// The result becomes part of a GoogleTest test name, so it must be unique for each format and hold
// nothing but ASCII letters, digits and underscores.
const char* TestName(Format format) {
  switch (format) {
    case Format::kSoftwareList:
      return "SoftwareList";
    case Format::kLogiqx:
      return "Logiqx";
    case Format::kClrMamePro:
      return "ClrMamePro";
  }
  // No enumerator gets here. The return covers a value outside the enum, which would otherwise run
  // off the end of the function.
  return "";
}

// GoogleTest finds this through the namespace of Format, so it has to stay beside the enum.
// Failure messages then show the format's name instead of its raw value.
void PrintTo(Format format, std::ostream* out) { *out << TestName(format); }

constexpr Format kFormats[] = {Format::kSoftwareList, Format::kLogiqx, Format::kClrMamePro};

// Goes over the input once and appends to a separate string, so the '&' of an inserted entity is
// not escaped again: "a&b" becomes "a&amp;b". UTF-8 names pass unchanged, because no byte of a
// multi-byte character equals an ASCII one.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A field left empty in a RomSpec is not written.
std::string XmlRom(const RomSpec& rom) {
  std::string line = "<rom name=\"" + Escaped(rom.name) + "\"";
  if (!rom.size.empty()) line += " size=\"" + rom.size + "\"";
  if (!rom.crc.empty()) line += " crc=\"" + rom.crc + "\"";
  if (!rom.md5.empty()) line += " md5=\"" + rom.md5 + "\"";
  if (!rom.sha1.empty()) line += " sha1=\"" + rom.sha1 + "\"";
  if (!rom.status.empty()) line += " status=\"" + rom.status + "\"";
  return line + "/>\n";
}

// Each rom on a line of its own, so a test can find the line a field is on.
std::string WriteDat(Format format, const std::string& list, const std::vector<GameSpec>& games) {
  std::string text;
  switch (format) {
    case Format::kSoftwareList:
      text = "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n";
      text += "<softwarelist name=\"" + Escaped(list) + "\" description=\"a list\">\n";
      for (const GameSpec& game : games) {
        text += "  <software name=\"" + Escaped(game.name) + "\">\n";
        text += "    <description>" + Escaped(game.description) + "</description>\n";
        text += "    <year>1988</year>\n";
        for (size_t i = 0; i < game.roms.size(); ++i) {
          // The dataarea on the rom's line: both state the size.
          text += "    <part name=\"flop" + std::to_string(i + 1) +
                  "\" interface=\"floppy_5_25\">\n      <dataarea name=\"flop\" size=\"" +
                  game.roms[i].size + "\">" + XmlRom(game.roms[i]) +
                  "      </dataarea>\n    </part>\n";
        }
        text += "  </software>\n";
      }
      return text + "</softwarelist>\n";
    case Format::kLogiqx:
      text =
          "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management "
          "Datafile//EN\" \"http://www.logiqx.com/Dats/datafile.dtd\">\n<datafile>\n";
      text += "  <header>\n    <name>" + Escaped(list) +
              "</name>\n    <description>a DAT</description>\n  </header>\n";
      for (const GameSpec& game : games) {
        text += "  <game name=\"" + Escaped(game.name) + "\">\n";
        text += "    <description>" + Escaped(game.description) + "</description>\n";
        for (const RomSpec& rom : game.roms) text += "    " + XmlRom(rom);
        text += "  </game>\n";
      }
      return text + "</datafile>\n";
    case Format::kClrMamePro:
      text = "clrmamepro (\n\tname \"" + list + "\"\n\tdescription \"a DAT\"\n)\n\n";
      for (const GameSpec& game : games) {
        text +=
            "game (\n\tname \"" + game.name + "\"\n\tdescription \"" + game.description + "\"\n";
        for (const RomSpec& rom : game.roms) {
          text += "\trom ( name \"" + rom.name + "\"";
          if (!rom.size.empty()) text += " size " + rom.size;
          if (!rom.crc.empty()) text += " crc " + rom.crc;
          if (!rom.md5.empty()) text += " md5 " + rom.md5;
          if (!rom.sha1.empty()) text += " sha1 " + rom.sha1;
          if (!rom.status.empty()) text += " flags " + rom.status;
          text += " )\n";
        }
        text += ")\n\n";
      }
      return text;
  }
  return text;
}

// The 1-based line of `text` that first holds `needle`.
uint64_t LineOf(const std::string& text, const std::string& needle) {
  // Only the first hit counts, so a needle must not occur earlier in the text than the field it
  // stands for.
  const size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << needle;
  uint64_t line = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}

size_t Count(const Index::Range& range) { return static_cast<size_t>(range.end - range.begin); }

// Reads the files into one index; fails the test on any error.
Index ReadAll(const std::vector<std::string>& paths) {
  // All the files go into the same Set, in the order given, and the Index is built once at the
  // end. A file that fails is reported but does not stop the others from being read.
  Set set;
  for (const std::string& path : paths) {
    Error error;
    EXPECT_TRUE(ReadDatFile(path, set, error))
        << path << " line " << error.line << ": " << error.detail;
  }
  // The Index takes over the Set's contents, so nothing may be read into the Set after this.
  return Index(std::move(set));
}

// What one file read gives: its index and its warnings; fails the test on an error.
struct ReadWithWarnings {
  Index index;
  std::vector<Error> warnings;
};

ReadWithWarnings ReadWarned(const std::string& path) {
  Set set;
  Error error;
  EXPECT_TRUE(ReadDatFile(path, set, error))
      << path << " line " << error.line << ": " << error.detail;
  std::vector<Error> warnings = set.TakeWarnings();
  return {Index(std::move(set)), std::move(warnings)};
}

// The reading's fault, or kNone.
Error ReadFault(const std::string& path) {
  Set set;
  Error error;
  // A file that reads without error fails the test here, and the caller then gets the Error as the
  // reader left it.
  EXPECT_FALSE(ReadDatFile(path, set, error)) << path;
  return error;
}

// --- The collection every format is tried on -------------------------------------------------

// A game of two disks (the second a bad dump), a game whose disk has no SHA-1, and two entries of
// the same size and CRC-32 that differ by their SHA-1 alone. Names in Japanese.
struct Collection {
  // The three disks differ in name and in number of tracks, so each has bytes and hashes of its
  // own.
  Bytes disk1 = Disk("DISK A", 3);
  Bytes disk2 = Disk("DISK B", 2);
  Bytes other = Disk("OTHER", 1);
  // Members are initialised in the order they are declared, so the hashes must stay below the
  // disks they are taken from.
  Hashes h1 = HashesOf(disk1);
  Hashes h2 = HashesOf(disk2);
  Hashes ho = HashesOf(other);
  // The bytes of this disk are not kept, as only its SHA-1 is used.
  Hashes decoy = HashesOf(Disk("DECOY", 4));

  std::vector<GameSpec> Games() const {
    return {
        {"ぎゃらくしー",
         "ギャラクシー・ウォーズ & 続編 (Japan)",
         {{"ギャラクシー (ディスク A).d88", std::to_string(h1.size), h1.crcText, h1.sha1Text, "",
           h1.md5Text},
          {"ギャラクシー (ディスク B).d88", std::to_string(h2.size), h2.crcText, h2.sha1Text,
           "baddump", ""}}},
        {"nosha",
         "SHA-1 のないゲーム",
         {{"その他.d88", std::to_string(ho.size), ho.crcText, "", "good", ""}}},
        // The decoy states disk A's size and CRC-32 with another disk's SHA-1.
        {"decoy",
         "偽物",
         {{"偽物.d88", std::to_string(h1.size), h1.crcText, decoy.sha1Text, "", ""}}},
    };
  }
};

// Holds no state; it only carries the format, which the tests read with GetParam.
class EveryFormat : public ::testing::TestWithParam<Format> {};

INSTANTIATE_TEST_SUITE_P(Dat, EveryFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& test) {
                           return std::string(TestName(test.param));
                         });

// Every rom is an entry with its list, game, description, name, size, hashes and status.
TEST_P(EveryFormat, ReadsEachRomWithItsGame) {
  ScratchDir dir;
  const Collection c;
  const std::string text = WriteDat(GetParam(), "PC-8801 ディスク", c.Games());
  const Index index = ReadAll({dir.Write("list.dat", Bytes(text.begin(), text.end()))});
  ASSERT_EQ(index.entries().size(), 4U);

  const Index::Range both = index.Find(c.h1.size, c.h1.crc32);
  ASSERT_EQ(Count(both), 2U) << "disk A and the decoy share size and CRC-32";
  const Entry& a = *both.begin;  // read first, so found first
  EXPECT_STREQ(index.Text(a.list), "PC-8801 ディスク");
  EXPECT_STREQ(index.Text(a.software), "ぎゃらくしー");
  EXPECT_STREQ(index.Text(a.description), "ギャラクシー・ウォーズ & 続編 (Japan)");
  EXPECT_STREQ(index.Text(a.rom), "ギャラクシー (ディスク A).d88");
  EXPECT_EQ(a.size, c.h1.size);
  EXPECT_EQ(a.crc32, c.h1.crc32);
  ASSERT_TRUE(Has(a, kHasSha1));
  EXPECT_EQ(std::string(a.sha1, a.sha1 + platform::kSha1Size),
            std::string(c.h1.sha1, c.h1.sha1 + platform::kSha1Size));
  ASSERT_TRUE(Has(a, kHasMd5));
  EXPECT_EQ(std::string(a.md5, a.md5 + platform::kMd5Size),
            std::string(c.h1.md5, c.h1.md5 + platform::kMd5Size));
  EXPECT_EQ(a.status, Status::kNone);
  EXPECT_EQ(a.line, LineOf(text, "(ディスク A)"));

  // Several roms of one game share its texts; the second is a bad dump.
  const Index::Range second = index.Find(c.h2.size, c.h2.crc32);
  ASSERT_EQ(Count(second), 1U);
  EXPECT_EQ(second.begin->software, a.software);
  EXPECT_EQ(second.begin->description, a.description);
  EXPECT_STREQ(index.Text(second.begin->rom), "ギャラクシー (ディスク B).d88");
  EXPECT_EQ(second.begin->status, Status::kBadDump);
  EXPECT_STREQ(StatusName(second.begin->status), "baddump");

  const Index::Range plain = index.Find(c.ho.size, c.ho.crc32);
  ASSERT_EQ(Count(plain), 1U);
  EXPECT_FALSE(Has(*plain.begin, kHasSha1));
  EXPECT_FALSE(Has(*plain.begin, kHasMd5));
  EXPECT_EQ(plain.begin->status, Status::kGood);
}

// Each list file read is summed up in the order read, and each entry knows its file.
TEST_P(EveryFormat, SumsUpEachListAndTiesEachEntryToIt) {
  ScratchDir dir;
  const Collection c;
  const std::vector<GameSpec> games = c.Games();
  const std::string first = WriteDat(GetParam(), "first", games);
  const std::vector<GameSpec> one(games.begin(), games.begin() + 1);
  const std::string second = WriteDat(GetParam(), "second", one);
  const std::string firstPath = dir.Write("first.dat", Bytes(first.begin(), first.end()));
  const std::string secondPath = dir.Write("second.dat", Bytes(second.begin(), second.end()));
  const Index index = ReadAll({firstPath, secondPath});
  ASSERT_EQ(index.lists().size(), 2U);
  EXPECT_EQ(index.lists()[0].file, firstPath);
  EXPECT_EQ(index.lists()[1].file, secondPath);
  EXPECT_EQ(index.lists()[0].entries + index.lists()[1].entries, index.entries().size());
  uint32_t inSecond = 0;
  for (const Entry& entry : index.entries()) {
    ASSERT_LT(entry.file, 2U);
    EXPECT_STREQ(index.Text(entry.list), index.lists()[entry.file].name.c_str());
    inSecond += entry.file == 1 ? 1 : 0;
  }
  EXPECT_EQ(inSecond, index.lists()[1].entries);
  EXPECT_GT(inSecond, 0U);
  EXPECT_EQ(index.lists()[0].skipped, 0U);
}

// What decides: the SHA-1 where the entry has one, the CRC-32 where it has none; nothing for a
// size or a CRC-32 that no entry states.
TEST_P(EveryFormat, MatchesBySha1WhereGivenAndByCrc32Otherwise) {
  ScratchDir dir;
  const Collection c;
  const std::string text = WriteDat(GetParam(), "list", c.Games());
  const Index index = ReadAll({dir.Write("list.dat", Bytes(text.begin(), text.end()))});

  struct Case {
    const char* label;
    uint64_t size;
    uint32_t crc32;
    const uint8_t* sha1;
    std::vector<std::pair<std::string, MatchedBy>> expected;  // rom name, decided by
  };
  const Case cases[] = {
      {"disk A: only the entry with its SHA-1",
       c.h1.size,
       c.h1.crc32,
       c.h1.sha1,
       {{"ギャラクシー (ディスク A).d88", MatchedBy::kSha1}}},
      {"the decoy's SHA-1 with disk A's CRC-32",
       c.h1.size,
       c.h1.crc32,
       c.decoy.sha1,
       {{"偽物.d88", MatchedBy::kSha1}}},
      {"no SHA-1 known: both by CRC-32",
       c.h1.size,
       c.h1.crc32,
       nullptr,
       {{"ギャラクシー (ディスク A).d88", MatchedBy::kCrc32}, {"偽物.d88", MatchedBy::kCrc32}}},
      {"an entry without SHA-1",
       c.ho.size,
       c.ho.crc32,
       c.ho.sha1,
       {{"その他.d88", MatchedBy::kCrc32}}},
      {"same CRC-32, other size", c.h1.size + 1, c.h1.crc32, c.h1.sha1, {}},
      {"same size, other CRC-32, no SHA-1 taken", c.h1.size, c.h1.crc32 ^ 1U, nullptr, {}},
      {"a SHA-1 no entry has", c.h1.size, c.h1.crc32, c.h2.sha1, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    std::vector<std::pair<std::string, MatchedBy>> got;
    for (const Match& match : index.Matches(test.size, test.crc32, test.sha1, nullptr)) {
      got.emplace_back(index.Text(match.entry->rom), match.by);
    }
    EXPECT_EQ(got, test.expected);
  }
  EXPECT_STREQ(MatchedByName(MatchedBy::kSha1), "sha1");
  EXPECT_STREQ(MatchedByName(MatchedBy::kCrc32), "crc32");
}

// The strongest hash the entry and the file both have decides: SHA-1, then MD5, then the size
// and CRC-32; an entry that states a size is never a file of another; an entry with a SHA-1 or
// an MD5 alone matches by it.
TEST_P(EveryFormat, MatchesByTheStrongestHashBothHave) {
  ScratchDir dir;
  const Hashes a = HashesOf(Disk("ONLY SHA1", 1));
  const Hashes b = HashesOf(Disk("ONLY MD5", 2));
  const Hashes c = HashesOf(Disk("MD5 CRC", 3));
  const Hashes d = HashesOf(Disk("SHA1 OVER MD5", 4));
  const Hashes e = HashesOf(Disk("SIZED MD5", 5));
  std::string upper = c.md5Text;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::vector<GameSpec> games = {
      {"a", "SHA-1 alone", {{"a.d88", "", "", a.sha1Text, "", ""}}},
      {"b", "MD5 alone", {{"b.d88", "", "", "", "", b.md5Text}}},
      // Its MD5 in capitals, as some DAT writers give it.
      {"c",
       "MD5 with size and CRC-32",
       {{"c.d88", std::to_string(c.size), c.crcText, "", "", upper}}},
      // Disk c's size and CRC-32 with another disk's MD5.
      {"c2", "MD5 decoy", {{"c2.d88", std::to_string(c.size), c.crcText, "", "", b.md5Text}}},
      // Disk d's SHA-1 with another disk's MD5: the SHA-1 decides.
      {"d", "SHA-1 over MD5", {{"d.d88", "", "", d.sha1Text, "", b.md5Text}}},
      // Disk e's MD5 with a size that is not disk e's.
      {"e",
       "MD5 with another size",
       {{"e.d88", std::to_string(e.size + 1), "", "", "", e.md5Text}}},
  };
  const std::string text = WriteDat(GetParam(), "list", games);
  const Index index = ReadAll({dir.Write("list.dat", Bytes(text.begin(), text.end()))});
  ASSERT_EQ(index.entries().size(), games.size());
  EXPECT_TRUE(index.AnyMd5());

  struct Case {
    const char* label;
    const Hashes& disk;
    bool sha1;
    bool md5;
    std::vector<std::pair<std::string, MatchedBy>> expected;  // rom name, decided by
  };
  const Case cases[] = {
      {"a SHA-1 alone", a, true, true, {{"a.d88", MatchedBy::kSha1}}},
      {"a SHA-1 alone, no SHA-1 taken", a, false, true, {}},
      {"an MD5 alone", b, true, true, {{"b.d88", MatchedBy::kMd5}}},
      {"MD5 over CRC-32: the decoy's MD5 differs", c, true, true, {{"c.d88", MatchedBy::kMd5}}},
      {"no MD5 taken: both by CRC-32",
       c,
       true,
       false,
       {{"c.d88", MatchedBy::kCrc32}, {"c2.d88", MatchedBy::kCrc32}}},
      {"SHA-1 over a differing MD5", d, true, true, {{"d.d88", MatchedBy::kSha1}}},
      {"an MD5 of another size", e, true, true, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    std::vector<std::pair<std::string, MatchedBy>> got;
    for (const Match& match :
         index.Matches(test.disk.size, test.disk.crc32, test.sha1 ? test.disk.sha1 : nullptr,
                       test.md5 ? test.disk.md5 : nullptr)) {
      got.emplace_back(index.Text(match.entry->rom), match.by);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, test.expected);
  }
  EXPECT_STREQ(MatchedByName(MatchedBy::kMd5), "md5");
}

// A malformed field leaves its entry out, named by its file and line in a warning and counted;
// the rest of the list is kept.
TEST_P(EveryFormat, MalformedFieldLeavesOutItsEntryAlone) {
  const Collection c;
  struct Case {
    const char* label;
    Fault fault;
    const char* bad;
    void (*spoil)(RomSpec&, const std::string&);
  };
  const Case cases[] = {
      {"CRC-32 of 9 digits", Fault::kBadCrc32, "01234ABCD",
       [](RomSpec& rom, const std::string& bad) { rom.crc = bad; }},
      {"CRC-32 with a non-digit", Fault::kBadCrc32, "1234ABCG",
       [](RomSpec& rom, const std::string& bad) { rom.crc = bad; }},
      {"SHA-1 of 39 digits", Fault::kBadSha1, "0123456789abcdef0123456789abcdef0123456",
       [](RomSpec& rom, const std::string& bad) { rom.sha1 = bad; }},
      {"SHA-1 of 41 digits", Fault::kBadSha1, "0123456789abcdef0123456789abcdef012345678",
       [](RomSpec& rom, const std::string& bad) { rom.sha1 = bad; }},
      {"MD5 of 31 digits", Fault::kBadMd5, "0123456789abcdef0123456789abcde",
       [](RomSpec& rom, const std::string& bad) { rom.md5 = bad; }},
      {"MD5 with a non-digit", Fault::kBadMd5, "0123456789abcdef0123456789abcdeg",
       [](RomSpec& rom, const std::string& bad) { rom.md5 = bad; }},
      {"size not a number", Fault::kBadSize, "12x4",
       [](RomSpec& rom, const std::string& bad) { rom.size = bad; }},
      {"size with digit groups", Fault::kBadSize, "32,524,164",
       [](RomSpec& rom, const std::string& bad) { rom.size = bad; }},
      {"size past 64 bits", Fault::kBadSize, "18446744073709551616",
       [](RomSpec& rom, const std::string& bad) { rom.size = bad; }},
      {"hexadecimal size past 64 bits", Fault::kBadSize, "0x10000000000000000",
       [](RomSpec& rom, const std::string& bad) { rom.size = bad; }},
      {"octal size with an 8", Fault::kBadSize, "0718",
       [](RomSpec& rom, const std::string& bad) { rom.size = bad; }},
      {"hexadecimal size without a digit", Fault::kBadSize, "0x",
       [](RomSpec& rom, const std::string& bad) { rom.size = bad; }},
      {"unknown status", Fault::kBadStatus, "dubious",
       [](RomSpec& rom, const std::string& bad) { rom.status = bad; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ScratchDir dir;
    std::vector<GameSpec> games = c.Games();
    test.spoil(games[1].roms[0], test.bad);
    const std::string text = WriteDat(GetParam(), "list", games);
    const std::string path = dir.Write("ディスク.dat", Bytes(text.begin(), text.end()));
    const ReadWithWarnings read = ReadWarned(path);
    ASSERT_EQ(read.warnings.size(), 1U);
    const Error& warning = read.warnings[0];
    EXPECT_EQ(warning.fault, test.fault);
    EXPECT_EQ(warning.file, path);
    EXPECT_EQ(warning.line, LineOf(text, test.bad));
    EXPECT_EQ(warning.detail, test.bad);
    ASSERT_EQ(read.index.lists().size(), 1U);
    EXPECT_EQ(read.index.lists()[0].entries, 3U);
    EXPECT_EQ(read.index.lists()[0].skipped, 1U);
    EXPECT_EQ(Count(read.index.Find(c.h1.size, c.h1.crc32)), 2U) << "the other games are kept";
  }
}

// A size given as an empty text (Logiqx's size="", clrmamepro's size "") is a malformed field
// like any other: its entry is left out and named, never matched as a size of 0 or none.
TEST_P(EveryFormat, AnEmptySizeLeavesOutItsEntry) {
  const Collection c;
  ScratchDir dir;
  std::vector<GameSpec> games = c.Games();
  games[1].roms[0].size = "EMPTY";
  std::string text = WriteDat(GetParam(), "list", games);
  const bool xml = GetParam() != Format::kClrMamePro;
  const std::string written = xml ? "size=\"EMPTY\"" : "size EMPTY";
  const std::string empty = xml ? "size=\"\"" : "size \"\"";
  for (size_t at = text.find(written); at != std::string::npos; at = text.find(written)) {
    text.replace(at, written.size(), empty);
  }
  const std::string path = dir.Write("list.dat", Bytes(text.begin(), text.end()));
  const ReadWithWarnings read = ReadWarned(path);
  ASSERT_EQ(read.warnings.size(), 1U);
  EXPECT_EQ(read.warnings[0].fault, Fault::kBadSize);
  EXPECT_EQ(read.warnings[0].line, LineOf(text, empty));
  EXPECT_EQ(read.warnings[0].detail, "");
  ASSERT_EQ(read.index.lists().size(), 1U);
  EXPECT_EQ(read.index.lists()[0].entries, 3U);
  EXPECT_EQ(read.index.lists()[0].skipped, 1U);
  EXPECT_EQ(Count(read.index.Find(c.h1.size, c.h1.crc32)), 2U) << "the other games are kept";
}

// Sizes as C's strtol(text, nullptr, 0) reads them, CRC-32s without their leading zeros and
// hashes in either case: each read as the number it is.
TEST_P(EveryFormat, ReadsNumbersAsCatalogsWriteThem) {
  struct Case {
    const char* label;
    const char* size;
    const char* crc;
    uint64_t wantSize;
    uint32_t wantCrc;
  };
  const Case cases[] = {
      {"hexadecimal size", "0x13dbfc", "0611E83F", 0x13dbfc, 0x0611e83f},
      {"hexadecimal size in capitals", "0X13DBFC", "0611e83f", 0x13dbfc, 0x0611e83f},
      {"octal size", "0777", "0611e83f", 0777, 0x0611e83f},
      {"a zero size", "0", "0", 0, 0},
      {"CRC-32 of 7 digits", "327680", "611E83F", 327680, 0x0611e83f},
      {"CRC-32 of 1 digit", "327680", "a", 327680, 0xa},
      {"largest size", "18446744073709551615", "ffffffff", UINT64_MAX, 0xffffffff},
      {"largest hexadecimal size", "0xFFFFFFFFFFFFFFFF", "1", UINT64_MAX, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ScratchDir dir;
    const std::vector<GameSpec> games = {{"g", "G", {{"g.d88", test.size, test.crc, "", "", ""}}}};
    const std::string text = WriteDat(GetParam(), "list", games);
    const ReadWithWarnings read =
        ReadWarned(dir.Write("list.dat", Bytes(text.begin(), text.end())));
    EXPECT_TRUE(read.warnings.empty());
    EXPECT_EQ(Count(read.index.Find(test.wantSize, test.wantCrc)), 1U);
  }
}

// An entry with no size and CRC-32 together, no SHA-1 and no MD5 is kept but can never match:
// counted.
TEST_P(EveryFormat, CountsTheEntriesThatCanNeverMatch) {
  const std::string sha1 = "0123456789ABCDEF0123456789abcdef01234567";
  const std::string md5 = "0123456789ABCDEF0123456789abcdef";
  const std::vector<GameSpec> games = {
      {"whole", "", {{"whole.d88", "7", "0000abcd", "", "", ""}}},
      {"sha1", "", {{"sha1.d88", "", "", sha1, "", ""}}},
      {"md5", "", {{"md5.d88", "", "", "", "", md5}}},
      {"size", "", {{"size.d88", "7", "", "", "", ""}}},
      {"crc", "", {{"crc.d88", "", "0000abcd", "", "", ""}}},
      {"name", "", {{"name.d88", "", "", "", "", ""}}},
  };
  ScratchDir dir;
  const std::string text = WriteDat(GetParam(), "list", games);
  const ReadWithWarnings read = ReadWarned(dir.Write("list.dat", Bytes(text.begin(), text.end())));
  EXPECT_TRUE(read.warnings.empty());
  ASSERT_EQ(read.index.lists().size(), 1U);
  EXPECT_EQ(read.index.lists()[0].entries, 6U);
  EXPECT_EQ(read.index.lists()[0].skipped, 0U);
  EXPECT_EQ(read.index.lists()[0].neverMatch, 3U);
}

// A byte-order mark before any format hides nothing: the list keeps its name and its entries.
TEST_P(EveryFormat, ReadsPastAByteOrderMark) {
  ScratchDir dir;
  const Collection c;
  const std::string text = "\xEF\xBB\xBF" + WriteDat(GetParam(), "名前", c.Games());
  const ReadWithWarnings read = ReadWarned(dir.Write("list.dat", Bytes(text.begin(), text.end())));
  EXPECT_TRUE(read.warnings.empty());
  ASSERT_EQ(read.index.lists().size(), 1U);
  EXPECT_EQ(read.index.lists()[0].name, "名前");
  EXPECT_EQ(read.index.entries().size(), 4U);
}

// A DAT in an archive, as the big sets ship them, reads as the same DAT would by itself, named
// by the archive and the member.
TEST_P(EveryFormat, ReadsItInsideAnArchive) {
  const Collection c;
  const std::string text = WriteDat(GetParam(), "名前", c.Games());
  const Bytes dat(text.begin(), text.end());
  const std::string member = GetParam() == Format::kClrMamePro ? "List.DAT" : "list.xml";
  const struct {
    const char* label;
    const char* file;
    Bytes bytes;
    std::string listFile;  // after the archive's path
  } archives[] = {
      {"zip", "set.zip",
       d88test::BuildZip({{"readme.txt", Bytes{'h', 'i'}}, {member, dat}, {"dir/", Bytes{}, 0}}),
       "/" + member},
      {"stored zip", "set.zip", d88test::BuildZip({{member, dat, 0}}), "/" + member},
      {"gzip", "set.dat.gz", d88test::Gzip(dat), ""},
      {"LZH", "set.lzh", d88test::BuildLzh({{member, dat, "-lh5-", 1}}), "/" + member},
  };
  for (const auto& archive : archives) {
    SCOPED_TRACE(archive.label);
    ScratchDir dir;
    const std::string path = dir.Write(archive.file, archive.bytes);
    const ReadWithWarnings read = ReadWarned(path);
    EXPECT_TRUE(read.warnings.empty());
    ASSERT_EQ(read.index.lists().size(), 1U);
    EXPECT_EQ(read.index.lists()[0].name, "名前");
    EXPECT_EQ(read.index.lists()[0].file, path + archive.listFile);
    EXPECT_EQ(read.index.entries().size(), 4U);
    EXPECT_EQ(Count(read.index.Find(c.h1.size, c.h1.crc32)), 2U);
  }
}

// Each DAT of an archive is a list of its own, its warnings named by the archive and the member;
// an archive with no DAT, or one that breaks, cannot be used.
TEST(DatFile, EachDatOfAnArchiveIsAListOfItsOwn) {
  const std::string first = "game ( name a rom ( name a size 1 crc 1 ) )\n";
  const std::string second =
      "<datafile>\n<game name=\"b\"><rom name=\"b\" size=\"2\" crc=\"2\"/>\n"
      "<rom name=\"bad\" size=\"x\" crc=\"3\"/></game></datafile>\n";
  ScratchDir dir;
  const std::string path =
      dir.Write("two.zip", d88test::BuildZip({{"one.dat", Bytes(first.begin(), first.end())},
                                              {"two.xml", Bytes(second.begin(), second.end())}}));
  const ReadWithWarnings read = ReadWarned(path);
  ASSERT_EQ(read.index.lists().size(), 2U);
  EXPECT_EQ(read.index.lists()[0].file, path + "/one.dat");
  EXPECT_EQ(read.index.lists()[0].name, "one");
  EXPECT_EQ(read.index.lists()[1].file, path + "/two.xml");
  EXPECT_EQ(read.index.lists()[1].skipped, 1U);
  ASSERT_EQ(read.warnings.size(), 1U);
  EXPECT_EQ(read.warnings[0].file, path + "/two.xml");
  EXPECT_EQ(read.warnings[0].line, 3U);
  EXPECT_EQ(Count(read.index.Find(1, 1)), 1U);
  EXPECT_EQ(Count(read.index.Find(2, 2)), 1U);

  d88test::ZipMember broken{"one.dat", Bytes(first.begin(), first.end())};
  broken.crcFlip = 1;
  const struct {
    const char* label;
    Bytes zip;
    Fault fault;
    std::string file;  // after the archive's path
  } refused[] = {
      {"no DAT in it", d88test::BuildZip({{"readme.txt", Bytes{'h', 'i'}}}), Fault::kNoDatInArchive,
       ""},
      {"a DAT whose CRC fails", d88test::BuildZip({broken}), Fault::kBadArchive, "/one.dat"},
      {"cut short", Bytes{'P', 'K', 3, 4, 20, 0}, Fault::kBadArchive, ""},
  };
  for (const auto& test : refused) {
    SCOPED_TRACE(test.label);
    const std::string zip = dir.Write("refused.zip", test.zip);
    const Error error = ReadFault(zip);
    EXPECT_EQ(error.fault, test.fault);
    EXPECT_EQ(error.file, zip + test.file);
  }
}

// A list read within a limit: `head`, blanks and `tail`, `size` bytes in all.
Bytes PaddedTo(const std::string& head, size_t size, const std::string& tail = "") {
  Bytes bytes(head.begin(), head.end());
  bytes.resize(size - tail.size(), ' ');
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// A list of exactly the limit is read; one byte more, whatever holds it, and it is refused with
// the limit, named as the list is (a packed one by its archive and member).
TEST(DatFile, AListPastItsLimitIsRefusedWithTheLimit) {
  constexpr int64_t kLimit = 200000;  // three of the pieces a list is read in, and some
  const auto size = static_cast<size_t>(kLimit);
  const std::string clr = "game ( name a rom ( name a size 1 crc 1 ) )\n";
  // The blanks stand inside the root: a parser may stop reading once it closes.
  const std::string xml =
      "<datafile><game name=\"a\"><rom name=\"a\" size=\"1\" crc=\"1\"/></game>";
  const std::string end = "</datafile>\n";
  const struct {
    const char* label;
    const char* file;
    Bytes bytes;
    bool read;
    std::string listFile;  // after the file's path
  } cases[] = {
      {"clrmamepro at the limit", "a.dat", PaddedTo(clr, size), true, ""},
      {"clrmamepro past it", "a.dat", PaddedTo(clr, size + 1), false, ""},
      {"XML at the limit", "a.xml", PaddedTo(xml, size, end), true, ""},
      {"XML past it", "a.xml", PaddedTo(xml, size + 1, end), false, ""},
      {"blanks past it", "a.dat", PaddedTo("", size + 1), false, ""},
      {"zip at the limit", "a.zip", d88test::BuildZip({{"a.dat", PaddedTo(clr, size)}}), true,
       "/a.dat"},
      {"zip past it", "a.zip", d88test::BuildZip({{"a.dat", PaddedTo(clr, size + 1)}}), false,
       "/a.dat"},
      {"zip of XML past it", "a.zip", d88test::BuildZip({{"a.xml", PaddedTo(xml, size + 1, end)}}),
       false, "/a.xml"},
      {"gzip at the limit", "a.dat.gz", d88test::Gzip(PaddedTo(xml, size, end)), true, ""},
      {"gzip past it", "a.dat.gz", d88test::Gzip(PaddedTo(xml, size + 1, end)), false, ""},
      {"LZH past it", "a.lzh", d88test::BuildLzh({{"a.dat", PaddedTo(clr, size + 1), "-lh5-", 1}}),
       false, "/a.dat"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    ScratchDir dir;
    const std::string path = dir.Write(test.file, test.bytes);
    Set set;
    Error error;
    EXPECT_EQ(ReadDatFile(path, set, error, kLimit), test.read) << error.detail;
    if (test.read) {
      EXPECT_EQ(set.entries().size(), 1U);
      continue;
    }
    EXPECT_EQ(error.fault, Fault::kPastLimit);
    EXPECT_EQ(error.file, path + test.listFile);
    EXPECT_EQ(error.line, 0U);
    EXPECT_EQ(error.detail, std::to_string(kLimit));
  }
}

#ifndef _WIN32
// A source that never ends, a device or a pipe fed forever, is refused at the limit.
TEST(DatFile, ASourceThatNeverEndsIsRefusedAtTheLimit) {
  constexpr int64_t kLimit = 1 << 20;
  ScratchDir dir;
  const std::string fifo = dir.File("endless.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer ends when the reading closes its end.
  const std::string writer = "yes > '" + fifo + "' 2>/dev/null &";
  ASSERT_EQ(std::system(writer.c_str()), 0);
  for (const std::string& path : {std::string("/dev/zero"), fifo}) {
    SCOPED_TRACE(path);
    Set set;
    Error error;
    EXPECT_FALSE(ReadDatFile(path, set, error, kLimit));
    EXPECT_EQ(error.fault, Fault::kPastLimit);
    EXPECT_EQ(error.file, path);
    EXPECT_EQ(error.detail, std::to_string(kLimit));
  }
}
#endif

#ifndef _WIN32
// A list through a pipe reads as the file it comes from: every format, a byte-order mark, and
// lists longer than one piece of the reading, whose start cannot be read twice.
TEST(DatFile, AListThroughAPipeReadsAsItsFile) {
  std::vector<GameSpec> games;
  for (int i = 0; i < 2000; ++i) {
    games.push_back({"game" + std::to_string(i),
                     "Game " + std::to_string(i),
                     {{"game" + std::to_string(i) + ".d88", std::to_string(1000 + i), "0000abcd",
                       "", "", ""}}});
  }
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"clrmamepro", WriteDat(Format::kClrMamePro, "list", games)},
      {"Logiqx", WriteDat(Format::kLogiqx, "list", games)},
      {"software list with a BOM", "\xEF\xBB\xBF" + WriteDat(Format::kSoftwareList, "list", games)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    ScratchDir dir;
    const std::string path = dir.Write("list.dat", Bytes(test.text.begin(), test.text.end()));
    const std::string fifo = dir.File("fifo.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string writer = "cat '" + path + "' > '" + fifo + "' &";
    ASSERT_EQ(std::system(writer.c_str()), 0);
    Set piped;
    Error error;
    ASSERT_TRUE(ReadDatFile(fifo, piped, error)) << error.detail;
    Set whole;
    ASSERT_TRUE(ReadDatFile(path, whole, error)) << error.detail;
    ASSERT_EQ(piped.entries().size(), games.size());
    for (size_t i = 0; i < games.size(); ++i) {
      EXPECT_EQ(piped.entries()[i].size, whole.entries()[i].size);
      EXPECT_EQ(piped.entries()[i].crc32, whole.entries()[i].crc32);
    }
  }
}
#endif

// A file that gives no entry is used, and warned about: no disk can match it.
TEST(DatFile, AListWithNoEntryIsWarnedAbout) {
  const char* const texts[] = {
      "",
      "\n\n",
      "clrmamepro ( name empty )\n",
      "<softwarelist name=\"empty\"/>\n",
      "<datafile><header><name>empty</name></header></datafile>",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ScratchDir dir;
    const std::string path = dir.Write("empty.dat", Bytes(text, text + std::strlen(text)));
    const ReadWithWarnings read = ReadWarned(path);
    ASSERT_EQ(read.warnings.size(), 1U);
    EXPECT_EQ(read.warnings[0].fault, Fault::kNoEntries);
    EXPECT_EQ(read.warnings[0].file, path);
    EXPECT_EQ(read.warnings[0].line, 0U);
    EXPECT_EQ(read.index.lists().size(), 1U);
  }
}

// --- What one format alone has ------------------------------------------------------------------

// Entities, character references, comments, CDATA and an inline document type, as software
// lists carry them; a rom without a name continues the one before and makes no entry.
TEST(XmlDat, ReplacesEntitiesAndSkipsCommentsAndTheDocumentType) {
  ScratchDir dir;
  // Begins with a UTF-8 byte order mark, which must not hinder recognising the file as XML. The
  // description mixes hexadecimal and decimal references, an entity, CDATA and plain text, and all
  // the pieces have to be joined in order into one string.
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE softwarelist [\n"
      "<!ELEMENT softwarelist (software+)>\n"
      "<!ATTLIST softwarelist name CDATA #REQUIRED>\n"
      "]>\n"
      "<!-- a comment <software name=\"hidden\"> -->\n"
      "<softwarelist name=\"pc8801_flop\">\n"
      "  <software name=\"a&amp;b\">\n"
      "    <description>&#x30B2;&#x30FC;&#12512; &amp; <![CDATA[<more>]]> 続</description>\n"
      "    <!-- <rom name=\"commented.d88\" size=\"1\" crc=\"00000000\"/> -->\n"
      "    <part name=\"flop1\" interface=\"floppy_5_25\"><dataarea name=\"flop\" size=\"10\">\n"
      "      <rom name=\"&#x30B2;&lt;1&gt;.d88\" size=\"10\" crc=\"0000ABCD\"/>\n"
      "      <rom size=\"10\" offset=\"10\" loadflag=\"continue\"/>\n"
      "    </dataarea></part>\n"
      "  </software>\n"
      "</softwarelist>\n";
  const Index index = ReadAll({dir.Write("list.xml", Bytes(text.begin(), text.end()))});
  // The software and the rom inside comments make no entry, and neither does the nameless rom with
  // loadflag "continue".
  ASSERT_EQ(index.entries().size(), 1U);
  const Entry& entry = index.entries()[0];
  EXPECT_STREQ(index.Text(entry.list), "pc8801_flop");
  EXPECT_STREQ(index.Text(entry.software), "a&b");
  EXPECT_STREQ(index.Text(entry.description), "ゲーム & <more> 続");
  EXPECT_STREQ(index.Text(entry.rom), "ゲ<1>.d88");
  EXPECT_EQ(entry.crc32, 0xABCDU);
  // The needle is the name as written in the file, with its references, because LineOf searches
  // the source text and not the decoded name.
  EXPECT_EQ(entry.line, LineOf(text, "&#x30B2;&lt;1"));
}

// `machine` elements, as newer Logiqx DATs write them; a file that names no list is named after
// itself; entries of several files share one index, in the order read.
TEST(XmlDat, ReadsMachinesAndNamesAnUnnamedListAfterItsFile) {
  ScratchDir dir;
  const std::string first =
      "<datafile><machine name=\"m\"><description>機械</description>"
      "<rom name=\"m.d88\" size=\"5\" crc=\"00000005\" status=\"verified\"/>"
      "<disk name=\"hd\" sha1=\"0123456789abcdef0123456789abcdef01234567\"/>"
      "</machine></datafile>";
  // This header gives a version but no name, so the list has to be named after its file here too.
  const std::string second =
      "clrmamepro ( version 1 )\nmachine ( name n rom ( name n.d88 size 5 crc 00000005 ) )\n";
  const Index index = ReadAll({dir.Write("東芝 (2024).xml", Bytes(first.begin(), first.end())),
                               dir.Write("second.dat", Bytes(second.begin(), second.end()))});
  // Both files state size 5 and CRC-32 5, so one lookup returns an entry from each, and their
  // order shows which file was read first.
  const Index::Range found = index.Find(5, 5);
  ASSERT_EQ(Count(found), 2U);
  // Only the extension goes: "東芝 (2024).xml" gives "東芝 (2024)", with its space and parentheses
  // kept.
  EXPECT_STREQ(index.Text(found.begin[0].list), "東芝 (2024)");
  EXPECT_STREQ(index.Text(found.begin[0].description), "機械");
  EXPECT_EQ(found.begin[0].status, Status::kVerified);
  EXPECT_STREQ(index.Text(found.begin[1].list), "second");
  EXPECT_STREQ(index.Text(found.begin[1].rom), "n.d88");
}

// XML that is not well formed, or no DAT at all, names its line and the parser's message.
TEST(XmlDat, UnreadableXmlNamesItsLine) {
  struct Case {
    const char* label;
    std::string text;
    Fault fault;
    uint64_t line;
  };
  const Case cases[] = {
      {"unclosed element", "<datafile>\n<game name=\"g\">\n<rom name=\"r\"/>\n</datafile>\n",
       Fault::kXml, 4},
      {"undefined entity", "<datafile>\n\n<game name=\"&nope;\"/>\n</datafile>\n", Fault::kXml, 3},
      {"another root", "<?xml version=\"1.0\"?>\n\n<html><body/></html>\n", Fault::kNotADat, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ScratchDir dir;
    const std::string path = dir.Write("bad.xml", Bytes(test.text.begin(), test.text.end()));
    const Error error = ReadFault(path);
    EXPECT_EQ(error.fault, test.fault);
    EXPECT_EQ(error.file, path);
    EXPECT_EQ(error.line, test.line);
    // The wording belongs to the XML parser, so the test asks only that there is some.
    EXPECT_FALSE(error.detail.empty());
  }
}

// A software list shaped as an emulator's hash folder has them (an inline document type,
// comments between and inside entries, Japanese text, a CDATA section, a processing
// instruction), its entries after `pad` spaces.
std::string ShapedList(size_t pad, int entries) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist [\n"
      "<!ELEMENT softwarelist (software+)>\n]>\n"
      "<softwarelist name=\"c64_flop\" description=\"Commodore 64 diskettes\">\n" +
      std::string(pad, ' ');
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "\t<software name=\"s" + n + "\">\n\t\t<!-- Flippy disk, side " + n +
            " -->\n\t\t<description>ゲーム " + n +
            "</description>\n\t\t<year>1985</year>\n\t\t<publisher><![CDATA[P & Q]]></publisher>\n"
            "\t\t<?note side " +
            n +
            "?>\n\t\t<part name=\"flop1\" interface=\"floppy_5_25\">\n"
            "\t\t\t<dataarea name=\"flop\" size=\"174848\">\n\t\t\t\t<rom name=\"s" +
            n + ".d64\" size=\"174848\" crc=\"0000" + std::to_string(1000 + i) +
            "\" sha1=\"0123456789abcdef0123456789abcdef01234567\"/>\n"
            "\t\t\t</dataarea>\n\t\t</part>\n\t</software>\n\t<!-- -->\n";
  }
  return text + "</softwarelist>\n";
}

// A parser reads a file in pieces; whatever byte of an entry falls on a piece's edge, every entry
// reads whole (on Windows, XmlLite is handed pieces that keep a comment's, a section's and a
// character's bytes together). The spaces before the first entry move each byte of an entry
// over the edges in turn.
TEST(XmlDat, ReadsAListWhereverItsEntriesMeetTheEdgesOfThePiecesReadIn) {
  constexpr int kEntries = 64;
  // The longest entry is the last.
  const size_t entryLength = ShapedList(0, kEntries).size() - ShapedList(0, kEntries - 1).size();
  ScratchDir dir;
  for (size_t pad = 0; pad <= entryLength; ++pad) {
    SCOPED_TRACE(pad);
    const std::string text = ShapedList(pad, kEntries);
    const Index index = ReadAll({dir.Write("c64_flop.xml", Bytes(text.begin(), text.end()))});
    ASSERT_EQ(index.entries().size(), static_cast<size_t>(kEntries));
    for (int i = 0; i < kEntries; ++i) {
      const Entry& entry = index.entries()[static_cast<size_t>(i)];
      const std::string n = std::to_string(i);
      ASSERT_EQ(index.Text(entry.description), "ゲーム " + n);
      ASSERT_EQ(index.Text(entry.rom), "s" + n + ".d64");
      ASSERT_EQ(entry.crc32, 0x1000U + static_cast<uint32_t>(i / 10 * 16 + i % 10));
      ASSERT_EQ(entry.line, LineOf(text, "s" + n + ".d64"));
    }
  }
}

// Elements nested as deep as a list may go are read; one level deeper, and the list is refused
// at the line of the element too deep, before the parser holds more of them open.
TEST(XmlDat, ElementsNestedPastTheDeepestAListGoesAreRefused) {
  constexpr int kDeepest = 64;
  ScratchDir dir;
  for (const int depth : {kDeepest, kDeepest + 1}) {
    SCOPED_TRACE(depth);
    std::string text = "<datafile>\n";
    for (int i = 1; i < depth; ++i) text += "<x>\n";
    for (int i = 1; i < depth; ++i) text += "</x>\n";
    text += "</datafile>\n";
    const std::string path = dir.Write("deep.xml", Bytes(text.begin(), text.end()));
    if (depth == kDeepest) {
      EXPECT_EQ(ReadWarned(path).warnings.size(), 1U);
      continue;
    }
    const Error error = ReadFault(path);
    EXPECT_EQ(error.fault, Fault::kTooDeep);
    EXPECT_EQ(error.line, static_cast<uint64_t>(depth));
    EXPECT_EQ(error.detail, std::to_string(kDeepest));
  }
}

// Which of the two ways a parser refuses a document: the parser's own message, or (XmlLite of
// wine) standing still at the end of what it cannot close. Either names the line.
bool IsXmlRefusal(Fault fault) { return fault == Fault::kXml || fault == Fault::kXmlStalled; }

// A list that ends inside a comment, a CDATA section, a processing instruction, text or a tag is
// refused, and the reading ends.
TEST(XmlDat, AListCutShortIsRefusedAtItsLastLine) {
  const std::string head = "<softwarelist name=\"l\">\n<software name=\"a\">\n";
  const char* const ends[] = {
      "<!-- Flippy disk",    "<!-- Flippy disk -",
      "<!-- Flippy disk --", "<![CDATA[P & Q",
      "<![CDATA[P & Q]]",    "<?note side",
      "<?note side ?",       "<description>Game",
      "<description>&amp",   "<rom name=\"x\" size=\"1\"",
      "<rom name=\"x",
  };
  ScratchDir dir;
  for (const char* end : ends) {
    SCOPED_TRACE(end);
    const std::string text = head + end;
    const Error error = ReadFault(dir.Write("cut.xml", Bytes(text.begin(), text.end())));
    EXPECT_TRUE(IsXmlRefusal(error.fault)) << static_cast<int>(error.fault);
    // A parser names the line it stopped at; one that stands still, the line of the node it
    // repeats, which may be the element the cut one stands in.
    if (error.fault == Fault::kXmlStalled) {
      EXPECT_TRUE(error.line == 2 || error.line == 3) << error.line;
    } else {
      EXPECT_EQ(error.line, 3U);
    }
  }
}

// The DAT fuzz target's XML seeds read alike through every system's parser.
TEST(XmlDat, FuzzSeedsReadAlikeOnEverySystem) {
  struct Outcome {
    const char* seed;
    Fault fault;
    uint64_t line;
    size_t entries;
    size_t leftOut;
  };
  const Outcome outcomes[] = {
      {"softwarelist", Fault::kNone, 0, 1, 0},
      {"logiqx", Fault::kNone, 0, 1, 1},
      {"cut-xml", Fault::kXml, 1, 0, 0},
      {"crossing-list", Fault::kNone, 0, 48, 0},
  };
  const std::vector<d88seeds::XmlSeed> seeds = d88seeds::XmlSeeds();
  ASSERT_EQ(seeds.size(), std::size(outcomes));
  ScratchDir dir;
  for (size_t i = 0; i < seeds.size(); ++i) {
    SCOPED_TRACE(seeds[i].name);
    ASSERT_STREQ(seeds[i].name, outcomes[i].seed);
    const std::string path =
        dir.Write(seeds[i].name, Bytes(seeds[i].text.begin(), seeds[i].text.end()));
    Set set;
    Error error;
    const bool read = ReadDatFile(path, set, error);
    EXPECT_EQ(read, outcomes[i].fault == Fault::kNone);
    if (outcomes[i].fault == Fault::kXml) {
      EXPECT_TRUE(IsXmlRefusal(error.fault)) << static_cast<int>(error.fault);
    } else {
      EXPECT_EQ(error.fault, outcomes[i].fault);
    }
    EXPECT_EQ(error.line, outcomes[i].line);
    if (read) {
      const std::vector<Error> warnings = set.TakeWarnings();
      EXPECT_EQ(warnings.size(), outcomes[i].leftOut);
      for (const Error& warning : warnings) EXPECT_EQ(warning.fault, Fault::kBadCrc32);
      EXPECT_EQ(Index(std::move(set)).entries().size(), outcomes[i].entries);
    }
  }
}

// Comments, tabs, line ends of either kind, no space around parentheses, skipped blocks of
// every depth and a `resource` block.
TEST(ClrMamePro, ReadsCommentsOddSpacingAndSkipsUnknownBlocks) {
  ScratchDir dir;
  // Parentheses and `//` inside quotes are text, not structure: the "(" in the emulator block must
  // not add a level. A closing quote or parenthesis ends a token without a space, as in
  // `"一.d88"size` and `)rom (`.
  const std::string text =
      "// made by hand\r\n"
      "clrmamepro(name \"手作り\" // the list\r\n"
      "  description\t\"x ( y )\")\r\n"
      "emulator ( name e nested ( deeper ( \"(\" ) ) )\n"
      "game(\n"
      "\tname\t\"ゲーム 1\"  cloneof base\n"
      "\tdescription \"ゲーム // not a comment\"\n"
      "\tsample ( name s )\n"
      "\trom(name \"一.d88\"size 7 crc 0000abcd sha1 "
      "0123456789ABCDEF0123456789ABCDEF01234567 )rom ( name 二.d88 size 7 crc 0000ABCE )\n"
      "\tdisk ( name hd sha1 0123456789abcdef0123456789abcdef01234567 )\n"
      ")\n"
      "resource ( name bios rom ( name bios.rom size 8 crc 00000001 status nodump ) )\n";
  const Index index = ReadAll({dir.Write("hand.dat", Bytes(text.begin(), text.end()))});
  // The two roms of the game and the one in `resource`. The emulator, sample and disk blocks make
  // no entries.
  ASSERT_EQ(index.entries().size(), 3U);
  const Index::Range one = index.Find(7, 0xABCD);
  ASSERT_EQ(Count(one), 1U);
  EXPECT_STREQ(index.Text(one.begin->list), "手作り");
  EXPECT_STREQ(index.Text(one.begin->software), "ゲーム 1");
  EXPECT_STREQ(index.Text(one.begin->description), "ゲーム // not a comment");
  EXPECT_STREQ(index.Text(one.begin->rom), "一.d88");
  EXPECT_TRUE(Has(*one.begin, kHasSha1));
  // LineOf counts '\n' alone, so the reader must count a "\r\n" pair as one line end to agree with
  // it.
  EXPECT_EQ(one.begin->line, LineOf(text, "一.d88"));
  const Index::Range two = index.Find(7, 0xABCE);
  ASSERT_EQ(Count(two), 1U);
  EXPECT_STREQ(index.Text(two.begin->rom), "二.d88");
  const Index::Range bios = index.Find(8, 1);
  ASSERT_EQ(Count(bios), 1U);
  // A `resource` block is read as a game is, its name becoming the entry's software.
  EXPECT_STREQ(index.Text(bios.begin->software), "bios");
  EXPECT_EQ(bios.begin->status, Status::kNoDump);
}

// Broken structure outside any game leaves nothing sure to read on from: the file is refused
// at the line at fault.
TEST(ClrMamePro, BrokenStructureOutsideAGameNamesItsLine) {
  struct Case {
    const char* label;
    std::string text;
    Fault fault;
    uint64_t line;
  };
  const Case cases[] = {
      {"skipped block never closed", "emulator (\n( (\n)\n", Fault::kUnclosedBlock, 1},
      {"a ')' closing nothing", "game ( name g )\n)\n", Fault::kStrayParenthesis, 2},
      {"a key at the end", "game ( name g )\nclrmamepro", Fault::kMissingValue, 2},
      {"a string to the line's end", "clrmamepro ( name \"open\n)\n", Fault::kUnclosedString, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ScratchDir dir;
    const std::string path = dir.Write("broken.dat", Bytes(test.text.begin(), test.text.end()));
    const Error error = ReadFault(path);
    EXPECT_EQ(error.fault, test.fault);
    EXPECT_EQ(error.file, path);
    EXPECT_EQ(error.line, test.line);
  }
}

// A game whose structure breaks is left out with a warning at its line, and the reading goes on
// at the next line that opens a block: the games around it are kept.
TEST(ClrMamePro, AGameThatBreaksIsLeftOutAndTheRestRead) {
  struct Case {
    const char* label;
    std::string broken;
    Fault fault;
    uint64_t line;  // of the broken text, counted from its first line
  };
  const Case cases[] = {
      {"a string broken across lines",
       "game (\n\tname \"open\n\tgoes on\"\n\trom ( name r size 1 crc 1 )\n)\n",
       Fault::kUnclosedString, 2},
      {"an unquoted name holding parentheses",
       "game (\n\tname Game (Japan)\n\trom ( name r size 1 crc 1 )\n)\n", Fault::kStrayParenthesis,
       2},
      {"a block with no key", "game ( name g ( x ) )\n", Fault::kStrayParenthesis, 1},
      {"a key with no value", "game (\n\tname g\n\tdescription\n)\n", Fault::kMissingValue, 3},
      {"a rom never closed", "machine (\n\tname g\n\trom ( name r\n", Fault::kUnclosedBlock, 3},
  };
  const std::string before =
      "clrmamepro ( name list )\ngame ( name a rom ( name a size 1 crc 0a ) )\n";
  const std::string after = "game ( name b\n\trom ( name b size 2 crc 0b ) )\n";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ScratchDir dir;
    // The last case's rom swallows what follows it: it goes last.
    const bool last = test.fault == Fault::kUnclosedBlock;
    const std::string text = before + test.broken + (last ? "" : after);
    const std::string path = dir.Write("list.dat", Bytes(text.begin(), text.end()));
    const ReadWithWarnings read = ReadWarned(path);
    ASSERT_EQ(read.warnings.size(), 1U);
    EXPECT_EQ(read.warnings[0].fault, test.fault);
    EXPECT_EQ(read.warnings[0].file, path);
    EXPECT_EQ(read.warnings[0].line, test.line + 2);
    ASSERT_EQ(read.index.lists().size(), 1U);
    EXPECT_EQ(read.index.lists()[0].name, "list");
    EXPECT_EQ(read.index.lists()[0].skipped, 1U);
    EXPECT_EQ(read.index.lists()[0].entries, last ? 1U : 2U);
    EXPECT_EQ(Count(read.index.Find(1, 0x0a)), 1U);
    if (!last) {
      EXPECT_EQ(Count(read.index.Find(2, 0x0b)), 1U);
    }
  }
}

// A byte-order mark before a DAT with no header: its first game is read.
TEST(ClrMamePro, AByteOrderMarkBeforeAGameKeepsTheGame) {
  ScratchDir dir;
  const std::string text = "\xEF\xBB\xBFgame ( name g rom ( name r size 5 crc 611E83F ) )\n";
  const ReadWithWarnings read = ReadWarned(dir.Write("bom.dat", Bytes(text.begin(), text.end())));
  EXPECT_TRUE(read.warnings.empty());
  ASSERT_EQ(Count(read.index.Find(5, 0x0611e83f)), 1U);
  EXPECT_STREQ(read.index.Text(read.index.Find(5, 0x0611e83f).begin->software), "g");
}

TEST(DatFile, MissingFileIsAnErrorNamingIt) {
  ScratchDir dir;
  // The path is only formed, and nothing is written there. The name is not ASCII, so the error
  // must also carry such a path back unchanged.
  const std::string path = dir.File("なし.dat");
  const Error error = ReadFault(path);
  EXPECT_EQ(error.fault, Fault::kCannotOpen);
  EXPECT_EQ(error.file, path);
  EXPECT_FALSE(error.detail.empty());
}

}  // namespace
}  // namespace d88music::dat
