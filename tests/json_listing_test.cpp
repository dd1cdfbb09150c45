// The JSON listing end to end, read back with a real JSON parser and checked field by field
// against the listing fixture's expectations, which the text listing is checked against too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "listing_fixture.h"
#include "platform/platform.h"
#include "tool_runner.h"

namespace {

using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;
using nlohmann::json;

#ifdef __linux__
// A gconv-modules file that sends CP932 to a module that does not exist.
constexpr char kNoCp932Modules[] =
    "module CP932// INTERNAL NOTHERE 1\n"
    "module INTERNAL CP932// NOTHERE 1\n"
    "alias WINDOWS-31J// CP932//\n";
#endif

// The SHA-1 of `bytes` in lowercase hexadecimal digits.
std::string Sha1Of(const d88test::Bytes& bytes) {
  d88music::platform::Sha1 hash;
  hash.Start();
  hash.Update(bytes.data(), bytes.size());
  uint8_t digest[d88music::platform::kSha1Size];
  EXPECT_TRUE(hash.Finish(digest));
  std::string hex;
  char pair[3];
  for (const uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

json Parse(const RunResult& result) {
  json document = json::parse(result.out, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << result.out;
  return document;
}

void ExpectFile(const json& file, const d88test::ExpectedFile& expected) {
  SCOPED_TRACE(expected.name);
  EXPECT_EQ(file.at("name"), expected.name);
  EXPECT_EQ(file.at("size"), expected.size);
  EXPECT_EQ(file.at("track"), expected.track);
  EXPECT_EQ(file.at("r"), expected.r);
  EXPECT_EQ(file.at("bytes"), expected.bytes);
  EXPECT_EQ(file.at("complete"), expected.bytes == expected.size);
  if (expected.crc32.empty()) {
    EXPECT_TRUE(file.at("crc32").is_null());
  } else {
    EXPECT_EQ(file.at("crc32"), expected.crc32);
  }
  const json& stop = file.at("stop");
  if (expected.stop.empty()) {
    EXPECT_TRUE(stop.is_null());
  } else {
    ASSERT_TRUE(stop.is_object());
    EXPECT_EQ(stop.at("kind"), expected.stop);
    EXPECT_EQ(stop.at("track"), expected.stopTrack);
    EXPECT_EQ(stop.at("c"), expected.stopC);
    EXPECT_EQ(stop.at("h"), expected.stopH);
    EXPECT_EQ(stop.at("r"), expected.stopR);
    EXPECT_EQ(stop.at("bytes"), expected.stopHeld);
    EXPECT_EQ(stop.at("of"), expected.stopOf);
  }
  const json& marks = file.at("marks");
  ASSERT_EQ(marks.size(), expected.marks.size());
  for (size_t k = 0; k < marks.size(); ++k) {
    const d88test::ExpectedMark& mark = expected.marks[k];
    EXPECT_EQ(marks[k].at("track"), mark.track);
    EXPECT_EQ(marks[k].at("c"), mark.c);
    EXPECT_EQ(marks[k].at("h"), mark.h);
    EXPECT_EQ(marks[k].at("r"), mark.r);
    EXPECT_EQ(marks[k].at("status"), mark.status);
    EXPECT_EQ(marks[k].at("deleted"), mark.deleted);
    EXPECT_EQ(marks[k].at("what"), mark.what);
  }
}

TEST(JsonListing, GivesWhatTheTextListingGivesFieldByField) {
  const d88test::ListingFixture fixture = d88test::MakeListingFixture();
  ScratchDir dir;
  dir.Write("set.d88", fixture.file);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--json", "set.d88"},
        std::vector<std::string>{"-l", "--json", "set.d88"}}) {
    const RunResult result = RunTool(dir, arguments);
    // The listing's status; what it knows of the disk is in the document, and standard error
    // keeps the errors only.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    const json document = Parse(result);
    EXPECT_EQ(document.at("goodDump"), false);
    ASSERT_EQ(document.at("disks").size(), 1u);
    const json& disk = document.at("disks")[0];
    EXPECT_EQ(disk.at("path"), "set.d88");
    EXPECT_TRUE(disk.at("error").is_null());
    EXPECT_EQ(disk.at("goodDump"), false);
    EXPECT_EQ(disk.at("size"), fixture.file.size());
    EXPECT_EQ(disk.at("crc32"), d88test::Crc32Of(fixture.file));
    EXPECT_EQ(disk.at("verdict"), "notGoodDump");
    // In the order the run met them: the files of image 3, then image 4 cut short.
    std::vector<std::string> reasons;
    for (const json& reason : disk.at("reasons")) {
      reasons.push_back(reason.at("kind").get<std::string>() + " " +
                        std::to_string(reason.at("image").get<int>()) + " " +
                        (reason.at("file").is_null() ? "" : reason.at("file").get<std::string>()));
    }
    EXPECT_EQ(reasons,
              (std::vector<std::string>{"incomplete 3 MUS15", "incomplete 3 MUS16",
                                        "marked 3 MUS17", "marked 3 MUS18", "marked 3 MUS19",
                                        "incomplete 3 MUS20", "cutShort 4 "}));
    EXPECT_EQ(disk.at("reasons")[6].at("bytes"), fixture.images[3].size - 1000);
    EXPECT_EQ(disk.at("reasons")[2].at("sectors"), 3);
    const json& images = disk.at("images");
    ASSERT_EQ(images.size(), fixture.images.size());
    for (size_t i = 0; i < images.size(); ++i) {
      const d88test::ExpectedImage& expected = fixture.images[i];
      const json& image = images[i];
      SCOPED_TRACE("image " + std::to_string(expected.index));
      EXPECT_EQ(image.at("index"), expected.index);
      EXPECT_EQ(image.at("name"), expected.name);
      EXPECT_EQ(image.at("nameBytes"), expected.nameBytes);
      if (expected.media.empty()) {
        EXPECT_TRUE(image.at("media").is_null());
      } else {
        EXPECT_EQ(image.at("media"), expected.media);
      }
      EXPECT_EQ(image.at("mediaByte"), expected.mediaByte);
      EXPECT_EQ(image.at("size"), expected.size);
      EXPECT_EQ(image.at("offset"), expected.offset);
      EXPECT_EQ(image.at("cutShort"), expected.cutShort);
      EXPECT_EQ(image.at("missingBytes"), expected.cutShort ? expected.size - 1000 : 0);
      EXPECT_EQ(image.at("raw"), false);
      EXPECT_EQ(image.at("crc32"), expected.crc32);
      EXPECT_EQ(image.at("gameDisk"), expected.gameDisk);
      const json& files = image.at("files");
      ASSERT_EQ(files.size(), expected.files.size());
      for (size_t k = 0; k < files.size(); ++k) ExpectFile(files[k], expected.files[k]);
    }
  }
}

// The MD5s cost as much again as the SHA-1s: given when -v asks for them, null otherwise.
TEST(JsonListing, GivesTheMd5sWhenAskedForThem) {
  ScratchDir dir;
  const d88test::Bytes disk = d88test::BuildImage(d88test::SampleDisk());
  dir.Write("game.d88", disk);
  for (const bool verbose : {false, true}) {
    std::vector<std::string> arguments{"--json", "game.d88"};
    if (verbose) arguments.insert(arguments.begin(), "-v");
    const RunResult result = RunTool(dir, arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    const json document = Parse(result);
    const json& listed = document.at("disks")[0];
    EXPECT_TRUE(listed.at("sha1").is_string());
    const json& image = listed.at("images")[0];
    const json& file = image.at("files")[0];
    for (const json* md5 : {&listed.at("md5"), &image.at("md5"), &file.at("md5")}) {
      if (verbose) {
        ASSERT_TRUE(md5->is_string()) << *md5;
        EXPECT_EQ(md5->get<std::string>().size(), 32u);
      } else {
        EXPECT_TRUE(md5->is_null()) << *md5;
      }
    }
  }
}

TEST(JsonListing, SeveralDisksRawImagesAndDisksThatCannotBeRead) {
  ScratchDir dir;
  const d88test::Bytes game = d88test::BuildImage(d88test::SampleDisk());
  dir.Write("game.d88", game);
  const d88test::Bytes raw = d88test::RawImage(d88test::SampleDisk());
  dir.Write("game.2d", raw);
  dir.Write("notes.txt", d88test::Bytes(2000, 'n'));
  const RunResult result =
      RunTool(dir, {"--json", "game.d88", "game.2d", "missing.d88", "notes.txt"});
  EXPECT_EQ(result.status, 1);
  const json document = Parse(result);
  EXPECT_EQ(document.at("goodDump"), false);
  const json& disks = document.at("disks");
  ASSERT_EQ(disks.size(), 4u);
  EXPECT_EQ(disks[0].at("goodDump"), true);
  EXPECT_EQ(disks[0].at("images")[0].at("crc32"), d88test::Crc32Of(game));
  const json& rawImage = disks[1].at("images")[0];
  EXPECT_EQ(rawImage.at("raw"), true);
  EXPECT_EQ(rawImage.at("name"), "");
  EXPECT_EQ(rawImage.at("media"), "2D");
  EXPECT_EQ(rawImage.at("size"), 327680);
  EXPECT_EQ(rawImage.at("crc32"), d88test::Crc32Of(raw));
  EXPECT_EQ(disks[1].at("goodDump"), true);
  EXPECT_EQ(disks[2].at("error").get<std::string>().rfind("cannot open: ", 0), 0u);
  EXPECT_TRUE(disks[2].at("images").empty());
  EXPECT_EQ(disks[3].at("error"), "is not a D88 disk image");
  EXPECT_EQ(disks[3].at("goodDump"), false);
  std::vector<std::string> verdicts;
  for (const json& disk : disks) verdicts.push_back(disk.at("verdict"));
  EXPECT_EQ(verdicts, (std::vector<std::string>{"goodDump", "goodDump", "notRead", "noDiskImage"}));
  EXPECT_EQ(document.at("totals").at("goodDumps"), 2);
  EXPECT_EQ(document.at("totals").at("notRead"), 1);
  EXPECT_EQ(document.at("totals").at("noDiskImage"), 1);
}

// Bytes after the last image are named for what they are, not as an image; a size field shows
// as the unsigned number the file holds. The file's own CRC-32 is the whole file's.
TEST(JsonListing, WhatFollowsTheImagesAndSizeFieldsAsTheFileHoldsThem) {
  ScratchDir dir;
  d88test::Bytes padded = d88test::BuildImage(d88test::SampleDisk());
  padded.resize(padded.size() + 2048, 0);
  dir.Write("padded.d88", padded);
  d88test::Bytes tail = d88test::BuildImage(d88test::SampleDisk());
  tail.push_back(0x55);
  dir.Write("tail.d88", tail);
  d88test::Image huge = d88test::SampleDisk();
  huge.sizeField = -1;
  dir.Write("huge.d88", d88test::BuildImage(huge));
  const RunResult result = RunTool(dir, {"--json", "padded.d88", "tail.d88", "huge.d88"});
  const json disks = Parse(result).at("disks");
  ASSERT_EQ(disks.size(), 3u);
  const json& first = disks[0];
  ASSERT_EQ(first.at("images").size(), 1u);
  EXPECT_EQ(first.at("trailing"), json::parse(R"({"offset":348848,"bytes":2048,"zeros":true})"));
  EXPECT_EQ(first.at("crc32"), d88test::Crc32Of(padded));
  EXPECT_EQ(first.at("verdict"), "goodDump");
  EXPECT_EQ(disks[1].at("trailing"), json::parse(R"({"offset":348848,"bytes":1,"zeros":false})"));
  EXPECT_EQ(disks[1].at("crc32"), d88test::Crc32Of(tail));
  const json& image = disks[2].at("images")[0];
  EXPECT_EQ(image.at("size"), 4294967295U);
  EXPECT_EQ(image.at("cutShort"), true);
  EXPECT_EQ(image.at("missingBytes"), 4294967295U - 348848U);
  EXPECT_EQ(disks[2].at("verdict"), "noGameDisk");
  EXPECT_TRUE(disks[2].at("trailing").is_null());

  const RunResult text = RunTool(dir, {"-l", "padded.d88", "huge.d88"});
  EXPECT_NE(text.out.find("\nafter the images: 2048 bytes at offset 348848, all zeros\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find(", 4294967295 bytes at offset 0, cut short by 4294618447 bytes; "),
            std::string::npos)
      << text.out;
}

// JSON Lines: one disk per line, as the document holds it, and the totals last; what a run split
// by xargs gives can be read line by line.
TEST(JsonListing, JsonLinesGiveOneDiskPerLine) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const std::vector<std::string> disks = {"game.d88", "missing.d88", "game.d88"};
  std::vector<std::string> arguments = {"--json-lines"};
  arguments.insert(arguments.end(), disks.begin(), disks.end());
  const RunResult lines = RunTool(dir, arguments);
  arguments[0] = "--json";
  const json document = Parse(RunTool(dir, arguments));
  EXPECT_EQ(lines.status, 1);
  std::vector<json> read;
  size_t start = 0;
  for (size_t end = lines.out.find('\n'); end != std::string::npos;
       end = lines.out.find('\n', start)) {
    read.push_back(json::parse(lines.out.substr(start, end - start), nullptr, false));
    EXPECT_FALSE(read.back().is_discarded()) << lines.out.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_EQ(start, lines.out.size());
  ASSERT_EQ(read.size(), disks.size() + 1);
  for (size_t i = 0; i < disks.size(); ++i) EXPECT_EQ(read[i], document.at("disks")[i]);
  EXPECT_EQ(read.back().at("totals"), document.at("totals"));
  EXPECT_EQ(read.back().at("goodDump"), false);
}

// Twenty disks make a document longer than the writer's 32 KiB buffer: it is written whole, as
// one document that ends with one line end.
// A document of 130 disks runs past the writer's 32 KiB buffer several times over: every value
// is still its disk's own (each disk named apart, so no digest is another's), wherever a flush
// of the buffer fell in it; a space in a string stays a space.
TEST(JsonListing, ADocumentPastTheWritersBufferIsWholeAndEndsWithOneLineEnd) {
  ScratchDir dir;
  constexpr int kDisks = 130;
  std::vector<std::string> arguments = {"--json"};
  std::vector<d88test::Bytes> files;
  for (int i = 0; i < kDisks; ++i) {
    d88test::Image image = d88test::SampleDisk();
    image.name = "DISK " + std::to_string(i);
    files.push_back(d88test::BuildFile({image}));
    const std::string name = "disk " + std::to_string(i) + ".d88";
    dir.Write(name, files.back());
    arguments.push_back(name);
  }
  const RunResult result = RunTool(dir, arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_GT(result.out.size(), size_t{4} << 15);
  ASSERT_GE(result.out.size(), 2u);
  EXPECT_EQ(result.out.back(), '\n');
  EXPECT_NE(result.out[result.out.size() - 2], '\n');
  EXPECT_NE(result.out.find("\"disk 7.d88\""), std::string::npos);
  EXPECT_EQ(result.out.find("\\u0020"), std::string::npos);
  const json document = Parse(result);
  ASSERT_EQ(document.at("disks").size(), static_cast<size_t>(kDisks));
  for (int i = 0; i < kDisks; ++i) {
    SCOPED_TRACE(i);
    const json& disk = document.at("disks").at(static_cast<size_t>(i));
    EXPECT_EQ(disk.at("path"), "disk " + std::to_string(i) + ".d88");
    EXPECT_EQ(disk.at("crc32"), d88test::Crc32Of(files[static_cast<size_t>(i)]));
    EXPECT_EQ(disk.at("sha1"), Sha1Of(files[static_cast<size_t>(i)]));
    ASSERT_EQ(disk.at("images").size(), 1u);
    EXPECT_EQ(disk.at("images").at(0).at("sha1"), disk.at("sha1"));
    EXPECT_EQ(disk.at("images").at(0).at("name"), "DISK " + std::to_string(i));
  }
  EXPECT_EQ(document.at("totals").at("goodDumps"), kDisks);
}

// A path with a character of four UTF-8 bytes is a string as it is; one of bytes past U+10FFFF
// is no UTF-8: its string has U+FFFD, and its bytes are given in hex.
TEST(JsonListing, PathsOfFourByteCharactersAndPastUnicode) {
  ScratchDir dir;
  const std::string valid = "\xF4\x80\x80\x80.d88";
  const std::string invalid = "\xF4\x90\x80\x80.d88";
  const RunResult result = RunTool(dir, {"--json", valid, invalid});
  EXPECT_EQ(result.status, 1);
  const json document = Parse(result);
  ASSERT_EQ(document.at("disks").size(), 2u);
  const json& first = document.at("disks").at(0);
  EXPECT_EQ(first.at("path").get<std::string>(), valid);
  EXPECT_TRUE(first.at("pathBytes").is_null());
  const json& second = document.at("disks").at(1);
  const std::string shown = second.at("path").get<std::string>();
  EXPECT_EQ(shown.rfind("\xEF\xBF\xBD", 0), 0u) << shown;
  EXPECT_EQ(shown.find('\xF4'), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 4), ".d88");
  EXPECT_EQ(second.at("pathBytes"), "f49080802e643838");
}

// A member's name that is shown as its bytes are stores no bytes beside it; one that is not (a
// NUL in it, bytes that are no character, Shift_JIS decoded) gives them, so that two members
// shown alike are told apart.
TEST(JsonListing, AMemberNameNotShownByteForByteGivesItsBytes) {
  constexpr uint16_t kUtf8 = 0x0800;
  const d88test::Bytes game = d88test::BuildImage(d88test::SampleDisk());
  const struct {
    std::string raw;
    uint16_t flags;
    std::string member;
    std::string bytes;  // "" for null
  } members[] = {
      {"game.d88", kUtf8, "game.d88", ""},
      {"plain.d88", 0, "plain.d88", ""},
      {std::string("a\0one.d88", 9), kUtf8, "a", "61006f6e652e643838"},
      {std::string("a\0two.d88", 9), kUtf8, "a", "610074776f2e643838"},
      {"\xFF.d88", kUtf8, "\xEF\xBF\xBD.d88", "ff2e643838"},
      {"\x83\x51.d88", 0, "\xE3\x82\xB2.d88", "83512e643838"},
  };
  std::vector<d88test::ZipMember> zipped;
  for (const auto& member : members) zipped.emplace_back(member.raw, game, 8, member.flags);
  ScratchDir dir;
  dir.Write("games.zip", d88test::BuildZip(zipped));
  const json document = Parse(RunTool(dir, {"--json", "games.zip"}));
  ASSERT_EQ(document.at("disks").size(), std::size(members));
  for (size_t i = 0; i < std::size(members); ++i) {
    SCOPED_TRACE(members[i].bytes);
    const json& archive = document.at("disks").at(i).at("archive");
    EXPECT_EQ(archive.at("member"), members[i].member);
    if (members[i].bytes.empty()) {
      EXPECT_TRUE(archive.at("memberBytes").is_null());
    } else {
      EXPECT_EQ(archive.at("memberBytes"), members[i].bytes);
    }
  }
}

// Bytes of a disk name that start no Shift_JIS character (0x80 among them, which Windows' code
// page 932 would take for U+0080) are U+FFFD on every system, each one; a name of no bytes is
// an empty string. The name's bytes stand beside it as the header holds them.
TEST(JsonListing, NameBytesThatStartNoCharacterAreReplacementCharactersEverywhere) {
  ScratchDir dir;
  d88test::Image odd = d88test::SampleDisk(false);
  odd.name =
      "\x80"
      "A\xA0\xFD";
  d88test::Image nameless = d88test::SampleDisk(false);
  nameless.name = "";
  dir.Write("names.d88", d88test::BuildFile({odd, nameless}));
  const RunResult result = RunTool(dir, {"--json", "names.d88"});
  const json document = Parse(result);
  const json& images = document.at("disks").at(0).at("images");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images.at(0).at("name"),
            "\xEF\xBF\xBD"
            "A\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(images.at(0).at("nameBytes"), "8041a0fd");
  EXPECT_EQ(images.at(1).at("name"), "");
  EXPECT_EQ(images.at(1).at("nameBytes"), "");
}

#ifdef __linux__
// Without the converter for disk names (glibc told to look for CP932 in a module that is not
// there), a run says so once, and an image with no name is still an empty string with no bytes.
TEST(JsonListing, AnImageWithNoNameWhenDiskNamesCannotBeDecoded) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "gconv");
  dir.Write("gconv/gconv-modules",
            d88test::Bytes(std::begin(kNoCp932Modules), std::end(kNoCp932Modules) - 1));
  d88test::Image nameless = d88test::SampleDisk(false);
  nameless.name = "";
  dir.Write("nameless.d88", d88test::BuildFile({nameless}));
  const RunResult result = d88test::RunToolWith("LC_ALL=C GCONV_PATH=" + dir.File("gconv"), dir,
                                                {"--json", "nameless.d88"});
  EXPECT_EQ(result.err.rfind("d88music: cannot decode disk names: ", 0), 0u) << result.err;
  const json document = Parse(result);
  const json& image = document.at("disks").at(0).at("images").at(0);
  EXPECT_EQ(image.at("name"), "");
  EXPECT_EQ(image.at("nameBytes"), "");
}
#endif

}  // namespace
