// Console output for the tool's messages: the Japanese texts in the console's encoding, the
// progress lines on standard output and the one helper that reports on standard error.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/platform.h"

namespace d88music {

// The longest text a message holds, its line end and terminator included.
inline constexpr size_t kMaxShownText = platform::kMaxConsoleText;

// Takes the console's character set from the system. Call once before any output.
void InitConsole();

// Writes `length` bytes of UTF-8 to standard output as they are, whatever the console's
// encoding when redirected (JSON for scripts).
void PrintUtf8(const char* text, size_t length);

// Writes a printf-style line to standard output (every such text is a line: one cut at the
// console's limit keeps its line end).
void PrintProgress(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a printf-style message to standard error, as given (for the tool's fixed texts); cut at
// the console's limit, it keeps its line end.
void PrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A path or an argument as a message shows it (see MessageText), held in the caller's own
// value: it lives as long as the caller keeps it, whatever else is shown meanwhile. As long as
// the longest message: more is never needed.
struct ShownText {
  char text[kMaxShownText];
};
ShownText Shown(const char* text);

// Reports a warning, an error or a notice about `name` on standard error as
// "d88music: NAME: reason", with NAME shown as Shown shows it.
void Report(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Report for `name` within the disk `disk`: "d88music: DISK: NAME: reason"; as Report when
// `disk` is null (a run of one disk).
void ReportIn(const char* disk, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The disk name bytes of an image header as the console shows them (see DiskNameText).
void ShowDiskName(const char* name, char* out, size_t outSize);

// Counts standard output as lost, for a process started without one: its lines reach no one.
void MarkStandardOutputLost();

// Flushes standard output; false when any line could not be written to it (a closed pipe, a
// full disk behind a redirection).
bool FlushConsole();

}  // namespace d88music
