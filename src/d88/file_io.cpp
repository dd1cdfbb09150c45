// 64-bit seeks and path opening for the reader; the platform differences stay in this file.
#include "d88/file_io.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

namespace d88music {

#ifdef _WIN32
std::FILE* OpenForReading(const char* path) {
  wchar_t widePath[MAX_PATH * 4];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath,
                          static_cast<int>(sizeof widePath / sizeof widePath[0])) == 0) {
    return nullptr;
  }
  return _wfopen(widePath, L"rb");
}

bool SeekFromStart(std::FILE* file, int64_t offset) {
  return offset >= 0 && _fseeki64(file, offset, SEEK_SET) == 0;
}

bool SeekFromCurrent(std::FILE* file, int64_t delta) {
  return _fseeki64(file, delta, SEEK_CUR) == 0;
}
#else
std::FILE* OpenForReading(const char* path) { return std::fopen(path, "rb"); }

bool SeekFromStart(std::FILE* file, int64_t offset) {
  return offset >= 0 && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool SeekFromCurrent(std::FILE* file, int64_t delta) {
  return fseeko(file, static_cast<off_t>(delta), SEEK_CUR) == 0;
}
#endif

int32_t ReadBytes(std::FILE* file, unsigned char* buffer, int32_t count) {
  if (count <= 0) return 0;
  return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), file));
}

}  // namespace d88music
