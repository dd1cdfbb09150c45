// D88Reader: opens a D88 file, finds the disk images in it, selects one and reads its sectors
// by ID, singly or as runs that cross from track to track.
#pragma once

#include <cstdint>

#include "d88/d88_format.h"
#include "d88/file_io.h"
#include "d88/sector_index.h"

namespace d88music {

// A sector's place as a run of sectors walks it: track index, C, H, R and N.
struct SectorAddress {
  int32_t track;
  int32_t c;
  int32_t h;
  int32_t r;
  int32_t n;
};

class D88Reader {
 public:
  D88Reader() = default;
  D88Reader(const D88Reader&) = delete;
  D88Reader& operator=(const D88Reader&) = delete;

  // Opens `path` for binary reading and scans it for images. False only when the file cannot be
  // opened or read as a file; a file without a complete image gives true with no images.
  // A null path closes the reader instead, and gives true.
  bool Open(const char* path);
  // Opens standard input instead, as Open does a file.
  bool OpenStandardInput();

  // After a failed Open: why, and the system's reason.
  OpenFailure GetOpenFailure() const { return file.GetFailure(); }
  const platform::SystemError& GetOpenError() const { return file.GetError(); }
  // The open file itself, whatever name it was reached by.
  const platform::FileIdentity& GetFileIdentity() const { return file.GetIdentity(); }
  // True when a further full image header follows the last image that is taken from the file.
  bool HasImagesPastLimit() const { return imagesPastLimit; }
  // System reads of the image file so far.
  int64_t GetFillCount() const { return file.GetFillCount(); }

  int32_t GetImageCount() const { return imageCount; }
  int32_t GetCurrentImage() const { return currentImage; }
  const char* GetDiskName() const { return diskName; }
  int32_t GetMediaType() const { return mediaType; }
  // Size field and file offset of the selected image.
  int32_t GetImageSize() const { return imageSize; }
  int32_t GetImageOffset() const { return imageOffset; }

  // Clears the selection, then makes image `index` the selected image. False (with nothing
  // selected) when the reader is closed, the index is out of range or the header cannot be read.
  bool SelectImage(int32_t index);

  // The R numbers that start and end a track, for runs that move on to the next track.
  void SetSectorRange(int32_t first, int32_t last) {
    firstSector = first;
    lastSector = last;
  }

  // Copies the data of the first sector in `track` whose ID is (c, h, r, n), at most maxBytes
  // bytes. Gives the number of bytes copied; 0 when the sector is not found.
  int32_t ReadSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                     unsigned char* buffer, int32_t maxBytes);

  // Reads `length` bytes as a run of sectors of size 128 << n from (c, h, r, n) on, moving to the
  // next track after lastSector. Gives the bytes of the whole steps delivered.
  int32_t ReadSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                      unsigned char* buffer, int32_t length);

  // Moves `at` on to the next sector of a run: the next R, or after lastSector R firstSector of
  // the next track (head 0, then head 1, then the next cylinder).
  void StepRun(SectorAddress& at) const;

  // The sector a run from `start` reaches after `delivered` bytes, as ReadSectors gave them: the
  // first one it could not read when the run ended early.
  SectorAddress FirstUnread(const SectorAddress& start, int32_t delivered) const;

  // Lists the IDs (C, H, R, N: 4 bytes each) of the sectors of `track` in recorded order.
  // Gives the number of bytes written.
  int32_t ReadTrackIds(int32_t track, unsigned char* buffer, int32_t length);

 private:
  void Close();
  bool Opened(bool opened);
  void ScanImages();
  void ClearSelection();
  bool ReadImageHeader(int64_t offset, unsigned char* header);
  bool FindTrack(int32_t track, int64_t& start) const;
  // The sector header at `position`: from the index when it has been read before, else from the
  // file, and kept while the index has room. `node` becomes its node, or kNone.
  const SectorIndex::Record& LoadHeader(int64_t position, int32_t& node);
  // The header that follows `current` (whose node is `node`) in its track's chain.
  const SectorIndex::Record& NextHeader(const SectorIndex::Record& current, int32_t& node);

  ImageFile file;  // closes itself when the reader is destroyed
  int32_t currentImage = -1;
  int32_t imageCount = 0;
  int32_t firstSector = 1;
  int32_t lastSector = 16;
  int32_t imageOffsets[kMaxImages] = {};
  int32_t imageSize = 0;
  int32_t imageOffset = 0;
  int32_t trackOffsets[kTrackCount] = {};
  int32_t mediaType = -1;
  char diskName[kDiskNameSize + 1] = {};
  bool imagesPastLimit = false;
  SectorIndex sectorIndex;
  SectorIndex::Record looseHeader;  // a header read when the index is full
};

}  // namespace d88music
