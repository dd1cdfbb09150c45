// Inside the platform layer: the characters that make temporary file names unique.
#pragma once

#include <cstdint>

namespace d88music::platform {

// How many tries a unique name gets before the creation is given up.
inline constexpr int kNameAttempts = 100;
// The random characters at the end of a temporary file's name.
inline constexpr int kRandomCharacters = 6;

// One letter or digit, drawn as mkstemp draws them. The first draw takes `seed` (the process and
// the clock), so two runs started together in one folder draw different names.
char NextNameCharacter(uint64_t seed);

}  // namespace d88music::platform
