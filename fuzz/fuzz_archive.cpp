// libFuzzer target for the archive readers: the first input byte picks zip, gzip, LZH or no
// format, whether a gzip file has a name, and where reading the archive and writing its members
// fail; the rest is the archive, read from a memory stream. Every member is walked and
// extracted into a null sink of bounded size, so each reader's header walk and decoder meet
// every input, and a read or a write that fails meets every step of the walk. Each member's
// first bytes are taken first, as a cut's plan takes them, and a member refused before a byte
// is read must be refused alike by the extraction after.
//
// Byte 0: bits 0-1 the format (zip, gzip, LZH, none); bits 2-4 K: reads, and seeks to an
// offset, fail from K eighths of the archive on (0: never; 7: a medium that cannot seek at all);
// bits 5-6 W: writes fail after 0, 4 KiB or 64 KiB (0: never); bit 7 the gzip file's name
// ("fuzz.d88.gz", or "fuzz.tgz" when W is odd).
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/archive.h"
#include "fuzz_support.h"

namespace {

using d88music::ForeignFormat;
using d88music::archive::ArchiveReader;
using d88music::archive::Step;

// More than any seed's member, small enough that a bomb costs little.
constexpr int64_t kLimit = int64_t{1} << 20;
constexpr int kMostMembers = 4096;

ForeignFormat FormatOf(uint8_t pick) {
  switch (pick & 3) {
    case 0:
      return ForeignFormat::kZip;
    case 1:
      return ForeignFormat::kGzip;
    case 2:
      return ForeignFormat::kLzh;
    default:
      return ForeignFormat::kNone;
  }
}

// The archive as a stream that fails, as a failing medium does, at a chosen offset.
struct Medium {
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  size_t at = 0;
  size_t failFrom = SIZE_MAX;
};

ssize_t ReadMedium(void* cookie, char* buffer, size_t size) {
  Medium& medium = *static_cast<Medium*>(cookie);
  if (medium.at >= medium.failFrom) {
    errno = EIO;
    return -1;
  }
  size_t count = medium.at < medium.length ? medium.length - medium.at : 0;
  count = std::min(count, std::min(size, medium.failFrom - medium.at));
  std::memcpy(buffer, medium.bytes + medium.at, count);
  medium.at += count;
  return static_cast<ssize_t>(count);
}

int SeekMedium(void* cookie, off64_t* offset, int whence) {
  Medium& medium = *static_cast<Medium*>(cookie);
  const off64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<off64_t>(medium.at)
                                            : static_cast<off64_t>(medium.length);
  if (base + *offset < 0) {
    errno = EINVAL;
    return -1;
  }
  // The end can be found; a place past the bad spot cannot be reached.
  if (whence == SEEK_SET && static_cast<size_t>(*offset) >= medium.failFrom) {
    errno = EIO;
    return -1;
  }
  medium.at = static_cast<size_t>(base + *offset);
  *offset = static_cast<off64_t>(medium.at);
  return 0;
}

// The copy's file: takes bytes until its room is spent, then fails as a full disk does.
struct Copy {
  size_t room = SIZE_MAX;
};

ssize_t WriteCopy(void* cookie, const char* /*buffer*/, size_t size) {
  Copy& copy = *static_cast<Copy*>(cookie);
  if (size > copy.room) {
    errno = ENOSPC;
    return -1;
  }
  copy.room -= size;
  return static_cast<ssize_t>(size);
}

using d88fuzz::Check;

// The current member as the plan and then the walk take it.
void TakeMember(ArchiveReader& reader, std::FILE* sink) {
  const d88music::archive::Result refusal = reader.Refusal(kLimit);
  unsigned char head[d88music::kKindProbeBytes];
  d88music::archive::Result peeked;
  const int32_t got = reader.Peek(head, d88music::kKindProbeBytes, kLimit, peeked);
  Check(got >= 0 && got <= d88music::kKindProbeBytes);
  const d88music::archive::Result extracted = reader.Extract(sink, kLimit);
  if (d88music::Failed(refusal.failure)) {
    Check(got == 0 && extracted.written == 0);
    Check(extracted.failure.kind == refusal.failure.kind && extracted.damage == refusal.damage);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::unique_ptr<ArchiveReader> reader = std::make_unique<ArchiveReader>();
  const uint8_t control = data[0];
  static Medium medium;
  medium = Medium{data + 1, size - 1, 0, SIZE_MAX};
  const size_t eighths = (control >> 2) & 7;
  if (eighths != 0 && eighths != 7) medium.failFrom = medium.length * eighths / 8;
  const bool seekable = eighths != 7;
  static Copy copy;
  const size_t kRooms[] = {SIZE_MAX, 0, 4096, 65536};
  copy.room = kRooms[(control >> 5) & 3];

  std::FILE* input =
      fopencookie(&medium, "rb", {ReadMedium, nullptr, seekable ? SeekMedium : nullptr, nullptr});
  std::FILE* sink = fopencookie(&copy, "wb", {nullptr, WriteCopy, nullptr, nullptr});
  if (input == nullptr || sink == nullptr) {
    if (input != nullptr) (void)std::fclose(input);
    if (sink != nullptr) (void)std::fclose(sink);
    return 0;
  }
  const char* const gzipName = (control & 0x20) != 0 ? "fuzz.tgz" : "fuzz.d88.gz";
  const char* name = (control & 0x80) != 0 ? gzipName : nullptr;
  if (reader->Open(input, FormatOf(control), name) == Step::kMember) {
    for (int i = 0; i < kMostMembers && reader->Next() == Step::kMember; ++i) {
      TakeMember(*reader, sink);
    }
  } else {
    // An archive that cannot be opened has no member to move to or to copy.
    Check(reader->Next() == Step::kFailed);
    Check(d88music::Failed(reader->Extract(sink, kLimit).failure));
  }
  reader->Close();
  (void)std::fclose(input);
  (void)std::fclose(sink);
  return 0;
}
