// Several disks in one run, end to end: each disk's files in a folder of its own, made when its
// first file is written; the listing of each disk and of the whole run; a disk that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "d88_writer.h"
#include "platform/platform.h"
#include "tool_runner.h"

namespace {

using d88test::Bytes;
using d88test::Image;
using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

// A game disk whose every sector ends in `mark`, so that the files cut from it can be told
// apart from another disk's.
Bytes MarkedGameDisk(uint8_t mark) {
  Image image = d88test::SampleDisk();
  for (auto& [track, sectors] : image.tracks) {
    for (auto& sector : sectors) sector.data.back() = mark;
  }
  return d88test::BuildImage(image);
}

// The lines of a disk cut into `folder`, which `disk` (its name as messages give it) names.
std::string CutLines(const std::string& disk, const std::string& folder) {
  std::string out = d88test::kRecognisedLine;
  out += "writing " + disk + " into " + folder + "\ncutting ... DRIVER\n";
  for (int i = 0; i < 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "MUS%02d", i);
    out += "cutting ... " + std::string(name) + "\n";
  }
  return out;
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string NoGameDisk(const std::string& disk) {
  return "d88music: " + disk + ": no game disk found in 1 image\n";
}

std::string CannotOpen(const std::string& disk) {
  return d88test::kCannotOpenLine + ("d88music: " + disk + ": ");
}

// The system's reason for a file that is not there, as the tool gives it: strerror's on POSIX,
// the system's own text on Windows.
std::string NotThere() {
  d88music::platform::SystemError error;
  std::FILE* opened = d88music::platform::OpenForReading("no such file here.d88", error);
  if (opened != nullptr) std::fclose(opened);
  return error.text;
}

// The system's reason as the listing's fixed English holds it: in double quotes when it is in
// the system's own language (not ASCII).
std::string Listed(const std::string& reason) {
  for (const char c : reason) {
    if (static_cast<unsigned char>(c) >= 0x80) return "\"" + reason + "\"";
  }
  return reason;
}

// The disks of the fixture folder: three game disks told apart by their marks, one D88 image
// that is no game disk, and a file that stands where a disk's folder would go.
void WriteDisks(const ScratchDir& dir) {
  dir.Write("a.d88", MarkedGameDisk('a'));
  dir.Write("b.d88", MarkedGameDisk('b'));
  std::filesystem::create_directories(dir.path() / "sub");
  dir.Write("sub/a.d88", MarkedGameDisk('s'));
  dir.Write("c.d88", MarkedGameDisk('c'));
  dir.Write("c", Bytes{'x'});
  dir.Write("plain.d88", d88test::BuildImage(d88test::SampleDisk(false)));
}

TEST(SeveralDisks, EachDiskIsCutIntoAFolderOfItsOwn) {
  const struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;  // the file on standard input, if any
    int status;
    std::string out;
    std::string errStart;  // the start of standard error; all of it when `errLines` is 0
    int errLines;          // else: how many lines standard error holds
    std::map<std::string, char> folders;  // each folder made, and the mark of its files
  } cases[] = {
      {"two disks",
       {"a.d88", "b.d88"},
       "",
       0,
       CutLines("a.d88", "a") + CutLines("b.d88", "b"),
       "",
       0,
       {{"a", 'a'}, {"b", 'b'}}},
      {"the same name twice",
       {"a.d88", "sub/a.d88", "a.d88"},
       "",
       0,
       CutLines("a.d88", "a") + CutLines("sub/a.d88", "a-2") + CutLines("a.d88", "a-3"),
       "",
       0,
       {{"a", 'a'}, {"a-2", 's'}, {"a-3", 'a'}}},
      {"standard input among files",
       {"-", "a.d88"},
       "b.d88",
       0,
       CutLines("standard input", "stdin") + CutLines("a.d88", "a"),
       "",
       0,
       {{"stdin", 'b'}, {"a", 'a'}}},
      {"a missing disk between good ones",
       {"a.d88", "missing.d88", "b.d88"},
       "",
       1,
       CutLines("a.d88", "a") + CutLines("b.d88", "b"),
       CannotOpen("missing.d88"),
       2,
       {{"a", 'a'}, {"b", 'b'}}},
      {"a disk with no game disk makes no folder",
       {"plain.d88", "b.d88"},
       "",
       0,
       CutLines("b.d88", "b"),
       NoGameDisk("plain.d88"),
       0,
       {{"b", 'b'}}},
      // The file is left as it is.
      {"a file where the folder would go takes the next name",
       {"c.d88", "b.d88"},
       "",
       0,
       CutLines("c.d88", "c-2") + CutLines("b.d88", "b"),
       "",
       0,
       {{"c-2", 'c'}, {"b", 'b'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    if (!c.input.empty()) continue;
#endif
    ScratchDir dir;
    WriteDisks(dir);
    const std::vector<std::string> before = dir.Names();
    const RunResult result =
        RunTool(dir, c.arguments, "", c.input.empty() ? "" : dir.File(c.input));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    if (c.errLines == 0) {
      EXPECT_EQ(result.err, c.errStart);
    } else {
      EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.errLines) << result.err;
    }
    // Nothing beside the folders, and each holds its disk's thirteen files.
    std::vector<std::string> expected = before;
    for (const auto& [folder, mark] : c.folders) expected.push_back(folder);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Names(), expected);
    for (const auto& [folder, mark] : c.folders) {
      SCOPED_TRACE(folder);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path(folder)),
                              std::filesystem::directory_iterator()),
                13);
      const Bytes driver = dir.Read(folder + "/DRIVER");
      ASSERT_EQ(driver.size(), 10240u);
      EXPECT_EQ(driver[255], mark);
      const Bytes last = dir.Read(folder + "/MUS11");
      ASSERT_EQ(last.size(), 3072u);
      EXPECT_EQ(last.back(), mark);
    }
  }
}

// A file of two game disks, cut among several disks, says where its files go once: the second
// game disk's files (DRIVER anew, MUS12 to MUS23) follow into the same folder.
TEST(SeveralDisks, AFileOfTwoGameDisksSaysWhereItsFilesGoOnce) {
  ScratchDir dir;
  Image first = d88test::SampleDisk();
  Image second = d88test::SampleDisk();
  second.name = "SECOND";
  dir.Write("two.d88", d88test::BuildFile({first, second}));
  dir.Write("b.d88", MarkedGameDisk('b'));
  const RunResult result = RunTool(dir, {"two.d88", "b.d88"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::string secondLines = d88test::kRecognisedLine;
  secondLines += "cutting ... DRIVER\n";
  for (int i = 12; i < 24; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "MUS%02d", i);
    secondLines += "cutting ... " + std::string(name) + "\n";
  }
  EXPECT_EQ(result.out, CutLines("two.d88", "two") + secondLines + CutLines("b.d88", "b"));
  EXPECT_EQ(NamesIn(dir.Path("two")).size(), 25u);
}

// A folder that is there already is used, and its files are replaced whole; -d holds the disks'
// folders.
TEST(SeveralDisks, ExistingFoldersAreUsedInsideTheOutputFolder) {
  ScratchDir dir;
  WriteDisks(dir);
  std::filesystem::create_directories(dir.path() / "out" / "a");
  dir.Write("out/a/MUS00", Bytes(5, 'o'));
  dir.Write("out/a/notes", Bytes(5, 'n'));
  const RunResult result = RunTool(dir, {"-d", "out", "a.d88", "b.d88"});
  EXPECT_EQ(result.status, 0) << result.err;
#ifdef _WIN32
  const std::string separator = "\\";
#else
  const std::string separator = "/";
#endif
  EXPECT_EQ(result.out, CutLines("a.d88", "out" + separator + "a") +
                            CutLines("b.d88", "out" + separator + "b"));
  EXPECT_EQ(dir.Read("out/a/MUS00").size(), 6656u);
  EXPECT_EQ(dir.Read("out/a/notes"), Bytes(5, 'n'));
  EXPECT_EQ(dir.Read("out/b/MUS00").back(), 'b');
}

// Disk names that would put a folder outside the output folder, or make it the output folder
// itself, or pass the file system's limit on one name: every file lands in a folder of the disk's
// own inside the output folder.
TEST(SeveralDisks, EveryDiskFolderStaysInsideTheOutputFolder) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "out");
  std::filesystem::create_directories(dir.path() / "disks");
  const struct {
    std::string disk;
    std::string folder;
  } cases[] = {
      {"...d88", "...d88-music"},
      {"..d88", "..d88-music"},
      {".d88", ".d88-music"},
#ifndef _WIN32
      // Windows drops a name's last dot itself.
      {"game.", "game"},
      {std::string(255, 'n'), std::string(249, 'n') + "-music"},
#endif
  };
  std::vector<std::string> arguments = {"-d", "out"};
  std::vector<std::string> expected;
  char mark = 'a';
  for (const auto& c : cases) {
    dir.Write("disks/" + c.disk, MarkedGameDisk(static_cast<uint8_t>(mark++)));
    arguments.push_back("disks/" + c.disk);
    expected.push_back(c.folder);
  }
  const RunResult result = RunTool(dir, arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(dir.Path("out")), expected);
  mark = 'a';
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disk.substr(0, 16));
    EXPECT_EQ(dir.Read("out/" + c.folder + "/MUS11").back(), mark++);
  }
  // Nothing beside the output folder and the disks' folder.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"disks", "out"}));
  EXPECT_EQ(NamesIn(dir.Path("disks")).size(), std::size(cases));
}

#ifndef _WIN32
// A symbolic link where a disk's folder goes could lead anywhere: it is never followed nor
// touched, and the disk takes the next name, as for a folder an earlier disk took.
TEST(SeveralDisks, ALinkWhereAFolderGoesIsNeverFollowed) {
  ScratchDir dir;
  WriteDisks(dir);
  std::filesystem::create_directories(dir.path() / "out");
  std::filesystem::create_directories(dir.path() / "else");
  dir.Write("else/MUS00", Bytes(5, 'e'));
  std::filesystem::create_directory_symlink("../else", dir.path() / "out" / "b");
  const RunResult result = RunTool(dir, {"-d", "out", "b.d88", "a.d88"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, CutLines("b.d88", "out/b-2") + CutLines("a.d88", "out/a"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(NamesIn(dir.Path("else")), std::vector<std::string>{"MUS00"});
  EXPECT_EQ(dir.Read("else/MUS00"), Bytes(5, 'e'));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "out" / "b"));
  EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "out" / "b"), "../else");
  EXPECT_EQ(dir.Read("out/b-2/MUS11").back(), 'b');
  EXPECT_EQ(dir.Read("out/a/MUS11").back(), 'a');
}

// Standard input's disk, then a disk whose folder cannot be named (255 bytes that are no whole
// character leave nothing before "-music"), then a disk from another folder: the failure is the
// middle disk's alone, and the disks around it each get their folder.
TEST(SeveralDisks, AFolderThatCannotBeNamedAfterStandardInputStopsOnlyItsDisk) {
  ScratchDir dir;
  WriteDisks(dir);
  const std::string nameless(255, '\x80');
  d88test::WriteBytes(dir.path() / nameless, MarkedGameDisk('n'));
  dir.Write("stdin.d88", MarkedGameDisk('i'));
  std::filesystem::create_directories(dir.path() / "out");
  const RunResult result =
      RunTool(dir, {"-d", "out", "-", nameless, "sub/a.d88"}, "", dir.File("stdin.d88"));
  EXPECT_EQ(result.status, 1);
  std::string shown;
  for (int i = 0; i < 255; ++i) shown += "\\x80";
  EXPECT_EQ(result.err, "d88music: out/: cannot hold the files of " + shown + ": " +
                            std::strerror(ENAMETOOLONG) + "\n");
  EXPECT_EQ(result.out, CutLines("standard input", "out/stdin") + d88test::kRecognisedLine +
                            CutLines("sub/a.d88", "out/a"));
  EXPECT_EQ(dir.Read("out/stdin/MUS11").back(), 'i');
  EXPECT_EQ(dir.Read("out/a/MUS11").back(), 's');
  EXPECT_EQ(NamesIn(dir.Path("out")), (std::vector<std::string>{"a", "stdin"}));
}
#endif

// No disk's files replace a disk the run reads later, or read before.
TEST(SeveralDisks, NoDiskOfTheRunIsReplaced) {
  ScratchDir dir;
  WriteDisks(dir);
  std::filesystem::create_directories(dir.path() / "a");
  const Bytes later = MarkedGameDisk('l');
  dir.Write("a/MUS00", later);
  const RunResult result = RunTool(dir, {"-d", ".", "a.d88", "a/MUS00"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "d88music: a.d88: MUS00: is a disk image of this run; not written\n");
  EXPECT_EQ(dir.Read("a/MUS00"), later);
  // The later disk is read as the disk it is.
  EXPECT_EQ(dir.Read("MUS00-music/MUS11").back(), 'l');
  EXPECT_EQ(dir.Read("a/MUS01").back(), 'a');
}

// In a run of several disks, a file's warning names the disk it comes from.
TEST(SeveralDisks, EveryWarningNamesItsDisk) {
  ScratchDir dir;
  WriteDisks(dir);
  Image broken = d88test::SampleDisk();
  broken.tracks[39].resize(11);  // MUS03 loses R12..R16
  broken.tracks[41][6].status = 0xB0;
  dir.Write("broken.d88", d88test::BuildImage(broken));
  const RunResult result = RunTool(dir, {"a.d88", "broken.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "d88music: broken.d88: MUS03: only 2816 of 3072 bytes could be read (track 39 C19 H1 "
            "R12 is missing); the rest is written as zeros\n"
            "d88music: broken.d88: MUS05: marked in the dump: track 41 C20 H1 R7 data CRC error; "
            "written as the dump holds them\n");
}

// A shelf with a disk of every verdict: each disk's lines end with its verdict, the run with
// every verdict counted; quiet, only the disks to look at and the count. Damage is never hidden:
// a disk without the game that is cut short is one to look at, and a file of more images than
// are read is no good dump.
TEST(SeveralDisks, ListingGivesEveryDiskItsVerdict) {
  ScratchDir dir;
  WriteDisks(dir);
  Image broken = d88test::SampleDisk();
  broken.tracks[39].resize(11);  // MUS03 loses R12..R16
  dir.Write("broken.d88", d88test::BuildImage(broken));
  dir.Write("tiny.d88", Bytes(100, 0));
  Bytes cut = d88test::BuildImage(d88test::SampleDisk(false));
  const size_t whole = cut.size();
  cut.resize(200000);
  dir.Write("cut.d88", cut);
  dir.Write("zeros.d88", Bytes(whole, 0));
  dir.Write("blank.zip", d88test::BuildZip({{"zero.d88", Bytes(whole, 0)}}));
  // A game disk, then 64 images without the game: the 65th is past what is read.
  Bytes many = d88test::BuildImage(d88test::SampleDisk());
  const Bytes plain = d88test::BuildImage(Image{});
  for (int i = 0; i < 64; ++i) many.insert(many.end(), plain.begin(), plain.end());
  dir.Write("many.d88", many);
  const std::vector<std::string> shelf = {"broken.d88", "missing.d88", "plain.d88", "a.d88",
                                          "tiny.d88",   "b.d88",       "cut.d88",   "zeros.d88",
                                          "blank.zip",  "many.d88"};
  const std::string good =
      "images: 1, game disks: 1, files complete: 13 of 13, with marked sectors: 0\n";
  const std::string verdicts[] = {
      "broken.d88: not a good dump: MUS03 missing track 39 C19 H1 R12\n",
      "missing.d88: not read: cannot open: " + Listed(NotThere()) + "\n",
      "plain.d88: no game disk (1 image)\n",
      "a.d88: good dump\n",
      "tiny.d88: no disk image: shorter than a header (100 bytes)\n",
      "b.d88: good dump\n",
      "cut.d88: no game disk (1 image); image 1 cut short by " + std::to_string(whole - 200000) +
          " bytes\n",
      "zeros.d88: no disk image: all zeros\n",
      "blank.zip: no disk image: a zip archive holding none (1 file in it)\n",
      "many.d88: not a good dump: images past 64 not read\n",
  };
  const std::string totals =
      "disks: 10, good dumps: 2, not good dumps: 2, no game disk: 2, no disk image: 3, not read: "
      "1\n";
  std::vector<std::string> arguments = {"-l"};
  arguments.insert(arguments.end(), shelf.begin(), shelf.end());
  const RunResult result = RunTool(dir, arguments);
  EXPECT_EQ(result.status, 1);
  size_t at = 0;
  for (size_t i = 0; i < shelf.size(); ++i) {
    SCOPED_TRACE(shelf[i]);
    const size_t disk = result.out.find("disk: " + shelf[i], at);
    ASSERT_NE(disk, std::string::npos) << result.out;
    const size_t verdict = result.out.find("\n" + verdicts[i], disk);
    ASSERT_NE(verdict, std::string::npos) << result.out;
    at = result.out.find('\n', verdict + 1) + 1;
  }
  EXPECT_NE(result.out.find(good + "a.d88: good dump\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.substr(at), totals);
  // Standard error keeps the errors: the missing disk's, and the archive of none.
  EXPECT_EQ(result.err,
            CannotOpen("missing.d88") + NotThere() +
                "\nd88music: blank.zip: is a zip archive holding no disk image (files in it: 1)\n");

  arguments.insert(arguments.begin(), "-q");
  const RunResult quiet = RunTool(dir, arguments);
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, verdicts[0] + verdicts[1] + verdicts[4] + verdicts[6] + verdicts[7] +
                           verdicts[8] + verdicts[9] + totals);

  // Every disk read, a game disk among them and every game disk good: the listing passes.
  const RunResult passing = RunTool(dir, {"-lq", "a.d88", "plain.d88", "b.d88"});
  EXPECT_EQ(passing.status, 0) << passing.out;
  EXPECT_EQ(passing.out,
            "disks: 3, good dumps: 2, not good dumps: 0, no game disk: 1, no disk image: 0, not "
            "read: 0\n");
  // A disk without the game passes only whole: cut short, it fails the run, counted as what it is.
  const RunResult damaged = RunTool(dir, {"-lq", "a.d88", "cut.d88"});
  EXPECT_EQ(damaged.status, 1) << damaged.out;
  EXPECT_EQ(damaged.out, verdicts[6] +
                             "disks: 2, good dumps: 1, not good dumps: 0, no game disk: 1, no "
                             "disk image: 0, not read: 0\n");
  // No game disk at all: nothing the listing could call a good dump.
  EXPECT_EQ(RunTool(dir, {"-l", "plain.d88"}).status, 1);
  EXPECT_FALSE(dir.Exists("a"));
}

}  // namespace
