// libFuzzer target for the archive readers: the first input byte picks zip, gzip or LZH, the
// rest is the archive, read from a memory stream. Every member is walked and extracted into a
// null sink of bounded size, so each reader's header walk and decoder meet every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "archive/archive.h"

namespace {

using d88music::archive::ArchiveFormat;
using d88music::archive::ArchiveReader;
using d88music::archive::Step;

// More than any seed's member, small enough that a bomb costs little.
constexpr int64_t kLimit = int64_t{1} << 20;
constexpr int kMostMembers = 4096;

ArchiveFormat FormatOf(uint8_t pick) {
  switch (pick % 3) {
    case 0:
      return ArchiveFormat::kZip;
    case 1:
      return ArchiveFormat::kGzip;
    default:
      return ArchiveFormat::kLzh;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::unique_ptr<ArchiveReader> reader = std::make_unique<ArchiveReader>();
  static std::FILE* sink = std::fopen("/dev/null", "wb");
  if (sink == nullptr) return 0;
  // fmemopen takes no empty buffer: a one-byte input is an empty archive read from a zero.
  static const uint8_t kZero = 0;
  const uint8_t* archive = size > 1 ? data + 1 : &kZero;
  const size_t length = size > 1 ? size - 1 : 1;
  std::FILE* input = fmemopen(const_cast<uint8_t*>(archive), length, "rb");
  if (input == nullptr) return 0;
  const char* name = (data[0] & 0x80) != 0 ? "fuzz.d88.gz" : nullptr;
  if (reader->Open(input, FormatOf(data[0]), name) == Step::kMember) {
    for (int i = 0; i < kMostMembers && reader->Next() == Step::kMember; ++i) {
      (void)reader->Extract(sink, kLimit);
    }
  }
  reader->Close();
  (void)std::fclose(input);
  return 0;
}
