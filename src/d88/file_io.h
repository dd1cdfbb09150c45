// The image file as the reader sees it: reads at absolute 64-bit offsets, served from one
// window of the file held in memory, so walking a track costs no system call per sector.
// Input that cannot be read at any offset (a pipe, standard input) is first copied to an
// anonymous temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace d88music {

// Why an image file could not be opened.
enum class OpenFailure {
  kNone,
  kCannotOpen,    // missing, unreadable, or a folder
  kCannotBuffer,  // a stream that could not be copied to a temporary file
  kCannotRead,    // a read failed (as opposed to reaching the end): the file is given up
  kTooCostly,     // reading on would cost more than kReadBudgetTimes the file: given up too
};

// No file may make the tool read more than this many times its own bytes (and a little more
// for a small one): real disks take less than twice, a listing's CRC-32 included, while records
// placed to miss every window the last read left could cost fifty times.
inline constexpr int64_t kReadBudgetTimes = 4;
inline constexpr int64_t kReadBudgetExtra = int64_t{64} << 20;

class ImageFile {
 public:
  ImageFile() = default;
  ~ImageFile() { Close(); }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // Opens a file for binary reading; a null path reads standard input. The path is UTF-8 on
  // Windows (so a name in any script opens, whatever the ANSI code page) and the system's own
  // bytes elsewhere. A stream is copied up to `copyLimit` bytes; what follows is not read.
  // False, with the failure and the system's reason kept, when it cannot be opened or is a
  // folder, or when a stream cannot be copied.
  bool Open(const char* path, int64_t copyLimit = INT64_MAX);
  // Serves `length` bytes in memory as the file's contents (they must outlive the opening);
  // false for a negative length.
  bool OpenMemory(const unsigned char* bytes, int64_t length);
  // For tests: a read of memory that takes the byte at `offset` fails, as on a bad spot of a
  // failing medium; it holds for the files opened after, until set again (INT64_MAX: never).
  void FailReadsFrom(int64_t offset) { failFrom = offset; }
  void Close();
  bool IsOpen() const { return stream != nullptr || memory != nullptr; }

  // Why the file could not be opened, or why a read failed after it was.
  OpenFailure GetFailure() const { return failure; }
  // True once a read has failed, or would have passed the read budget: every read after it
  // gives nothing.
  bool HasReadFailed() const {
    return failure == OpenFailure::kCannotRead || failure == OpenFailure::kTooCostly;
  }
  const platform::SystemError& GetError() const { return error; }
  // The file that was opened, so that no output can ever replace it.
  const platform::FileIdentity& GetIdentity() const { return identity; }
  // The bytes the file holds from where it was opened on (standard input is read from where it
  // stands); for a copied stream, the bytes copied.
  int64_t GetSize() const { return size; }
  // True when a copied stream went on past its limit.
  bool IsTruncated() const { return truncated; }

  // Copies up to `count` bytes from `offset` on; gives the number that exist there (fewer at the
  // end of the file, 0 for a negative offset or count), or that arrived before a read failed.
  int32_t ReadAt(int64_t offset, unsigned char* buffer, int32_t count);

  // System reads made since the file was opened, and the bytes they asked for: the work a run
  // costs.
  int64_t GetFillCount() const { return fillCount; }
  int64_t GetFillBytes() const { return fillBytes; }

 private:
  bool Fail(OpenFailure why, std::FILE* opened);
  bool CopyToAnonymousFile(std::FILE* input, int64_t limit);
  void ReadFailed(int errorNumber);
  // Moves the window to start at `offset` and reads `wanted` bytes into it, at least a small
  // window's worth and at most a whole one; it is left empty past the end of the file.
  void Fill(int64_t offset, int64_t wanted);

  std::FILE* stream = nullptr;
  bool ownsStream = false;                // standard input is left open
  const unsigned char* memory = nullptr;  // the contents, when they are held in memory
  OpenFailure failure = OpenFailure::kNone;
  platform::SystemError error;
  platform::FileIdentity identity;
  int64_t size = 0;
  int64_t base = 0;  // where offset 0 lies in the stream
  bool truncated = false;
  int64_t failFrom = INT64_MAX;
  int64_t fillCount = 0;
  int64_t fillBytes = 0;

  // A track of 16 sectors of 256 bytes takes 4352 bytes: the window holds a run of tracks.
  static constexpr size_t kWindowSize = size_t{64} * 1024;
  // A short read far from the window fills only this much: a sector header among long sectors
  // must not cost a whole window.
  static constexpr int64_t kSmallFill = 4096;
  unsigned char window[kWindowSize];
  int64_t windowStart = 0;
  int64_t windowLength = 0;
};

}  // namespace d88music
