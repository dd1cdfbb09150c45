// Complete-or-nothing file writes: exclusive temporary file, full write, flush, close, then a
// replacing rename.
#include "extract/output_file.h"

#include <cerrno>
#include <cstdio>

namespace d88music {

namespace {

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// Every byte must have reached the system before the file may replace anything: a C runtime
// may report a full disk only at the flush, and some not even at the close.
bool WriteAll(std::FILE* stream, const unsigned char* data, int32_t length,
              platform::SystemError& error) {
  errno = 0;
  const size_t size = static_cast<size_t>(length);
  const bool written = std::fwrite(data, 1, size, stream) == size && std::fflush(stream) == 0 &&
                       std::ferror(stream) == 0;
  if (!written) platform::DescribeErrno(ErrnoOr(EIO), error);
  // The close is checked even after a failure, but the first error is the one to report.
  errno = 0;
  if (std::fclose(stream) != 0 && written) {
    platform::DescribeErrno(ErrnoOr(EIO), error);
    return false;
  }
  return written;
}

}  // namespace

WriteOutcome WriteFileReplacing(const char* path, const unsigned char* data, int32_t length,
                                const platform::FileIdentity& diskImage, WriteFailure& failure) {
  // A name or a link that leads to the disk image: replacing it would lose the image.
  if (platform::SameFile(diskImage, platform::IdentifyPath(path))) {
    return WriteOutcome::kIsDiskImage;
  }
  std::FILE* stream = platform::CreateOutputTemporary(path, failure.error);
  if (stream == nullptr) {
    failure.step = WriteStep::kCreate;
    return WriteOutcome::kFailed;
  }
  if (!WriteAll(stream, data, length, failure.error)) {
    failure.step = WriteStep::kWrite;
    platform::DiscardOutputTemporary();
    return WriteOutcome::kFailed;
  }
  if (!platform::CommitOutputTemporary(path, failure.error)) {
    failure.step = WriteStep::kReplace;
    platform::DiscardOutputTemporary();
    return WriteOutcome::kFailed;
  }
  return WriteOutcome::kWritten;
}

}  // namespace d88music
