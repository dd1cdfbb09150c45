// The LZH reader: headers of levels 0, 1 and 2 walked one after another; -lh0- (and LArc's
// -lz4-) stored, -lh5-, -lh6- and -lh7- decoded, every other method named and refused.
#pragma once

#include <cstdint>

#include "archive/format_reader.h"
#include "archive/lzh_decode.h"

namespace d88music::archive {

class LzhReader final : public FormatReader {
 public:
  Step Open(Source& input, Inflater& inflate, const char* fileName, Result& failure) override;
  Step Next(Member& member, Result& failure) override;
  void Extract(const Member& member, Sink& sink, Result& result) override;
  Check CheckKind() const override { return Check::kCrc16; }

 private:
  bool ReadLevel0Or1(int32_t level, Result& failure);
  bool ReadLevel2(Result& failure);
  bool ReadExtensions(int64_t at, int64_t limit, uint32_t firstSize, int64_t& total);
  // Keeps the name (or the folder) of `length` bytes at `at`, as far as it is kept.
  bool KeepNamePart(bool isName, int64_t at, int32_t length);
  void Describe(Member& member);

  Source* source = nullptr;
  int64_t cursor = 0;
  // The current member.
  char method[6] = "";
  int64_t dataAt = 0;
  int64_t packed = 0;
  int64_t size = 0;
  uint16_t crc = 0;
  // Its name as the headers give it: the folder (level 1 and 2 extensions) and the name.
  unsigned char folder[kMaxRawName] = {};
  int32_t folderLength = 0;
  unsigned char name[kMaxRawName] = {};
  int32_t nameLength = 0;
  int32_t nameWhole = 0;  // the name's length as the header gives it, more when it was cut
  unsigned char nameEnd[kMaxKeptExtension] = {};  // then its last bytes
  int32_t nameEndLength = 0;
  bool cut = false;
  LzhDecoder decoder;
};

}  // namespace d88music::archive
