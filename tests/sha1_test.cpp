// SHA-1 through the platform layer: the published FIPS 180 vectors, the same digest however the
// bytes are split, and python3's hashlib over a disk image written here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "d88_writer.h"
#include "platform/platform.h"
#include "tool_runner.h"

namespace d88music::platform {
namespace {

std::string Hex(const uint8_t (&digest)[kSha1Size]) {
  std::string text;
  for (const uint8_t byte : digest) {
    char two[3];
    (void)std::snprintf(two, sizeof two, "%02x", byte);
    text += two;
  }
  return text;
}

std::string DigestOf(const std::string& bytes) {
  Sha1 sha1;
  sha1.Update(bytes.data(), bytes.size());
  uint8_t digest[kSha1Size];
  EXPECT_TRUE(sha1.Finish(digest));
  return Hex(digest);
}

struct Vector {
  const char* label;
  std::string message;
  const char* digest;
};

// FIPS 180 (and its examples): "abc", the empty message, the 448-bit message, a million 'a'.
TEST(Sha1, GivesThePublishedVectors) {
  const Vector vectors[] = {
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Vector& vector : vectors) {
    SCOPED_TRACE(vector.label);
    EXPECT_EQ(DigestOf(vector.message), vector.digest);
  }
}

// Pieces that cross the 64-byte blocks at every offset, and a context used again after Finish,
// give the digest of the whole.
TEST(Sha1, PiecesAndReuseGiveTheDigestOfTheWhole) {
  std::string message;
  for (int i = 0; i < 1000; ++i) message += static_cast<char>(i * 7 + i / 13);
  const std::string whole = DigestOf(message);
  Sha1 sha1;
  for (const size_t piece :
       {size_t{1}, size_t{3}, size_t{63}, size_t{64}, size_t{65}, size_t{999}}) {
    SCOPED_TRACE(piece);
    for (size_t at = 0; at < message.size(); at += piece) {
      const size_t length = message.size() - at < piece ? message.size() - at : piece;
      sha1.Update(message.data() + at, length);
    }
    uint8_t digest[kSha1Size];
    ASSERT_TRUE(sha1.Finish(digest));
    EXPECT_EQ(Hex(digest), whole);
  }
  // Start forgets what was given before it.
  sha1.Update("noise", 5);
  sha1.Start();
  sha1.Update(message.data(), message.size());
  uint8_t digest[kSha1Size];
  ASSERT_TRUE(sha1.Finish(digest));
  EXPECT_EQ(Hex(digest), whole);
}

// An independent reader: python3's hashlib over the bytes of a sample disk written here.
TEST(Sha1, AgreesWithPythonOverADisk) {
#ifndef D88MUSIC_PYTHON3
  GTEST_SKIP() << "no python3 on this system";
#else
  d88test::ScratchDir dir;
  d88test::Image small;
  small.name = "SMALL";
  small.tracks[0] = d88test::SampleTrack(0);
  for (const auto& image : {d88test::SampleDisk(), small}) {
    const d88test::Bytes bytes = d88test::BuildImage(image);
    const std::string path = dir.Write(image.name + ".d88", bytes);
    const std::string command = std::string(D88MUSIC_PYTHON3) +
                                " -c \"import hashlib,sys; print(hashlib.sha1(open(sys.argv[1],"
                                "'rb').read()).hexdigest())\" '" +
                                path + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(DigestOf(std::string(bytes.begin(), bytes.end())) + "\n", line) << image.name;
  }
#endif
}

}  // namespace
}  // namespace d88music::platform
