// Writing a cut file so that a file of the same name is replaced only by complete contents, and
// never the disk image being read.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace d88music {

// The step of writing a file that failed.
enum class WriteStep { kCreate, kWrite, kReplace };

enum class WriteOutcome { kWritten, kIsDiskImage, kFailed };

struct WriteFailure {
  WriteStep step = WriteStep::kCreate;
  platform::SystemError error;
};

// Writes `length` bytes to the file at `path`. The data goes to a new hidden temporary file
// beside it, which is renamed over `path` only after a complete write, flush and close; on any
// failure the temporary file is removed and an existing file at `path` is left as it was. When
// `path` is the disk image itself, nothing is written.
WriteOutcome WriteFileReplacing(const char* path, const unsigned char* data, int32_t length,
                                const platform::FileIdentity& diskImage, WriteFailure& failure);

}  // namespace d88music
