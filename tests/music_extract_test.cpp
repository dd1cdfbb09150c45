// The file table and CutFile called directly, in a scratch folder, with what became of each
// file read from its report.
#include "extract/music_extract.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game_layout.h"
#include "tool_runner.h"

namespace d88music {
namespace {

TEST(MusicFiles, TableEndsWithItsEndRowAndFitsTheBuffer) {
  int rows = 0;
  for (const MusicFile* row = kMusicFiles; row->r != 0; ++row) {
    EXPECT_TRUE(FitsTransferBuffer(*row)) << row->track;
    EXPECT_EQ(row->size % 256, 0);
    ++rows;
  }
  EXPECT_TRUE(FitsTransferBuffer(kGameDisk.driver));
  EXPECT_EQ(rows, 12);
  EXPECT_EQ(kMusicFiles[kMusicFileRows - 1].r, 0);
}

// The buffer holds the longest file of the disk's layout, and a row longer than it, or of no
// length at all, would be refused where the table is checked.
TEST(MusicFiles, TheBufferIsTheLongestFileAndRefusesLongerRows) {
  int longest = 0;
  for (const d88test::GameFile& file : d88test::GameFiles()) longest = std::max(longest, file.size);
  EXPECT_EQ(kTransferBufferSize, longest);
  struct Case {
    int32_t size;
    bool fits;
  };
  const Case cases[] = {{0, true},
                        {kTransferBufferSize, true},
                        {kTransferBufferSize + 1, false},
                        {-1, false},
                        {INT32_MAX, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FitsTransferBuffer(MusicFile{79, 1, c.size}), c.fits) << c.size;
  }
}

// The tool's table against the disk's layout as written out in the tests: every file's track,
// first sector and length, in cut order.
TEST(MusicFiles, TheTableIsTheGameDisksLayout) {
  const std::vector<d88test::GameFile> files = d88test::GameFiles();
  ASSERT_EQ(files.size(), static_cast<size_t>(kGameDiskFiles));
  EXPECT_STREQ(kGameDisk.driverName, files[0].name.c_str());
  EXPECT_EQ(kGameDisk.driver.track, files[0].track);
  EXPECT_EQ(kGameDisk.driver.r, files[0].r);
  EXPECT_EQ(kGameDisk.driver.size, files[0].size);
  for (size_t row = 0; row + 1 < files.size(); ++row) {
    SCOPED_TRACE(files[row + 1].name);
    EXPECT_EQ(kMusicFiles[row].track, files[row + 1].track);
    EXPECT_EQ(kMusicFiles[row].r, files[row + 1].r);
    EXPECT_EQ(kMusicFiles[row].size, files[row + 1].size);
  }
  EXPECT_EQ(kGameDisk.probe.track, d88test::kProbeTrack);
  EXPECT_EQ(kGameDisk.probe.r, d88test::kProbeR);
}

uint32_t ZlibCrc(const d88test::Bytes& bytes) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

class CutFileDirect : public ::testing::Test {
 protected:
  void SetUp() override { Load(d88test::SampleDisk()); }

  void Load(const d88test::Image& image) {
    ASSERT_TRUE(reader.Open(dir.Write("game.d88", d88test::BuildImage(image)).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    folder = dir.File("out");
    std::filesystem::create_directories(folder);
    platform::SystemError error;
    ASSERT_EQ(sink.Open(folder.c_str(), FolderPlan::kOutputFolder, error),
              platform::FolderOpened::kOpened)
        << error.text;
    run.output = &sink;
  }

  bool Cut(const char* name, int32_t track, int32_t r, int32_t length) {
    return CutFile(reader, run, name, MusicFile{track, r, length}, file);
  }

  d88test::ScratchDir dir;
  std::string folder;
  D88Reader reader;
  FolderSink sink;
  Extraction run;
  FileReport file;
};

// A length that ends inside a sector takes just the bytes asked for from it.
TEST_F(CutFileDirect, LengthEndingInsideASectorCutsJustThoseBytes) {
  ASSERT_TRUE(Cut("PART", 10, 1, 1000));
  const d88test::Bytes expected = d88test::SampleRun(10, 1, 1000);
  EXPECT_EQ(dir.Read("out/PART"), expected);
  EXPECT_EQ(file.outcome, FileOutcome::kWritten);
  EXPECT_EQ(file.fromDisk, 1000);
  EXPECT_EQ(file.start.c, 5);
  EXPECT_EQ(file.start.h, 0);
  EXPECT_EQ(file.start.n, kGameDiskSizeCode);
  // The listing's CRC-32 is that of the bytes the cut wrote; the cut itself takes none.
  run.action = Action::kList;
  ASSERT_TRUE(Cut("PART", 10, 1, 1000));
  EXPECT_EQ(file.crc32, ZlibCrc(expected));
}

TEST_F(CutFileDirect, ShortRunNamesTheFirstSectorItCouldNotRead) {
  // Track 79 is the disk's last: 16 sectors, then the run would need track 80.
  EXPECT_FALSE(Cut("TAIL", 79, 9, 3072));
  EXPECT_EQ(file.outcome, FileOutcome::kWritten);
  EXPECT_EQ(file.fromDisk, 2048);
  EXPECT_EQ(file.run.end, RunEnd::kMissing);
  EXPECT_EQ(file.run.stop.track, 80);
  EXPECT_EQ(file.run.stop.c, 40);
  EXPECT_EQ(file.run.stop.h, 0);
  EXPECT_EQ(file.run.stop.r, 1);
  d88test::Bytes expected = d88test::SampleRun(79, 9, 2048);
  expected.resize(3072, 0);
  EXPECT_EQ(dir.Read("out/TAIL"), expected);
  // The zeros past what the disk gave count in the listing's CRC-32 as in the file.
  run.action = Action::kList;
  EXPECT_FALSE(Cut("TAIL", 79, 9, 3072));
  EXPECT_EQ(file.crc32, ZlibCrc(expected));
}

// A sector whose data is shorter than its step ends the run, but the bytes it holds are the
// disk's and stay in the file.
TEST(CutFileShortSector, KeepsTheBytesTheShortSectorHolds) {
  struct Case {
    const char* what;
    int sectorIndex;  // of track 40, in recorded order
    size_t held;
    int32_t fromDisk;
    bool written;
  };
  const Case cases[] = {{"third sector 100 bytes", 2, 100, 612, true},
                        {"third sector empty", 2, 0, 512, true},
                        {"first sector 26 bytes", 0, 26, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d88test::Image image = d88test::SampleDisk();
    image.tracks[40][c.sectorIndex].data.resize(c.held);
    d88test::ScratchDir dir;
    D88Reader reader;
    ASSERT_TRUE(reader.Open(dir.Write("game.d88", d88test::BuildImage(image)).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    platform::SystemError error;
    FolderSink sink;
    ASSERT_EQ(sink.Open(dir.path().u8string().c_str(), FolderPlan::kOutputFolder, error),
              platform::FolderOpened::kOpened);
    Extraction run;
    run.output = &sink;
    FileReport file;
    EXPECT_FALSE(CutFile(reader, run, "MUS04", MusicFile{40, 1, 3072}, file));
    EXPECT_EQ(file.run.end, RunEnd::kShort);
    EXPECT_EQ(file.run.stop.r, c.sectorIndex + 1);
    EXPECT_EQ(file.run.stopHeld, static_cast<int32_t>(c.held));
    EXPECT_EQ(file.run.stopStep, 256);
    EXPECT_EQ(file.fromDisk, c.fromDisk);
    ASSERT_EQ(dir.Exists("MUS04"), c.written);
    if (!c.written) continue;
    d88test::Bytes expected = d88test::SampleRun(40, 1, c.fromDisk);
    expected.resize(3072, 0);
    EXPECT_EQ(dir.Read("MUS04"), expected);
  }
}

// Marked sectors: the first in run order that gave bytes, and how many more did.
TEST(CutFileMarks, NameTheFirstMarkedSectorAndCountTheRest) {
  d88test::Image image = d88test::SampleDisk();
  auto& track41 = image.tracks[41];
  track41[6].status = 0xB0;   // R7: data CRC error
  track41[8].deleted = 0x10;  // R9: deleted data under a normal status
  track41[10].status = 0xE0;  // R11
  track41[13].status = 0xB0;  // R14: beyond the file's 12 sectors
  d88test::ScratchDir dir;
  D88Reader reader;
  ASSERT_TRUE(reader.Open(dir.Write("game.d88", d88test::BuildImage(image)).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  Extraction run;
  run.action = Action::kList;
  FileReport file;
  EXPECT_TRUE(CutFile(reader, run, "MUS05", MusicFile{41, 1, 3072}, file));
  EXPECT_EQ(file.outcome, FileOutcome::kListed);
  EXPECT_EQ(file.run.marked, 3);
  ASSERT_EQ(KeptMarks(file.run), 3);
  EXPECT_EQ(file.run.marks[0].at.r, 7);
  EXPECT_EQ(file.run.marks[0].status, 0xB0);
  EXPECT_EQ(file.run.marks[1].at.r, 9);
  EXPECT_EQ(file.run.marks[1].status, 0x00);
  EXPECT_EQ(file.run.marks[1].deleted, 0x10);
  EXPECT_EQ(file.run.marks[2].at.r, 11);
  EXPECT_EQ(file.run.marks[2].status, 0xE0);
  EXPECT_EQ(file.crc32, ZlibCrc(d88test::SampleRun(41, 1, 3072)));
}

TEST_F(CutFileDirect, ListingMakesTheSameReadsAndWritesNothing) {
  run.action = Action::kList;
  EXPECT_TRUE(Cut("MUS00", 48, 1, 6656));
  EXPECT_EQ(file.outcome, FileOutcome::kListed);
  EXPECT_FALSE(Cut("TAIL", 79, 9, 3072));
  EXPECT_EQ(std::string(file.name), "TAIL");
  EXPECT_EQ(file.fromDisk, 2048);
  EXPECT_EQ(file.size, 3072);
  EXPECT_EQ(file.start.track, 79);
  EXPECT_EQ(file.start.r, 9);
  EXPECT_EQ(file.run.stop.track, 80);
  EXPECT_EQ(file.run.stop.r, 1);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(CutFileDirect, MissingFirstSectorWritesNothing) {
  EXPECT_FALSE(Cut("NONE", 100, 1, 256));
  EXPECT_EQ(file.outcome, FileOutcome::kNotWritten);
  EXPECT_EQ(file.run.end, RunEnd::kMissing);
  EXPECT_EQ(file.run.stop.track, 100);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The memory sink takes what a cut would write to the folder: every file whole, in order.
TEST(MemorySink, TakesEveryFileACutWrites) {
  d88test::ScratchDir dir;
  D88Reader reader;
  ASSERT_TRUE(
      reader.Open(dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk())).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  MemorySink memory;
  Extraction run;
  run.output = &memory;
  int32_t counter = 0;
  static ImageReport report;
  RecognizeAndExtract(reader, counter, run, report);
  ASSERT_TRUE(report.gameDisk);
  EXPECT_EQ(memory.GetFileCount(), 13);
  int64_t bytes = 0;
  for (int32_t k = 0; k < report.fileCount; ++k) {
    EXPECT_EQ(report.files[k].outcome, FileOutcome::kWritten) << report.files[k].name;
    bytes += report.files[k].size;
  }
  EXPECT_EQ(memory.GetByteCount(), bytes);
  EXPECT_STREQ(memory.GetLastName(), "MUS11");
  EXPECT_EQ(memory.GetLastCrc32(), ZlibCrc(d88test::SampleRun(50, 1, 3072)));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"game.d88"});
}

}  // namespace
}  // namespace d88music
