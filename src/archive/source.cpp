// Reads of the archive at an offset, and the counted, checked output of a member.
#include "archive/source.h"

#include <array>

#include "platform/crc32.h"

namespace d88music::archive {

namespace {

// Made while compiling.
constexpr std::array<uint16_t, 256> kCrc16Table = [] {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}();

}  // namespace

uint32_t UpdateCrc16(uint32_t crc, const unsigned char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kCrc16Table[(crc ^ data[i]) & 0xFF];
  return crc;
}

bool Source::Open(std::FILE* input, Result& failure) {
  stream = input;
  failed = false;
  int64_t start = 0;
  int64_t end = 0;
  platform::ClearStreamError();
  if (!platform::ExtentOfStream(input, start, end)) {
    SetFailure(FailureKind::kCannotRead, Doing::kWalking, failure);
    platform::DescribeStreamError(failure.failure.error);
    return false;
  }
  base = start;
  size = end - start;
  return true;
}

int32_t Source::ReadAt(int64_t offset, unsigned char* buffer, int32_t count) {
  if (failed || offset < 0 || count <= 0 || offset >= size) return 0;
  const int64_t left = size - offset;
  const size_t wanted = left < count ? static_cast<size_t>(left) : static_cast<size_t>(count);
  platform::ClearStreamError();
  if (!platform::SeekTo(stream, base + offset)) {
    failed = true;
    platform::DescribeStreamError(error);
    return 0;
  }
  const size_t got = std::fread(buffer, 1, wanted, stream);
  if (std::ferror(stream) != 0) {
    failed = true;
    platform::DescribeStreamError(error);
    return 0;
  }
  return static_cast<int32_t>(got);
}

bool Source::ReadExact(int64_t offset, unsigned char* buffer, int32_t count) {
  return ReadAt(offset, buffer, count) == count;
}

void Source::FailWith(Damage damage, Doing doing, Result& result) const {
  if (failed) {
    result.failure = FailureOf(FailureKind::kCannotRead, doing, error);
    result.damage = Damage::kNone;
    return;
  }
  SetDamaged(damage, doing, result);
}

Sink::Sink(std::FILE* to, int64_t most, Check value) : output(to), limit(most), check(value) {}

bool Sink::Put(const unsigned char* data, size_t length) {
  if (tooLarge || writeFailed) return false;
  if (static_cast<int64_t>(length) > limit - written) {
    tooLarge = true;
    return false;
  }
  if (length == 0) return true;
  platform::ClearStreamError();
  if (std::fwrite(data, 1, length, output) != length) {
    writeFailed = true;
    platform::DescribeStreamError(error);
    return false;
  }
  written += static_cast<int64_t>(length);
  if (check == Check::kCrc32) {
    crc32 = platform::Crc32(crc32, data, length);
  } else if (check == Check::kCrc16) {
    crc16 = UpdateCrc16(crc16, data, length);
  }
  return true;
}

void Sink::Fail(Result& result) const {
  result.written = written;
  if (writeFailed) {
    result.failure = FailureOf(FailureKind::kCannotBuffer, Doing::kCopying, error);
  } else {
    SetFailure(FailureKind::kMemberTooLarge, Doing::kExtracting, result);
  }
}

bool CopyStored(Source& source, int64_t at, int64_t length, Sink& sink, Result& result) {
  constexpr int32_t kChunk = 8192;
  unsigned char chunk[kChunk];
  for (int64_t done = 0; done < length;) {
    const int64_t left = length - done;
    const int32_t take = left < kChunk ? static_cast<int32_t>(left) : kChunk;
    if (!source.ReadExact(at + done, chunk, take)) {
      source.FailWith(Damage::kSizes, Doing::kExtracting, result);
      result.written = sink.Written();
      return false;
    }
    if (!sink.Put(chunk, static_cast<size_t>(take))) {
      sink.Fail(result);
      return false;
    }
    done += take;
  }
  result.written = sink.Written();
  return true;
}

}  // namespace d88music::archive
