// One walk over the file's bytes for its hashes and what follows its images, and the match of
// the file and each image against the lists.
#include "run/file_facts.h"

#include <algorithm>
#include <cstring>

#include "platform/crc32.h"

namespace d88music {

namespace {

// The end of the image's bytes as the file holds them: its size field, cut at the end of the
// file.
int64_t HeldEnd(const ImageReport& image, int64_t fileSize) {
  const int64_t end = image.offset + SizeField(image);
  return end < fileSize ? end : fileSize;
}

uint32_t NoBytesCrc() { return platform::kCrc32Start; }

}  // namespace

void ReadImageHeader(D88Reader& reader, int32_t index, ImageReport& image) {
  // A failed selection leaves every track absent, so that image yields nothing.
  image.selected = reader.SelectImage(index);
  image.index = index;
  std::memcpy(image.name, reader.GetDiskName(), sizeof image.name);
  image.mediaType = reader.GetMediaType();
  image.size = reader.GetImageSize();
  image.offset = reader.GetImageOffset();
  image.present = reader.GetFileSize() - reader.GetImageOffset();
  image.raw = reader.GetFileKind() == FileKind::kRaw2D;
}

FileFacts::Hashes FileFacts::Asked(bool sha1, bool md5) {
  Hashes hashes;
  hashes.image = sha1 ? &imageHash : nullptr;
  hashes.file = sha1 ? &fileHash : nullptr;
  hashes.imageMd5 = md5 ? &imageMd5 : nullptr;
  hashes.fileMd5 = md5 ? &fileMd5 : nullptr;
  return hashes;
}

// `length` bytes to every digest the walk takes.
void FileFacts::Feed(const Hashes& hashes, const unsigned char* bytes, size_t length) {
  if (hashes.image != nullptr) hashes.image->Update(bytes, length);
  if (hashes.file != nullptr) hashes.file->Update(bytes, length);
  if (hashes.imageMd5 != nullptr) hashes.imageMd5->Update(bytes, length);
  if (hashes.fileMd5 != nullptr) hashes.fileMd5->Update(bytes, length);
}

bool FileFacts::Feeds(const Hashes& hashes) {
  return hashes.crc32 || hashes.image != nullptr || hashes.file != nullptr ||
         hashes.imageMd5 != nullptr || hashes.fileMd5 != nullptr;
}

// Bytes nothing is taken of are not read at all; the rest are hashed where the reader holds
// them: no copy, and each read once.
FileFacts::BytesRead FileFacts::ReadBytes(D88Reader& reader, int64_t from, int64_t to,
                                          const Hashes& hashes) {
  uint32_t crc = platform::kCrc32Start;
  BytesRead read;
  if (!Feeds(hashes)) return read;
  for (int64_t at = from; at < to;) {
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(to - at, INT32_MAX));
    const unsigned char* bytes = nullptr;
    const int32_t got = reader.ViewFileBytes(at, want, bytes);
    if (got <= 0) break;
    if (hashes.crc32) crc = platform::Crc32(crc, bytes, static_cast<size_t>(got));
    Feed(hashes, bytes, static_cast<size_t>(got));
    for (int32_t i = 0; i < got && read.zeros; ++i) read.zeros = bytes[i] == 0;
    at += got;
  }
  read.crc32 = crc;
  return read;
}

// The bytes after the last image: the file's hashes go on over them.
void FileFacts::TakeTrailing(D88Reader& reader, int64_t from, const Hashes& hashes, uint32_t& crc,
                             DiskReport& disk) {
  const int64_t size = reader.GetFileSize();
  Hashes tail;
  tail.file = hashes.file;
  tail.fileMd5 = hashes.fileMd5;
  const BytesRead read = ReadBytes(reader, from, size, tail);
  crc = platform::Crc32Combine(crc, read.crc32, size - from);
  disk.trailingOffset = from;
  disk.trailingBytes = size - from;
  disk.trailingZeros = read.zeros;
}

// Images follow one another from offset 0, so each byte is read once; the disk's line can then
// carry the file's hashes first.
void FileFacts::Take(D88Reader& reader, bool sha1, bool md5, DiskReport& disk) {
  const int64_t size = reader.GetFileSize();
  uint32_t crc = NoBytesCrc();
  int64_t covered = 0;
  fileHash.Start();
  fileMd5.Start();
  const Hashes hashes = Asked(sha1, md5);
  ImageReport header;
  for (int32_t i = 0; i < disk.images; ++i) {
    reader.HoldImage(i);
    ReadImageHeader(reader, i, header);
    imageCrcs[i] = NoBytesCrc();
    imageHeld[i] = -1;
    // Bytes with no image header of their own belong to what follows the images.
    if (!header.selected || IsSizeBelowHeader(header) || header.offset != covered) continue;
    const int64_t end = HeldEnd(header, size);
    // An image that is the whole file has the file's digests: taken once.
    const bool whole = disk.images == 1 && header.offset == 0 && end == size;
    Hashes these = hashes;
    if (whole) {
      these.image = nullptr;
      these.imageMd5 = nullptr;
    }
    // A member's copy that is this one image: the archive's check took its CRC-32.
    const bool given = whole && disk.fileCrcGiven;
    these.crc32 = !given;
    imageHash.Start();
    imageMd5.Start();
    const uint32_t read = ReadBytes(reader, header.offset, end, these).crc32;
    imageCrcs[i] = given ? disk.fileCrc32 : read;
    if (sha1 && !whole) (void)imageHash.Finish(imageSha1s[i]);
    if (md5 && !whole) (void)imageMd5.Finish(imageMd5s[i]);
    imageHeld[i] = end - header.offset;
    crc = platform::Crc32Combine(crc, imageCrcs[i], end - header.offset);
    covered = end;
  }
  if (covered < size) TakeTrailing(reader, covered, hashes, crc, disk);
  disk.fileCrc32 = crc;
  disk.fileCrcKnown = !reader.HasReadFailed();
  disk.fileSha1Known = sha1 && fileHash.Finish(disk.fileSha1) && disk.fileCrcKnown;
  disk.fileMd5Known = md5 && fileMd5.Finish(disk.fileMd5) && disk.fileCrcKnown;
  if (disk.images == 1 && imageHeld[0] == size) {
    if (disk.fileSha1Known) std::memcpy(imageSha1s[0], disk.fileSha1, sizeof disk.fileSha1);
    if (disk.fileMd5Known) std::memcpy(imageMd5s[0], disk.fileMd5, sizeof disk.fileMd5);
  }
}

void FileFacts::TakeWhole(D88Reader& reader, bool sha1, bool md5, DiskReport& disk) {
  fileHash.Start();
  fileMd5.Start();
  Hashes hashes = Asked(sha1, md5);
  hashes.image = nullptr;
  hashes.imageMd5 = nullptr;
  disk.fileCrc32 = ReadBytes(reader, 0, reader.GetFileSize(), hashes).crc32;
  disk.fileCrcKnown = !reader.HasReadFailed();
  disk.fileSha1Known = sha1 && fileHash.Finish(disk.fileSha1) && disk.fileCrcKnown;
  disk.fileMd5Known = md5 && fileMd5.Finish(disk.fileMd5) && disk.fileCrcKnown;
}

void FileFacts::GiveImage(bool taken, const DiskReport& disk, ImageReport& image) const {
  image.crcKnown = taken && image.selected && disk.fileCrcKnown;
  image.crc32 = imageCrcs[image.index];
  image.sha1Known = image.crcKnown && disk.fileSha1Known;
  if (image.sha1Known) std::memcpy(image.sha1, imageSha1s[image.index], sizeof image.sha1);
  image.md5Known = image.crcKnown && disk.fileMd5Known;
  if (image.md5Known) std::memcpy(image.md5, imageMd5s[image.index], sizeof image.md5);
}

void FileFacts::Match(const dat::Index& lists, DiskReport& disk) const {
  if (!disk.fileCrcKnown) return;
  const uint8_t* sha1 = disk.fileSha1Known ? disk.fileSha1 : nullptr;
  const uint8_t* md5 = disk.fileMd5Known ? disk.fileMd5 : nullptr;
  for (const dat::Match& match :
       lists.Matches(static_cast<uint64_t>(disk.fileSize), disk.fileCrc32, sha1, md5)) {
    disk.matches.push_back(ListMatch{-1, match.entry, match.by});
  }
  for (int32_t i = 0; i < disk.images; ++i) {
    // A file of one image is matched whole already.
    if (imageHeld[i] < 0 || imageHeld[i] == disk.fileSize) continue;
    for (const dat::Match& match : lists.Matches(static_cast<uint64_t>(imageHeld[i]), imageCrcs[i],
                                                 disk.fileSha1Known ? imageSha1s[i] : nullptr,
                                                 disk.fileMd5Known ? imageMd5s[i] : nullptr)) {
      disk.matches.push_back(ListMatch{i, match.entry, match.by});
    }
  }
}

}  // namespace d88music
