// The signatures of the formats a disk image is mistaken for, and the tests that tell a D88
// file, a raw 2D image and anything else apart.
#include "d88/file_kind.h"

#include <cstring>

namespace d88music {

namespace {

// A format's signature: `bytes` at `offset`, where '?' in an lzh method stands for any byte.
struct Signature {
  ForeignFormat format;
  int32_t offset;
  const char* bytes;
  int32_t length;
};

constexpr Signature kSignatures[] = {
    {ForeignFormat::kZip, 0, "PK\x03\x04", 4},
    {ForeignFormat::kZip, 0, "PK\x05\x06", 4},  // an empty archive
    {ForeignFormat::kGzip, 0, "\x1F\x8B", 2},
    {ForeignFormat::kBzip2, 0, "BZh", 3},
    {ForeignFormat::kXz, 0,
     "\xFD"
     "7zXZ\x00",
     6},
    {ForeignFormat::k7z, 0, "7z\xBC\xAF\x27\x1C", 6},
    {ForeignFormat::kRar, 0, "Rar!\x1A\x07", 6},
    {ForeignFormat::kLzh, 2, "-lh?-", 5},
    {ForeignFormat::kLzh, 2, "-lz?-", 5},
    {ForeignFormat::kPng, 0, "\x89PNG\r\n\x1A\n", 8},
    {ForeignFormat::kJpeg, 0, "\xFF\xD8\xFF", 3},
    {ForeignFormat::kGif, 0, "GIF87a", 6},
    {ForeignFormat::kGif, 0, "GIF89a", 6},
    {ForeignFormat::kPdf, 0, "%PDF-", 5},
    {ForeignFormat::kWindowsProgram, 0, "MZ", 2},
    {ForeignFormat::kElf, 0,
     "\x7F"
     "ELF",
     4},
};

bool Matches(const Signature& signature, const unsigned char* head, int32_t length) {
  if (length < signature.offset + signature.length) return false;
  for (int32_t i = 0; i < signature.length; ++i) {
    const unsigned char want = static_cast<unsigned char>(signature.bytes[i]);
    const bool any = signature.format == ForeignFormat::kLzh && want == '?';
    if (!any && head[signature.offset + i] != want) return false;
  }
  return true;
}

bool IsKnownMediaType(int type) { return MediaTypeName(type) != nullptr; }

bool SizeFieldFits(int32_t size, int64_t fileSize) {
  return size >= kImageHeaderSize && size <= fileSize;
}

bool ReservedBytesClear(const unsigned char* header) {
  for (int i = 0; i < kReservedSize; ++i) {
    if (header[kReservedOffset + i] != 0) return false;
  }
  return true;
}

// Every track the table names starts past the smallest header and within the image. The table
// ends where the first track starts: in a header of 160 entries, what would be entries 160 to
// 163 is the first sector's header.
bool TrackTableFits(const unsigned char* header, int32_t size) {
  int32_t tableEnd = kImageHeaderSize;
  for (int t = 0; t < kTrackCount; ++t) {
    const int32_t at = kTrackTableOffset + t * kTrackEntrySize;
    if (at + kTrackEntrySize > tableEnd) break;
    const int32_t offset = ReadLe32(header + at);
    if (offset == 0) continue;
    if (offset < kSmallestHeaderSize || offset > size) return false;
    if (offset < tableEnd) tableEnd = offset;
  }
  return true;
}

// A header as a D88 writer fills it, also where the file ends before the image does (a dump cut
// short): another format's bytes never leave all of these fields so.
bool IsWritersHeader(const unsigned char* header) {
  const int protect = header[kWriteProtectOffset];
  const int32_t size = ReadLe32(header + kImageSizeOffset);
  return ReservedBytesClear(header) &&
         (protect == kWriteProtectOff || protect == kWriteProtectOn) &&
         IsKnownMediaType(header[kMediaTypeOffset]) && size >= kImageHeaderSize &&
         TrackTableFits(header, size);
}

}  // namespace

int32_t ChainedImageSize(const unsigned char* header) {
  const int32_t size = ReadLe32(header + kImageSizeOffset);
  return IsKnownMediaType(header[kMediaTypeOffset]) && size >= kImageHeaderSize ? size : -1;
}

ForeignFormat SignatureOf(const unsigned char* head, int32_t length) {
  for (const Signature& signature : kSignatures) {
    if (Matches(signature, head, length)) return signature.format;
  }
  return ForeignFormat::kNone;
}

FileKind KindOfFile(const unsigned char* head, int32_t length, int64_t fileSize,
                    bool chainsToTheEnd, ForeignFormat& format) {
  format = ForeignFormat::kNone;
  const bool wholeHeader = length >= kImageHeaderSize;
  const int32_t size = wholeHeader ? ReadLe32(head + kImageSizeOffset) : 0;
  // A raw image's first bytes are its first sector's, whatever they look like: only a size
  // field of the whole file, or headers that chain to its end, make it a D88 file. A lone image
  // padded with zeros to that size is no such chain, and raw X1 images are exactly that.
  if (fileSize == kRaw2DSize && !(wholeHeader && (size == kRaw2DSize || chainsToTheEnd))) {
    return FileKind::kRaw2D;
  }
  const int media = wholeHeader ? head[kMediaTypeOffset] : -1;
  const bool plausibleHeader =
      wholeHeader &&
      ((IsKnownMediaType(media) && SizeFieldFits(size, fileSize)) || IsWritersHeader(head));
  format = SignatureOf(head, length);
  // A disk named "MZ-2500" starts like a Windows program, also when its dump is cut short: its
  // header still tells it apart.
  if (format != ForeignFormat::kNone && !plausibleHeader) return FileKind::kForeign;
  format = ForeignFormat::kNone;
  // Shorter than a header: no image at all, as for any file too short to hold one.
  if (!wholeHeader) return FileKind::kD88;
  if (!IsKnownMediaType(media) && !SizeFieldFits(size, fileSize)) return FileKind::kNotD88;
  return FileKind::kD88;
}

}  // namespace d88music
