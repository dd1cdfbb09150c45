// The bytes a disk costs to read, whatever order its writer laid it out in: tracks ascending,
// descending or shuffled in the file, records in any order within their tracks; an ordinary
// disk read once, in one system read, its hashes and its files' taken from that one read.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

enum class TrackOrder { kAscending, kDescending, kShuffled };

// How a writer laid a game disk out: the tracks' order in the file, and the R numbers of each
// track in recorded order (empty: shuffled, track by track).
struct Layout {
  const char* what;
  TrackOrder tracks;
  std::vector<int> records;
};

std::vector<int> Ascending() {
  std::vector<int> order;
  for (int r = 1; r <= d88test::kSampleSectors; ++r) order.push_back(r);
  return order;
}

std::vector<int> Descending() {
  std::vector<int> order = Ascending();
  std::reverse(order.begin(), order.end());
  return order;
}

const std::vector<int> kInterleaved = {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16};

const Layout kLayouts[] = {
    {"tracks ascending, R1..R16", TrackOrder::kAscending, Ascending()},
    {"tracks descending, R16..R1", TrackOrder::kDescending, Descending()},
    {"tracks descending, R1..R16", TrackOrder::kDescending, Ascending()},
    {"tracks ascending, R16..R1", TrackOrder::kAscending, Descending()},
    {"tracks descending, interleaved", TrackOrder::kDescending, kInterleaved},
    {"tracks shuffled, R16..R1", TrackOrder::kShuffled, Descending()},
    {"tracks shuffled, records shuffled", TrackOrder::kShuffled, {}},
};

// A game disk of only the tracks the game's files and probe are read from (as a dump of just
// those would be), laid out as `layout` says; `seed` draws the shuffled orders.
Image GameShapedDisk(const Layout& layout, unsigned seed) {
  std::mt19937 random(seed);
  Image image;
  image.name = "GAME";
  image.trackOrder = d88test::GameTracks();
  if (layout.tracks == TrackOrder::kDescending) {
    std::reverse(image.trackOrder.begin(), image.trackOrder.end());
  } else if (layout.tracks == TrackOrder::kShuffled) {
    std::shuffle(image.trackOrder.begin(), image.trackOrder.end(), random);
  }
  for (int track : image.trackOrder) {
    std::vector<int> records = layout.records;
    if (records.empty()) {
      records = Ascending();
      std::shuffle(records.begin(), records.end(), random);
    }
    image.tracks[track] = d88test::SampleTrack(track, true, records);
  }
  return image;
}

Bytes GameShapedFile(const Layout& layout, int images) {
  std::vector<Image> disks;
  for (int k = 0; k < images; ++k) disks.push_back(GameShapedDisk(layout, 1000U + k));
  return d88test::BuildFile(disks);
}

double TimesTheFile(const D88Reader& reader, const Bytes& file) {
  return static_cast<double>(reader.GetFillBytes()) / static_cast<double>(file.size());
}

// The probe and every file's run, as a cut reads them, byte for byte; and the cost of that.
TEST(ReadCost, RunsReadBackExactInEveryOrder) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.what);
    const Bytes file = GameShapedFile(layout, 1);
    D88Reader reader;
    ASSERT_TRUE(reader.OpenMemory(file.data(), static_cast<int64_t>(file.size())));
    ASSERT_TRUE(reader.SelectImage(0));
    const SectorRange tracks{1, d88test::kSampleSectors};
    Bytes buffer(d88test::kSampleSectorSize);
    ASSERT_EQ(reader.ReadSector({3, 1, 1, 15, 1}, buffer.data(), 256), 256);
    EXPECT_EQ(buffer, d88test::SamplePattern(3, 15));
    for (const d88test::GameFile& game : d88test::GameFiles()) {
      buffer.assign(static_cast<size_t>(game.size), 0xEE);
      const SectorAddress start{game.track, game.track >> 1, game.track & 1, game.r, 1};
      SectorRun run;
      ASSERT_EQ(reader.ReadRun(start, tracks, buffer.data(), game.size, run), game.size)
          << "track " << game.track;
      EXPECT_EQ(buffer, d88test::SampleRun(game.track, game.r, game.size)) << game.track;
    }
    // The runs cover nearly every byte of this disk: a block read for each backward sector
    // would cost twenty times.
    EXPECT_LE(TimesTheFile(reader, file), 1.5);
  }
}

struct Totals {
  DiskReport disk;
  double times = 0;
  int64_t fillBytes = 0;
};

Totals RunOver(D88Reader& reader, const Bytes& file, Action action) {
  MemorySink memory;
  RunSettings settings;
  settings.extraction.action = action;
  settings.extraction.output = &memory;
  settings.fileFacts = action == Action::kList;
  d88test::Told told(&reader);
  (void)d88test::RunInMemory(reader, file.data(), static_cast<int64_t>(file.size()), "disk.d88",
                             settings, told);
  Totals totals;
  totals.disk = told.disk;
  totals.fillBytes = told.fillBytes;
  totals.times = static_cast<double>(told.fillBytes) / static_cast<double>(file.size());
  return totals;
}

// 64 images fill the reader's blocks many times over: no image may cost a block per sector,
// or the disk would be given up at the read budget.
TEST(ReadCost, SixtyFourImagesInAnyOrderAreCutAndListedCheaply) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.what);
    const Bytes file = GameShapedFile(layout, kMaxImages);
    D88Reader reader;
    const Totals cut = RunOver(reader, file, Action::kCut);
    EXPECT_EQ(cut.disk.failure.kind, FailureKind::kNone);
    EXPECT_EQ(cut.disk.filesComplete, kMaxImages * kGameDiskFiles);
    EXPECT_LE(cut.times, 2.0);
    // The listing reads each image whole for its CRC-32 as well.
    const Totals listed = RunOver(reader, file, Action::kList);
    EXPECT_EQ(listed.disk.failure.kind, FailureKind::kNone);
    EXPECT_EQ(listed.disk.filesComplete, kMaxImages * kGameDiskFiles);
    EXPECT_LE(listed.times, 3.0);
  }
}

// Laid out in track order, a disk costs about its own bytes: the runs a walk through the file
// reads ahead are bytes the next files take. The listing reads each image whole first, and its
// image is larger than the reader's blocks hold.
TEST(ReadCost, ForwardLayoutReadsAboutOnce) {
  const Bytes file = GameShapedFile(kLayouts[0], kMaxImages);
  D88Reader reader;
  EXPECT_LE(RunOver(reader, file, Action::kCut).times, 1.4);
  EXPECT_LE(RunOver(reader, file, Action::kList).times, 2.6);
}

// An image whose walk of the probe's track meets 1,024 headers, none of them the probe: forty
// of them fill the sector index to its last record.
Image IndexFillingDisk() {
  Image image;
  image.name = "FILLER";
  std::vector<d88test::Sector> chain(1024);
  for (size_t i = 0; i < chain.size(); ++i) {
    chain[i].c = 1;
    chain[i].h = 1;
    chain[i].r = static_cast<uint8_t>(17 + i % 200);
  }
  image.tracks[3] = chain;
  return image;
}

// A game disk whose tracks each start with eight sectors no file takes, every sector 4 KiB
// apart: a walk passes more blocks than the reader holds, so a walk that cannot keep its headers
// reads a block for each header it passes.
Image SparseGameDisk() {
  Image image = GameShapedDisk(kLayouts[0], 7);
  for (auto& track : image.tracks) {
    std::vector<d88test::Sector> sectors(8);
    for (size_t i = 0; i < sectors.size(); ++i) {
      sectors[i].c = track.second.front().c;
      sectors[i].h = track.second.front().h;
      sectors[i].r = static_cast<uint8_t>(100 + i);
    }
    sectors.insert(sectors.end(), track.second.begin(), track.second.end());
    for (d88test::Sector& sector : sectors) sector.data.resize(4096, 0);
    track.second = sectors;
  }
  return image;
}

// Images that filled the index before a sparse game disk: selecting the game disk starts the
// index over, so its walks keep their headers and it costs what it costs alone.
TEST(ReadCost, TheIndexStartsOverWhenItHasNoRoomForAnImagesWalks) {
  const std::vector<Image> sparse(4, SparseGameDisk());
  const Bytes alone = d88test::BuildFile(sparse);
  std::vector<Image> images(40, IndexFillingDisk());
  images.insert(images.end(), sparse.begin(), sparse.end());
  const Bytes after = d88test::BuildFile(images);
  D88Reader reader;
  const Totals first = RunOver(reader, alone, Action::kCut);
  ASSERT_EQ(first.disk.filesComplete, 4 * kGameDiskFiles);
  const int64_t aloneBytes = first.fillBytes;
  const Totals second = RunOver(reader, after, Action::kCut);
  EXPECT_EQ(second.disk.failure.kind, FailureKind::kNone);
  EXPECT_EQ(second.disk.filesComplete, 4 * kGameDiskFiles);
  const int64_t fillers = static_cast<int64_t>(after.size() - alone.size());
  EXPECT_LE(second.fillBytes, aloneBytes + 2 * fillers);
}

// An ordinary disk, given by name, is read once, in two system reads (its first block as it is
// opened, the rest as the first read passes it), whatever the run does with it: the cut, the
// listing with every hash, a file of two images, a raw image. Its bytes read are exactly its
// size.
TEST(ReadCost, AnOrdinaryDiskIsReadOnceInTwoSystemReads) {
  const Bytes one = d88test::BuildImage(d88test::SampleDisk());
  const Bytes two = d88test::BuildFile({d88test::SampleDisk(false), d88test::SampleDisk()});
  const Bytes raw = d88test::RawImage(d88test::SampleDisk());
  struct Case {
    const char* what;
    const Bytes* file;
    Action action;
    bool hashes;
  };
  const Case cases[] = {
      {"cut", &one, Action::kCut, false},
      {"listing, CRC-32s", &one, Action::kList, false},
      {"listing, SHA-1s and MD5s", &one, Action::kList, true},
      {"two images, listing", &two, Action::kList, true},
      {"raw 2D image, listing", &raw, Action::kList, false},
  };
  d88test::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Write("disk.d88", *c.file);
    MemorySink memory;
    RunSettings settings;
    settings.extraction.action = c.action;
    settings.extraction.output = &memory;
    settings.extraction.sha1 = c.hashes;
    settings.extraction.md5 = c.hashes;
    settings.fileFacts = c.action == Action::kList;
    settings.sha1 = c.hashes;
    settings.md5 = c.hashes;
    D88Reader reader;
    d88test::Told told(&reader);
    DiskInput input;
    input.path = path.c_str();
    (void)RunDisks(reader, &input, 1, settings, told);
    EXPECT_EQ(told.disk.failure.kind, FailureKind::kNone);
    EXPECT_EQ(told.disk.filesComplete, kGameDiskFiles);
    EXPECT_EQ(told.fillCount, 2);
    EXPECT_EQ(told.fillBytes, static_cast<int64_t>(c.file->size()));
    EXPECT_EQ(told.disk.fileCrcKnown, c.action == Action::kList);
  }
}

// A file of 4096·n + 1 bytes whose one bad spot is at a chosen byte (its last among them) is a
// read error, never a good dump with the hashes of the rest: held whole, and too large to be.
TEST(ReadCost, ABadSpotAnywhereMakesTheListingAReadError) {
  const Bytes image = d88test::BuildImage(d88test::SampleDisk());
  const Bytes five = d88test::BuildFile(std::vector<Image>(5, d88test::SampleDisk()));
  for (const Bytes* disk : {&image, &five}) {
    Bytes file = *disk;
    file.resize((file.size() / 4096 + 1) * 4096 + 1, 0);
    const int64_t size = static_cast<int64_t>(file.size());
    SCOPED_TRACE(size);
    for (const int64_t bad : {size - 1, size - 2, int64_t{0}, int64_t{688},
                              static_cast<int64_t>(disk->size()), size / 2}) {
      SCOPED_TRACE(bad);
      MemorySink memory;
      RunSettings settings;
      settings.extraction.action = Action::kList;
      settings.extraction.output = &memory;
      settings.fileFacts = true;
      settings.sha1 = true;
      D88Reader reader;
      reader.FailReadsFrom(bad);
      d88test::Told told(&reader);
      (void)d88test::RunInMemory(reader, file.data(), size, "disk.d88", settings, told);
      EXPECT_EQ(told.disk.failure.kind, FailureKind::kCannotRead);
      EXPECT_FALSE(told.disk.fileCrcKnown);
      EXPECT_FALSE(IsGoodDump(told.disk));
    }
  }
}

}  // namespace
}  // namespace d88music
