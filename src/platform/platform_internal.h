// Inside the platform layer: what the shared source needs from each system's source, and the
// making of unique temporary file names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88music::platform {

// How many tries a unique name gets before the creation is given up.
inline constexpr int kNameAttempts = 100;
// The random characters at the end of a temporary file's name.
inline constexpr int kRandomCharacters = 6;

// The system's own randomness, or at least the process and the clock: what seeds RandomBits,
// so two runs started together draw different names and different keys.
uint64_t SystemSeed();

// One letter or digit, drawn as mkstemp draws them.
char NextNameCharacter();

// The system's separator between a folder and a name, and whether `c` ends a folder part.
extern const char kPathSeparator[];
bool IsSeparator(char c);

// Writes "DIR/.NAME.XXXXXX" for "DIR/NAME" (or ".NAME.XXXXXX" for a bare NAME) into `out`;
// gives the offset of the XXXXXX, or 0 when the result does not fit.
size_t TemporaryNameFor(const char* finalPath, char* out, size_t outSize);

}  // namespace d88music::platform
