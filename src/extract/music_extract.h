// Recognition of the game disk by its signature and the cutting of its music driver and music
// files out of fixed sector runs. What happens is returned as data; the front end words it.
#pragma once

#include <cstdint>

#include "d88/d88_reader.h"
#include "extract/game_disk.h"
#include "extract/output_file.h"
#include "platform/platform.h"

namespace d88music {

// Shared by the probe and every cut; each read fills it from offset 0. Static, and no larger
// than the longest file: the cut holds one file at a time.
inline constexpr int32_t kTransferBufferSize = LargestGameDiskFile();
extern unsigned char transferBuffer[kTransferBufferSize];

// True when the run of `file` fits the transfer buffer, as CutFile needs.
constexpr bool FitsTransferBuffer(const MusicFile& file) {
  return file.size >= 0 && file.size <= kTransferBufferSize;
}

constexpr bool EveryFileFitsTheTransferBuffer() {
  bool fits = FitsTransferBuffer(kGameDisk.driver);
  for (const MusicFile& row : kMusicFiles) fits = fits && FitsTransferBuffer(row);
  return fits;
}
static_assert(EveryFileFitsTheTransferBuffer(), "a file of the game disk outgrows the buffer");
static_assert(kGameDisk.probeBytes <= kTransferBufferSize, "the probe outgrows the buffer");

// What a run does with the game disk's files.
enum class Action { kCut, kList };

// One file of a game disk, as the cut or the listing found it.
struct FileReport {
  char name[platform::kMaxOutputName + 1] = "";  // "DRIVER", or "MUS" and a number
  int32_t size = 0;                              // the file's length
  SectorAddress start{};
  // Bytes the file takes from the disk, the short sector's included; 0 when no file would be
  // written. Complete when it equals `size`.
  int32_t fromDisk = 0;
  SectorRun run;           // where the run stopped and why, and its marked sectors
  uint32_t crc32 = 0;      // of the `size` bytes a cut would write; a listing takes it
  bool sha1Known = false;  // when the run asks for SHA-1s
  uint8_t sha1[platform::kSha1Size] = {};
  bool md5Known = false;  // when the run asks for MD5s
  uint8_t md5[platform::kMd5Size] = {};
  FileOutcome outcome = FileOutcome::kNotWritten;
  WriteFailure failure;  // for kWriteFailed
};

// One image: what its header says, whether it is the game disk, and if so what became of each
// of its files.
struct ImageReport {
  int32_t index = 0;                  // from 0, within its disk
  bool selected = false;              // its header was read: the facts below are the header's
  char name[kDiskNameSize + 1] = "";  // the disk name bytes, up to the first NUL
  int32_t mediaType = -1;
  int32_t size = 0;     // the size field
  int32_t offset = -1;  // where the image starts in the file
  int64_t present = 0;  // the bytes of the image the file holds
  bool raw = false;     // a raw 2D image: no header, no name, no marks
  // The CRC-32 of the image's bytes as the file holds them, from its offset over its size
  // field, cut at the end of the file: what software lists name a dump by (when asked for).
  bool crcKnown = false;
  uint32_t crc32 = 0;
  bool sha1Known = false;
  uint8_t sha1[platform::kSha1Size] = {};
  bool md5Known = false;
  uint8_t md5[platform::kMd5Size] = {};
  bool gameDisk = false;
  int32_t fileCount = 0;
  FileReport files[kGameDiskFiles];
};

struct Extraction {
  Action action = Action::kCut;
  OutputSink* output = nullptr;  // where a cut writes its files
  bool sha1 = false;             // each file's SHA-1 beside its CRC-32
  bool md5 = false;              // and its MD5
};

// The per-image action: when the selected image is the game disk, cuts DRIVER and the music
// files (or lists them), numbering them on from `musicCounter` (updated in place), and tells
// what became of each in `report`.
void RecognizeAndExtract(D88Reader& reader, int32_t& musicCounter, const Extraction& run,
                         ImageReport& report);

// Reads the run of `row` (from R of its track, C = track >> 1, H = track & 1, sectors of the
// game disk's size code) and writes it to the file `name` (or lists what a cut would read). A
// run that ends early is written in full length: the bytes the disk gave, then zeros. Gives
// true when the whole run was read and, cutting, the file written. The row must fit the
// transfer buffer (FitsTransferBuffer), as every row of the game disk's table does.
bool CutFile(D88Reader& reader, const Extraction& run, const char* name, const MusicFile& row,
             FileReport& file);

// The size field as the file holds it: an unsigned 32-bit number (the reader's offsets take it
// as signed, so that one past 2 GiB leads to no further image).
inline int64_t SizeField(const ImageReport& image) {
  return static_cast<int64_t>(static_cast<uint32_t>(image.size));
}

// The size field is below the header's own size: no image stands there, only bytes after the
// last one (zero padding, most often), and the scan ends with it.
inline bool IsSizeBelowHeader(const ImageReport& image) {
  return image.selected && SizeField(image) < kImageHeaderSize;
}

// The file ends before the image's size field says it does.
inline bool IsCutShort(const ImageReport& image) {
  return image.selected && !IsSizeBelowHeader(image) && image.present < SizeField(image);
}

// The bytes the image lacks at the end of the file.
inline int64_t MissingBytes(const ImageReport& image) {
  return IsCutShort(image) ? SizeField(image) - image.present : 0;
}

// True when the file took every byte from the disk.
inline bool IsComplete(const FileReport& file) { return file.fromDisk == file.size; }

}  // namespace d88music
