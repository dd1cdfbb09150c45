// Console output: every message is formatted whole, then handed to the platform's console
// writer in one piece; standard output is flushed before standard error is written, so the two
// streams keep their order when they share a file.
#include "text/console.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "text/characters.h"
#include "text/disk_name.h"
#include "text/message_text.h"

namespace d88music {

namespace {

// The character set of the texts handed to the console. A codeset that holds no Japanese (the C
// locale's ASCII) takes names and paths in UTF-8: the terminal behind it mostly shows UTF-8,
// and scripts read the same bytes in every such locale.
Charset ConsoleCharset() {
  switch (platform::ConsoleEncoding()) {
    case platform::TextEncoding::kShiftJis:
      return Charset::kShiftJis;
    case platform::TextEncoding::kConverted:
      return platform::ConsoleIsJapanese() ? Charset::kLocale : Charset::kUtf8;
    case platform::TextEncoding::kUtf8:
      break;
  }
  return Charset::kUtf8;
}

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
  // Every caller starts `args` with va_start; the analyzer loses that when it has read another
  // file first.
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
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
size_t WholeUtf8Characters(size_t length) {
  size_t start = length;
  while (start > 0 && (static_cast<unsigned char>(message[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return length;
  // The lead byte of the last character, and how many bytes that character needs.
  const auto lead = static_cast<unsigned char>(message[start - 1]);
  const size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return start - 1 + width > length ? start - 1 : length;
}

// How many bytes the character at `at` in `message` takes, of the `left` there are. A byte that
// starts no character counts as one: it is a whole character as far as any cut goes. A character
// the buffer's end cut short (EUC-JP's three-byte 8F xx xx among them) is wider than what is left.
size_t CharacterWidth(Charset charset, size_t at, size_t left) {
  const auto lead = static_cast<unsigned char>(message[at]);
  if (charset == Charset::kShiftJis) return IsShiftJisLead(lead) ? 2 : 1;
  std::mbstate_t state{};
  const size_t width = std::mbrlen(message + at, left < MB_LEN_MAX ? left : MB_LEN_MAX, &state);
  if (width == static_cast<size_t>(-2)) return left + 1;
  return width == 0 || width > left ? 1 : width;
}

// The length of the first `length` bytes of `message` less a character they cut in two, in an
// encoding whose trail bytes can look like lead bytes: only a walk from the start finds where
// each character begins.
size_t WholeCharactersFromStart(Charset charset, size_t length, size_t present) {
  size_t at = 0;
  while (at < length) {
    const size_t width = CharacterWidth(charset, at, present - at);
    if (at + width > length) break;
    at += width;
  }
  return at;
}

// The length of the first `length` bytes of `message` (of `present` written there) less a
// character of the console's encoding they cut in two.
size_t WholeCharacters(size_t length, size_t present) {
  const Charset charset = ConsoleCharset();
  if (charset == Charset::kUtf8) return WholeUtf8Characters(length);
  return WholeCharactersFromStart(charset, length, present);
}

// Ends the message in `message` (`length` bytes) with its line end. A message cut short at the
// buffer's end (only a path of tens of thousands of bytes does that) loses the bytes that do
// not fit, and any character they would have cut in two, but keeps its line end.
size_t EndLine(size_t length) {
  if (length >= kMaxMessage - 1) length = WholeCharacters(kMaxMessage - 2, kMaxMessage - 1);
  message[length] = '\n';
  message[length + 1] = '\0';
  return length + 1;
}

// A formatted line of `length` bytes as it is written: whole, or cut with its line end.
size_t Line(size_t length) { return length >= kMaxMessage - 1 ? EndLine(length) : length; }

}  // namespace

void InitConsole() { (void)platform::InitConsole(); }

void PrintUtf8(const char* text, size_t length) {
  if (!platform::WriteUtf8ToConsole(stdout, text, length)) standardOutputFailed = true;
}

void PrintProgress(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t length = Append(0, format, args);
  va_end(args);
  Write(stdout, message, Line(length));
}

void PrintError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t length = Append(0, format, args);
  va_end(args);
  Write(stderr, message, Line(length));
}

ShownText Shown(const char* text) {
  ShownText shown;
  MessageText(text, ConsoleCharset(), shown.text, sizeof shown.text);
  return shown;
}

void Report(const char* name, const char* format, ...) {
  size_t length = AppendText(0, "d88music: %s: ", Shown(name).text);
  va_list args;
  va_start(args, format);
  length = Append(length, format, args);
  va_end(args);
  Write(stderr, message, EndLine(length));
}

void ReportIn(const char* disk, const char* name, const char* format, ...) {
  size_t length = disk != nullptr
                      ? AppendText(0, "d88music: %s: %s: ", Shown(disk).text, Shown(name).text)
                      : AppendText(0, "d88music: %s: ", Shown(name).text);
  va_list args;
  va_start(args, format);
  length = Append(length, format, args);
  va_end(args);
  Write(stderr, message, EndLine(length));
}

void ShowDiskName(const char* name, char* out, size_t outSize) {
  DiskNameText(name, ConsoleCharset(), out, outSize);
}

void MarkStandardOutputLost() { standardOutputFailed = true; }

bool FlushConsole() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && !standardOutputFailed;
}

}  // namespace d88music
