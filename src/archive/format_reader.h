// What a reader of one archive format does for the archive reader: open an archive, walk its
// members one by one and copy the current one's bytes out, and name the check value its members
// carry so the output can be checked against it on the way.
#pragma once

#include "archive/inflater.h"
#include "archive/member.h"
#include "archive/source.h"

namespace d88music::archive {

class FormatReader {
 public:
  FormatReader() = default;
  FormatReader(const FormatReader&) = delete;
  FormatReader& operator=(const FormatReader&) = delete;
  virtual ~FormatReader() = default;

  // Starts on the archive `source` holds. `inflater` is the archive reader's one zlib stream,
  // for the formats that deflate; `fileName` (UTF-8, or null) names the archive as the caller
  // knows it. kMember when the walk can start; kFailed, with why in `failure`, else.
  virtual Step Open(Source& source, Inflater& inflater, const char* fileName, Result& failure) = 0;

  // Moves to the next member and describes it in `member`; kEnd after the last.
  virtual Step Next(Member& member, Result& failure) = 0;

  // Copies the current member (as Next described it: no folder, no encryption, a method read,
  // a size within the limit) into `sink`, its size and check value compared with the archive's.
  virtual void Extract(const Member& member, Sink& sink, Result& result) = 0;

  // The check value the sink sums the output with, as the format stores it per member; kNone
  // when the decoder checks the data itself.
  virtual Check CheckKind() const = 0;
};

}  // namespace d88music::archive
