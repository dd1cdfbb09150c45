// Recognition and cutting end to end: the built binary on fixture disks in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "d88_writer.h"
#include "game_layout.h"
#include "tool_runner.h"

namespace {

using d88test::Bytes;
using d88test::Image;
using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

struct Cut {
  std::string name;  // empty for the driver
  int track;
  int r;
  int size;
};

// The music files in the order they are cut: row 0 is track 48, row 1 track 36.
const std::vector<Cut> kRows = [] {
  std::vector<Cut> rows;
  for (const d88test::GameFile& file : d88test::GameFiles()) {
    if (file.name != "DRIVER") rows.push_back({"", file.track, file.r, file.size});
  }
  return rows;
}();

std::string MusicName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "MUS%02d", number);
  return name;
}

// stdout of one recognised image whose files are numbered from `first`.
std::string ImageOutput(int first) {
  std::string out = d88test::kRecognisedLine;
  out += "cutting ... DRIVER\n";
  for (int i = 0; i < 12; ++i) out += "cutting ... " + MusicName(first + i) + "\n";
  return out;
}

// Every file a sample game disk yields, with the bytes it must hold, numbered from `first`.
std::map<std::string, Bytes> SampleFiles(int first) {
  std::map<std::string, Bytes> files;
  files["DRIVER"] = d88test::SampleRun(55, 9, 10240);
  for (int i = 0; i < 12; ++i) {
    files[MusicName(first + i)] = d88test::SampleRun(kRows[i].track, kRows[i].r, kRows[i].size);
  }
  return files;
}

void ExpectFiles(const ScratchDir& dir, const std::map<std::string, Bytes>& files) {
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(dir.Exists(name)) << name;
    EXPECT_TRUE(dir.Read(name) == bytes) << name << " differs from the sectors it is cut from";
  }
}

std::vector<std::string> Listing(const std::map<std::string, Bytes>& files,
                                 std::vector<std::string> extra) {
  for (const auto& entry : files) extra.push_back(entry.first);
  std::sort(extra.begin(), extra.end());
  return extra;
}

TEST(Extraction, PerfectGameDisk) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const RunResult result = RunTool(dir, {"game.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ImageOutput(0));
  EXPECT_EQ(result.err, "");
  const auto files = SampleFiles(0);
  ExpectFiles(dir, files);
  EXPECT_EQ(dir.Names(), Listing(files, {"game.d88"}));
}

TEST(Extraction, PathInJapaneseCharacters) {
  ScratchDir dir;
  const std::string name = u8"ゲーム ディスク 1.d88";
  dir.Write(name, d88test::BuildImage(d88test::SampleDisk()));
  const RunResult result = RunTool(dir, {name});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ImageOutput(0));
  EXPECT_EQ(result.err, "");
  const auto files = SampleFiles(0);
  ExpectFiles(dir, files);
  EXPECT_EQ(dir.Names(), Listing(files, {name}));
}

// A disk path of more than 1,100 characters opens like any other. It is made long with "./"
// steps, so the fixture stays within what the test's own file functions can clean up.
TEST(Extraction, PathLongerThanOneThousandCharacters) {
  ScratchDir dir;
  std::string path;
  while (path.size() < 1100) path += "./";
  path += "game.d88";
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const RunResult result = RunTool(dir, {path});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, ImageOutput(0));
  ExpectFiles(dir, SampleFiles(0));
}

TEST(Extraction, SectorsRecordedInShuffledOrder) {
  Image image = d88test::SampleDisk();
  std::mt19937 random(88);
  for (auto& [track, sectors] : image.tracks) std::shuffle(sectors.begin(), sectors.end(), random);
  ScratchDir dir;
  dir.Write("shuffled.d88", d88test::BuildImage(image));
  const RunResult result = RunTool(dir, {"shuffled.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ImageOutput(0));
  ExpectFiles(dir, SampleFiles(0));
}

// Marks every sector of a disk so that files cut from it can be told apart from another's.
Image MarkedDisk(uint8_t mark) {
  Image image = d88test::SampleDisk();
  for (auto& [track, sectors] : image.tracks) {
    for (auto& sector : sectors) sector.data.back() = mark;
  }
  return image;
}

TEST(Extraction, TwoGameDisksAndAnotherNumberOn) {
  ScratchDir dir;
  dir.Write("set.d88",
            d88test::BuildFile({MarkedDisk('1'), d88test::SampleDisk(false), MarkedDisk('2')}));
  const RunResult result = RunTool(dir, {"set.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ImageOutput(0) + ImageOutput(12));
  EXPECT_EQ(result.err, "");
  // MUS12..MUS23 come from the third image, and so does DRIVER, which it wrote anew.
  const Bytes driver = dir.Read("DRIVER");
  ASSERT_EQ(driver.size(), 10240u);
  EXPECT_EQ(driver[255], '2');
  EXPECT_EQ(dir.Read("MUS00")[255], '1');
  EXPECT_EQ(dir.Read("MUS23")[255], '2');
  EXPECT_EQ(dir.Read("MUS23").size(), 3072u);
  EXPECT_FALSE(dir.Exists("MUS24"));
}

TEST(Extraction, NamesTakeThreeDigitsFromTheHundredthFile) {
  ScratchDir dir;
  dir.Write("nine.d88", d88test::BuildFile(std::vector<Image>(9, d88test::SampleDisk())));
  const RunResult result = RunTool(dir, {"nine.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("cutting ... MUS99\ncutting ... MUS100\n"), std::string::npos);
  EXPECT_EQ(dir.Read("MUS107"), d88test::SampleRun(50, 1, 3072));
  EXPECT_FALSE(dir.Exists("MUS108"));
}

TEST(Extraction, MissingFirstSectorSkipsThatFileButUsesItsNumber) {
  Image image = d88test::SampleDisk();
  auto& track39 = image.tracks[39];
  track39.erase(track39.begin());  // R1 of track 39: row 3's first sector
  ScratchDir dir;
  dir.Write("damaged.d88", d88test::BuildImage(image));
  const RunResult result = RunTool(dir, {"damaged.d88"});
  EXPECT_EQ(result.status, 1);
  std::string out = ImageOutput(0);
  const std::string line = "cutting ... MUS03\n";
  out.erase(out.find(line), line.size());
  EXPECT_EQ(result.out, out);
  EXPECT_EQ(result.err.rfind("d88music: MUS03: ", 0), 0u) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  auto files = SampleFiles(0);
  files.erase("MUS03");
  ExpectFiles(dir, files);
  EXPECT_EQ(dir.Names(), Listing(files, {"damaged.d88"}));
}

// A warning in any image counts, not only in the last one.
TEST(Extraction, WarningInAnEarlierImageSetsTheStatus) {
  Image damaged = d88test::SampleDisk();
  damaged.tracks[39].erase(damaged.tracks[39].begin());
  ScratchDir dir;
  dir.Write("set.d88", d88test::BuildFile({damaged, d88test::SampleDisk()}));
  const RunResult result = RunTool(dir, {"set.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("d88music: MUS03: ", 0), 0u) << result.err;
  ExpectFiles(dir, SampleFiles(12));
}

// Both streams into one file: each warning stands right after the line of the file it is about.
TEST(Extraction, WarningsFollowTheirLinesInACombinedLog) {
  Image image = d88test::SampleDisk();
  auto& track39 = image.tracks[39];
  track39.erase(track39.begin() + 8, track39.end());  // MUS03 ends after 8 sectors
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(image));
  const RunResult result = RunTool(dir, {"game.d88"}, d88test::kCombinedOutput);
  EXPECT_EQ(result.status, 1);
  const std::string& text = result.out;
  EXPECT_NE(text.find("cutting ... MUS03\n"
                      "d88music: MUS03: only 2048 of 3072 bytes could be read (track 39 C19 H1 R9 "
                      "is missing); the rest is written as zeros\n"
                      "cutting ... MUS04\n"),
            std::string::npos)
      << text;
}

#ifndef _WIN32
// Under a Shift_JIS locale the Japanese lines leave in Shift_JIS, byte for byte.
TEST(Extraction, ShiftJisLocaleGetsShiftJisText) {
  const char* kLocales[] = {"ja_JP.SJIS", "ja_JP.sjis", "ja_JP.Shift_JIS", "ja_JP.CP932"};
  std::string locale;
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  for (const char* name : kLocales) {
    if (locale.empty() && std::setlocale(LC_CTYPE, name) != nullptr) locale = name;
  }
  (void)std::setlocale(LC_CTYPE, previous.c_str());
  if (locale.empty()) GTEST_SKIP() << "no Shift_JIS locale on this system";

  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const RunResult result = d88test::RunShell(dir, "LC_ALL=" + locale +
                                                      " \"$D88MUSIC\" game.d88; "
                                                      "LC_ALL=" +
                                                      locale + " \"$D88MUSIC\" missing.d88");
  EXPECT_EQ(
      result.out.rfind("Game Disk \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd. \n"
                       "cutting ... DRIVER\n",
                       0),
      0u)
      << result.out;
  EXPECT_EQ(result.err.rfind("\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83"
                             "\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n",
                             0),
            0u)
      << result.err;
}
#endif

TEST(Extraction, RunEndingEarlyIsZeroFilledNeverStale) {
  // The second disk ends inside R1 of track 56: its DRIVER run gets R9..R16 of track 55 only.
  // The transfer buffer then still holds the first disk's data past those 2048 bytes.
  const Bytes first = d88test::BuildImage(d88test::SampleDisk());
  Bytes second = d88test::BuildImage(d88test::SampleDisk());
  const size_t track56 = 688 + 56 * 16 * (16 + 256);
  second.resize(track56 + 16 + 100);
  Bytes file = first;
  file.insert(file.end(), second.begin(), second.end());

  ScratchDir dir;
  dir.Write("cut.d88", file);
  const RunResult result = RunTool(dir, {"cut.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, ImageOutput(0) + ImageOutput(12));
  EXPECT_NE(result.err.find("d88music: DRIVER: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("d88music: cut.d88: image 2 is cut short: "), std::string::npos)
      << result.err;
  // R1 of track 56 holds the 100 bytes the file has left of it: they are kept.
  EXPECT_NE(result.err.find("only 2148 of 10240 bytes could be read (track 56 C28 H0 R1 holds "
                            "only 100 of 256 bytes)"),
            std::string::npos)
      << result.err;

  Bytes driver = d88test::SampleRun(55, 9, 2048);
  const Bytes r1 = d88test::SamplePattern(56, 1);
  driver.insert(driver.end(), r1.begin(), r1.begin() + 100);
  driver.resize(10240, 0);
  EXPECT_TRUE(dir.Read("DRIVER") == driver) << "DRIVER must end in zeros";
  ExpectFiles(dir, [] {
    auto files = SampleFiles(12);
    files.erase("DRIVER");
    return files;
  }());
}

#ifndef _WIN32
// A folder that takes no new file at all (here it is gone: removed while the tool waits for its
// input) is named once, and no further file is tried.
TEST(Extraction, FolderThatRefusesEveryFileIsNamedOnce) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  std::filesystem::create_directory(dir.path() / "out");
  const RunResult result =
      d88test::RunShell(dir,
                        "mkfifo in && { \"$D88MUSIC\" -d out in & } && exec 3>in && rmdir out && "
                        "cat game.d88 >&3; exec 3>&-; wait $!");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "d88music: out: cannot create files in it: No such file or directory; no further file "
            "is written into it\n");
  // The recognition line and the first file's line: no further file was tried.
  EXPECT_EQ(result.out, std::string(d88test::kRecognisedLine) + "cutting ... DRIVER\n");
}
#endif

#ifndef _WIN32
// The exact line users and scripts read for each outcome of a file, one row each.
TEST(Extraction, EachOutcomeOfAFileHasItsOwnLine) {
  Image damaged = d88test::SampleDisk();
  damaged.tracks[39].erase(damaged.tracks[39].begin());  // MUS03: no R1
  damaged.tracks[44][0].data.resize(26);                 // MUS08: R1 of 26 bytes
  damaged.tracks[41][6].status = 0xB0;                   // MUS05: R7 marked
  const struct {
    const char* what;
    std::string setUp;  // shell commands before the run, in the scratch folder
    std::string run;    // how the tool is run
    std::string line;
  } cases[] = {
      {"first sector missing", "", "\"$D88MUSIC\" bad.d88",
       "d88music: MUS03: its first sector (track 39, C 19, H 1, R 1) cannot be read; not written"},
      {"first sector short", "", "\"$D88MUSIC\" bad.d88",
       "d88music: MUS08: its first sector (track 44, C 22, H 0, R 1) holds only 26 of 256 bytes; "
       "not written"},
      {"marked", "", "\"$D88MUSIC\" bad.d88",
       "d88music: MUS05: marked in the dump: track 41 C20 H1 R7 data CRC error; written as the "
       "dump holds them"},
      {"create", "", "ulimit -n 4; exec \"$D88MUSIC\" game.d88",
       "d88music: DRIVER: cannot create: " + std::string(std::strerror(EMFILE))},
      {"write", "", "trap '' XFSZ; ulimit -f 8; \"$D88MUSIC\" game.d88",
       "d88music: DRIVER: cannot write: " + std::string(std::strerror(EFBIG))},
      {"replace", "mkdir MUS05", "\"$D88MUSIC\" game.d88",
       "d88music: MUS05: cannot replace: " + std::string(std::strerror(EISDIR))},
      {"the disk image itself", "ln game.d88 DRIVER", "\"$D88MUSIC\" game.d88",
       "d88music: DRIVER: is the disk image being read; not written"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
    dir.Write("bad.d88", d88test::BuildImage(damaged));
    const std::string command = (c.setUp.empty() ? "" : c.setUp + " && ") +
                                "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; " + c.run;
    const RunResult result = d88test::RunShell(dir, command);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_NE(("\n" + result.err).find("\n" + c.line + "\n"), std::string::npos)
        << c.what << ": " << result.err;
  }
}
#endif

TEST(Extraction, OutputThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  std::filesystem::create_directory(dir.path() / "MUS05");
  const RunResult result = RunTool(dir, {"game.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, ImageOutput(0));
  EXPECT_EQ(result.err.rfind("d88music: MUS05: ", 0), 0u) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  auto files = SampleFiles(0);
  files.erase("MUS05");
  ExpectFiles(dir, files);
  // No temporary file is left behind.
  EXPECT_EQ(dir.Names(), Listing(files, {"MUS05", "game.d88"}));
}

TEST(Extraction, UsersOwnFilesAndLinksBesideTheOutputAreNeverTouched) {
  ScratchDir outside;
  const Bytes victim{'k', 'e', 'e', 'p'};
  outside.Write("victim.txt", victim);
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const Bytes own{'m', 'i', 'n', 'e'};
  dir.Write("MUS01.tmp", own);
#ifndef _WIN32  // wine makes no symbolic links
  std::filesystem::create_symlink(outside.path() / "victim.txt", dir.path() / "DRIVER.tmp");
#else
  dir.Write("DRIVER.tmp", victim);
#endif
  const RunResult result = RunTool(dir, {"game.d88"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(outside.Read("victim.txt"), victim);
  EXPECT_EQ(dir.Read("MUS01.tmp"), own);
  EXPECT_EQ(dir.Read("DRIVER.tmp"), victim);
#ifndef _WIN32
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "DRIVER.tmp"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "DRIVER"));
#endif
  ExpectFiles(dir, SampleFiles(0));
  EXPECT_EQ(dir.Names(), Listing(SampleFiles(0), {"DRIVER.tmp", "MUS01.tmp", "game.d88"}));
}

// The current folder, and the same folder given by -d, whose names a listing may give.
TEST(Extraction, TheDiskImageIsNeverAnOutput) {
  const Bytes image = d88test::BuildImage(d88test::SampleDisk());
  struct Case {
    const char* what;
    const char* imageName;  // the name the image is given to the tool by
    const char* linkName;   // a second name of the same file, if any
    const char* output;     // the output it must not become
    bool given;             // the folder is given by -d
  };
  const Case cases[] = {
      {"image named DRIVER", "DRIVER", nullptr, "DRIVER", false},
      {"image linked as MUS03", "game.d88", "MUS03", "MUS03", false},
      {"image named DRIVER, -d .", "DRIVER", nullptr, "DRIVER", true},
      {"image linked as MUS03, -d .", "game.d88", "MUS03", "MUS03", true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write(c.imageName, image);
    if (c.linkName != nullptr) {
      std::filesystem::create_hard_link(dir.path() / c.imageName, dir.path() / c.linkName);
    }
    const RunResult result =
        c.given ? RunTool(dir, {"-d", ".", c.imageName}) : RunTool(dir, {c.imageName});
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, ImageOutput(0)) << c.what;
    EXPECT_EQ(result.err, std::string("d88music: ") + c.output +
                              ": is the disk image being read; not written\n")
        << c.what;
    EXPECT_TRUE(dir.Read(c.imageName) == image) << c.what;
    EXPECT_TRUE(dir.Read(c.output) == image) << c.what;
    auto files = SampleFiles(0);
    files.erase(c.output);
    ExpectFiles(dir, files);
  }
}

#ifndef _WIN32
// Every cut file either is absent or holds exactly what one of the sample disks gives it.
void ExpectWholeFilesOf(const ScratchDir& dir,
                        const std::vector<std::map<std::string, Bytes>>& disks,
                        const std::string& when) {
  for (const std::string& name : dir.Names()) {
    if (name.find(".d88") != std::string::npos) continue;
    ASSERT_NE(name[0], '.') << when << ": a temporary file is left: " << name;
    const Bytes bytes = dir.Read(name);
    bool whole = false;
    for (const auto& files : disks) {
      const auto found = files.find(name);
      whole = whole || (found != files.end() && found->second == bytes);
    }
    EXPECT_TRUE(whole) << when << ": " << name << " is not a whole file of any disk";
  }
}

std::map<std::string, Bytes> MarkedFiles(const Image& disk) {
  ScratchDir dir;
  dir.Write("disk.d88", d88test::BuildImage(disk));
  EXPECT_EQ(RunTool(dir, {"disk.d88"}).status, 0);
  std::map<std::string, Bytes> files;
  for (const std::string& name : dir.Names()) files[name] = dir.Read(name);
  return files;
}

TEST(Extraction, TwoRunsInOneFolderNeverMixTheirFiles) {
  ScratchDir dir;
  dir.Write("one.d88", d88test::BuildImage(MarkedDisk('1')));
  dir.Write("two.d88", d88test::BuildImage(MarkedDisk('2')));
  const std::vector<std::map<std::string, Bytes>> disks = {MarkedFiles(MarkedDisk('1')),
                                                           MarkedFiles(MarkedDisk('2'))};
  const std::string both =
      "\"$D88MUSIC\" one.d88 >/dev/null & a=$!; \"$D88MUSIC\" two.d88 >/dev/null & b=$!; "
      "wait $a || exit 1; wait $b || exit 2";
  for (int round = 0; round < 40; ++round) {
    const RunResult result = d88test::RunShell(dir, both);
    ASSERT_EQ(result.status, 0) << "round " << round << ": " << result.err;
    ExpectWholeFilesOf(dir, disks, "round " + std::to_string(round));
  }
}

// An interrupted run leaves no temporary file and no partial file: every file it wrote is whole.
TEST(Extraction, InterruptedRunLeavesOnlyWholeFiles) {
  const Image disk = d88test::SampleDisk();
  std::map<std::string, Bytes> expected = SampleFiles(0);
  for (int image = 1; image < 64; ++image) {
    const auto more = SampleFiles(12 * image);
    expected.insert(more.begin(), more.end());
  }
  // Built once: under the sanitizers, building 64 images takes longer than a run.
  const Bytes many = d88test::BuildFile(std::vector<Image>(64, disk));
  int interrupted = 0;
  const struct {
    const char* name;
    int number;
  } signals[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP},   {"QUIT", SIGQUIT},
                 {"USR1", SIGUSR1}, {"ALRM", SIGALRM}, {"XCPU", SIGXCPU}};
  for (const auto& [signal, number] : signals) {
    // Once the run has cut its first file, and once it is well into its fifth image.
    for (const char* file : {"DRIVER", "MUS50"}) {
      ScratchDir dir;
      dir.Write("many.d88", many);
      const RunResult result = d88test::RunShell(
          dir, std::string("\"$D88MUSIC\" many.d88 >/dev/null & p=$!; while [ ! -e ") + file +
                   " ] && kill -0 $p 2>/dev/null; do :; done; kill -" + signal + " $p; wait $p");
      const std::string when = std::string(signal) + " after " + file;
      // The shell sees the signal's own status, 128 + N, unless the run was over first.
      const int status = 128 + number;
      EXPECT_TRUE(result.status == status || result.status == 0) << when << ": " << result.status;
      if (result.status == status) ++interrupted;
      ExpectWholeFilesOf(dir, {expected}, when);
    }
  }
  EXPECT_GT(interrupted, 0) << "no run was interrupted before it ended";
}
#endif

#ifndef _WIN32
// A file size limit fails the writes of the files that pass it, as any failed write, and the
// files that fit are still cut; no temporary file is left.
TEST(Extraction, FileSizeLimitFailsOnlyTheFilesItStops) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  // 8 blocks of 512 bytes: the 3072-byte files fit, DRIVER and the 6656-byte ones do not.
  const RunResult result =
      d88test::RunShell(dir, "trap - XFSZ; ulimit -f 8; \"$D88MUSIC\" game.d88 >/dev/null");
  EXPECT_EQ(result.status, 1);
  const std::string tooLarge = std::strerror(EFBIG);
  EXPECT_EQ(result.err, "d88music: DRIVER: cannot write: " + tooLarge + "\n" +
                            "d88music: MUS00: cannot write: " + tooLarge + "\n" +
                            "d88music: MUS01: cannot write: " + tooLarge + "\n");
  auto files = SampleFiles(0);
  files.erase("DRIVER");
  files.erase("MUS00");
  files.erase("MUS01");
  ExpectFiles(dir, files);
  EXPECT_EQ(dir.Names(), Listing(files, {"game.d88"}));
}
#endif

#ifndef _WIN32
// The output folder is held from the start: moved away mid-run, it still receives every file
// whole, under its new name, and keeps no temporary file.
TEST(Extraction, FolderMovedMidRunStillGetsEveryFileWhole) {
  ScratchDir dir;
  dir.Write("many.d88", d88test::BuildFile(std::vector<Image>(64, d88test::SampleDisk())));
  std::filesystem::create_directory(dir.path() / "out");
  const RunResult result = d88test::RunShell(
      dir,
      "\"$D88MUSIC\" -d out many.d88 >/dev/null & p=$!; "
      "while [ ! -e out/DRIVER ] && kill -0 $p 2>/dev/null; do :; done; mv out moved; wait $p");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::map<std::string, Bytes> expected;
  for (int image = 0; image < 64; ++image) {
    for (const auto& [name, bytes] : SampleFiles(12 * image)) expected["moved/" + name] = bytes;
  }
  ExpectFiles(dir, expected);
  size_t names = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "moved")) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    ++names;
  }
  EXPECT_EQ(names, expected.size());
}
#endif

TEST(Extraction, ExistingFilesAreReplaced) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  dir.Write("DRIVER", Bytes(20000, 'x'));
  const RunResult result = RunTool(dir, {"game.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.Read("DRIVER"), d88test::SampleRun(55, 9, 10240));
}

TEST(Extraction, ProbeMustStartWithTheWholeSignature) {
  struct Case {
    const char* what;
    Bytes probe;
  };
  const Case cases[] = {
      {"other text", Bytes{'A', 'S', 'H', 'E', 'B'}},
      {"four bytes of the signature", Bytes{'A', 'S', 'H', 'E'}},
      {"lower case", Bytes{'a', 's', 'h', 'e', 'a'}},
  };
  for (const Case& c : cases) {
    Image image = d88test::SampleDisk();
    image.tracks[3][14].data = c.probe;  // R15 of track 3
    ScratchDir dir;
    dir.Write("probe.d88", d88test::BuildImage(image));
    const RunResult result = RunTool(dir, {"probe.d88"});
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"probe.d88"}) << c.what;
  }
  // Exactly the five bytes suffice.
  Image image = d88test::SampleDisk();
  image.tracks[3][14].data = Bytes{'A', 'S', 'H', 'E', 'A'};
  ScratchDir dir;
  dir.Write("probe.d88", d88test::BuildImage(image));
  EXPECT_EQ(RunTool(dir, {"probe.d88"}).out, ImageOutput(0));
}

}  // namespace
