// Console output: the encoding of the Japanese texts and the writers for both streams.
// POSIX consoles take bytes in the locale's character set; a Windows console takes UTF-16
// through WriteConsoleW, whatever its code page, and redirected Windows output follows the
// console's output code page.
#include "cli/console.h"

#include <cstdarg>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <string>
#else
#include <langinfo.h>

#include <clocale>
#endif

namespace d88music {

namespace {

TextEncoding consoleEncoding = TextEncoding::kUtf8;

// Set when a write to standard output failed outside the C stream (the Windows console API).
bool standardOutputFailed = false;

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
  }
  return *a == *b;
}

#ifdef _WIN32
// Windows: the tool's texts are UTF-8 inside; they are converted as they leave.
std::wstring WideFromUtf8(const char* text, int length) {
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength > 0 ? wideLength : 0), L'\0');
  if (wideLength > 0) MultiByteToWideChar(CP_UTF8, 0, text, length, wide.data(), wideLength);
  return wide;
}

void WriteBytes(std::FILE* stream, const char* text, int length) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
    std::fflush(stream);
    const std::wstring wide = WideFromUtf8(text, length);
    DWORD written = 0;
    if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) ==
            0 ||
        written != wide.size()) {
      if (stream == stdout) standardOutputFailed = true;
    }
    return;
  }
  if (consoleEncoding == TextEncoding::kShiftJis) {
    const std::wstring wide = WideFromUtf8(text, length);
    const int wideLength = static_cast<int>(wide.size());
    const int sjisLength =
        WideCharToMultiByte(932, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string sjis(static_cast<size_t>(sjisLength > 0 ? sjisLength : 0), '\0');
    if (sjisLength > 0) {
      WideCharToMultiByte(932, 0, wide.data(), wideLength, sjis.data(), sjisLength, nullptr,
                          nullptr);
    }
    std::fwrite(sjis.data(), 1, sjis.size(), stream);
    return;
  }
  std::fwrite(text, 1, static_cast<size_t>(length), stream);
}

void WriteFormatted(std::FILE* stream, const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  WriteBytes(stream, text.data(), length);
}
#else
// A failed write leaves the stream's error flag set; FlushConsole reports it at the end.
void WriteFormatted(std::FILE* stream, const char* format, va_list args) {
  (void)std::vfprintf(stream, format, args);
}
#endif

}  // namespace

TextEncoding EncodingForCodeset(const char* codeset) {
  static const char* const kShiftJisNames[] = {"SJIS",  "SHIFT_JIS",   "SHIFT-JIS",
                                               "CP932", "WINDOWS-31J", "MS_KANJI"};
  if (codeset == nullptr) return TextEncoding::kUtf8;
  for (const char* name : kShiftJisNames) {
    if (SameNameIgnoringCase(codeset, name)) return TextEncoding::kShiftJis;
  }
  return TextEncoding::kUtf8;
}

void InitConsole() {
#ifdef _WIN32
  // Only redirected output uses this; a console is written in UTF-16.
  consoleEncoding = GetConsoleOutputCP() == 932 ? TextEncoding::kShiftJis : TextEncoding::kUtf8;
#else
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    consoleEncoding = EncodingForCodeset(nl_langinfo(CODESET));
  }
#endif
}

void WriteText(std::FILE* stream, const LocalText& text) {
  if (stream == stderr) (void)std::fflush(stdout);
#ifdef _WIN32
  WriteBytes(stream, text.utf8, static_cast<int>(std::char_traits<char>::length(text.utf8)));
#else
  (void)std::fputs(consoleEncoding == TextEncoding::kShiftJis ? text.shiftJis : text.utf8, stream);
#endif
}

void PrintProgress(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(stdout, format, args);
  va_end(args);
}

void PrintError(const char* format, ...) {
  // Standard output goes first, so the two streams never interleave mid-line.
  (void)std::fflush(stdout);
  va_list args;
  va_start(args, format);
  WriteFormatted(stderr, format, args);
  va_end(args);
}

void Report(const char* name, const char* format, ...) {
  PrintError("d88music: %s: ", name);
  va_list args;
  va_start(args, format);
  WriteFormatted(stderr, format, args);
  va_end(args);
  PrintError("\n");
}

bool FlushConsole() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && !standardOutputFailed;
}

}  // namespace d88music
