// Sector access by ID: single sectors, and runs across tracks with their account.
#include <gtest/gtest.h>

#include <algorithm>

#include "d88/d88_reader.h"
#include "d88_writer.h"
#include "tool_runner.h"

namespace d88music {
namespace {

using d88test::Bytes;
using d88test::Image;
using d88test::Sector;

// The R numbers of the game disk's tracks.
constexpr SectorRange kWholeTracks{1, 16};

// A 2:1 interleave, as many real disks record their sectors.
const std::vector<int> kInterleaved = {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16};

Sector MakeSector(uint8_t c, uint8_t h, uint8_t r, uint8_t n, size_t size, uint8_t fill) {
  Sector sector;
  sector.c = c;
  sector.h = h;
  sector.r = r;
  sector.n = n;
  sector.data.assign(size, fill);
  return sector;
}

class SectorAccess : public ::testing::Test {
 protected:
  // Opens the file and selects image 0, as the tool does.
  void Load(const Bytes& file) {
    ASSERT_TRUE(reader.Open(dir.Write("disk.d88", file).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
  }
  void Load(const Image& image) { Load(d88test::BuildImage(image)); }

  Bytes ReadOne(const SectorAddress& at, int32_t maxBytes) {
    Bytes buffer(1024, 0xEE);
    const int32_t got = reader.ReadSector(at, buffer.data(), maxBytes);
    // Nothing past the reported bytes may be touched.
    for (size_t i = static_cast<size_t>(got); i < buffer.size(); ++i) {
      EXPECT_EQ(buffer[i], 0xEE) << "byte " << i << " written past the result";
    }
    buffer.resize(static_cast<size_t>(got));
    return buffer;
  }

  d88test::ScratchDir dir;
  D88Reader reader;
};

TEST_F(SectorAccess, FindsSectorsByIdInEveryTrackSituation) {
  Image image;
  // Interleaved: recorded order is not R order.
  image.tracks[2] = d88test::SampleTrack(2, true, kInterleaved);
  // Two sectors with the same ID: the first in track order wins.
  image.tracks[4] = {MakeSector(2, 0, 1, 1, 256, 0x11), MakeSector(2, 0, 7, 1, 256, 0xA1),
                     MakeSector(2, 0, 7, 1, 256, 0xA2)};
  // A count of 0 in the first header ends the search at once, even on a matching ID.
  image.tracks[6] = {MakeSector(3, 0, 1, 1, 256, 0x31), MakeSector(3, 0, 2, 1, 256, 0x32)};
  image.tracks[6][0].countField = 0;
  // A short sector and a sector of another size code.
  image.tracks[8] = {MakeSector(4, 0, 1, 1, 100, 0x41), MakeSector(4, 0, 2, 0, 128, 0x42)};
  // A count of 1 ends the walk after the first sector although more follow.
  image.tracks[10] = {MakeSector(5, 0, 1, 1, 256, 0x51), MakeSector(5, 0, 2, 1, 256, 0x52)};
  image.tracks[10][0].countField = 1;
  Load(image);

  struct Case {
    const char* what;
    SectorAddress at;
    int32_t maxBytes;
    size_t size;
    int fill;  // -1: compare with the sample pattern of (track, r)
  };
  const Case cases[] = {
      {"interleaved R10", {2, 1, 0, 10, 1}, 256, 256, -1},
      {"interleaved R16, last recorded", {2, 1, 0, 16, 1}, 256, 256, -1},
      {"duplicate ID, first wins", {4, 2, 0, 7, 1}, 256, 256, 0xA1},
      {"count 0 on a matching ID", {6, 3, 0, 1, 1}, 256, 0, 0},
      {"count 0 before the wanted sector", {6, 3, 0, 2, 1}, 256, 0, 0},
      {"data shorter than maxBytes", {8, 4, 0, 1, 1}, 256, 100, 0x41},
      {"maxBytes below the data", {2, 1, 0, 5, 1}, 40, 40, -1},
      {"maxBytes 0", {2, 1, 0, 5, 1}, 0, 0, 0},
      {"maxBytes negative", {2, 1, 0, 5, 1}, -5, 0, 0},
      {"size code must match", {8, 4, 0, 2, 1}, 256, 0, 0},
      {"size code 0", {8, 4, 0, 2, 0}, 256, 128, 0x42},
      {"C must match", {2, 0, 0, 10, 1}, 256, 0, 0},
      {"H must match", {2, 1, 1, 10, 1}, 256, 0, 0},
      {"R not in the track", {2, 1, 0, 17, 1}, 256, 0, 0},
      {"walk ends at the count", {10, 5, 0, 2, 1}, 256, 0, 0},
      {"absent track, offset 0", {3, 1, 1, 1, 1}, 256, 0, 0},
      {"track -1", {-1, 0, 0, 1, 1}, 256, 0, 0},
      {"track 164", {164, 82, 0, 1, 1}, 256, 0, 0},
  };
  for (const Case& c : cases) {
    const Bytes got = ReadOne(c.at, c.maxBytes);
    ASSERT_EQ(got.size(), c.size) << c.what;
    if (c.size == 0) continue;
    Bytes want = c.fill < 0 ? d88test::SamplePattern(c.at.track, c.at.r) : Bytes(c.size, c.fill);
    want.resize(c.size);
    EXPECT_EQ(got, want) << c.what;
  }
}

// A walk visits at most 1,024 headers, whatever the count fields say: here the first header
// says 65,535 sectors and every later one says 1, which on its own would never end the walk.
// A sector past the cap is missing to a single read and to a run alike.
TEST_F(SectorAccess, WalksEndAfterTheirCapOfHeaders) {
  struct Case {
    int position;  // of the wanted sector in the track, from 1
    bool found;
  };
  for (const Case c : {Case{1023, true}, Case{1024, true}, Case{1025, false}}) {
    Image image;
    std::vector<Sector> track(static_cast<size_t>(c.position - 1),
                              MakeSector(0xEE, 0xEE, 0xEE, 0xEE, 0, 0));
    for (Sector& filler : track) filler.countField = 1;
    track.front().countField = 0xFFFF;
    track.push_back(MakeSector(1, 0, 5, 1, 256, 0x55));
    track.back().countField = 1;
    image.tracks[2] = track;
    Load(image);
    const SectorAddress wanted{2, 1, 0, 5, 1};
    EXPECT_EQ(ReadOne(wanted, 256).size(), c.found ? 256u : 0u) << c.position;
    Bytes buffer(256);
    SectorRun run;
    EXPECT_EQ(reader.ReadRun(wanted, kWholeTracks, buffer.data(), 256, run), c.found ? 256 : 0)
        << c.position;
    EXPECT_EQ(run.end, c.found ? RunEnd::kComplete : RunEnd::kMissing) << c.position;
    if (c.found) {
      EXPECT_EQ(buffer, Bytes(256, 0x55)) << c.position;
    }
  }
}

// Nothing follows the track table that could stand in for a 165th entry, whatever the header's
// other fields hold.
TEST_F(SectorAccess, Track164IsAbsentWhateverTheMediaType) {
  Image image = d88test::SampleDisk();
  image.mediaType = 0x20;  // read as an offset, it would point into the track table
  Load(image);
  unsigned char buffer[256];
  for (int32_t r = 0; r < 256; ++r) {
    ASSERT_EQ(reader.ReadSector(SectorAddress{164, 82, 0, r, 1}, buffer, 256), 0) << "R" << r;
  }
  SectorRun run;
  EXPECT_EQ(reader.ReadRun(SectorAddress{164, 82, 0, 1, 1}, kWholeTracks, buffer, 256, run), 0);
  EXPECT_EQ(run.end, RunEnd::kMissing);
}

TEST_F(SectorAccess, TrackOffsetsBeyondTheImageSizeAreAbsent) {
  Image image;
  image.tracks[0] = d88test::SampleTrack(0);
  image.tracks[1] = d88test::SampleTrack(1);
  const Bytes whole = d88test::BuildImage(image);
  const int32_t trackOneOffset = 688 + 16 * (16 + 256);

  // The size field ends exactly where track 1 starts: an offset equal to the size is accepted.
  image.sizeField = trackOneOffset;
  Load(d88test::BuildImage(image));
  EXPECT_EQ(ReadOne({1, 0, 1, 1, 1}, 256), d88test::SamplePattern(1, 1));

  // One byte less: track 1 now lies beyond the image and is absent.
  image.sizeField = trackOneOffset - 1;
  Load(d88test::BuildImage(image));
  EXPECT_TRUE(ReadOne({1, 0, 1, 1, 1}, 256).empty());
  EXPECT_EQ(ReadOne({0, 0, 0, 1, 1}, 256), d88test::SamplePattern(0, 1));

  // A negative offset is absent too.
  image.sizeField.reset();
  image.trackOffsetFields[1] = -16;
  Load(d88test::BuildImage(image));
  EXPECT_TRUE(ReadOne({1, 0, 1, 1, 1}, 256).empty());
}

TEST_F(SectorAccess, FileEndingInsideASectorGivesTheBytesCopied) {
  Image image;
  image.tracks[0] = d88test::SampleTrack(0);
  Bytes file = d88test::BuildImage(image);
  file.resize(file.size() - 200);  // R16 keeps 56 of its 256 bytes
  Load(file);
  Bytes want = d88test::SamplePattern(0, 16);
  want.resize(56);
  EXPECT_EQ(ReadOne({0, 0, 0, 16, 1}, 256), want);

  // A run through R16 stops before that short step, whose bytes it keeps after the whole ones.
  Bytes buffer(16 * 256, 0xEE);
  SectorRun run;
  EXPECT_EQ(reader.ReadRun({0, 0, 0, 1, 1}, kWholeTracks, buffer.data(), 16 * 256, run), 15 * 256);
  EXPECT_EQ(run.end, RunEnd::kShort);
  EXPECT_EQ(run.stop.r, 16);
  EXPECT_EQ(run.stopHeld, 56);
  EXPECT_EQ(run.stopStep, 256);
  Bytes held = d88test::SampleRun(0, 1, 15 * 256);
  held.insert(held.end(), want.begin(), want.end());
  EXPECT_TRUE(std::equal(held.begin(), held.end(), buffer.begin()));
  EXPECT_EQ(buffer[held.size()], 0xEE);
}

TEST_F(SectorAccess, DriverRunCrossesTracksHeadsAndCylinders) {
  Load(d88test::SampleDisk());
  Bytes buffer(10240);
  // R9..R16 of track 55 (C 27, H 1), then tracks 56 (C 28, H 0) and 57 (C 28, H 1).
  SectorRun run;
  ASSERT_EQ(reader.ReadRun({55, 27, 1, 9, 1}, kWholeTracks, buffer.data(), 10240, run), 10240);
  EXPECT_EQ(run.end, RunEnd::kComplete);
  EXPECT_EQ(run.marked, 0);
  EXPECT_EQ(buffer, d88test::SampleRun(55, 9, 10240));

  // One step short of the end of the disk: the run names the first sector it could not find,
  // on the next cylinder's head 0.
  ASSERT_EQ(reader.ReadRun({79, 39, 1, 9, 1}, kWholeTracks, buffer.data(), 3072, run), 2048);
  EXPECT_EQ(run.end, RunEnd::kMissing);
  EXPECT_EQ(run.stop.track, 80);
  EXPECT_EQ(run.stop.c, 40);
  EXPECT_EQ(run.stop.h, 0);
  EXPECT_EQ(run.stop.r, 1);
  EXPECT_EQ(run.stop.n, 1);
}

TEST_F(SectorAccess, RunLengthsAndEndings) {
  Image image = d88test::SampleDisk();
  // Track 20: R3 missing. Track 22: R2 short. Track 24: an extra R17 after R16.
  image.tracks[20].erase(image.tracks[20].begin() + 2);
  image.tracks[22][1].data.resize(100);
  image.tracks[24].push_back(MakeSector(12, 0, 17, 1, 256, 0x77));
  // Size codes at the top of the range: a step of 128 << 23 bytes still fits 32 bits.
  image.tracks[26].push_back(MakeSector(13, 0, 1, 23, 100, 0x23));
  image.tracks[26].push_back(MakeSector(13, 0, 1, 24, 100, 0x24));
  Load(image);

  struct Case {
    const char* what;
    int32_t track, r, n, length, result;
    RunEnd end;
    int32_t stopR;  // for a run that ends early
  };
  const Case cases[] = {
      {"300 bytes: a whole sector and 44 bytes", 10, 1, 1, 300, 300, RunEnd::kComplete, 0},
      {"length 0", 10, 1, 1, 0, 0, RunEnd::kComplete, 0},
      {"negative length", 10, 1, 1, -1, 0, RunEnd::kComplete, 0},
      {"missing third sector", 20, 1, 1, 4096, 512, RunEnd::kMissing, 3},
      {"short sector ends the run", 22, 1, 1, 4096, 256, RunEnd::kShort, 2},
      {"size code below 0", 10, 1, -1, 256, 0, RunEnd::kMissing, 1},
      {"size code above 23", 10, 1, 24, 256, 0, RunEnd::kMissing, 1},
      {"size code 23 is served", 26, 1, 23, 100, 100, RunEnd::kComplete, 0},
      {"size code 24 is not", 26, 1, 24, 100, 0, RunEnd::kMissing, 1},
      {"start above the range never changes track", 24, 17, 1, 512, 256, RunEnd::kMissing, 18},
      {"run ends past the last track of the disk", 79, 1, 1, 8192, 4096, RunEnd::kMissing, 1},
  };
  for (const Case& c : cases) {
    Bytes buffer(8192, 0xEE);
    const SectorAddress start{c.track, c.track >> 1, c.track & 1, c.r, c.n};
    SectorRun run;
    const int32_t got = reader.ReadRun(start, kWholeTracks, buffer.data(), c.length, run);
    EXPECT_EQ(got, c.result) << c.what;
    EXPECT_EQ(run.delivered, c.result) << c.what;
    EXPECT_EQ(run.end, c.end) << c.what;
    if (c.end != RunEnd::kComplete) {
      EXPECT_EQ(run.stop.r, c.stopR) << c.what;
    }
    if (c.track == 10 && got > 0) {
      const Bytes want = d88test::SampleRun(c.track, c.r, got);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), buffer.begin())) << c.what;
      EXPECT_EQ(buffer[static_cast<size_t>(got)], 0xEE) << c.what;
    }
  }
}

TEST_F(SectorAccess, SectorRangeDecidesWhereARunChangesTrack) {
  Load(d88test::SampleDisk());
  // R3, R4 of track 10, then R3, R4 of track 11.
  Bytes narrow = d88test::SampleRun(10, 3, 512);
  const Bytes next = d88test::SampleRun(11, 3, 512);
  narrow.insert(narrow.end(), next.begin(), next.end());
  struct Case {
    SectorRange range;
    Bytes want;
  };
  const Case cases[] = {
      {SectorRange{3, 4}, narrow},
      {kWholeTracks, d88test::SampleRun(10, 3, 1024)},  // R3..R6 of track 10
  };
  for (const Case& c : cases) {
    Bytes buffer(4 * 256);
    SectorRun run;
    ASSERT_EQ(reader.ReadRun({10, 5, 0, 3, 1}, c.range, buffer.data(), 1024, run), 1024)
        << c.range.first << ".." << c.range.last;
    EXPECT_EQ(buffer, c.want) << c.range.first << ".." << c.range.last;
  }
}

TEST_F(SectorAccess, OperationsLeaveTheSelectionAlone) {
  Image image = d88test::SampleDisk();
  image.name = "KEEP";
  image.mediaType = 0x20;
  const Image other = d88test::SampleDisk(false);
  const Bytes first = d88test::BuildImage(other);
  ASSERT_TRUE(reader.Open(dir.Write("two.d88", d88test::BuildFile({other, image})).c_str()));
  ASSERT_TRUE(reader.SelectImage(1));
  const int32_t size = reader.GetImageSize();
  Bytes buffer(10240);
  SectorRun run;
  reader.ReadSector({3, 1, 1, 15, 1}, buffer.data(), 256);
  reader.ReadRun({55, 27, 1, 9, 1}, kWholeTracks, buffer.data(), 10240, run);
  reader.ReadSector({200, 1, 1, 15, 1}, buffer.data(), 256);
  reader.ReadRun({79, 39, 1, 9, 1}, kWholeTracks, buffer.data(), 3072, run);
  EXPECT_EQ(reader.GetImageOffset(), static_cast<int32_t>(first.size()));
  EXPECT_EQ(reader.GetImageSize(), size);
  EXPECT_EQ(reader.GetImageCount(), 2);
  EXPECT_EQ(reader.GetMediaType(), 0x20);
  EXPECT_STREQ(reader.GetDiskName(), "KEEP");
  // The run's addressing starts afresh: the same run gives the same bytes again.
  ASSERT_EQ(reader.ReadRun({55, 27, 1, 9, 1}, kWholeTracks, buffer.data(), 10240, run), 10240);
  EXPECT_EQ(buffer, d88test::SampleRun(55, 9, 10240));
}

TEST(SectorAccessClosed, ClosedReaderReadsNothing) {
  D88Reader reader;
  unsigned char buffer[256];
  const SectorAddress first{0, 0, 0, 1, 1};
  EXPECT_EQ(reader.ReadSector(first, buffer, 256), 0);
  SectorRun run;
  EXPECT_EQ(reader.ReadRun(first, kWholeTracks, buffer, 256, run), 0);
  EXPECT_EQ(run.end, RunEnd::kMissing);
  EXPECT_EQ(run.stop.r, 1);
}

}  // namespace
}  // namespace d88music
