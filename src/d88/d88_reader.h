// D88Reader: opens a D88 file, finds the disk images in it, selects one and reads its sectors
// by ID, singly or as runs that cross from track to track.
#pragma once

#include <cstdint>
#include <cstdio>

#include "d88/d88_format.h"
#include "d88/file_io.h"
#include "d88/file_kind.h"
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

// The R numbers that start and end every track of a run: after `last` a run moves on to R
// `first` of the next track.
struct SectorRange {
  int32_t first;
  int32_t last;
};

// The most sector headers one walk of a track visits. A real track holds fewer than 100
// records; the cap leaves room for any damage and bounds what a walk can cost, whatever the
// count fields say.
inline constexpr int32_t kMaxWalkHeaders = 1024;

// The last byte a reader can ever reach lies below this offset: an image starts below 2^31, a
// track offset is below 2^31, and a walk of at most kMaxWalkHeaders records of at most 16 +
// 65535 bytes each ends within the last of them.
inline constexpr int64_t kReachableBytes = int64_t{0x7FFFFFFF} + int64_t{0x7FFFFFFF} +
                                           int64_t{kMaxWalkHeaders} * (kSectorHeaderSize + 0xFFFF);

// How a run of sectors ended.
enum class RunEnd {
  kComplete,  // every byte asked for was delivered
  kMissing,   // the sector at `stop` was not found
  kShort,     // the sector at `stop` holds fewer bytes than its step needs
};

// A sector that the dump marks: a non-zero status, or a deleted-data mark.
struct SectorMark {
  SectorAddress at{};
  uint8_t status = 0;
  uint8_t deleted = 0;
};

// The marked sectors a run keeps by name: more than any file of the game disk has sectors (its
// longest, DRIVER, has 40). Past them a run still counts what it meets.
inline constexpr int32_t kMaxRunMarks = 40;

// What one run of sectors found, step by step.
struct SectorRun {
  int32_t delivered = 0;  // bytes of the whole steps, as ReadRun gives them
  RunEnd end = RunEnd::kComplete;
  SectorAddress stop{};            // the sector the run ended at, unless complete
  int32_t stopHeld = 0;            // bytes that sector gave (kShort), already in the buffer
  int32_t stopStep = 0;            // bytes its step needed
  int32_t marked = 0;              // marked sectors that gave bytes
  SectorMark marks[kMaxRunMarks];  // the first kMaxRunMarks of them, in run order
};

// The marked sectors of a run that it keeps: all of them up to kMaxRunMarks.
inline int32_t KeptMarks(const SectorRun& run) {
  return run.marked < kMaxRunMarks ? run.marked : kMaxRunMarks;
}

class D88Reader {
 public:
  D88Reader() = default;
  D88Reader(const D88Reader&) = delete;
  D88Reader& operator=(const D88Reader&) = delete;

  // Opens `path` for binary reading, tells from its first bytes what it holds and scans it for
  // images. False only when the file cannot be opened or read as a file; a file without a
  // complete image, or one that holds no D88 images at all (see GetFileKind), gives true with no
  // images. A null path closes the reader instead, and gives true.
  bool Open(const char* path);
  // Opens standard input instead, as Open does a file.
  bool OpenStandardInput();
  // Reads `stream`, a file the caller opened (one found in a folder), as Open does a file; the
  // reader closes it.
  bool OpenStream(std::FILE* stream);
  // Opens `copy`, an anonymous file holding a member of an archive that came from the file
  // `from`, as Open does a file; the reader closes it.
  bool OpenCopy(std::FILE* copy, const platform::FileIdentity& from);
  // Hands the file's stream to the caller (an archive to walk), where its bytes start, and
  // closes the reader; `owned`: the caller closes it. Null when the reader holds no stream.
  std::FILE* TakeStream(bool& owned);
  // Reads `length` bytes held in memory as the file, until the next Open or Close; they must
  // stay there until then. For the fuzz target and tests: the reads are the same, with no
  // system call.
  bool OpenMemory(const unsigned char* bytes, int64_t length);
  // Closes the file, if one is open: no image is left, and nothing can be read.
  void Close();

  // After a failed Open, or once a read has failed: why, and the system's reason.
  const Failure& GetFailure() const { return file.GetFailure(); }
  // True once a read of the file failed (as opposed to reaching its end): nothing read after
  // the failure can be trusted, and nothing more is read.
  bool HasReadFailed() const { return file.HasReadFailed(); }
  // For tests: reads of memory files fail from `offset` on (see ImageFile::FailReadsFrom).
  void FailReadsFrom(int64_t offset) { file.FailReadsFrom(offset); }
  // What the file holds: D88 images, a raw 2D image (one image, read by the same operations),
  // or no disk image at all; and then which other format it is, if any.
  FileKind GetFileKind() const { return kind; }
  ForeignFormat GetForeignFormat() const { return foreign; }
  // The open file itself, whatever name it was reached by.
  const platform::FileIdentity& GetFileIdentity() const { return file.GetIdentity(); }
  // True when a further full image header follows the last image that is taken from the file.
  bool HasImagesPastLimit() const { return imagesPastLimit; }
  // The bytes the file holds (for a copied stream, the bytes copied).
  int64_t GetFileSize() const { return file.GetSize(); }
  // True when a stream went on past kReachableBytes, and the rest of it was not read.
  bool IsInputTruncated() const { return file.IsTruncated(); }
  // System reads of the image file so far.
  int64_t GetFillCount() const { return file.GetFillCount(); }
  int64_t GetFillBytes() const { return file.GetFillBytes(); }

  int32_t GetImageCount() const { return imageCount; }
  const char* GetDiskName() const { return diskName; }
  int32_t GetMediaType() const { return mediaType; }
  // Size field and file offset of the selected image.
  int32_t GetImageSize() const { return imageSize; }
  int32_t GetImageOffset() const { return imageOffset; }

  // Holds image `index`'s bytes in memory, its header's among them, in one read when they fit
  // the reader's stretch (a file that fits is held whole from its opening): for a walk over the
  // whole image. A walk of its tracks alone reads only the blocks they lie on.
  void HoldImage(int32_t index);

  // Clears the selection, then makes image `index` the selected image. False (with nothing
  // selected) when the reader is closed, the index is out of range or the header cannot be read.
  bool SelectImage(int32_t index);

  // Copies the data of the first sector in track `at.track` whose ID is (C, H, R, N) of `at`, at
  // most maxBytes bytes. Gives the number of bytes copied; 0 when the sector is not found within
  // the first kMaxWalkHeaders headers of the track.
  int32_t ReadSector(const SectorAddress& at, unsigned char* buffer, int32_t maxBytes);

  // Reads `length` bytes as a run of sectors of size 128 << N from `start` on, moving to R
  // range.first of the next track after R range.last, with its account: where the run stopped
  // and why, what the stopping sector held, and the marked sectors among those that gave bytes.
  // Gives the bytes of the whole steps delivered.
  int32_t ReadRun(const SectorAddress& start, const SectorRange& range, unsigned char* buffer,
                  int32_t length, SectorRun& run);

  // Points `bytes` at up to `count` bytes of the file from `offset` on, as they stand in memory
  // until the next read, and gives how many: a walk through the file in order, for its hashes,
  // reads each byte once however large the file.
  int32_t ViewFileBytes(int64_t offset, int32_t count, const unsigned char*& bytes) {
    return file.View(offset, count, bytes);
  }

 private:
  bool Opened(bool opened);
  void TakeFileKind();
  // True when the file's headers chain, image after image, to exactly its end.
  bool HeadersChainToTheEnd();
  void ScanImages();
  void ClearSelection();
  bool ReadImageHeader(int64_t offset, unsigned char* header);
  bool FindTrack(int32_t track, int64_t& start) const;
  // The header of the first sector in track `at.track` whose ID is that of `at`; null when the
  // walk does not meet it.
  const SectorIndex::Record* FindSector(const SectorAddress& at);
  // FindSector on a raw 2D image: every sector stands at its own place.
  const SectorIndex::Record* FindRawSector(const SectorAddress& at);
  // Copies the data of the sector whose header is `header`, at most maxBytes bytes.
  int32_t ReadData(const SectorIndex::Record& header, unsigned char* buffer, int32_t maxBytes);
  // Moves `at` on to the next sector of a run: the next R, or after range.last R range.first of
  // the next track (head 0, then head 1, then the next cylinder).
  static void StepRun(SectorAddress& at, const SectorRange& range);
  // The sector header at `position`: from the index when it has been read before, else from the
  // file, and kept while the index has room. `node` becomes its node, or kNone.
  const SectorIndex::Record& LoadHeader(int64_t position, int32_t& node);
  // The header that follows `current` (whose node is `node`) in its track's chain.
  const SectorIndex::Record& NextHeader(const SectorIndex::Record& current, int32_t& node);

  ImageFile file;  // closes itself when the reader is destroyed
  FileKind kind = FileKind::kD88;
  ForeignFormat foreign = ForeignFormat::kNone;
  int32_t currentImage = -1;
  int32_t imageCount = 0;
  int32_t imageOffsets[kMaxImages] = {};
  int32_t imageSizes[kMaxImages] = {};  // the size fields, as the scan read them
  int32_t imageSize = 0;
  int32_t imageOffset = -1;
  int32_t trackOffsets[kTrackCount] = {};
  int32_t mediaType = -1;
  char diskName[kDiskNameSize + 1] = {};
  bool imagesPastLimit = false;
  SectorIndex sectorIndex;
  SectorIndex::Record looseHeader{};  // a header read when the index is full
};

}  // namespace d88music
