// The output folder and the memory sink behind the one interface the cut writes through.
#include "extract/output_file.h"

#include <zlib.h>

#include <cstdio>

namespace d88music {

WriteOutcome FolderSink::WriteToFolder(OutputSink& sink, const char* name,
                                       const unsigned char* data, int32_t length,
                                       WriteFailure& failure) {
  const FolderSink& folder = static_cast<FolderSink&>(sink);
  if (platform::SameFile(folder.diskImage, platform::IdentifyOutput(name))) {
    return WriteOutcome::kIsDiskImage;
  }
  return platform::WriteOutputFile(name, data, static_cast<size_t>(length), failure)
             ? WriteOutcome::kWritten
             : WriteOutcome::kFailed;
}

WriteOutcome MemorySink::WriteToMemory(OutputSink& sink, const char* name,
                                       const unsigned char* data, int32_t length,
                                       WriteFailure& /*failure*/) {
  MemorySink& memory = static_cast<MemorySink&>(sink);
  ++memory.files;
  memory.bytes += length;
  (void)std::snprintf(memory.lastName, sizeof memory.lastName, "%s", name);
  memory.lastCrc32 =
      static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(length)));
  return WriteOutcome::kWritten;
}

}  // namespace d88music
