// Disks as they come, end to end: zip, gzip and LZH archives given as disks (on the command
// line and through standard input), each member that is a disk image a disk of the run named
// ARCHIVE/MEMBER; damaged archives given up with their names while the run goes on; and
// folders of disks walked in name order, links not followed, their tree mirrored by a cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive_walk.h"
#include "archive_writer.h"
#include "d88/d88_reader.h"
#include "d88_writer.h"
#include "extract/output_file.h"
#include "game_layout.h"
#include "listing_fixture.h"
#include "run/disk_run.h"
#include "run_told.h"
#include "tool_runner.h"
#ifndef _WIN32
#include "platform/platform_posix.h"
#endif

namespace {

using d88test::Bytes;
using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

Bytes GameDisk() { return d88test::BuildImage(d88test::SampleDisk()); }

// A game disk whose every sector ends in `mark`: its files tell it apart from another disk's.
Bytes MarkedGameDisk(uint8_t mark) {
  d88test::Image image = d88test::SampleDisk();
  for (auto& [track, sectors] : image.tracks) {
    for (auto& sector : sectors) sector.data.back() = mark;
  }
  return d88test::BuildImage(image);
}

Bytes Text() {
  const std::string text = "These are the notes that came with the disks.\n";
  return Bytes(text.begin(), text.end());
}

// A path as the tool joins a folder and a name on this system: "a/b" with '\\' on Windows.
std::string Native(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

// A path as the JSON writes it: Native, with each backslash escaped.
std::string JsonNative(const std::string& path) {
  std::string escaped;
  for (const char c : Native(path)) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Two disks and a text file, as each archiver the tests can write holds them.
struct Archived {
  const char* name;
  const char* format;  // as the listing names it
  Bytes bytes;
};

std::vector<Archived> TwoDisksAndAText() {
  const Bytes game = GameDisk();
  const Bytes other = MarkedGameDisk(0x5A);
  std::vector<Archived> archives = {
      {"games.zip", "a zip archive",
       d88test::BuildZip({{"game.d88", game, 8}, {"other.d88", other, 0}, {"readme.txt", Text()}})},
      {"games.lzh", "an LZH archive",
       d88test::BuildLzh({{"game.d88", game, "-lh5-", 1},
                          {"other.d88", other, "-lh0-", 2},
                          {"readme.txt", Text(), "-lh5-", 0}})},
  };
#ifndef _WIN32
  // The zip program's own archive, where the host has it.
  if (d88test::HaveProgram("zip")) {
    const std::string folder = d88test::TemporaryFolder();
    d88test::WriteFile(folder + "/game.d88", game);
    d88test::WriteFile(folder + "/other.d88", other);
    d88test::WriteFile(folder + "/readme.txt", Text());
    const std::string command =
        "cd '" + folder + "' && zip -q -X made.zip game.d88 other.d88 readme.txt";
    if (std::system(command.c_str()) == 0) {
      archives.push_back({"made.zip", "a zip archive", d88test::ReadFile(folder + "/made.zip")});
    }
    std::filesystem::remove_all(folder);
  }
#endif
  return archives;
}

TEST(ArchiveRun, TwoDisksAndATextFileAreListedAndCutIntoFoldersAfterTheMembers) {
  for (const Archived& archive : TwoDisksAndAText()) {
    const std::string name = archive.name;
    ScratchDir dir;
    dir.Write(name, archive.bytes);
    const RunResult listed = RunTool(dir, {"-l", name});
    EXPECT_EQ(listed.status, 0) << name << listed.err;
    for (const std::string& line :
         {"disk: " + Native(name + "/game.d88") + ", 348848 bytes",
          Native(name + "/game.d88") + ": good dump\n",
          Native(name + "/other.d88") + ": good dump\n",
          name + ": " + archive.format + ": 2 disk images, 1 other file\n",
          std::string("disks: 2, good dumps: 2,")}) {
      EXPECT_TRUE(Contains(listed.out, line)) << name << ": " << line << "\n" << listed.out;
    }
    // The text file is no disk of the run: it is only counted.
    EXPECT_FALSE(Contains(listed.out, "readme")) << listed.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{name});

    const RunResult cut = RunTool(dir, {"-d", "out", name});
    EXPECT_EQ(cut.status, 0) << name << cut.err;
    EXPECT_TRUE(Contains(cut.out, "writing " + Native(name + "/game.d88 into out/game\n")))
        << cut.out;
    EXPECT_EQ(dir.Read("out/game/MUS11"), d88test::SampleRun(50, 1, 3072)) << name;
    const Bytes other = dir.Read("out/other/MUS11");
    ASSERT_EQ(other.size(), 3072u) << name;
    EXPECT_EQ(other.back(), 0x5A) << name;
    EXPECT_EQ(cut.err,
              "d88music: " + name + ": disk images read from it: 2; other files, left alone: 1\n");
    // Nothing of the archive is written beside it.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{name, "out"})) << name;
  }
}

TEST(ArchiveRun, AGzipFileIsItsOneDiskAndACutOfItFillsTheOutputFolderItself) {
  ScratchDir dir;
  dir.Write("game.d88.gz", d88test::Gzip(GameDisk(), "game.d88"));
  const RunResult listed = RunTool(dir, {"-l", "game.d88.gz"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(Contains(listed.out, Native("game.d88.gz/game.d88") + ": good dump\n")) << listed.out;
  const RunResult cut = RunTool(dir, {"-d", "out", "game.d88.gz"});
  EXPECT_EQ(cut.status, 0) << cut.err;
  // One archive of one disk is one disk: its files go into the output folder itself.
  EXPECT_EQ(dir.Read("out/MUS11"), d88test::SampleRun(50, 1, 3072));
  EXPECT_FALSE(dir.Exists("out/game"));
}

TEST(ArchiveRun, StandardInputHoldingAZipIsReadAsTheArchive) {
  ScratchDir dir;
  const std::string zip =
      dir.Write("games.zip", d88test::BuildZip({{"game.d88", GameDisk()}, {"readme.txt", Text()}}));
  const RunResult listed = RunTool(dir, {"-l", "-"}, "", zip);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(Contains(listed.out, Native("-/game.d88") + ": good dump\n")) << listed.out;
  EXPECT_TRUE(Contains(listed.out, "-: a zip archive: 1 disk image, 1 other file\n")) << listed.out;
  // Read once, it cannot be counted first: its disk gets a folder after the member.
  const RunResult cut = RunTool(dir, {"-d", "out", "-"}, "", zip);
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(dir.Read("out/game/MUS11"), d88test::SampleRun(50, 1, 3072));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"games.zip", "out"}));
  // A gzip stream that stores no name is named after standard input.
  const std::string gzip = dir.Write("nameless.gz", d88test::Gzip(GameDisk()));
  const RunResult nameless = RunTool(dir, {"-l", "-"}, "", gzip);
  EXPECT_EQ(nameless.status, 0) << nameless.err;
  EXPECT_TRUE(Contains(nameless.out, Native("-/stdin") + ": good dump\n")) << nameless.out;
  // A gzip stream of under 1 KiB (a raw 2D image of zeros) is named from the name it stores.
  const std::string zeros = dir.Write("zeros.gz", d88test::Gzip(Bytes(327680, 0), "zeros.2d"));
  ASSERT_LT(dir.Read("zeros.gz").size(), 1024U);
  const RunResult small = RunTool(dir, {"-l", "-"}, "", zeros);
  EXPECT_TRUE(Contains(small.out, "\n" + Native("-/zeros.2d") + ": ")) << small.out;
  EXPECT_FALSE(Contains(small.out, Native("-/stdin"))) << small.out;
}

#ifndef _WIN32
// Standard input is read from where it stands: a script that has read a header of its own off
// the file hands the tool the rest, and the archive there is what the tool reads.
TEST(ArchiveRun, StandardInputIsReadFromWhereItStands) {
  ScratchDir dir;
  Bytes packed(1000, 'h');
  const Bytes zip = d88test::BuildZip({{"game.d88", GameDisk()}, {"readme.txt", Text()}});
  packed.insert(packed.end(), zip.begin(), zip.end());
  dir.Write("packed", packed);
  const RunResult listed = d88test::RunShell(
      dir, "{ dd bs=1000 count=1 of=/dev/null 2>/dev/null; \"$D88MUSIC\" -l -; } < packed");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(Contains(listed.out, "-/game.d88: good dump\n")) << listed.out;
  EXPECT_TRUE(Contains(listed.out, "-: a zip archive: 1 disk image, 1 other file\n")) << listed.out;
}
#endif

TEST(ArchiveRun, TheJsonNamesEachDiskArchiveSlashMemberAndCountsTheOtherMembers) {
  ScratchDir dir;
  dir.Write("games.zip", d88test::BuildZip({{"game.d88", GameDisk()}, {"readme.txt", Text()}}));
  const RunResult result = RunTool(dir, {"--json", "games.zip"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(
      Contains(result.out, "{\"path\":\"" + JsonNative("games.zip/game.d88") +
                               "\",\"pathBytes\":null,\"archive\":{\"path\":"
                               "\"games.zip\",\"member\":\"game.d88\",\"memberBytes\":null},"
                               "\"images\":[{"))
      << result.out;
  EXPECT_TRUE(Contains(result.out,
                       "\"sources\":[{\"path\":\"games.zip\",\"kind\":\"archive\",\"format\":"
                       "\"zip\",\"disks\":1,\"otherFiles\":1,\"links\":0}]"))
      << result.out;
  const RunResult lines = RunTool(dir, {"--json-lines", "games.zip"});
  EXPECT_TRUE(Contains(lines.out, "\n{\"totals\":")) << lines.out;
  EXPECT_TRUE(Contains(lines.out, "\"sources\":[{\"path\":\"games.zip\"")) << lines.out;
}

// The listing of "disk.zip" with its member named as the file beside it, "disk.d88", and the
// archive's own line left out: what the listing of the file itself should read.
std::string AsTheFile(std::string listing) {
  const std::string member = Native("disk.zip/disk.d88");
  for (size_t at = listing.find(member); at != std::string::npos; at = listing.find(member, at)) {
    listing.replace(at, member.size(), "disk.d88");
  }
  const size_t line = listing.find("disk.zip: a zip archive:");
  if (line != std::string::npos) listing.erase(line, listing.find('\n', line) + 1 - line);
  return listing;
}

// The zip's check of a member gives its CRC-32 to the listing when the member is one image and
// nothing else; whatever else it holds, its hashes are the file's.
TEST(ArchiveRun, AZipMembersHashesAreThoseOfTheSameDiskAsAFile) {
  const Bytes game = GameDisk();
  Bytes two = game;
  two.insert(two.end(), game.begin(), game.end());
  Bytes notes = game;
  const Bytes text = Text();
  notes.insert(notes.end(), text.begin(), text.end());
  Bytes zeros = game;
  zeros.resize(game.size() + 4096);
  const Bytes cutShort(game.begin(), game.end() - 1000);
  const struct {
    const char* what;
    Bytes bytes;
  } shapes[] = {
      {"one image", game},
      {"two images", two},
      {"an image and notes after it", notes},
      {"an image and zeros after it", zeros},
      {"an image cut short", cutShort},
  };
  for (const auto& shape : shapes) {
    for (const uint16_t method : {uint16_t{0}, uint16_t{8}}) {
      ScratchDir dir;
      dir.Write("disk.d88", shape.bytes);
      dir.Write("disk.zip", d88test::BuildZip({{"disk.d88", shape.bytes, method}}));
      for (const char* option : {"-l", "-lv"}) {
        const RunResult file = RunTool(dir, {option, "disk.d88"});
        const RunResult member = RunTool(dir, {option, "disk.zip"});
        EXPECT_EQ(member.status, file.status) << shape.what << ", method " << method;
        EXPECT_EQ(AsTheFile(member.out), file.out) << shape.what << ", method " << method;
        EXPECT_TRUE(Contains(member.out, "disk: " + Native("disk.zip/disk.d88") + ", " +
                                             std::to_string(shape.bytes.size()) + " bytes; crc32 " +
                                             d88test::Crc32Of(shape.bytes)))
            << shape.what << ", method " << method << "\n"
            << member.out;
      }
    }
  }
}

#ifndef _WIN32
// Three members of a game disk's size, each copied to TMPDIR in its turn, through the run's own
// door: as each copy is made, the copies TMPDIR still holds are counted. The member before
// must be gone by then, or the folder needs room for two of the largest.
TEST(ArchiveRun, EachMembersCopyIsGoneBeforeTheNextOneIsMade) {
  ScratchDir dir;
  const std::string archive =
      dir.Write("games.zip", d88test::BuildZip({{"game.d88", GameDisk(), 0},
                                                {"other.d88", MarkedGameDisk(1), 8},
                                                {"third.d88", MarkedGameDisk(2), 0}}));
  std::filesystem::create_directories(dir.Path("tmp"));
  const std::string folder = std::filesystem::canonical(dir.Path("tmp")).string();
  const char* const before = std::getenv("TMPDIR");
  const std::string kept = before != nullptr ? before : "";
  ASSERT_EQ(setenv("TMPDIR", folder.c_str(), 1), 0);
  const auto reader = std::make_unique<d88music::D88Reader>();
  d88music::RunSettings settings;
  settings.extraction.action = d88music::Action::kList;
  d88test::Told told(reader.get());
  d88music::DiskInput input;
  input.path = archive.c_str();
  d88music::platform::CountAnonymousFilesHeld(true);
  const d88music::RunTotals totals = d88music::RunDisks(*reader, &input, 1, settings, told);
  const int32_t held = d88music::platform::AnonymousFilesHeldAtMost();
  d88music::platform::CountAnonymousFilesHeld(false);
  if (before != nullptr) {
    (void)setenv("TMPDIR", kept.c_str(), 1);
  } else {
    (void)unsetenv("TMPDIR");
  }
  EXPECT_EQ(totals.goodDumps, 3);
  if (held < 0) GTEST_SKIP() << "the system does not list the files a process holds open";
  EXPECT_EQ(held, 0);
}
#endif

#ifndef _WIN32
// Renames another archive over the one being cut once the cut has planned where its disks go.
class ReplacedAtThePlan final : public d88music::RunObserver {
 public:
  ReplacedAtThePlan(std::string from, std::string to)
      : replacement(std::move(from)), path(std::move(to)) {}
  void ArchivePlanned(const d88music::DiskReport& /*archive*/) override {
    std::filesystem::rename(replacement, path);
    ++planned;
  }
  void Finished(const d88music::DiskReport& /*disk*/) override { ++finished; }

  int planned = 0;
  int finished = 0;

 private:
  std::string replacement;
  std::string path;
};

// The one archive a cut is given is read through the one opening its plan came from: replaced
// by an archive of one disk between the plan and the walk, it still gives its own three disks,
// each into a folder after its member, never each over the last in the output folder itself.
TEST(ArchiveRun, AnArchiveReplacedAfterThePlanIsCutAsThePlanSawIt) {
  ScratchDir dir;
  const std::string archive =
      dir.Write("games.zip", d88test::BuildZip({{"game.d88", MarkedGameDisk(1)},
                                                {"other.d88", MarkedGameDisk(2), 0},
                                                {"third.d88", MarkedGameDisk(3)}}));
  const std::string replacement =
      dir.Write("late.zip", d88test::BuildZip({{"late.d88", MarkedGameDisk(9)}}));
  const auto reader = std::make_unique<d88music::D88Reader>();
  const auto sink = std::make_unique<d88music::FolderSink>();
  const std::string out = dir.File("out");
  d88music::platform::SystemError error;
  ASSERT_NE(sink->Open(out.c_str(), d88music::FolderPlan::kOutputFolder, error),
            d88music::platform::FolderOpened::kFailed)
      << error.text;
  d88music::RunSettings settings;
  settings.extraction.action = d88music::Action::kCut;
  settings.extraction.output = sink.get();
  ReplacedAtThePlan observer(replacement, archive);
  d88music::DiskInput input;
  input.path = archive.c_str();
  const d88music::RunTotals totals = d88music::RunDisks(*reader, &input, 1, settings, observer);
  sink->EndRun();
  EXPECT_EQ(observer.planned, 1);
  EXPECT_EQ(observer.finished, 3);
  EXPECT_TRUE(totals.allClean);
  const struct {
    const char* file;
    uint8_t mark;
  } cut[] = {{"out/game/MUS11", 1}, {"out/other/MUS11", 2}, {"out/third/MUS11", 3}};
  for (const auto& c : cut) {
    const Bytes written = dir.Read(c.file);
    ASSERT_EQ(written.size(), 3072U) << c.file;
    EXPECT_EQ(written.back(), c.mark) << c.file;
  }
  EXPECT_FALSE(dir.Exists("out/MUS11"));
  EXPECT_FALSE(dir.Exists("out/late"));
}
#endif

// Each archive stands before a good disk: whatever it gives, the run goes on to the disk.
TEST(ArchiveRun, DamagedArchivesAreNamedAndTheRunGoesOn) {
  const Bytes game = GameDisk();
  Bytes cut = d88test::BuildZip({{"game.d88", game}});
  cut.resize(cut.size() - 30);  // the end of the central directory and its end record
  d88test::ZipMember wrongCrc("game.d88", game);
  wrongCrc.crcFlip = 0x1234;
  d88test::ZipMember twoCrcs("game.d88", game);
  twoCrcs.centralCrcFlip = 0x1234;
  d88test::ZipMember lying("game.d88", game);
  lying.sizeLie = 100;
  d88test::ZipMember encrypted("game.d88", game, 8, 0x0001);
  d88test::ZipMember huge("game.d88", game, 0);
  huge.zip64 = true;
  huge.sizeLie = int64_t{1} << 33;
  d88test::LzhMember wrongLzhCrc("game.d88", game, "-lh5-", 1);
  wrongLzhCrc.crcFlip = 0x0101;
  const std::string sjis = "\x83\x51\x81\x5B\x83\x80.d88";  // ゲーム.d88
  // 1.7 KB that would unpack to 4 GiB, 256 bytes a code of no bits.
  d88test::LzhMember bomb("zeros.d88", {}, "-lh5-", 1);
  bomb.packed = d88test::OneSymbolTreesLzh(int64_t{0xFFFFFFFF});
  bomb.sizeLie = int64_t{0xFFFFFFFF};
  const struct {
    const char* name;
    Bytes bytes;
    std::string err;      // the archive's line on standard error
    std::string verdict;  // its verdict line
    int status;
  } cases[] = {
      {"cut.zip", cut,
       "d88music: cut.zip: damaged archive: a header or its directory is cut short or wrong\n",
       "cut.zip: not read: damaged archive: a header or its directory is cut short or wrong\n", 1},
      {"crc.zip", d88test::BuildZip({wrongCrc}),
       "d88music: crc.zip/game.d88: damaged archive: its check value does not match its bytes\n",
       "crc.zip/game.d88: not read: damaged archive: its check value does not match its bytes\n",
       1},
      {"crcs.zip", d88test::BuildZip({twoCrcs}),
       "d88music: crcs.zip/game.d88: damaged archive: its two headers give two different check "
       "values\n",
       "crcs.zip/game.d88: not read: damaged archive: its two headers give two different check "
       "values\n",
       1},
      {"sizes.zip", d88test::BuildZip({lying}),
       "d88music: sizes.zip/game.d88: damaged archive: its sizes disagree with its data\n",
       "sizes.zip/game.d88: not read: damaged archive: its sizes disagree with its data\n", 1},
      {"secret.zip", d88test::BuildZip({encrypted}),
       "d88music: secret.zip/game.d88: is encrypted (deflated): extract it with its password, "
       "then give the disk image\n",
       "secret.zip/game.d88: not read: is encrypted (deflated)", 1},
      {"bzip2.zip", d88test::BuildZip({{"game.d88", game, 12}}),
       "d88music: bzip2.zip/game.d88: is packed by the method bzip2, which d88music does not "
       "read\n",
       "bzip2.zip/game.d88: not read: is packed by the method bzip2", 1},
      {"huge.zip", d88test::BuildZip({huge}), "d88music: huge.zip/game.d88: holds more than ",
       "huge.zip/game.d88: not read: holds more than ", 1},
      {"lh1.lzh", d88test::BuildLzh({{"game.d88", game, "-lh1-", 1}}),
       "d88music: lh1.lzh/game.d88: is packed by the method -lh1-, which d88music does not "
       "read\n",
       "lh1.lzh/game.d88: not read: is packed by the method -lh1-", 1},
      {"crc.lzh", d88test::BuildLzh({wrongLzhCrc}),
       "d88music: crc.lzh/game.d88: damaged archive: its check value does not match its bytes\n",
       "crc.lzh/game.d88: not read: damaged archive: its check value does not match its bytes\n",
       1},
      {"shared.zip", d88test::WithCentralEntries(d88test::BuildZip({{"game.d88", game}}), {0, 0}),
       "d88music: shared.zip/game.d88: damaged archive: its data lies over another member's, as "
       "no archiver writes it\n",
       "shared.zip/game.d88: not read: damaged archive: its data lies over another member's", 1},
      {"bomb.lzh", d88test::BuildLzh({bomb}),
       "d88music: bomb.lzh/zeros.d88: would unpack past what its archive may give (1032 times "
       "the archive's size and 64 MiB more, all its members together); it is not read\n",
       "bomb.lzh/zeros.d88: not read: would unpack past what its archive may give", 1},
      // A zip inside a zip is left alone: the outer one holds no disk image.
      {"nested.zip", d88test::BuildZip({{"inner.zip", d88test::BuildZip({{"game.d88", game}})}}),
       "d88music: nested.zip: is a zip archive holding no disk image (files in it: 1)\n",
       "nested.zip: no disk image: a zip archive holding none (1 file in it)\n", 1},
      // A name in Shift_JIS, as Japanese archivers wrote it, is decoded.
      {"sjis.zip", d88test::BuildZip({{sjis, game}}), "",
       "sjis.zip/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88: good dump\n", 0},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write(c.name, c.bytes);
    dir.Write("game.d88", game);
    const RunResult result = RunTool(dir, {"-l", c.name, "game.d88"});
    EXPECT_EQ(result.status, c.status) << c.name << result.err;
    // The member is joined to its archive as the system joins paths.
    EXPECT_EQ(result.err.rfind(Native(c.err), 0), 0u) << c.name << ": " << result.err;
    EXPECT_TRUE(Contains(result.out, Native(c.verdict))) << c.name << ": " << result.out;
    EXPECT_TRUE(Contains(result.out, "\ngame.d88: good dump\n")) << c.name << result.out;
    // A cut writes nothing of the damaged member, and still cuts the disk after it.
    const RunResult written = RunTool(dir, {"-d", "out", c.name, "game.d88"});
    EXPECT_EQ(dir.Read("out/game/MUS11"), d88test::SampleRun(50, 1, 3072)) << c.name;
    EXPECT_EQ(written.status, c.status) << c.name << written.err;
  }
}

// A member with nothing after its folder is listed and read as any disk, but has no name to
// give its folder: its cut says so, and the disk after it is cut all the same.
TEST(ArchiveRun, AMemberWithNoNameAfterItsFolderSaysSoWhenItsFolderIsNamed) {
  ScratchDir dir;
  dir.Write("games.lzh", d88test::BuildLzh({{"", GameDisk(), "-lh5-", 2, "dir"}}));
  dir.Write("game.d88", GameDisk());
  const RunResult listed = RunTool(dir, {"-l", "games.lzh"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  // The member is joined to its archive as the system joins paths; its own name is as stored.
  EXPECT_TRUE(Contains(listed.out, Native("games.lzh/") + "dir/: good dump\n")) << listed.out;
  const RunResult cut = RunTool(dir, {"-d", "out", "games.lzh", "game.d88"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_TRUE(Contains(cut.err, "d88music: " + Native("out/") + ": cannot hold the files of " +
                                    Native("games.lzh/") +
                                    "dir/: its name is "
                                    "empty after its folder\n"))
      << cut.err;
  EXPECT_EQ(dir.Read("out/game/MUS11"), d88test::SampleRun(50, 1, 3072));
}

// A member's name longer than is kept keeps its extension: its folder is its name without it,
// shortened to the longest name a folder takes, as a long file's is.
TEST(ArchiveRun, AMemberOfALongNameIsCutIntoAFolderWithoutItsExtension) {
  ScratchDir dir;
  dir.Write("games.zip", d88test::BuildZip({{std::string(1996, 'a') + ".d88", GameDisk()}}));
  dir.Write("game.d88", GameDisk());
  const RunResult cut = RunTool(dir, {"-d", "out", "games.zip", "game.d88"});
  EXPECT_EQ(cut.status, 0) << cut.err;
  const std::string folder(255, 'a');
  EXPECT_TRUE(Contains(cut.out, ".d88 into " + Native("out/" + folder + "\n"))) << cut.out;
  EXPECT_EQ(dir.Read("out/" + folder + "/MUS11"), d88test::SampleRun(50, 1, 3072));
}

// shelf/ holds a disk two folders down, a zip of two disks and a text, a text, a gzip of a
// disk, an empty folder and (where links can be made) a link to a disk outside: walked in
// name order, the link not followed.
TEST(FolderRun, ATreeIsListedInNameOrderAndCutMirrored) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path("shelf/a/b"));
  std::filesystem::create_directories(dir.Path("shelf/c"));
  dir.Write("shelf/a/b/game.d88", GameDisk());
  dir.Write("shelf/a/games.zip", d88test::BuildZip({{"one.d88", MarkedGameDisk(1)},
                                                    {"two.d88", MarkedGameDisk(2)},
                                                    {"readme.txt", Text()}}));
  dir.Write("shelf/notes.txt", Text());
  dir.Write("shelf/z.d88.gz", d88test::Gzip(MarkedGameDisk(3), "z.d88"));
  dir.Write("outside.d88", MarkedGameDisk(4));
  int links = 0;
#ifndef _WIN32
  std::filesystem::create_symlink("../outside.d88", dir.Path("shelf/link.d88"));
  std::filesystem::create_directory_symlink("a", dir.Path("shelf/again"));
  links = 2;
#endif
  const RunResult listed = RunTool(dir, {"-l", "shelf"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> verdicts;
  size_t start = 0;
  for (size_t end = listed.out.find('\n'); end != std::string::npos;
       end = listed.out.find('\n', start)) {
    const std::string line = listed.out.substr(start, end - start);
    if (Contains(line, ": good dump") || Contains(line, ": folder: ")) verdicts.push_back(line);
    start = end + 1;
  }
  EXPECT_EQ(verdicts, (std::vector<std::string>{
                          Native("shelf/a/b/game.d88") + ": good dump",
                          Native("shelf/a/games.zip/one.d88") + ": good dump",
                          Native("shelf/a/games.zip/two.d88") + ": good dump",
                          Native("shelf/z.d88.gz/z.d88") + ": good dump",
                          "shelf: folder: 4 disk images, 1 other file, " + std::to_string(links) +
                              " symbolic link" + (links == 1 ? "" : "s") + " not followed",
                      }))
      << listed.out;
  EXPECT_TRUE(Contains(listed.out, "disks: 4, good dumps: 4,")) << listed.out;

  const RunResult cut = RunTool(dir, {"-d", "out", "shelf"});
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(dir.Read("out/a/b/game/MUS11"), d88test::SampleRun(50, 1, 3072));
  for (const auto& [folder, mark] :
       {std::pair<std::string, uint8_t>{"out/a/one", 1}, {"out/a/two", 2}, {"out/z", 3}}) {
    const Bytes music = dir.Read(folder + "/MUS11");
    ASSERT_EQ(music.size(), 3072u) << folder;
    EXPECT_EQ(music.back(), mark) << folder;
  }
  // Only folders that got files: no link's, no empty one's, nothing in the folder walked.
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path("out"))) {
    if (entry.is_directory()) {
      made.push_back(std::filesystem::relative(entry.path(), dir.Path("out")).generic_string());
    }
  }
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"a", "a/b", "a/b/game", "a/one", "a/two", "z"}));
  EXPECT_FALSE(dir.Exists("outside"));
  EXPECT_FALSE(dir.Exists("shelf/a/b/game"));
}

#ifndef _WIN32
// A folder of 130 subfolders, a game disk in each, cut with -d under a limit of 64 open files:
// each subfolder is let go as the walk leaves it, so all 130 are cut, each into its own folder.
TEST(FolderRun, AFolderOfManySubfoldersIsCutWhole) {
  ScratchDir dir;
  // Only the tracks the game's files are read from, to keep 130 disks small.
  d88test::Image game = d88test::SampleDisk();
  const std::vector<int> needed = d88test::GameTracks();
  for (auto at = game.tracks.begin(); at != game.tracks.end();) {
    const bool keep = std::find(needed.begin(), needed.end(), at->first) != needed.end();
    at = keep ? std::next(at) : game.tracks.erase(at);
  }
  const Bytes disk = d88test::BuildImage(game);
  constexpr int kFolders = 130;
  for (int i = 0; i < kFolders; ++i) {
    char folder[16];
    (void)std::snprintf(folder, sizeof folder, "s%03d", i);
    std::filesystem::create_directories(dir.Path(std::string("shelf/") + folder));
    dir.Write(std::string("shelf/") + folder + "/game.d88", disk);
  }
  const RunResult cut =
      d88test::RunShell(dir, "ulimit -n 64 && \"$D88MUSIC\" -d out shelf >/dev/null");
  EXPECT_EQ(cut.status, 0) << cut.err.substr(0, 500);
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path("out"))) {
    folders += entry.is_directory() ? 1 : 0;
  }
  EXPECT_EQ(folders, kFolders);
  EXPECT_EQ(dir.Read("out/s129/game/MUS11"), d88test::SampleRun(50, 1, 3072));
}
#endif

TEST(FolderRun, AFolderThatHoldsNoDiskImageIsItsOwnVerdict) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path("empty"));
  std::filesystem::create_directories(dir.Path("texts"));
  dir.Write("texts/notes.txt", Text());
  const struct {
    const char* folder;
    const char* err;
  } cases[] = {
      {"empty", "d88music: empty: is a folder holding no disk image (files in it: 0)\n"},
      {"texts", "d88music: texts: is a folder holding no disk image (files in it: 1)\n"},
  };
  for (const auto& c : cases) {
    for (const char* list : {"", "-l"}) {
      std::vector<std::string> arguments;
      if (list[0] != '\0') arguments.push_back(list);
      arguments.push_back(c.folder);
      const RunResult result = RunTool(dir, arguments);
      EXPECT_EQ(result.status, 1) << c.folder << list;
      EXPECT_EQ(result.err, c.err) << c.folder << list;
    }
  }
}

}  // namespace
