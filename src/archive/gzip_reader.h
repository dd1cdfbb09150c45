// The gzip reader: one member, the whole file inflated as one stream (several gzip members
// one after another read as gunzip reads them), named after the file without ".gz".
#pragma once

#include <cstdint>

#include "archive/inflater.h"
#include "archive/member.h"
#include "archive/source.h"

namespace d88music::archive {

class GzipReader {
 public:
  // `name`: the archive's name as the caller knows it (UTF-8; a path is fine), or null
  // when there is none (standard input).
  Step Open(Source& input, Inflater& inflate, const char* name, Result& failure);
  Step Next(Member& member, Result& failure);
  void Extract(Sink& sink, Result& result);

 private:
  bool ReadStoredName(Member& member);

  Source* source = nullptr;
  Inflater* inflater = nullptr;
  const char* fileName = nullptr;
  bool given = false;
};

}  // namespace d88music::archive
