// Where the cut files go: the output folder, where a file of the same name is replaced only by
// complete contents and never the disk image being read, or memory.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace d88music {

using platform::WriteFailure;
using platform::WriteStep;

enum class WriteOutcome { kWritten, kIsDiskImage, kFailed };

// Takes each cut file whole. The implementation is chosen by a function pointer rather than a
// virtual function: a class with virtual functions carries run-time type information, which
// would make the tool load the C++ runtime library for nothing (1.2 MiB more memory).
class OutputSink {
 public:
  WriteOutcome Write(const char* name, const unsigned char* data, int32_t length,
                     WriteFailure& failure) {
    return write(*this, name, data, length, failure);
  }

 protected:
  using WriteFunction = WriteOutcome (*)(OutputSink& sink, const char* name,
                                         const unsigned char* data, int32_t length,
                                         WriteFailure& failure);
  explicit OutputSink(WriteFunction write) : write(write) {}

 private:
  WriteFunction write;
};

// The output folder opened with platform::OpenOutputFolder. A name, or a link, that leads to the
// disk image is never written: replacing it would lose the image.
class FolderSink final : public OutputSink {
 public:
  explicit FolderSink(const platform::FileIdentity& diskImage)
      : OutputSink(WriteToFolder), diskImage(diskImage) {}

 private:
  static WriteOutcome WriteToFolder(OutputSink& sink, const char* name, const unsigned char* data,
                                    int32_t length, WriteFailure& failure);
  platform::FileIdentity diskImage;
};

// Keeps what a cut would write without a file system, for the fuzz target and tests: how many
// files, how many bytes, and the last file's name and CRC-32.
class MemorySink final : public OutputSink {
 public:
  MemorySink() : OutputSink(WriteToMemory) {}

  int32_t GetFileCount() const { return files; }
  int64_t GetByteCount() const { return bytes; }
  const char* GetLastName() const { return lastName; }
  uint32_t GetLastCrc32() const { return lastCrc32; }

 private:
  int32_t files = 0;
  int64_t bytes = 0;
  char lastName[platform::kMaxOutputName + 1] = "";
  uint32_t lastCrc32 = 0;

  static WriteOutcome WriteToMemory(OutputSink& sink, const char* name, const unsigned char* data,
                                    int32_t length, WriteFailure& failure);
};

}  // namespace d88music
