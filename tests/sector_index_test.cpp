// The cost of sector access on hostile files: walks that share a long chain of filler sectors
// read each header once, and the answers stay those of a plain walk.
#include "d88/sector_index.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "d88_writer.h"
#include "game_layout.h"
#include "run/disk_run.h"
#include "run_told.h"
#include "tool_runner.h"

namespace d88music {
namespace {

using d88test::Bytes;
using d88test::Image;
using d88test::Sector;

constexpr int kHeader = 688;

// The tracks the game disk's probe and files are read from.
const std::vector<int> kGameTracks = d88test::GameTracks();

// Filler sectors whose count never ends a walk and whose ID no query asks for.
std::vector<Sector> Fillers(int fillers, size_t fillerSize) {
  Sector filler;
  filler.c = filler.h = filler.r = filler.n = 0xEE;
  filler.data.assign(fillerSize, 0);
  filler.countField = 0xFFFF;
  return std::vector<Sector>(static_cast<size_t>(fillers), filler);
}

// Fillers, then every sector of the game disk's tracks, all in this one chain, within the
// reach of one walk.
std::vector<Sector> Chain(int fillers, size_t fillerSize) {
  std::vector<Sector> chain = Fillers(fillers, fillerSize);
  for (int track : kGameTracks) {
    for (Sector sector : d88test::SampleTrack(track)) {
      sector.countField = 0xFFFF;
      chain.push_back(sector);
    }
  }
  return chain;
}

// Every track of the image starts at the same chain.
Image ChainDisk(int fillers, size_t fillerSize) {
  Image image;
  image.name = "CHAIN";
  image.tracks[0] = Chain(fillers, fillerSize);
  for (int track = 1; track < 164; ++track) image.trackOffsetFields[track] = kHeader;
  return image;
}

// 64 images whose tracks start at the next image's header: its name field reads as one more
// filler, whose data size leads to the last image's chain.
Bytes SharedChainFile(int fillers, size_t fillerSize) {
  constexpr int kImages = 64;
  Bytes file;
  for (int k = 0; k < kImages; ++k) {
    Image image;
    std::string name = "ZZZZ\xFF\xFF";
    name.resize(16, '\0');
    const int toChain = kHeader * kImages - (kHeader * k + 16);
    name[14] = static_cast<char>(toChain & 0xFF);
    name[15] = static_cast<char>(toChain >> 8);
    image.name = name;
    if (k == kImages - 1) {
      image = ChainDisk(fillers, fillerSize);
      image.name = name;
    } else {
      for (int track = 0; track < 164; ++track) image.trackOffsetFields[track] = kHeader;
    }
    const Bytes bytes = d88test::BuildImage(image);
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  return file;
}

// What a listing of a file gave: its complete files, its images, and the reads it cost.
struct Listed {
  int complete = 0;
  int32_t images = 0;
  int64_t reads = 0;
};

// Lists every image of the file at `path` through the tool's own run (the same reads as a
// cut).
Listed ListAll(D88Reader& reader, const std::string& path) {
  RunSettings settings;
  settings.extraction.action = Action::kList;
  d88test::Told told(&reader);
  DiskInput input;
  input.path = path.c_str();
  (void)RunDisks(reader, &input, 1, settings, told);
  EXPECT_EQ(told.disk.failure.kind, FailureKind::kNone) << path;
  Listed listed;
  for (const ImageReport& image : told.images) {
    for (int32_t k = 0; k < image.fileCount; ++k) listed.complete += IsComplete(image.files[k]);
  }
  listed.images = told.disk.images;
  listed.reads = told.fillCount;
  return listed;
}

constexpr int kFillers = 700;
constexpr size_t kFillerSize = 4096;  // each header far from the last
// Sector records in the chain: the fillers and the game disk's tracks of 16 sectors.
const int64_t kRecords = kFillers + static_cast<int64_t>(kGameTracks.size()) * 16;

TEST(SectorIndexCost, OneWalkReachesEverySectorOfTheChain) { EXPECT_LE(kRecords, kMaxWalkHeaders); }

TEST(SectorIndexCost, EveryTrackOnOneChainReadsEachHeaderOnce) {
  d88test::ScratchDir dir;
  D88Reader reader;
  const Listed listed = ListAll(
      reader, dir.Write("chain.d88", d88test::BuildImage(ChainDisk(kFillers, kFillerSize))));
  EXPECT_EQ(listed.complete, 13);
  // A walk of the chain for each of the ~210 sector reads would be some 200,000 reads.
  EXPECT_GT(listed.reads, 0);
  EXPECT_LE(listed.reads, 2 * kRecords);
}

TEST(SectorIndexCost, ImagesWhoseWalksMeetShareTheChain) {
  d88test::ScratchDir dir;
  D88Reader reader;
  const Listed listed =
      ListAll(reader, dir.Write("chain64.d88", SharedChainFile(kFillers, kFillerSize)));
  EXPECT_EQ(listed.complete, 64 * 13);
  ASSERT_EQ(listed.images, 64);
  EXPECT_GT(listed.reads, 0);
  EXPECT_LE(listed.reads, 2 * (kRecords + 64));
}

// More headers than the index holds: each track starts at its own stretch of fillers, and the
// walks go on reading the file once the index is full, with the same answers.
TEST(SectorIndexCost, ChainBeyondTheBudgetStillGivesEverySector) {
  constexpr int kStretch = 600;
  static_assert(d88test::kSampleTracks * (kStretch + 16) > SectorIndex::kCapacity,
                "the chain holds more headers than the index");
  Image image;
  image.name = "LONG";
  std::vector<Sector> chain;
  int32_t offset = kHeader;
  for (int track = 0; track < d88test::kSampleTracks; ++track) {
    image.trackOffsetFields[track] = offset;
    const std::vector<Sector> fillers = Fillers(kStretch, 0);
    chain.insert(chain.end(), fillers.begin(), fillers.end());
    for (Sector sector : d88test::SampleTrack(track)) {
      sector.countField = 0xFFFF;
      chain.push_back(sector);
    }
    offset += kStretch * 16 + 16 * (16 + 256);
  }
  image.tracks[0] = chain;
  d88test::ScratchDir dir;
  D88Reader reader;
  ASSERT_TRUE(reader.Open(dir.Write("long.d88", d88test::BuildImage(image)).c_str()));
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(reader.SelectImage(0));
    Bytes buffer(256);
    for (int track = 0; track < d88test::kSampleTracks; ++track) {
      for (int r : {1, 16}) {
        ASSERT_EQ(reader.ReadSector({track, track >> 1, track & 1, r, 1}, buffer.data(), 256), 256)
            << "track " << track << " R" << r;
        EXPECT_EQ(buffer, d88test::SamplePattern(track, r)) << "track " << track << " R" << r;
      }
    }
    // Sectors missing from the chain are still not found.
    EXPECT_EQ(reader.ReadSector({80, 40, 0, 1, 1}, buffer.data(), 256), 0);
  }
}

TEST(SectorIndex, KeepsRecordsByPositionUpToItsCapacity) {
  static SectorIndex index;  // static: larger than a test's stack should hold
  index.Clear();
  SectorIndex::Record record{};
  for (int32_t i = 0; i < SectorIndex::kCapacity; ++i) {
    record.position = int64_t{i} * 272 + 688;
    record.size = static_cast<uint16_t>(i);
    ASSERT_EQ(index.Add(record), i);
  }
  EXPECT_TRUE(index.IsFull());
  record.position = 1;
  EXPECT_EQ(index.Add(record), SectorIndex::kNone);
  EXPECT_EQ(index.Find(1), SectorIndex::kNone);
  const int32_t node = index.Find(int64_t{777} * 272 + 688);
  ASSERT_EQ(node, 777);
  EXPECT_EQ(index.At(node).size, 777);
  EXPECT_EQ(index.At(node).next, SectorIndex::kNone);
  index.Clear();
  EXPECT_FALSE(index.IsFull());
  EXPECT_EQ(index.Find(688), SectorIndex::kNone);
}

// However many records a clear forgets (one by one or by wiping the table), none can be found
// afterwards, even while their old records still sit in the storage a new fill has not reached.
TEST(SectorIndex, ClearForgetsEveryRecordWhateverTheirNumber) {
  static SectorIndex index;
  for (int32_t count : {1, 300, 1023, 1024, 1025, 5000}) {
    index.Clear();
    SectorIndex::Record record{};
    for (int32_t i = 0; i < count; ++i) {
      record.position = int64_t{i} * 272 + 688;
      ASSERT_EQ(index.Add(record), i);
    }
    ASSERT_EQ(index.CountOccupiedSlots(), count);
    index.Clear();
    // A slot left behind would fill the table over many images until no probe ends.
    EXPECT_EQ(index.CountOccupiedSlots(), 0) << count;
    record.position = 3;
    ASSERT_EQ(index.Add(record), 0);
    for (int32_t i = 0; i < count; ++i) {
      ASSERT_EQ(index.Find(int64_t{i} * 272 + 688), SectorIndex::kNone) << count << ": " << i;
    }
    EXPECT_EQ(index.Find(3), 0) << count;
  }
}

// Positions with no pattern collide on some slots, as in real files: the clear must find each
// record where a probe put it, past the slots its neighbours took.
TEST(SectorIndex, ClearFindsRecordsPlacedPastACollision) {
  static SectorIndex index;
  index.Clear();
  uint64_t state = 88;
  std::vector<int64_t> positions;
  SectorIndex::Record record{};
  for (int32_t i = 0; i < 1000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    record.position = static_cast<int64_t>(state >> 33);
    if (index.Find(record.position) != SectorIndex::kNone) continue;
    ASSERT_NE(index.Add(record), SectorIndex::kNone);
    positions.push_back(record.position);
  }
  ASSERT_EQ(index.CountOccupiedSlots(), static_cast<int32_t>(positions.size()));
  index.Clear();
  EXPECT_EQ(index.CountOccupiedSlots(), 0);
  for (int64_t position : positions) EXPECT_EQ(index.Find(position), SectorIndex::kNone);
}

}  // namespace
}  // namespace d88music
