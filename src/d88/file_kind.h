// What a disk file holds, told from its first bytes before any image is scanned: D88 images, a
// raw 2D sector image, another format's file (an archive, a picture, a program), or bytes no
// D88 writer would have written.
#pragma once

#include <cstdint>

#include "d88/d88_format.h"

namespace d88music {

// A raw 2D image: 80 tracks of 16 sectors of 256 bytes in track order, with no headers. Track
// t is C = t / 2, H = t % 2, sectors R1..R16 with N = 1; R of track t starts at byte
// ((t * 16) + (R - 1)) * 256.
inline constexpr int32_t kRaw2DTracks = 80;
inline constexpr int32_t kRaw2DSectors = 16;
inline constexpr int32_t kRaw2DSizeCode = 1;
inline constexpr int32_t kRaw2DSectorSize = 128 << kRaw2DSizeCode;
inline constexpr int32_t kRaw2DSize = kRaw2DTracks * kRaw2DSectors * kRaw2DSectorSize;
// The media type a raw 2D image is listed with.
inline constexpr int kMediaType2D = kMedia2D;

enum class FileKind {
  kD88,      // read as D88 images
  kRaw2D,    // one raw 2D image
  kForeign,  // another format's signature, and no D88 header behind it
  kNotD88,   // no signature, and a first header that no D88 writer writes
};

// Other formats a file is often mistaken for a disk image in.
enum class ForeignFormat {
  kNone,
  kZip,
  kGzip,
  kBzip2,
  kXz,
  k7z,
  kRar,
  kLzh,
  kPng,
  kJpeg,
  kGif,
  kPdf,
  kWindowsProgram,
  kElf,
};

// The other format whose signature `head` (the file's first `length` bytes) starts with, or
// kNone.
ForeignFormat SignatureOf(const unsigned char* head, int32_t length);

// The bytes of the file's start that KindOfFile looks at: a whole image header.
inline constexpr int32_t kKindProbeBytes = kImageHeaderSize;

// The size field of a whole image header that leads on to a further image as a D88 writer
// chains them (a known media type, and a size of at least a whole header); -1 for any other.
int32_t ChainedImageSize(const unsigned char* header);

// `head` holds the file's first `length` bytes (at most kKindProbeBytes are looked at) and the
// file holds `fileSize` bytes. `chainsToTheEnd` says whether the file's headers, each
// ChainedImageSize's and led by their size fields, end exactly where the file does: only a
// file of a raw image's size needs it. `format` is the other format's, for kForeign.
FileKind KindOfFile(const unsigned char* head, int32_t length, int64_t fileSize,
                    bool chainsToTheEnd, ForeignFormat& format);

}  // namespace d88music
