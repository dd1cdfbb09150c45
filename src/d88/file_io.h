// The few stream operations the reader needs, with 64-bit positions on every platform.
#pragma once

#include <cstdint>
#include <cstdio>

namespace d88music {

// Opens a file for binary reading. The path is UTF-8 on Windows (so any script opens, whatever
// the ANSI code page) and the system's own bytes elsewhere. Null when it cannot be opened.
std::FILE* OpenForReading(const char* path);

// Seeks from the start of the file; a negative offset fails.
bool SeekFromStart(std::FILE* file, int64_t offset);

// Seeks forward or back from the current position.
bool SeekFromCurrent(std::FILE* file, int64_t delta);

// Reads up to `count` bytes; gives the number that arrived (0 for count <= 0).
int32_t ReadBytes(std::FILE* file, unsigned char* buffer, int32_t count);

}  // namespace d88music
