// The output folder and the memory sink behind the one interface the cut writes through.
#include "extract/output_file.h"

#include <zlib.h>

#include <cstdio>

namespace d88music {

WriteOutcome FolderSink::Write(const char* name, const unsigned char* data, int32_t length,
                               WriteFailure& failure) {
  if (platform::SameFile(diskImage, platform::IdentifyOutput(name))) {
    return WriteOutcome::kIsDiskImage;
  }
  return platform::WriteOutputFile(name, data, static_cast<size_t>(length), failure)
             ? WriteOutcome::kWritten
             : WriteOutcome::kFailed;
}

WriteOutcome MemorySink::Write(const char* name, const unsigned char* data, int32_t length,
                               WriteFailure& /*failure*/) {
  ++files;
  bytes += length;
  (void)std::snprintf(lastName, sizeof lastName, "%s", name);
  lastCrc32 = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(length)));
  return WriteOutcome::kWritten;
}

}  // namespace d88music
