// Windowed reads of the image file, and the copy of unseekable input to a temporary file.
#include "d88/file_io.h"

#include <cerrno>
#include <cstring>

namespace d88music {

bool ImageFile::Open(const char* path, int64_t copyLimit) {
  Close();
  failure = OpenFailure::kNone;
  error = platform::SystemError{};
  platform::ClearStreamError();
  std::FILE* opened =
      path != nullptr ? platform::OpenForReading(path, error) : platform::StandardInput();
  if (opened == nullptr) return Fail(OpenFailure::kCannotOpen, nullptr);
  ownsStream = path != nullptr;
  // The window is the only buffer; the stream reads straight into it.
  (void)std::setvbuf(opened, nullptr, _IONBF, 0);

  // The identity is the opened file's, also when its bytes are read from a copy.
  identity = platform::IdentifyStream(opened);
  switch (platform::KindOfStream(opened)) {
    case platform::StreamKind::kDirectory:
      platform::DescribeErrno(EISDIR, error);
      return Fail(OpenFailure::kCannotOpen, opened);
    case platform::StreamKind::kSequential:
      if (!CopyToAnonymousFile(opened, copyLimit)) return Fail(failure, opened);
      if (ownsStream) (void)std::fclose(opened);
      ownsStream = true;
      return true;
    case platform::StreamKind::kSeekable:
      break;
  }
  // Standard input is read from where it stands, as a pipe of the same bytes would be.
  int64_t end = 0;
  if (!platform::ExtentOfStream(opened, base, end)) {
    platform::DescribeStreamError(error);
    return Fail(OpenFailure::kCannotOpen, opened);
  }
  size = end > base ? end - base : 0;
  stream = opened;
  return true;
}

bool ImageFile::OpenMemory(const unsigned char* bytes, int64_t length) {
  Close();
  failure = OpenFailure::kNone;
  error = platform::SystemError{};
  if (length < 0) {
    platform::DescribeErrno(EINVAL, error);
    return Fail(OpenFailure::kCannotOpen, nullptr);
  }
  // Any non-null pointer marks the file open, also for no bytes at all.
  static const unsigned char kNothing = 0;
  memory = bytes != nullptr ? bytes : &kNothing;
  size = bytes != nullptr ? length : 0;
  return true;
}

bool ImageFile::Fail(OpenFailure why, std::FILE* opened) {
  if (opened != nullptr && ownsStream) (void)std::fclose(opened);
  ownsStream = false;
  failure = why;
  return false;
}

// A pipe can be read only once, from its start; the reader needs to go back and forth. The
// window serves as the copy's buffer, so memory stays the same whatever the input's size. The
// copy ends at `limit`, past which no read can ever reach: endless input (a device of zeros,
// `yes`) cannot fill the temporary folder.
bool ImageFile::CopyToAnonymousFile(std::FILE* input, int64_t limit) {
  std::FILE* copy = platform::CreateAnonymousFile(error);
  if (copy == nullptr) {
    failure = OpenFailure::kCannotBuffer;
    return false;
  }
  bool copied = true;
  size = 0;
  while (copied && size < limit) {
    const int64_t left = limit - size;
    const size_t wanted =
        left < static_cast<int64_t>(kWindowSize) ? static_cast<size_t>(left) : kWindowSize;
    platform::ClearStreamError();
    const size_t got = std::fread(window, 1, wanted, input);
    if (std::ferror(input) != 0) {
      // The input failed: that is no end of it, and no copy's fault.
      platform::DescribeStreamError(error);
      failure = OpenFailure::kCannotRead;
      (void)std::fclose(copy);
      return false;
    }
    // Only what the copy took counts: a copy that runs out of room says how far it got.
    const size_t put = got == 0 ? 0 : std::fwrite(window, 1, got, copy);
    copied = put == got;
    size += static_cast<int64_t>(put);
    if (got < wanted) break;  // the end of the input
  }
  // One byte more tells whether the input goes on past the limit.
  if (copied && size >= limit) truncated = std::fread(window, 1, 1, input) == 1;
  // Every byte must be in the copy before it is read back.
  if (copied) {
    platform::ClearStreamError();
    copied = std::fflush(copy) == 0 && std::ferror(copy) == 0;
  }
  if (!copied) {
    platform::DescribeStreamError(error);
    failure = OpenFailure::kCannotBuffer;
    (void)std::fclose(copy);
    return false;
  }
  stream = copy;
  return true;
}

void ImageFile::Close() {
  // Closing a stream that was only read cannot lose data.
  if (stream != nullptr && ownsStream) (void)std::fclose(stream);
  stream = nullptr;
  ownsStream = false;
  memory = nullptr;
  identity = platform::FileIdentity{};
  size = 0;
  base = 0;
  truncated = false;
  windowStart = 0;
  windowLength = 0;
  fillCount = 0;
  fillBytes = 0;
}

void ImageFile::Fill(int64_t offset, int64_t wanted) {
  windowStart = offset;
  windowLength = 0;
  ++fillCount;
  const size_t fill = wanted < kSmallFill                          ? kSmallFill
                      : wanted > static_cast<int64_t>(kWindowSize) ? kWindowSize
                                                                   : static_cast<size_t>(wanted);
  // Counted for memory too, so the fuzz target meets the same bound.
  if (fillBytes + static_cast<int64_t>(fill) > kReadBudgetTimes * size + kReadBudgetExtra) {
    windowLength = 0;
    failure = OpenFailure::kTooCostly;
    return;
  }
  fillBytes += static_cast<int64_t>(fill);
  if (memory != nullptr) {
    const int64_t left = offset < size ? size - offset : 0;
    const int64_t length = left < static_cast<int64_t>(fill) ? left : static_cast<int64_t>(fill);
    if (offset <= failFrom && failFrom < offset + length) {
      ReadFailed(EIO);
      return;
    }
    windowLength = length;
    if (windowLength > 0) std::memcpy(window, memory + offset, static_cast<size_t>(windowLength));
    return;
  }
  platform::ClearStreamError();
  if (!platform::SeekTo(stream, base + offset)) {
    ReadFailed(0);
    return;
  }
  const size_t got = std::fread(window, 1, fill, stream);
  if (std::ferror(stream) != 0) {
    ReadFailed(0);
    return;
  }
  windowLength = static_cast<int64_t>(got);
  std::clearerr(stream);
}

// A failed read is not the end of the file: what the file holds past it is unknown, so nothing
// more is read, and the failure stays for the caller to see.
void ImageFile::ReadFailed(int errorNumber) {
  windowLength = 0;
  failure = OpenFailure::kCannotRead;
  if (errorNumber != 0) {
    platform::DescribeErrno(errorNumber, error);
  } else {
    platform::DescribeStreamError(error);
  }
}

int32_t ImageFile::ReadAt(int64_t offset, unsigned char* buffer, int32_t count) {
  if (!IsOpen() || HasReadFailed() || offset < 0 || count <= 0) return 0;
  int32_t copied = 0;
  while (copied < count) {
    const int64_t at = offset + copied;
    if (at < windowStart || at >= windowStart + windowLength) {
      // Reading on from the window's end is a walk through the file: it gets a whole window.
      const bool readingOn = windowLength > 0 && at == windowStart + windowLength;
      Fill(at, readingOn ? static_cast<int64_t>(kWindowSize) : count - copied);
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
