// The little-endian field helpers of the D88 format.
#include "d88/d88_format.h"

#include <gtest/gtest.h>

namespace d88music {
namespace {

// Runs ReadLe32 and ReadLe16 over byte sequences whose values can be worked out by hand, and ties
// the layout constants together at compile time, so a mismatch stops the build.
struct Le32Case {
  unsigned char bytes[4];
  int32_t value;
};

// The first byte is the lowest: B0 52 05 00 is 0x000552B0, or 348848. A set top bit makes the
// result negative.
TEST(ReadLe32, AssemblesLittleEndianSigned) {
  const Le32Case cases[] = {
      {{0x00, 0x10, 0x00, 0x00}, 4096},       {{0xB0, 0x02, 0x00, 0x00}, 688},
      {{0xB0, 0x52, 0x05, 0x00}, 348848},     {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 2147483647}, {{0x00, 0x00, 0x00, 0x80}, -2147483647 - 1},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
  };
  for (const Le32Case& c : cases) {
    EXPECT_EQ(ReadLe32(c.bytes), c.value) << "expected " << c.value;
  }
}

TEST(ReadLe16, AssemblesLittleEndianUnsigned) {
  const unsigned char bytes[] = {0x10, 0x00, 0x00, 0x01, 0xFF, 0xFF};
  EXPECT_EQ(ReadLe16(bytes), 16);
  EXPECT_EQ(ReadLe16(bytes + 2), 256);
  // FF FF must stay 65535, not turn into -1.
  EXPECT_EQ(ReadLe16(bytes + 4), 65535);
}

// The layout's constants agree with each other: checked where they are compiled.
static_assert(kTrackTableOffset + kTrackCount * kTrackEntrySize == kImageHeaderSize,
              "the track table ends the image header");
static_assert(kSectorDataSizeOffset + 2 == kSectorHeaderSize,
              "the data size ends the sector header");

}  // namespace
}  // namespace d88music
