// Opening a D88 file, the image scan and the selection of one image.
#include "d88/d88_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "d88_writer.h"
#include "tool_runner.h"

namespace d88music {
namespace {

using d88test::Bytes;
using d88test::ScratchDir;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Zeros(size_t count) { return Bytes(count, 0); }

struct ScanCase {
  const char* what;
  Bytes file;
  int32_t imageCount;
};

TEST(D88ReaderScan, CountsImagesAsTheSizeFieldsLead) {
  const Bytes one = d88test::BareHeader(688);
  Bytes many;
  for (int i = 0; i < 70; ++i) many = Concat({many, one});
  const ScanCase cases[] = {
      {"empty file", {}, 0},
      {"one byte", Zeros(1), 0},
      {"687 bytes", Zeros(687), 0},
      {"exactly one header", one, 1},
      {"687 trailing bytes ignored", Concat({one, Zeros(687)}), 1},
      {"688 trailing bytes are a header", Concat({one, d88test::BareHeader(5000)}), 2},
      // A size below the header cannot lead on: that image counts once and ends the scan.
      {"size 0 counts once", d88test::BareHeader(0), 1},
      {"zero padding after an image counts once", Concat({one, Zeros(1024)}), 2},
      {"size 687 ends the scan", Concat({d88test::BareHeader(687), one}), 1},
      {"size of the header leads on", Concat({one, one}), 2},
      {"more than 64 images yield 64", many, 64},
      {"size beyond the file ends the scan", d88test::BareHeader(100000), 1},
      {"negative size ends the scan", Concat({one, d88test::BareHeader(-688), one}), 2},
      {"size up to the 32-bit limit", d88test::BareHeader(0x7FFFFFFF), 1},
      // 688 + 0x7FFFFFFF passes the 32-bit range: the image still counts, the scan ends.
      {"size past the 32-bit range", Concat({one, d88test::BareHeader(0x7FFFFFFF), one}), 2},
  };
  ScratchDir dir;
  for (const ScanCase& c : cases) {
    D88Reader reader;
    ASSERT_TRUE(reader.Open(dir.Write("scan.d88", c.file).c_str())) << c.what;
    EXPECT_EQ(reader.GetImageCount(), c.imageCount) << c.what;
    // Nothing is selected until asked for.
    EXPECT_EQ(reader.GetImageOffset(), -1) << c.what;
  }
}

TEST(D88ReaderOpen, FailsOnMissingFileAndDirectory) {
  ScratchDir dir;
  D88Reader reader;
  EXPECT_FALSE(reader.Open(dir.File("missing.d88").c_str()));
  EXPECT_FALSE(reader.Open(dir.path().string().c_str()));
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_FALSE(reader.SelectImage(0));
}

TEST(D88ReaderOpen, NullPathCloses) {
  D88Reader fresh;
  EXPECT_TRUE(fresh.Open(nullptr));
  EXPECT_EQ(fresh.GetImageCount(), 0);

  ScratchDir dir;
  D88Reader reader;
  ASSERT_TRUE(reader.Open(dir.Write("one.d88", d88test::BareHeader(688)).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  ASSERT_TRUE(reader.GetFileIdentity().known);
  EXPECT_TRUE(reader.Open(nullptr));
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_EQ(reader.GetImageOffset(), -1);
  EXPECT_FALSE(reader.GetFileIdentity().known);
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_FALSE(reader.SelectImage(0));
}

d88test::Image NamedImage(const std::string& name, uint8_t mediaType) {
  d88test::Image image;
  image.name = name;
  image.mediaType = mediaType;
  image.tracks[0] = d88test::SampleTrack(0);
  return image;
}

TEST(D88ReaderSelect, FillsNameMediaTypeSizeAndOffset) {
  ScratchDir dir;
  D88Reader reader;
  d88test::Image second = NamedImage("SECOND", 0x10);
  second.tracks[0][0].data.assign(256, 0x5A);
  const Bytes first = d88test::BuildImage(NamedImage("FIRST", 0x00));
  const Bytes file =
      d88test::BuildFile({NamedImage("FIRST", 0x00), second, NamedImage("ABCDEFGHIJKLMNOP", 0x20)});
  ASSERT_TRUE(reader.Open(dir.Write("three.d88", file).c_str()));
  ASSERT_EQ(reader.GetImageCount(), 3);

  ASSERT_TRUE(reader.SelectImage(1));
  EXPECT_EQ(reader.GetImageOffset(), static_cast<int32_t>(first.size()));
  // The images differ in their name, media type and sector bytes only.
  EXPECT_EQ(reader.GetImageSize(), static_cast<int32_t>(first.size()));
  EXPECT_EQ(reader.GetMediaType(), 0x10);
  EXPECT_STREQ(reader.GetDiskName(), "SECOND");
  // Sectors are read from the selected image.
  unsigned char sector[256];
  ASSERT_EQ(reader.ReadSector({0, 0, 0, 1, 1}, sector, 256), 256);
  EXPECT_EQ(Bytes(sector, sector + 256), Bytes(256, 0x5A));

  // 16 name bytes without a NUL: the name is all 16, byte 0x10 is not part of it.
  ASSERT_TRUE(reader.SelectImage(2));
  EXPECT_STREQ(reader.GetDiskName(), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(reader.GetMediaType(), 0x20);

  // A shorter name after a longer one leaves nothing of the old name behind.
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_STREQ(reader.GetDiskName(), "FIRST");
  EXPECT_EQ(reader.GetImageOffset(), 0);
  ASSERT_EQ(reader.ReadSector({0, 0, 0, 1, 1}, sector, 256), 256);
  EXPECT_EQ(Bytes(sector, sector + 256), d88test::SamplePattern(0, 1));
}

TEST(D88ReaderSelect, FailedSelectionClearsEverything) {
  ScratchDir dir;
  D88Reader reader;
  const Bytes file =
      d88test::BuildFile({NamedImage("A", 1), NamedImage("B", 2), NamedImage("C", 3)});
  ASSERT_TRUE(reader.Open(dir.Write("three.d88", file).c_str()));
  for (int32_t bad : {99, 3, -1}) {
    ASSERT_TRUE(reader.SelectImage(2));
    EXPECT_FALSE(reader.SelectImage(bad)) << bad;
    EXPECT_EQ(reader.GetImageOffset(), -1) << bad;
    EXPECT_EQ(reader.GetImageSize(), 0) << bad;
    EXPECT_EQ(reader.GetMediaType(), -1) << bad;
    EXPECT_STREQ(reader.GetDiskName(), "") << bad;
    // The old track table may remain, but no sector of it can be read.
    unsigned char buffer[256];
    EXPECT_EQ(reader.ReadSector({0, 0, 0, 1, 1}, buffer, 256), 0) << bad;
    SectorRun run;
    EXPECT_EQ(reader.ReadRun({0, 0, 0, 1, 1}, SectorRange{1, 16}, buffer, 256, run), 0) << bad;
  }
}

// The name is 16 bytes at most: byte 0x10 is never part of it, even when it is not a NUL.
TEST(D88ReaderSelect, NameEndsAtSixteenBytes) {
  Bytes header = d88test::BareHeader(688);
  for (int i = 0; i < 16; ++i) header[static_cast<size_t>(i)] = static_cast<uint8_t>('A' + i);
  header[0x10] = 'X';
  header[0x11] = 'Y';
  ScratchDir dir;
  D88Reader reader;
  ASSERT_TRUE(reader.Open(dir.Write("name.d88", header).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(std::string(reader.GetDiskName()), "ABCDEFGHIJKLMNOP");
}

// The scan ends where the running offset leaves the 32-bit range, even when a header stands
// there; and an index one past the images is refused, even when its offset holds a header.
TEST(D88ReaderScan, StopsAtTheThirtyTwoBitLimitWhereAHeaderStands) {
  ScratchDir dir;
  const Bytes one = d88test::BareHeader(688);
  const std::filesystem::path path = dir.Path("huge.d88");
  d88test::WriteBytes(path, Concat({one, d88test::BareHeader(0x7FFFFFFF)}));
  // Sparse: the next header is written past a hole of almost 2 GiB.
  constexpr uintmax_t kNext = 688 + uintmax_t{0x7FFFFFFF};
  std::filesystem::resize_file(path, kNext);
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(one.data()), static_cast<std::streamsize>(one.size()));
  }
  ASSERT_EQ(std::filesystem::file_size(path), kNext + 688);
  D88Reader reader;
  ASSERT_TRUE(reader.Open(path.string().c_str()));
  EXPECT_EQ(reader.GetImageCount(), 2);
  EXPECT_FALSE(reader.SelectImage(2));
  EXPECT_EQ(reader.GetImageOffset(), -1);
  EXPECT_TRUE(reader.SelectImage(1));
  EXPECT_EQ(reader.GetImageOffset(), 688);
}

// A dump cut short whose disk is named after its machine starts like a Windows program: its
// header is a writer's all the same, and its image is read as far as the file goes.
TEST(D88ReaderOpen, CutShortDiskNamedLikeAProgramOpensWithItsImage) {
  d88test::Image image = d88test::SampleDisk();
  image.name = "MZ-2500 GAME";
  Bytes file = d88test::BuildImage(image);
  const int32_t whole = static_cast<int32_t>(file.size());
  file.resize(300000);
  ScratchDir dir;
  D88Reader reader;
  ASSERT_TRUE(reader.Open(dir.Write("cut.d88", file).c_str()));
  EXPECT_EQ(reader.GetFileKind(), FileKind::kD88);
  EXPECT_EQ(reader.GetForeignFormat(), ForeignFormat::kNone);
  ASSERT_EQ(reader.GetImageCount(), 1);
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_STREQ(reader.GetDiskName(), "MZ-2500 GAME");
  EXPECT_EQ(reader.GetImageSize(), whole);
  unsigned char sector[256];
  ASSERT_EQ(reader.ReadSector({3, 1, 1, 15, 1}, sector, 256), 256);
  EXPECT_EQ(Bytes(sector, sector + 256), d88test::SamplePattern(3, 15));
  // Past the cut: nothing.
  EXPECT_EQ(reader.ReadSector({79, 39, 1, 16, 1}, sector, 256), 0);
}

TEST(D88ReaderSelect, ClosedReaderChangesNothing) {
  D88Reader reader;
  EXPECT_FALSE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetImageOffset(), -1);
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_STREQ(reader.GetDiskName(), "");
}

}  // namespace
}  // namespace d88music
