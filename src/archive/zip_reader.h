// The zip reader: the central directory first, then each member's local header checked
// against it; stored and deflated members read, every other method and encryption named.
#pragma once

#include <cstdint>

#include "archive/format_reader.h"

namespace d88music::archive {

// The end of central directory record lies within its own size and the longest comment from
// the end of the file.
inline constexpr int32_t kZipEndSearch = 65535 + 22;

// The common name of zip method `method` ("stored", "deflated", "bzip2", ...), or "method N".
void NameZipMethod(uint16_t method, char* out, int32_t size);

class ZipReader final : public FormatReader {
 public:
  Step Open(Source& input, Inflater& inflate, const char* fileName, Result& failure) override;
  Step Next(Member& member, Result& failure) override;
  void Extract(const Member& member, Sink& sink, Result& result) override;
  Check CheckKind() const override { return Check::kCrc32; }

 private:
  bool FindEnd(Result& failure);
  bool ReadZip64End(int64_t locatorAt, Result& failure);
  bool ReadZip64Extra(int64_t at, int32_t length, bool wantSize, bool wantPacked, bool wantOffset);
  bool CheckLocalHeader(int64_t& dataAt, Result& result);
  bool Overlaps(int64_t start, int64_t span);

  Source* source = nullptr;
  Inflater* inflater = nullptr;
  uint64_t entries = 0;
  uint64_t entriesRead = 0;
  int64_t directoryAt = 0;
  int64_t directoryEnd = 0;
  int64_t cursor = 0;
  // The current member, as its central directory entry gives it.
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t nameLength = 0;
  int64_t nameAt = 0;  // where its name stands in the central directory
  uint32_t crc = 0;
  uint64_t packed = 0;
  uint64_t size = 0;
  uint64_t localAt = 0;
  // Where the members before lie, as far as the directory went: the last one's extent while
  // each began past the one before, and the bytes they take together.
  int64_t lastStart = 0;
  int64_t lastEnd = 0;
  bool inOrder = true;
  int64_t taken = 0;
  unsigned char tail[kZipEndSearch] = {};
};

}  // namespace d88music::archive
