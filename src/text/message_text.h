// Paths and arguments as messages show them: every message stays one line, and no byte of a
// name can reach the terminal as a control.
#pragma once

#include <cstddef>

#include "text/characters.h"

namespace d88music {

// Writes `text` into `out` with each control character (C0, DEL and, in UTF-8, C1) and each
// byte that starts no valid character of the console's character set `charset` written as \xNN;
// every other character, ordinary non-ASCII names and backslashes among them, stays as it is. The
// output is always terminated, and cut short only between characters when `outSize` is too small.
void MessageText(const char* text, Charset charset, char* out, size_t outSize);

// A system's text (UTF-8) without its closing full stop, "." or the Japanese "。", into `out`,
// for a message that goes on after it and so must not end in "。。". Cut short only between
// characters when `outSize` is too small.
void WithoutClosingStop(const char* text, char* out, size_t outSize);

}  // namespace d88music
