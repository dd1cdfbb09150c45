// The file table and CutFile called directly, in a scratch folder, with the events recorded.
#include "extract/music_extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace d88music {
namespace {

TEST(MusicFiles, TableEndsWithItsEndRowAndFitsTheBuffer) {
  int rows = 0;
  for (const MusicFile* row = kMusicFiles; row->r != 0; ++row) {
    EXPECT_LE(row->size, kTransferBufferSize);
    EXPECT_EQ(row->size % 256, 0);
    ++rows;
  }
  EXPECT_EQ(rows, 12);
  EXPECT_EQ(kMusicFiles[kMusicFileRows - 1].r, 0);
}

// The events of one call, with the names copied out of the transient buffers they point into.
struct Recorder {
  struct Entry {
    Event event;
    std::string name;
  };
  std::vector<Entry> entries;

  static void Record(const Event& event, void* context) {
    static_cast<Recorder*>(context)->entries.push_back({event, event.name});
  }
  std::vector<EventKind> Kinds() const {
    std::vector<EventKind> kinds;
    for (const Entry& entry : entries) kinds.push_back(entry.event.kind);
    return kinds;
  }
};

class CutFileDirect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        reader.Open(dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk())).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    reader.SetSectorRange(1, 16);
    folder = dir.File("out");
    std::filesystem::create_directory(folder);
    run.outputDirectory = folder.c_str();
    run.reporter = {Recorder::Record, &recorder};
  }

  bool Cut(const char* name, int32_t track, int32_t r, int32_t skip, int32_t length) {
    recorder.entries.clear();
    return CutFile(reader, run, name, track, track >> 1, track & 1, r, 1, skip, length);
  }

  d88test::ScratchDir dir;
  std::string folder;
  D88Reader reader;
  Extraction run;
  Recorder recorder;
};

TEST_F(CutFileDirect, SkipLeavesOutTheRunsFirstBytes) {
  ASSERT_TRUE(Cut("PART", 10, 1, 300, 1000));
  const d88test::Bytes run = d88test::SampleRun(10, 1, 1300);
  EXPECT_EQ(dir.Read("out/PART"), d88test::Bytes(run.begin() + 300, run.end()));
  EXPECT_EQ(recorder.Kinds(), std::vector<EventKind>{EventKind::kCutting});
}

TEST_F(CutFileDirect, RunsMustFitTheBuffer) {
  struct Case {
    int32_t skip, length;
    bool fits;
  };
  const Case cases[] = {{0, kTransferBufferSize, true},
                        {1, kTransferBufferSize - 1, true},
                        {0, kTransferBufferSize + 1, false},
                        {1, kTransferBufferSize, false},
                        {-1, 256, false},
                        {0, -1, false},
                        // A sum that would overflow 32 bits must still be refused.
                        {0x7FFFFFFF, 0x7FFFFFFF, false},
                        {0x7FFFFFFF, 1, false}};
  for (const Case& c : cases) {
    Cut("BIG", 79, 1, c.skip, c.length);
    ASSERT_FALSE(recorder.entries.empty());
    const Recorder::Entry& first = recorder.entries.front();
    if (c.fits) {
      EXPECT_EQ(first.event.kind, EventKind::kCutting) << c.skip << " + " << c.length;
    } else {
      EXPECT_EQ(first.event.kind, EventKind::kRunTooLarge) << c.skip << " + " << c.length;
      EXPECT_EQ(first.event.size, int64_t{c.skip} + c.length);
      EXPECT_EQ(recorder.entries.size(), 1u);
    }
  }
}

TEST_F(CutFileDirect, ShortRunNamesTheFirstSectorItCouldNotRead) {
  // Track 79 is the disk's last: 16 sectors, then the run would need track 80.
  EXPECT_FALSE(Cut("TAIL", 79, 9, 0, 3072));
  ASSERT_EQ(recorder.Kinds(), (std::vector<EventKind>{EventKind::kCutting, EventKind::kShortRun}));
  const Event& shortRun = recorder.entries[1].event;
  EXPECT_EQ(shortRun.got, 2048);
  EXPECT_EQ(shortRun.size, 3072);
  EXPECT_EQ(shortRun.missing.track, 80);
  EXPECT_EQ(shortRun.missing.c, 40);
  EXPECT_EQ(shortRun.missing.h, 0);
  EXPECT_EQ(shortRun.missing.r, 1);
  d88test::Bytes expected = d88test::SampleRun(79, 9, 2048);
  expected.resize(3072, 0);
  EXPECT_EQ(dir.Read("out/TAIL"), expected);
}

TEST_F(CutFileDirect, ListingMakesTheSameReadsAndWritesNothing) {
  run.action = Action::kList;
  EXPECT_TRUE(Cut("MUS00", 48, 1, 0, 6656));
  EXPECT_FALSE(Cut("TAIL", 79, 9, 0, 3072));
  ASSERT_EQ(recorder.Kinds(), std::vector<EventKind>{EventKind::kListed});
  const Event& listed = recorder.entries[0].event;
  EXPECT_EQ(recorder.entries[0].name, "TAIL");
  EXPECT_EQ(listed.got, 2048);
  EXPECT_EQ(listed.size, 3072);
  EXPECT_EQ(listed.start.track, 79);
  EXPECT_EQ(listed.start.r, 9);
  EXPECT_EQ(listed.missing.track, 80);
  EXPECT_EQ(listed.missing.r, 1);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(CutFileDirect, MissingFirstSectorWritesNothing) {
  EXPECT_FALSE(Cut("NONE", 100, 1, 0, 256));
  ASSERT_EQ(recorder.Kinds(), std::vector<EventKind>{EventKind::kFirstSectorMissing});
  EXPECT_EQ(recorder.entries[0].event.missing.track, 100);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace d88music
