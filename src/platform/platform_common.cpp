// What both sides of the platform layer share: error texts from C library numbers, paths of
// output files and the names of their temporary files.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace d88music::platform {

void DescribeErrno(int error, SystemError& out) {
  (void)std::snprintf(out.text, sizeof out.text, "%s", std::strerror(error));
}

void DescribeTooLong(SystemError& out) {
  (void)std::snprintf(out.text, sizeof out.text, "its path would be longer than %zu bytes",
                      kMaxOutputPath - 1);
}

namespace {

// Seeded at the first draw; a plain variable, so no start-up code and no guard stand before it.
uint64_t randomState = 0;
bool seeded = false;

}  // namespace

uint64_t RandomBits() {
  if (!seeded) {
    randomState = SystemSeed();
    seeded = true;
  }
  uint64_t& state = randomState;
  // splitmix64: cheap, and every draw differs from the last.
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

char NextNameCharacter() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  return kAlphabet[RandomBits() % (sizeof kAlphabet - 1)];
}

bool JoinPath(const char* directory, const char* name, char* out, size_t outSize) {
  int length = 0;
  if (directory == nullptr) {
    length = std::snprintf(out, outSize, "%s", name);
  } else {
    const size_t size = std::strlen(directory);
    const bool hasSeparator = size > 0 && IsSeparator(directory[size - 1]);
    length =
        std::snprintf(out, outSize, "%s%s%s", directory, hasSeparator ? "" : kPathSeparator, name);
  }
  return length >= 0 && static_cast<size_t>(length) < outSize;
}

size_t TemporaryNameFor(const char* finalPath, char* out, size_t outSize) {
  const char* name = finalPath;
  for (const char* p = finalPath; *p != '\0'; ++p) {
    if (IsSeparator(*p)) name = p + 1;
  }
  const int directoryLength = static_cast<int>(name - finalPath);
  const int length =
      std::snprintf(out, outSize, "%.*s.%s.XXXXXX", directoryLength, finalPath, name);
  if (length < 0 || static_cast<size_t>(length) >= outSize) return 0;
  return static_cast<size_t>(length) - kRandomCharacters;
}

}  // namespace d88music::platform
