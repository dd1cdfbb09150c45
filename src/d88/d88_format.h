// The D88 disk image layout as this tool reads it: every field offset and size in one place,
// and the little-endian helpers that decode them from raw bytes.
#pragma once

#include <cstdint>

namespace d88music {

// A D88 file is one or more disk images back to back, with no file header and no image count.
// Image k+1 starts at (start of image k) + (size field of image k).
//
// Image header, 688 bytes, offsets from the start of the image:
//   0x00   16  disk name, NUL-terminated when shorter than 16 bytes
//   0x10    1  name terminator (not read)
//   0x11    9  reserved: zeros, as every writer leaves them
//   0x1A    1  write-protect flag: 0x00, or 0x10 for a protected disk
//   0x1B    1  media type code
//   0x1C    4  image size in bytes, header included (LE32)
//   0x20  656  track offset table: 164 entries of LE32, from the start of the image;
//              0 marks an absent track
// Some writers make a header of 0x2A0 bytes, with 160 track entries: the first track then
// starts where entry 160 would stand.
inline constexpr int kImageHeaderSize = 688;
inline constexpr int kSmallestHeaderSize = 0x2A0;
inline constexpr int kDiskNameOffset = 0x00;
inline constexpr int kDiskNameSize = 16;
inline constexpr int kReservedOffset = 0x11;
inline constexpr int kReservedSize = 9;
inline constexpr int kWriteProtectOffset = 0x1A;
inline constexpr int kWriteProtectOff = 0x00;
inline constexpr int kWriteProtectOn = 0x10;
inline constexpr int kMediaTypeOffset = 0x1B;
inline constexpr int kImageSizeOffset = 0x1C;
inline constexpr int kTrackTableOffset = 0x20;
inline constexpr int kTrackEntrySize = 4;
inline constexpr int kTrackCount = 164;

// Media type codes, and the names D88 tools list them by; null for a code no writer uses.
inline constexpr int kMedia2D = 0x00;
inline constexpr int kMedia2DD = 0x10;
inline constexpr int kMedia2HD = 0x20;
inline constexpr int kMedia1D = 0x30;
inline constexpr int kMedia1DD = 0x40;
constexpr const char* MediaTypeName(int code) {
  switch (code) {
    case kMedia2D:
      return "2D";
    case kMedia2DD:
      return "2DD";
    case kMedia2HD:
      return "2HD";
    case kMedia1D:
      return "1D";
    case kMedia1DD:
      return "1DD";
    default:
      return nullptr;
  }
}

// The most images taken from one file; anything after them is ignored. D88 sets hold a few
// disks; the bound keeps a file of zero-sized headers from being counted without end, and the
// run's tables of fixed size.
inline constexpr int kMaxImages = 64;

// Track data: sector records follow one another with no gap, in recorded order. Each record is
// a 16-byte sector header followed by its data bytes:
//   0   1  C, cylinder of the sector ID
//   1   1  H, head of the sector ID
//   2   1  R, record (sector) number
//   3   1  N, size code: nominal data length 128 << N
//   4   2  number of sectors in this track (LE16), repeated in every header
//   6   1  density (not read)
//   7   1  deleted-data mark: non-zero when the sector was written as deleted data
//   8   1  status: the disk controller's result when the disk was dumped (0x00 normal,
//              0x10 deleted data, 0xA0 ID CRC error, 0xB0 data CRC error, 0xE0 no address
//              mark, 0xF0 no data mark)
//   9   5  reserved (not read)
//   14  2  data size: bytes of data that follow this header (LE16)
inline constexpr int kSectorHeaderSize = 16;
inline constexpr int kSectorIdOffset = 0;  // C, H, R, N at 0, 1, 2, 3
inline constexpr int kSectorIdSize = 4;
inline constexpr int kSectorCountOffset = 4;
inline constexpr int kSectorDeletedOffset = 7;
inline constexpr int kSectorStatusOffset = 8;
inline constexpr int kSectorDataSizeOffset = 14;

// Sector status values a dump records.
inline constexpr int kStatusNormal = 0x00;
inline constexpr int kStatusDeletedData = 0x10;
inline constexpr int kStatusIdCrcError = 0xA0;
inline constexpr int kStatusDataCrcError = 0xB0;
inline constexpr int kStatusNoAddressMark = 0xE0;
inline constexpr int kStatusNoDataMark = 0xF0;

// What a status value means, in the words of the controller's result; null for a value no
// controller gives (normal included: it means nothing went wrong).
constexpr const char* SectorStatusName(int status) {
  switch (status) {
    case kStatusDeletedData:
      return "deleted data";
    case kStatusIdCrcError:
      return "ID CRC error";
    case kStatusDataCrcError:
      return "data CRC error";
    case kStatusNoAddressMark:
      return "no address mark";
    case kStatusNoDataMark:
      return "no data mark";
    default:
      return nullptr;
  }
}

// A 16-bit little-endian field, 0..65535.
inline int ReadLe16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// A 32-bit little-endian field as it stands, 0..4294967295: signatures, CRCs and the sizes of
// the archives disks come in.
inline uint32_t ReadLeU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A 32-bit little-endian field, taken as signed: offsets and sizes are used as signed values.
inline int32_t ReadLe32(const unsigned char* p) {
  const uint32_t value = ReadLeU32(p);
  // Two's complement wrap, spelled out so it does not lean on the compiler's conversion rules.
  if (value <= 0x7FFFFFFFU) return static_cast<int32_t>(value);
  return static_cast<int32_t>(value - 0x80000000U) - 0x7FFFFFFF - 1;
}

}  // namespace d88music
