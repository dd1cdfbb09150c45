// Complete-or-nothing file writes: temporary file, full write, close, then a replacing rename.
#include "extract/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace d88music {

namespace {

constexpr char kTemporarySuffix[] = ".tmp";

void DescribeErrno(const char* step, const char* file, int error, char* reason, size_t reasonSize) {
  (void)std::snprintf(reason, reasonSize, "cannot %s %s: %s", step, file, std::strerror(error));
}

// The rename must replace an existing file: std::rename does so on POSIX systems, but on
// Windows it fails when the target exists.
bool ReplaceFile(const char* from, const char* to, char* reason, size_t reasonSize) {
#ifdef _WIN32
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0) return true;
  char text[256] = "unknown error";
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, GetLastError(), 0, text, sizeof text, nullptr);
  // System texts end in CR LF.
  for (DWORD i = length; i > 0 && (text[i - 1] == '\r' || text[i - 1] == '\n'); --i) {
    text[i - 1] = '\0';
  }
  (void)std::snprintf(reason, reasonSize, "cannot replace %s: %s", to, text);
  return false;
#else
  if (std::rename(from, to) == 0) return true;
  DescribeErrno("replace", to, errno, reason, reasonSize);
  return false;
#endif
}

bool WriteAndClose(std::FILE* stream, const char* file, const unsigned char* data, int32_t length,
                   char* reason, size_t reasonSize) {
  errno = 0;
  const size_t size = static_cast<size_t>(length);
  if (std::fwrite(data, 1, size, stream) != size) {
    const int error = errno != 0 ? errno : EIO;
    (void)std::fclose(stream);  // the write failed already; that is the error to report
    DescribeErrno("write", file, error, reason, reasonSize);
    return false;
  }
  // A full disk often shows only when the buffered data is flushed at close.
  if (std::fclose(stream) != 0) {
    DescribeErrno("write", file, errno != 0 ? errno : EIO, reason, reasonSize);
    return false;
  }
  return true;
}

}  // namespace

bool WriteFileReplacing(const char* name, const unsigned char* data, int32_t length, char* reason,
                        size_t reasonSize) {
  char temporary[64];
  const int needed = std::snprintf(temporary, sizeof temporary, "%s%s", name, kTemporarySuffix);
  if (needed < 0 || static_cast<size_t>(needed) >= sizeof temporary) {
    (void)std::snprintf(reason, reasonSize, "file name too long");
    return false;
  }

  errno = 0;
  std::FILE* stream = std::fopen(temporary, "wb");
  if (stream == nullptr) {
    DescribeErrno("create", temporary, errno != 0 ? errno : EIO, reason, reasonSize);
    return false;
  }
  if (!WriteAndClose(stream, temporary, data, length, reason, reasonSize) ||
      !ReplaceFile(temporary, name, reason, reasonSize)) {
    (void)std::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace d88music
