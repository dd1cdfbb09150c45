// Recognition and cutting end to end: the built binary on fixture disks in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "d88_writer.h"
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
const Cut kRows[] = {{"", 48, 1, 6656}, {"", 36, 1, 6656}, {"", 38, 1, 3072}, {"", 39, 1, 3072},
                     {"", 40, 1, 3072}, {"", 41, 1, 3072}, {"", 42, 1, 3072}, {"", 43, 1, 3072},
                     {"", 44, 1, 3072}, {"", 46, 1, 3072}, {"", 47, 1, 3072}, {"", 50, 1, 3072}};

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
  EXPECT_NE(result.err.find("2048 of 10240"), std::string::npos) << result.err;

  Bytes driver = d88test::SampleRun(55, 9, 2048);
  driver.resize(10240, 0);
  EXPECT_TRUE(dir.Read("DRIVER") == driver) << "DRIVER must end in zeros";
  ExpectFiles(dir, [] {
    auto files = SampleFiles(12);
    files.erase("DRIVER");
    return files;
  }());
}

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

TEST(Extraction, ExistingFileIsKeptWholeWhenItsReplacementFails) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const Bytes old(1000, 'x');
  dir.Write("MUS02", old);
  std::filesystem::create_directory(dir.path() / "MUS02.tmp");
  const RunResult result = RunTool(dir, {"game.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("d88music: MUS02: "), std::string::npos) << result.err;
  EXPECT_EQ(dir.Read("MUS02"), old);
  EXPECT_EQ(dir.Read("MUS03"), d88test::SampleRun(39, 1, 3072));
}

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
