// The CRC-32 of zip, gzip and the lists (zlib's polynomial and conditioning), from the fastest
// code each system has.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88music::platform {

// The CRC-32 of no bytes: where a running CRC starts.
inline constexpr uint32_t kCrc32Start = 0;

// `crc` carried on over `length` bytes at `data`, as zlib's crc32() gives it. `data` may be
// null when `length` is 0.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t length);

// The CRC-32 of two runs of bytes one after the other, from the CRC of each and the length of
// the second, as zlib's crc32_combine() gives it.
uint32_t Crc32Combine(uint32_t first, uint32_t second, int64_t secondLength);

}  // namespace d88music::platform
