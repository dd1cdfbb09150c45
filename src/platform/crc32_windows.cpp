// CRC-32 on Windows: zlib's, linked in statically, so the tool needs no DLL beside the system's.
#include <zlib.h>

#include "platform/crc32.h"

namespace d88music::platform {

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t length) {
  // zlib takes an unsigned int of bytes at a time.
  constexpr size_t kMaxStep = size_t{1} << 30;
  while (length > 0) {
    const size_t step = length < kMaxStep ? length : kMaxStep;
    crc = static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(step)));
    data += step;
    length -= step;
  }
  return crc;
}

uint32_t Crc32Combine(uint32_t first, uint32_t second, int64_t secondLength) {
  return static_cast<uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

}  // namespace d88music::platform
