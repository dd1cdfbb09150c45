// The whole file's facts that a listing shows and the lists match: one walk over its bytes in
// order gives the CRC-32 (and the SHA-1 and MD5, when asked for) of each image and of the file, and
// what follows the last image; the lists' entries that the file or an image matches.
#pragma once

#include <cstdint>

#include "d88/d88_reader.h"
#include "dat/dat_index.h"
#include "extract/music_extract.h"
#include "platform/platform.h"
#include "run/run_report.h"

namespace d88music {

// The facts of image `index` as its header gives them; all cleared when it cannot be selected.
void ReadImageHeader(D88Reader& reader, int32_t index, ImageReport& image);

// Owned by the run: the hashes of the disk being read, by image. Large; nothing allocated.
class FileFacts {
 public:
  // One walk over the whole file open in `reader`, before its images are looked at: the
  // CRC-32 (and with `sha1` the SHA-1, with `md5` the MD5) of each image and of the file, and
  // what follows the last image, into `disk`.
  void Take(D88Reader& reader, bool sha1, bool md5, DiskReport& disk);

  // The CRC-32 (and with `sha1` the SHA-1, with `md5` the MD5) of the whole file open in
  // `reader`, read as no disk image: a file refused, whose line still names its bytes.
  void TakeWhole(D88Reader& reader, bool sha1, bool md5, DiskReport& disk);

  // Image `index`'s hashes, as Take found them, for its report: known when `taken` (the run
  // took the file's facts) and the image could be selected.
  void GiveImage(bool taken, const DiskReport& disk, ImageReport& image) const;

  // Every entry of `lists` that the whole file, then each image on its own, matches.
  void Match(const dat::Index& lists, DiskReport& disk) const;

 private:
  // What a walk over bytes of the file gave: their CRC-32, and whether every one was zero.
  struct BytesRead {
    uint32_t crc32 = 0;
    bool zeros = true;
  };
  // The digests a walk feeds, when they are asked for: the image's and the whole file's, and
  // the CRC-32 unless it is known already.
  struct Hashes {
    platform::Sha1* image = nullptr;
    platform::Sha1* file = nullptr;
    platform::Md5* imageMd5 = nullptr;
    platform::Md5* fileMd5 = nullptr;
    bool crc32 = true;
  };
  Hashes Asked(bool sha1, bool md5);
  static void Feed(const Hashes& hashes, const unsigned char* bytes, size_t length);
  static bool Feeds(const Hashes& hashes);

  static BytesRead ReadBytes(D88Reader& reader, int64_t from, int64_t to, const Hashes& hashes);
  static void TakeTrailing(D88Reader& reader, int64_t from, const Hashes& hashes, uint32_t& crc,
                           DiskReport& disk);

  // By image: the CRC-32, SHA-1 and MD5 of its bytes as the file holds them, and how many
  // bytes that is (-1: the image holds none of its own).
  uint32_t imageCrcs[kMaxImages] = {};
  uint8_t imageSha1s[kMaxImages][platform::kSha1Size] = {};
  uint8_t imageMd5s[kMaxImages][platform::kMd5Size] = {};
  int64_t imageHeld[kMaxImages] = {};
  platform::Sha1 imageHash;
  platform::Sha1 fileHash;
  platform::Md5 imageMd5;
  platform::Md5 fileMd5;
};

}  // namespace d88music
