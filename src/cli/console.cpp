// Console output: every message is formatted whole, then handed to the platform's console
// writer in one piece; standard output is flushed before standard error is written, so the two
// streams keep their order when they share a file.
#include "cli/console.h"

#include <cstdarg>
#include <cstring>

#include "cli/disk_name.h"
#include "cli/message_text.h"
#include "platform/platform.h"

namespace d88music {

namespace {

// Whether the texts go out in Shift_JIS: the console's encoding, as the platform keeps it.
bool InShiftJis() { return platform::ConsoleEncoding() == platform::TextEncoding::kShiftJis; }

// Set when a line could not be written to standard output.
bool standardOutputFailed = false;

// Room for a message around the longest path a system takes.
constexpr size_t kMaxMessage = platform::kMaxConsoleText;
char message[kMaxMessage];

void Write(std::FILE* stream, const char* text, size_t length) {
  if (stream == stderr) (void)std::fflush(stdout);
  const bool written = platform::WriteToConsole(stream, text, length);
  if (stream == stdout) {
    if (!written) standardOutputFailed = true;
    return;
  }
  (void)std::fflush(stderr);
}

// Formats into `message` from `used` on; gives the new length (cut short at the buffer's end).
size_t Append(size_t used, const char* format, va_list args) {
  if (used >= kMaxMessage - 1) return used;
  const int length = std::vsnprintf(message + used, kMaxMessage - used, format, args);
  if (length < 0) return used;
  const size_t end = used + static_cast<size_t>(length);
  return end < kMaxMessage ? end : kMaxMessage - 1;
}

size_t AppendText(size_t used, const char* format, ...) __attribute__((format(printf, 2, 3)));
size_t AppendText(size_t used, const char* format, ...) {
  va_list args;
  va_start(args, format);
  used = Append(used, format, args);
  va_end(args);
  return used;
}

// The length of the first `length` bytes of `message` less a UTF-8 character they cut in two.
size_t WholeCharacters(size_t length) {
  size_t start = length;
  while (start > 0 && (static_cast<unsigned char>(message[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return length;
  // The lead byte of the last character, and how many bytes that character needs.
  const auto lead = static_cast<unsigned char>(message[start - 1]);
  const size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return start - 1 + width > length ? start - 1 : length;
}

// Ends the message in `message` (`length` bytes) with its line end. A message cut short at the
// buffer's end (only a path of tens of thousands of bytes does that) loses the bytes that do
// not fit, and any character they would have cut in two, but keeps its line end.
size_t EndLine(size_t length) {
  if (length >= kMaxMessage - 1) {
    length = kMaxMessage - 2;
    if (!InShiftJis()) length = WholeCharacters(length);
  }
  message[length] = '\n';
  message[length + 1] = '\0';
  return length + 1;
}

}  // namespace

void InitConsole() { (void)platform::InitConsole(); }

void WriteText(std::FILE* stream, const LocalText& text) {
  const char* bytes = InShiftJis() ? text.shiftJis : text.utf8;
  Write(stream, bytes, std::strlen(bytes));
}

void PrintUtf8(const char* text, size_t length) {
  if (!platform::WriteUtf8ToConsole(stdout, text, length)) standardOutputFailed = true;
}

void PrintProgress(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t length = Append(0, format, args);
  va_end(args);
  Write(stdout, message, length);
}

void PrintError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t length = Append(0, format, args);
  va_end(args);
  // Every such text is a line: one cut at the buffer's end keeps its line end.
  Write(stderr, message, length >= kMaxMessage - 1 ? EndLine(length) : length);
}

const char* Shown(const char* text) {
  // Longer than a message could hold is never needed.
  static char shown[4][kMaxMessage];
  static int next = 0;
  char* out = shown[next];
  next = (next + 1) % 4;
  MessageText(text, InShiftJis(), out, kMaxMessage);
  return out;
}

void Report(const char* name, const char* format, ...) {
  size_t length = AppendText(0, "d88music: %s: ", Shown(name));
  va_list args;
  va_start(args, format);
  length = Append(length, format, args);
  va_end(args);
  Write(stderr, message, EndLine(length));
}

void ShowDiskName(const char* name, char* out, size_t outSize) {
  DiskNameText(name, InShiftJis(), out, outSize);
}

void MarkStandardOutputLost() { standardOutputFailed = true; }

bool FlushConsole() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && !standardOutputFailed;
}

}  // namespace d88music
