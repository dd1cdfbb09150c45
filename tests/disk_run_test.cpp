// The run over one disk, driven on disks held in memory and cut into memory: what it tells
// the front end, how it gives a disk up, and the disk files that are no D88 images.
#include "run/disk_run.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "d88_writer.h"
#include "run_told.h"
#include "tool_runner.h"

namespace d88music {
namespace {

using d88test::Bytes;

class DiskRun : public ::testing::Test {
 protected:
  // Runs over `bytes` held in memory, reads failing from `failFrom` on.
  // With `fileFacts`, the file's facts are taken as a listing takes them.
  void Run(const Bytes& bytes, Action action = Action::kCut, int64_t failFrom = INT64_MAX,
           bool fileFacts = false) {
    told = std::make_unique<d88test::Told>(&reader);
    memory = MemorySink{};
    RunSettings settings;
    settings.extraction.action = action;
    settings.extraction.output = &memory;
    settings.fileFacts = fileFacts;
    reader.FailReadsFrom(failFrom);
    (void)d88test::RunInMemory(reader, bytes.data(), static_cast<int64_t>(bytes.size()), "disk.d88",
                               settings, *told);
    disk = told->disk;
  }

  D88Reader reader;
  MemorySink memory;
  DiskReport disk;
  std::unique_ptr<d88test::Told> told;
};

// Where sector R of track t starts its data in the sample disk's D88 image.
int64_t SampleDataAt(int track, int r) {
  return 688 + int64_t{track} * 16 * 272 + (r - 1) * 272 + 16;
}

TEST_F(DiskRun, ReadFailingMidDiskGivesItUpAfterTheFilesCutBefore) {
  const Bytes image = d88test::BuildImage(d88test::SampleDisk());
  // Inside MUS00, the second file: DRIVER is read before it.
  for (Action action : {Action::kCut, Action::kList}) {
    SCOPED_TRACE(action == Action::kCut ? "cut" : "list");
    Run(image, action, SampleDataAt(48, 3));
    EXPECT_EQ(disk.failure.kind, FailureKind::kCannotRead);
    EXPECT_NE(disk.failure.error.text[0], '\0');
    EXPECT_FALSE(disk.filesClean);
    EXPECT_FALSE(IsGoodDump(disk));
    ASSERT_EQ(told->images.size(), 1u);
    const ImageReport& report = told->images[0];
    ASSERT_TRUE(report.gameDisk);
    // DRIVER whole, MUS00 given up, and no file after it tried.
    ASSERT_EQ(report.fileCount, 2);
    EXPECT_TRUE(IsComplete(report.files[0]));
    EXPECT_EQ(report.files[0].outcome,
              action == Action::kCut ? FileOutcome::kWritten : FileOutcome::kListed);
    EXPECT_EQ(report.files[1].outcome, FileOutcome::kReadFailed);
    EXPECT_EQ(memory.GetFileCount(), action == Action::kCut ? 1 : 0);
    EXPECT_EQ(told->finished, 1);
  }
}

// A listing reads every byte of the file for its facts: a read that fails on the last byte is a
// read error wherever that byte falls among the pieces the file is read in, never a good dump
// with the CRC-32 of the rest.
TEST_F(DiskRun, ReadFailingOnTheLastByteIsAReadError) {
  const Bytes image = d88test::BuildImage(d88test::SampleDisk());
  for (const size_t size : {size_t{4096} * 86 + 1, size_t{4096} * 86, size_t{4096} * 87 - 1}) {
    SCOPED_TRACE(size);
    Bytes file = image;
    file.resize(size, 0);
    Run(file, Action::kList, static_cast<int64_t>(size) - 1, true);
    EXPECT_EQ(disk.failure.kind, FailureKind::kCannotRead);
    EXPECT_FALSE(IsGoodDump(disk));
    // Read whole, the same file is a good dump.
    Run(file, Action::kList, INT64_MAX, true);
    EXPECT_EQ(disk.failure.kind, FailureKind::kNone);
    EXPECT_TRUE(IsGoodDump(disk));
  }
}

TEST_F(DiskRun, ReadFailingInTheScanIsNoDiskOfFewerImages) {
  const Bytes file = d88test::BuildFile({d88test::SampleDisk(), d88test::SampleDisk()});
  Run(file, Action::kCut, 348848 + 100);
  EXPECT_EQ(disk.failure.kind, FailureKind::kCannotRead);
  EXPECT_FALSE(disk.opened);
  EXPECT_TRUE(told->images.empty());
  EXPECT_EQ(told->finished, 1);
  EXPECT_EQ(disk.outcome, DiskOutcome::kFailed);
  EXPECT_EQ(memory.GetFileCount(), 0);
}

TEST_F(DiskRun, OtherFormatsAreNoDisk) {
  // A zip's local header over a disk image: its times, CRC and sizes fill the bytes a D88
  // writer leaves zero, and its name's length stands where a write-protect flag would.
  Bytes zip = d88test::BuildImage(d88test::SampleDisk());
  const std::string header(
      "PK\x03\x04\x14\x00\x00\x00\x08\x00\x4B\x5A\x3C\x58\x9E\x21\x37\x0C\x10\x27\x00\x00"
      "\xB0\x52\x05\x00\x08\x00\x00\x00game.d88",
      38);
  std::copy(header.begin(), header.end(), zip.begin());
  Run(zip);
  EXPECT_EQ(disk.failure.kind, FailureKind::kNotD88);
  EXPECT_EQ(disk.foreign, ForeignFormat::kZip);
  EXPECT_TRUE(told->images.empty());
  EXPECT_EQ(memory.GetFileCount(), 0);
}

uint32_t Crc(const Bytes& bytes) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

// The sample disk, turned into a raw image and back: the same files, the same reports.
TEST_F(DiskRun, RawImageReadsAsTheD88ImageWithItsSectors) {
  d88test::Image damaged = d88test::SampleDisk();
  damaged.tracks[39].resize(11);          // MUS03 stops at R12: zeros in the raw image
  damaged.tracks[44][0].data.resize(26);  // MUS08's first sector short
  const Bytes raw = d88test::RawImage(damaged);
  ASSERT_EQ(raw.size(), 327680u);
  const Bytes back = d88test::BuildImage(d88test::FromRaw(raw, ""));
  Run(raw, Action::kList);
  ASSERT_EQ(disk.failure.kind, FailureKind::kNone);
  ASSERT_EQ(told->images.size(), 1u);
  const ImageReport fromRaw = told->images[0];
  EXPECT_TRUE(fromRaw.raw);
  EXPECT_EQ(fromRaw.size, 327680);
  EXPECT_EQ(fromRaw.offset, 0);
  EXPECT_EQ(fromRaw.mediaType, 0x00);
  Run(back, Action::kList);
  ASSERT_EQ(told->images.size(), 1u);
  const ImageReport& fromD88 = told->images[0];
  EXPECT_FALSE(fromD88.raw);
  ASSERT_TRUE(fromRaw.gameDisk && fromD88.gameDisk);
  ASSERT_EQ(fromRaw.fileCount, fromD88.fileCount);
  for (int32_t k = 0; k < fromRaw.fileCount; ++k) {
    SCOPED_TRACE(fromRaw.files[k].name);
    EXPECT_STREQ(fromRaw.files[k].name, fromD88.files[k].name);
    EXPECT_EQ(fromRaw.files[k].fromDisk, fromD88.files[k].fromDisk);
    EXPECT_EQ(fromRaw.files[k].crc32, fromD88.files[k].crc32);
    EXPECT_EQ(fromRaw.files[k].run.end, RunEnd::kComplete);
  }
  // Zeros where the dump had no bytes, in both.
  Bytes mus03 = d88test::SampleRun(39, 1, 2816);
  mus03.resize(3072, 0);
  EXPECT_EQ(fromRaw.files[4].crc32, Crc(mus03));
}

TEST(RawImage, SectorsByTheirPlaceAndNoOthers) {
  const Bytes raw = d88test::RawImage(d88test::SampleDisk());
  D88Reader reader;
  ASSERT_TRUE(reader.OpenMemory(raw.data(), static_cast<int64_t>(raw.size())));
  ASSERT_EQ(reader.GetFileKind(), FileKind::kRaw2D);
  ASSERT_EQ(reader.GetImageCount(), 1);
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_FALSE(reader.SelectImage(1));
  ASSERT_TRUE(reader.SelectImage(0));
  unsigned char buffer[512];
  const struct {
    int track, c, h, r, n;
    int32_t got;
  } cases[] = {{0, 0, 0, 1, 1, 256}, {79, 39, 1, 16, 1, 256}, {3, 1, 1, 15, 1, 256},
               {80, 40, 0, 1, 1, 0}, {3, 1, 0, 15, 1, 0},     {3, 1, 1, 17, 1, 0},
               {3, 1, 1, 0, 1, 0},   {3, 1, 1, 15, 2, 0},     {-1, 0, 0, 1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.track) + " R" + std::to_string(c.r));
    ASSERT_EQ(reader.ReadSector({c.track, c.c, c.h, c.r, c.n}, buffer, 512), c.got);
    if (c.got > 0) {
      EXPECT_EQ(Bytes(buffer, buffer + 256), d88test::SamplePattern(c.track, c.r));
    }
  }
  // A run goes on from R16 of head 1 to R1 of the next cylinder, and stops after the last track.
  Bytes run(3 * 4096, 0xEE);
  SectorRun account;
  ASSERT_EQ(reader.ReadRun({77, 38, 1, 1, 1}, SectorRange{1, 16}, run.data(), 3 * 4096, account),
            3 * 4096);
  EXPECT_EQ(run, d88test::SampleRun(77, 1, 3 * 4096));
  EXPECT_EQ(reader.ReadRun({78, 39, 0, 1, 1}, SectorRange{1, 16}, run.data(), 3 * 4096, account),
            2 * 4096);
  EXPECT_EQ(account.end, RunEnd::kMissing);
  EXPECT_EQ(account.stop.track, 80);
  EXPECT_EQ(account.stop.c, 40);
}

// 64 game disks whose 17 walked tracks are chains of their own, each record `stride` bytes
// after the last, all out of reach of the window the last read left.
Bytes ApartChains(int32_t stride) {
  const int images = 64;
  const int size = 1008;
  const int tracks[] = {36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 48, 49, 50, 55, 56, 57};
  Bytes file(static_cast<size_t>(stride) * 1024 + images * size, 0);
  auto put16 = [&](size_t at, int value) {
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  auto put32 = [&](size_t at, int value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  for (int k = 0; k < images; ++k) {
    const size_t base = static_cast<size_t>(k) * size;
    put32(base + 0x1C, size);
    for (int i = 0; i < 17; ++i) {
      put32(base + 0x20 + 4 * tracks[i], 688 + 16 * i);
      for (int j = 0; j < 1024; ++j) {
        const size_t at = base + 688 + 16 * i + static_cast<size_t>(j) * stride;
        file[at] = file[at + 1] = file[at + 2] = file[at + 3] = 0xEE;
        put16(at + 4, 0xFFFF);
        put16(at + 14, stride - 16);
      }
    }
    const size_t probe = base + 688 + 16 * 17;
    put32(base + 0x20 + 4 * 3, 688 + 16 * 17);
    file[probe] = 1, file[probe + 1] = 1, file[probe + 2] = 15, file[probe + 3] = 1;
    put16(probe + 4, 1);
    put16(probe + 14, 5);
    std::copy_n("ASHEA", 5, file.begin() + static_cast<long>(probe + 16));
  }
  return file;
}

TEST_F(DiskRun, NoFileCostsMoreThanAFewTimesReadingIt) {
  // Records placed to miss every window: the disk is given up at the budget.
  const Bytes apart = ApartChains(8192);
  Run(apart, Action::kList);
  EXPECT_EQ(disk.failure.kind, FailureKind::kTooCostly);
  EXPECT_LE(told->fillBytes,
            kReadBudgetTimes * static_cast<int64_t>(apart.size()) + kReadBudgetExtra);
  // Real disks read less than twice their bytes, each image's CRC-32 included: a key that is
  // not drawn afresh, or an index that is never cleared, would cost far more.
  const Bytes many = d88test::BuildFile(std::vector<d88test::Image>(64, d88test::SampleDisk()));
  for (Action action : {Action::kCut, Action::kList}) {
    Run(many, action, INT64_MAX, action == Action::kList);
    EXPECT_EQ(disk.failure.kind, FailureKind::kNone);
    EXPECT_EQ(disk.filesComplete, 64 * 13);
    EXPECT_LE(told->fillBytes, 2 * static_cast<int64_t>(many.size()));
  }
}

// The fuzz target reads disks from memory: memory and a file must read alike.
TEST(OpenMemory, ReadsWhatTheFileHolds) {
  d88test::ScratchDir dir;
  const Bytes bytes = d88test::BuildFile({d88test::SampleDisk(), d88test::SampleDisk(false)});
  D88Reader fromFile;
  D88Reader fromMemory;
  ASSERT_TRUE(fromFile.Open(dir.Write("two.d88", bytes).c_str()));
  ASSERT_TRUE(fromMemory.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
  ASSERT_EQ(fromMemory.GetImageCount(), fromFile.GetImageCount());
  for (int32_t i = 0; i < fromFile.GetImageCount(); ++i) {
    ASSERT_TRUE(fromFile.SelectImage(i));
    ASSERT_TRUE(fromMemory.SelectImage(i));
    EXPECT_STREQ(fromMemory.GetDiskName(), fromFile.GetDiskName());
    for (int track : {0, 3, 41, 79}) {
      unsigned char a[256];
      unsigned char b[256];
      const SectorAddress at{track, track >> 1, track & 1, 7, 1};
      ASSERT_EQ(fromFile.ReadSector(at, a, 256), 256);
      ASSERT_EQ(fromMemory.ReadSector(at, b, 256), 256);
      EXPECT_EQ(Bytes(a, a + 256), Bytes(b, b + 256)) << track;
    }
  }
}

}  // namespace
}  // namespace d88music
