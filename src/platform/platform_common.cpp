// What both sides of the platform layer share: error texts from C library numbers and the
// random characters of unique file names.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/unique_names.h"

namespace d88music::platform {

void DescribeErrno(int error, SystemError& out) {
  (void)std::snprintf(out.text, sizeof out.text, "%s", std::strerror(error));
}

void DescribeTooLong(SystemError& out) {
  (void)std::snprintf(out.text, sizeof out.text, "its path would be longer than %zu bytes",
                      kMaxOutputPath - 1);
}

char NextNameCharacter(uint64_t seed) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t state = 0;
  if (state == 0) state = seed ^ 0x9E3779B97F4A7C15ULL;
  // splitmix64: cheap, and every draw differs from the last.
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return kAlphabet[z % (sizeof kAlphabet - 1)];
}

}  // namespace d88music::platform
