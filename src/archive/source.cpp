// Reads of the archive at an offset, and the counted, checked output of a member.
#include "archive/source.h"

#include <array>
#include <cstring>

#include "platform/crc32.h"

namespace d88music::archive {

namespace {

// Bytes taken eight at a time: table k gives the CRC of a byte followed by k zero bytes, so one
// step looks up each of the eight bytes where it stands and XORs the results.
constexpr size_t kCrc16Slices = 8;
using Crc16Tables = std::array<std::array<uint16_t, 256>, kCrc16Slices>;

// Made while compiling.
constexpr Crc16Tables kCrc16Tables = [] {
  Crc16Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    // One step for each bit, lowest first. For i = 1 the eight steps end at 0xC0C1, the entry for
    // byte 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    tables[0][i] = static_cast<uint16_t>(crc);
  }
  for (size_t k = 1; k < kCrc16Slices; ++k) {
    for (size_t i = 0; i < 256; ++i) {
      const uint32_t before = tables[k - 1][i];
      // Feeds one more zero byte to the entry of the table before, by the same step as Crc16Byte
      // with byte 0. tables[1][1] comes from 0xC0C1 as 0xC0 ^ tables[0][0xC1] = 0xC0 ^ 0x90C1 =
      // 0x9001.
      tables[k][i] = static_cast<uint16_t>((before >> 8) ^ tables[0][before & 0xFF]);
    }
  }
  return tables;
}();

uint32_t Crc16Byte(uint32_t crc, unsigned char byte) {
  return (crc >> 8) ^ kCrc16Tables[0][(crc ^ byte) & 0xFF];
}

// The CRC's two bytes meet the step's first two; the other six only shift through.
uint32_t Crc16Step(uint32_t crc, const unsigned char* data) {
  const auto& t = kCrc16Tables;
  // data[0] has seven bytes after it, hence table 7; data[7] has none, hence table 0.
  return t[7][(crc ^ data[0]) & 0xFF] ^ t[6][((crc >> 8) ^ data[1]) & 0xFF] ^ t[5][data[2]] ^
         t[4][data[3]] ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
}

}  // namespace

uint32_t UpdateCrc16(uint32_t crc, const unsigned char* data, size_t length) {
  size_t i = 0;
  // `i` never passes `length`, so the unsigned difference cannot wrap. Of 20 bytes, two steps take
  // 16 and the loop below takes the last 4.
  for (; length - i >= kCrc16Slices; i += kCrc16Slices) crc = Crc16Step(crc, data + i);
  for (; i < length; ++i) crc = Crc16Byte(crc, data[i]);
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
  // Offsets given to ReadAt count from here, so an archive may begin partway into its stream.
  base = start;
  size = end - start;
  return true;
}

int32_t Source::ReadAt(int64_t offset, unsigned char* buffer, int32_t count) {
  // A failed read or seek is final: until the next Open nothing more is read, and `error` keeps
  // the first reason.
  if (failed || offset < 0 || count <= 0 || offset >= size) return 0;
  const int64_t left = size - offset;
  // Cut to what the archive holds: with a size of 100, 20 bytes asked for at offset 90 become 10,
  // and that is no failure.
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
  // A count of 0 succeeds without touching the stream, which lets callers ask for an optional part
  // that is absent.
  return ReadAt(offset, buffer, count) == count;
}

void Source::FailWith(Damage damage, Doing doing, Result& result) const {
  // A read failure outranks the damage the caller supposes, since missing bytes then say nothing
  // about the archive's layout.
  if (failed) {
    result.failure = FailureOf(FailureKind::kCannotRead, doing, error);
    result.damage = Damage::kNone;
    return;
  }
  SetDamaged(damage, doing, result);
}

Sink::Sink(std::FILE* to, int64_t most, Check value) : output(to), limit(most), check(value) {}

Sink::Sink(unsigned char* buffer, int64_t capacity, Check value)
    : memory(buffer), limit(capacity), check(value) {}

void Sink::Sum(const unsigned char* data, size_t length) {
  if (check == Check::kCrc32) {
    crc32 = platform::Crc32(crc32, data, length);
  } else if (check == Check::kCrc16) {
    crc16 = UpdateCrc16(crc16, data, length);
  }
}

bool Sink::Keep(const unsigned char* data, size_t length) {
  const int64_t room = limit - written;
  // With 90 of 100 bytes written, a piece of 20 keeps 10 and sets `filled`. A piece that fits
  // exactly leaves it unset until more bytes come.
  const size_t kept = static_cast<int64_t>(length) < room ? length : static_cast<size_t>(room);
  if (kept > 0) std::memcpy(memory + written, data, kept);
  Sum(data, kept);
  written += static_cast<int64_t>(kept);
  filled = kept < length;
  return !filled;
}

bool Sink::Put(const unsigned char* data, size_t length) {
  // Once stopped, the sink takes nothing more, so the count and the check value stay those of one
  // unbroken run of bytes.
  if (tooLarge || writeFailed || filled) return false;
  if (memory != nullptr) return Keep(data, length);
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
  // Counted and summed only after the whole piece is written; a short write leaves both as they
  // were.
  written += static_cast<int64_t>(length);
  Sum(data, length);
  return true;
}

void Sink::Fail(Result& result) const {
  result.written = written;
  if (writeFailed) {
    result.failure = FailureOf(FailureKind::kCannotBuffer, Doing::kCopying, error);
  } else {
    // A filled buffer ends up here too; Filled() tells it from a member over the limit.
    SetFailure(FailureKind::kMemberTooLarge, Doing::kExtracting, result);
  }
}

bool CopyStored(Source& source, int64_t at, int64_t length, Sink& sink, Result& result) {
  constexpr int32_t kChunk = 8192;
  unsigned char chunk[kChunk];
  for (int64_t done = 0; done < length;) {
    const int64_t left = length - done;
    const int32_t take = left < kChunk ? static_cast<int32_t>(left) : kChunk;
    // A chunk that arrives short is dropped whole, so `written` counts only the chunks before it.
    // A length of 10000 is read as 8192 and 1808.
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
