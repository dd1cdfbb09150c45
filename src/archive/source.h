// The archive file read at any offset, and the output a member's bytes go to, counted against
// the caller's limit with their check value on the way.
#pragma once

#include <cstdint>
#include <cstdio>

#include "archive/member.h"
#include "platform/platform.h"

namespace d88music::archive {

class Source {
 public:
  // Takes a stream that can be read at any offset; its bytes from where it stands now to its
  // end are the archive. False, with the reason, when its extent cannot be had.
  bool Open(std::FILE* input, Result& failure);

  // Reads `count` bytes at `offset` of the archive. False when they are not all there: past
  // the end (Failed() false) or because the read failed (Failed() true, reason in `error`).
  bool ReadExact(int64_t offset, unsigned char* buffer, int32_t count);

  // Reads up to `count` bytes at `offset`; gives how many arrived.
  int32_t ReadAt(int64_t offset, unsigned char* buffer, int32_t count);

  int64_t Size() const { return size; }
  bool Failed() const { return failed; }
  const platform::SystemError& Error() const { return error; }

  // A layout failure while `doing`, or the read failure behind it when there was one.
  void FailWith(Damage damage, Doing doing, Result& result) const;

 private:
  std::FILE* stream = nullptr;
  int64_t base = 0;
  int64_t size = 0;
  bool failed = false;
  platform::SystemError error;
};

enum class Check { kNone, kCrc32, kCrc16 };

class Sink {
 public:
  // Bytes go `to` the stream, `most` of them at the most, summed by the check `value`.
  Sink(std::FILE* to, int64_t most, Check value);
  // Bytes go into `buffer`, `capacity` of them, summed by `value`; the rest is not wanted, and
  // the first Put that does not fit whole fills it up and stops the member there (Filled()).
  Sink(unsigned char* buffer, int64_t capacity, Check value);

  // Gives `length` bytes to the output. False when they would pass the limit (none of them is
  // written) or the write failed.
  bool Put(const unsigned char* data, size_t length);

  uint32_t CheckValue() const { return check == Check::kCrc16 ? crc16 : crc32; }
  int64_t Written() const { return written; }
  bool TooLarge() const { return tooLarge; }
  bool WriteFailed() const { return writeFailed; }
  bool Filled() const { return filled; }

  // The result for a failed Put: too large for the limit while the member was decoded, or the
  // output's write error with its text.
  void Fail(Result& result) const;

 private:
  // Keeps what fits of `length` bytes in the buffer.
  bool Keep(const unsigned char* data, size_t length);
  void Sum(const unsigned char* data, size_t length);

  std::FILE* output = nullptr;
  unsigned char* memory = nullptr;
  int64_t limit;
  Check check;
  int64_t written = 0;
  uint32_t crc32 = 0;
  uint32_t crc16 = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  bool filled = false;
  platform::SystemError error;
};

// Copies the `length` stored bytes at `at` to the sink; false with the reason in `result`.
bool CopyStored(Source& source, int64_t at, int64_t length, Sink& sink, Result& result);

// LHA's CRC-16: the ARC polynomial 0x8005, reflected (0xA001), starting at 0; `crc` is the
// 16-bit CRC of the bytes before.
uint32_t UpdateCrc16(uint32_t crc, const unsigned char* data, size_t length);

}  // namespace d88music::archive
