// The checksums the tool takes itself: the CRC-32 of the listing and of zip and gzip members,
// held to zlib's crc32() and crc32_combine(), and LZH's CRC-16, held to the same CRC taken a bit
// at a time; over every short length and alignment and over long runs.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "archive/source.h"
#include "platform/crc32.h"

namespace d88music {
namespace {

// Bytes with no pattern a CRC could fold away, the same on every run.
std::vector<uint8_t> Noise(size_t length) {
  std::vector<uint8_t> bytes(length);
  uint32_t state = 0x2545F491;
  for (uint8_t& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

uint32_t ZlibCrc32(uint32_t crc, const uint8_t* data, size_t length) {
  return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(length)));
}

TEST(Crc32Test, GivesTheStandardCheckValue) {
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(platform::Crc32(platform::kCrc32Start, check, sizeof check), 0xCBF43926u);
  EXPECT_EQ(platform::kCrc32Start, ZlibCrc32(0, nullptr, 0));
}

TEST(Crc32Test, MatchesZlibOverEveryShortLengthAndAlignment) {
  const std::vector<uint8_t> bytes = Noise(300 + 64);
  // From the start and carried on from another CRC, as a member's CRC runs over its chunks.
  for (const uint32_t from : {platform::kCrc32Start, 0x9E3779B9u}) {
    for (size_t start = 0; start < 64; ++start) {
      for (size_t length = 0; length <= 300; ++length) {
        const uint8_t* data = bytes.data() + start;
        ASSERT_EQ(platform::Crc32(from, data, length), ZlibCrc32(from, data, length))
            << "from " << from << ", start " << start << ", length " << length;
      }
    }
  }
}

TEST(Crc32Test, MatchesZlibOverLongRuns) {
  const std::vector<uint8_t> bytes = Noise((size_t{1} << 21) + 64);
  // A disk image's size and the reads' chunk sizes, each also one byte off and unaligned.
  for (const size_t length :
       {size_t{348848}, size_t{65536}, size_t{65537}, size_t{1} << 20, (size_t{1} << 21) + 63}) {
    for (const size_t start : {size_t{0}, size_t{1}}) {
      const uint8_t* data = bytes.data() + start;
      EXPECT_EQ(platform::Crc32(0, data, length), ZlibCrc32(0, data, length))
          << "start " << start << ", length " << length;
    }
  }
}

TEST(Crc32Test, TakenInPiecesIsTheWholesCrc) {
  const std::vector<uint8_t> bytes = Noise(100000);
  const uint32_t whole = ZlibCrc32(0, bytes.data(), bytes.size());
  for (const size_t cut :
       {size_t{0}, size_t{1}, size_t{15}, size_t{4096}, size_t{99999}, size_t{100000}}) {
    const uint32_t first = platform::Crc32(platform::kCrc32Start, bytes.data(), cut);
    EXPECT_EQ(platform::Crc32(first, bytes.data() + cut, bytes.size() - cut), whole) << cut;
    EXPECT_EQ(platform::Crc32(first, nullptr, 0), first) << cut;
  }
}

TEST(Crc32Test, CombinesTwoRunsAsZlibDoes) {
  const std::vector<uint8_t> bytes = Noise(400000);
  for (const size_t cut : {size_t{0}, size_t{1}, size_t{688}, size_t{348848}, size_t{400000}}) {
    const uint32_t first = platform::Crc32(0, bytes.data(), cut);
    const size_t rest = bytes.size() - cut;
    const uint32_t second = platform::Crc32(0, bytes.data() + cut, rest);
    EXPECT_EQ(platform::Crc32Combine(first, second, static_cast<int64_t>(rest)),
              ZlibCrc32(0, bytes.data(), bytes.size()))
        << cut;
  }
}

// LHA's CRC-16 as its definition states it: each bit in turn, low bit first.
uint32_t BitwiseCrc16(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

TEST(Crc16Test, MatchesTheBitwiseCrcOverEveryShortLengthAndAlignment) {
  const std::vector<uint8_t> bytes = Noise(300 + 16);
  // From the start and carried on from another CRC, as a member's CRC runs over its chunks.
  for (const uint32_t from : {0x0000u, 0xB5A3u, 0xFFFFu}) {
    for (size_t start = 0; start < 16; ++start) {
      for (size_t length = 0; length <= 300; ++length) {
        const uint8_t* data = bytes.data() + start;
        ASSERT_EQ(archive::UpdateCrc16(from, data, length), BitwiseCrc16(from, data, length))
            << "from " << from << ", start " << start << ", length " << length;
      }
    }
  }
}

TEST(Crc16Test, TakenInPiecesIsTheWholesCrc) {
  const std::vector<uint8_t> bytes = Noise(348848);
  const uint32_t whole = BitwiseCrc16(0, bytes.data(), bytes.size());
  EXPECT_EQ(archive::UpdateCrc16(0, bytes.data(), bytes.size()), whole);
  // The decoder hands its output on in pieces of any size.
  for (const size_t cut : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{8191}}) {
    uint32_t crc = 0;
    for (size_t at = 0; at < bytes.size(); at += cut) {
      const size_t length = bytes.size() - at < cut ? bytes.size() - at : cut;
      crc = archive::UpdateCrc16(crc, bytes.data() + at, length);
    }
    EXPECT_EQ(crc, whole) << cut;
  }
}

}  // namespace
}  // namespace d88music
