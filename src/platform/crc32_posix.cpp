// CRC-32 on POSIX systems: ISA-L's, which picks the widest carry-less multiply the processor has.
#include <isa-l/crc.h>
#include <zlib.h>

#include "platform/crc32.h"

namespace d88music::platform {

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t length) {
  if (length == 0) return crc;
  return crc32_gzip_refl(crc, data, length);
}

// Only lengths and two CRCs meet here, so zlib's version costs nothing worth a faster one.
uint32_t Crc32Combine(uint32_t first, uint32_t second, int64_t secondLength) {
  return static_cast<uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

}  // namespace d88music::platform
