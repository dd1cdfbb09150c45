// Windowed reads of the image file; the platform differences of opening and seeking stay here.
#include "d88/file_io.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

namespace d88music {

namespace {

#ifdef _WIN32
std::FILE* OpenStream(const char* path) {
  wchar_t widePath[MAX_PATH * 4];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath,
                          static_cast<int>(sizeof widePath / sizeof widePath[0])) == 0) {
    return nullptr;
  }
  return _wfopen(widePath, L"rb");
}

bool SeekTo(std::FILE* stream, int64_t offset) { return _fseeki64(stream, offset, SEEK_SET) == 0; }
#else
std::FILE* OpenStream(const char* path) { return std::fopen(path, "rb"); }

bool SeekTo(std::FILE* stream, int64_t offset) {
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}
#endif

}  // namespace

bool ImageFile::Open(const char* path) {
  Close();
  std::FILE* opened = OpenStream(path);
  if (opened == nullptr) return false;
  // The window is the only buffer; the stream reads straight into it.
  (void)std::setvbuf(opened, nullptr, _IONBF, 0);
  // A directory opens as a stream on POSIX systems but fails at its first read.
  (void)std::fgetc(opened);
  if (std::ferror(opened) != 0) {
    (void)std::fclose(opened);
    return false;
  }
  stream = opened;
  return true;
}

void ImageFile::Close() {
  // Closing a stream that was only read cannot lose data.
  if (stream != nullptr) (void)std::fclose(stream);
  stream = nullptr;
  windowStart = 0;
  windowLength = 0;
}

void ImageFile::Fill(int64_t offset) {
  windowStart = offset;
  windowLength = 0;
  if (!SeekTo(stream, offset)) return;
  windowLength = static_cast<int64_t>(std::fread(window, 1, kWindowSize, stream));
  std::clearerr(stream);
}

int32_t ImageFile::ReadAt(int64_t offset, unsigned char* buffer, int32_t count) {
  if (stream == nullptr || offset < 0 || count <= 0) return 0;
  int32_t copied = 0;
  while (copied < count) {
    const int64_t at = offset + copied;
    if (at < windowStart || at >= windowStart + windowLength) {
      Fill(at);
      // An empty window: the end of the file, nothing more can arrive.
      if (windowLength == 0) break;
    }
    const int64_t available = windowStart + windowLength - at;
    const int32_t take =
        available < count - copied ? static_cast<int32_t>(available) : count - copied;
    std::memcpy(buffer + copied, window + (at - windowStart), static_cast<size_t>(take));
    copied += take;
  }
  return copied;
}

}  // namespace d88music
