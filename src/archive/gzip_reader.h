// The gzip reader: one member, the whole file inflated as one stream (several gzip members
// one after another read as gunzip reads them), named after the file without ".gz".
#pragma once

#include <cstdint>

#include "archive/format_reader.h"

namespace d88music::archive {

class GzipReader final : public FormatReader {
 public:
  // `name`: the archive's name as the caller knows it (UTF-8; a path is fine), or null
  // when there is none (standard input).
  Step Open(Source& input, Inflater& inflate, const char* name, Result& failure) override;
  Step Next(Member& member, Result& failure) override;
  void Extract(const Member& member, Sink& sink, Result& result) override;
  // zlib checks each gzip member's CRC-32 and ISIZE itself.
  Check CheckKind() const override { return Check::kNone; }

 private:
  bool ReadStoredName(Member& member);

  Source* source = nullptr;
  Inflater* inflater = nullptr;
  const char* fileName = nullptr;
  bool given = false;
};

}  // namespace d88music::archive
