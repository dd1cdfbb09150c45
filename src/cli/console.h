// Console output for the tool's messages: the choice of encoding for the Japanese texts, the
// progress lines on standard output and the one helper that reports on standard error.
#pragma once

#include <cstdio>

namespace d88music {

enum class TextEncoding { kUtf8, kShiftJis };

// A message that holds Japanese text, in both encodings the tool writes.
struct LocalText {
  const char* utf8;
  const char* shiftJis;
};

// Shift_JIS for the names a Shift_JIS character set goes by (any case), UTF-8 for every other
// name, null included.
TextEncoding EncodingForCodeset(const char* codeset);

// Takes the console's character set from the environment. Call once before any output.
void InitConsole();

// Writes a message with Japanese text to `stream` in the console's encoding.
void WriteText(std::FILE* stream, const LocalText& text);

// Writes a printf-style progress line to standard output.
void PrintProgress(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a printf-style line to standard error, as given (for the tool's fixed texts).
void PrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports a warning or an error about `name` on standard error as "d88music: NAME: reason".
void Report(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Flushes standard output; false when any progress line could not be written (a closed pipe,
// a full disk behind a redirection).
bool FlushConsole();

}  // namespace d88music
