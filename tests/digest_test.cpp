// SHA-1 and MD5 through the platform layer: the published FIPS 180 and RFC 1321 vectors, the
// same digest however the bytes are split, and python3's hashlib over disk images written here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "d88_writer.h"
#include "platform/platform.h"
#include "tool_runner.h"

namespace d88music::platform {
namespace {

template <size_t kSize>
std::string Hex(const uint8_t (&digest)[kSize]) {
  std::string text;
  for (const uint8_t byte : digest) {
    char two[3];
    (void)std::snprintf(two, sizeof two, "%02x", byte);
    text += two;
  }
  return text;
}

// Each hash with its digest's size and hashlib's name for it.
struct Sha1Kind {
  using Hash = Sha1;
  static constexpr size_t kSize = kSha1Size;
  static constexpr const char* kPython = "sha1";
};
struct Md5Kind {
  using Hash = Md5;
  static constexpr size_t kSize = kMd5Size;
  static constexpr const char* kPython = "md5";
};

// The digest of everything `hash` was given since it last finished.
template <typename Kind>
std::string Finish(typename Kind::Hash& hash) {
  uint8_t digest[Kind::kSize];
  EXPECT_TRUE(hash.Finish(digest));
  return Hex(digest);
}

template <typename Kind>
std::string DigestOf(const std::string& bytes) {
  typename Kind::Hash hash;
  hash.Update(bytes.data(), bytes.size());
  return Finish<Kind>(hash);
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
    EXPECT_EQ(DigestOf<Sha1Kind>(vector.message), vector.digest);
  }
}

// RFC 1321's test suite, and a million 'a'.
TEST(Md5, GivesThePublishedVectors) {
  const Vector vectors[] = {
      {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"eight times 1234567890",
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"a million a", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const Vector& vector : vectors) {
    SCOPED_TRACE(vector.label);
    EXPECT_EQ(DigestOf<Md5Kind>(vector.message), vector.digest);
  }
}

template <typename Kind>
class EveryDigest : public ::testing::Test {};
using Kinds = ::testing::Types<Sha1Kind, Md5Kind>;
class KindName {
 public:
  template <typename Kind>
  static std::string GetName(int /*index*/) {
    return Kind::kPython;
  }
};
TYPED_TEST_SUITE(EveryDigest, Kinds, KindName);

// Pieces that cross the 64-byte blocks at every offset, and a context used again after Finish,
// give the digest of the whole.
TYPED_TEST(EveryDigest, PiecesAndReuseGiveTheDigestOfTheWhole) {
  std::string message;
  for (int i = 0; i < 1000; ++i) message += static_cast<char>(i * 7 + i / 13);
  const std::string whole = DigestOf<TypeParam>(message);
  typename TypeParam::Hash hash;
  for (const size_t piece :
       {size_t{1}, size_t{3}, size_t{63}, size_t{64}, size_t{65}, size_t{999}}) {
    SCOPED_TRACE(piece);
    for (size_t at = 0; at < message.size(); at += piece) {
      const size_t length = message.size() - at < piece ? message.size() - at : piece;
      hash.Update(message.data() + at, length);
    }
    EXPECT_EQ(Finish<TypeParam>(hash), whole);
  }
  // Start forgets what was given before it.
  hash.Update("noise", 5);
  hash.Start();
  hash.Update(message.data(), message.size());
  EXPECT_EQ(Finish<TypeParam>(hash), whole);
}

// An independent reader: python3's hashlib over the bytes of sample disks written here.
TYPED_TEST(EveryDigest, AgreesWithPythonOverADisk) {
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
                                " -c \"import hashlib,sys; print(hashlib." + TypeParam::kPython +
                                "(open(sys.argv[1],'rb').read()).hexdigest())\" '" + path + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(DigestOf<TypeParam>(std::string(bytes.begin(), bytes.end())) + "\n", line)
        << image.name;
  }
#endif
}

}  // namespace
}  // namespace d88music::platform
