// zlib's inflate over a stretch of the archive, for zip's deflated members (raw deflate) and
// for gzip files (one or more gzip members read as one stream, as gunzip reads them).
#pragma once

#include <zlib.h>

#include <cstdint>

#include "archive/member.h"
#include "archive/source.h"

namespace d88music::archive {

enum class Framing { kRawDeflate, kGzip };

class Inflater {
 public:
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater();

  // Inflates the `length` bytes at `offset` of the source into the sink. Raw deflate must end
  // within them; gzip goes on member after member while the next bytes start one, and ignores
  // what follows the last (as gunzip does). zlib's state is made once and reset per call, so
  // memory stays the same whatever the archive holds.
  void Run(Source& source, int64_t offset, int64_t length, Framing framing, Sink& sink,
           Result& result);

 private:
  bool Start(Framing framing);
  bool Refill(Source& source, int64_t end);
  bool NextGzipMember(Source& source, int64_t end);
  bool Flush(Sink& sink, Result& result);

  static constexpr int32_t kChunk = 32768;
  z_stream stream{};
  bool made = false;
  int64_t at = 0;  // the next source offset to read
  unsigned char in[kChunk] = {};
  unsigned char out[kChunk] = {};
};

}  // namespace d88music::archive
