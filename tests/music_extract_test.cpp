// The file table and CutFile called directly, in a scratch working directory.
#include "extract/music_extract.h"

#include <gtest/gtest.h>

#include <filesystem>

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

class CutFileDirect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        reader.Open(dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk())).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    reader.SetSectorRange(1, 16);
  }

  d88test::ScratchDir dir;
  d88test::WorkingDirectory workingDirectory{dir};
  D88Reader reader;
};

TEST_F(CutFileDirect, SkipLeavesOutTheRunsFirstBytes) {
  ASSERT_TRUE(CutFile(reader, "PART", 10, 5, 0, 1, 1, 300, 1000));
  const d88test::Bytes run = d88test::SampleRun(10, 1, 1300);
  EXPECT_EQ(dir.Read("PART"), d88test::Bytes(run.begin() + 300, run.end()));
}

TEST_F(CutFileDirect, RunsThatDoNotFitTheBufferAreRefused) {
  struct Case {
    int32_t skip, length;
  };
  const Case cases[] = {{0, kTransferBufferSize + 1},
                        {1, kTransferBufferSize},
                        {-1, 256},
                        {0, -1},
                        {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    EXPECT_FALSE(CutFile(reader, "BIG", 10, 5, 0, 1, 1, c.skip, c.length))
        << c.skip << " + " << c.length;
  }
  EXPECT_FALSE(dir.Exists("BIG"));
}

}  // namespace
}  // namespace d88music
