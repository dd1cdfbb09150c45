// The image file as the reader sees it: reads at absolute 64-bit offsets, served from one
// window of the file held in memory, so walking a track costs no system call per sector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace d88music {

class ImageFile {
 public:
  ImageFile() = default;
  ~ImageFile() { Close(); }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // Opens a file for binary reading. The path is UTF-8 on Windows (so a name in any script
  // opens, whatever the ANSI code page) and the system's own bytes elsewhere. False when it
  // cannot be opened or cannot be read as a file (a directory).
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return stream != nullptr; }

  // Copies up to `count` bytes from `offset` on; gives the number that exist there (fewer at the
  // end of the file, 0 for a negative offset or count).
  int32_t ReadAt(int64_t offset, unsigned char* buffer, int32_t count);

 private:
  // Moves the window to start at `offset`; it is left empty past the end of the file.
  void Fill(int64_t offset);

  std::FILE* stream = nullptr;
  // A track of 16 sectors of 256 bytes takes 4352 bytes: the window holds a run of tracks.
  static constexpr size_t kWindowSize = size_t{64} * 1024;
  unsigned char window[kWindowSize];
  int64_t windowStart = 0;
  int64_t windowLength = 0;
};

}  // namespace d88music
