// The run over the disks of one command line and over every image of each: the opening, the
// per-image action, and what each disk and image gave, handed to the front end as data to word.
#pragma once

#include <cstdint>

#include "d88/d88_reader.h"
#include "extract/music_extract.h"
#include "extract/output_file.h"
#include "platform/platform.h"

namespace d88music {

// Where a disk's bytes come from.
struct DiskInput {
  const char* path = nullptr;            // as given; "-" is standard input
  const unsigned char* bytes = nullptr;  // when set, the disk is these bytes held in memory
  int64_t length = 0;
};

// What became of a disk as a whole.
enum class DiskOutcome {
  kWritten,         // a cut wrote at least one file
  kListed,          // a listing read it
  kNoGameDisk,      // it was read, and holds no game disk
  kCannotOpen,      // it could not be opened or buffered
  kCannotRead,      // a read failed, or would have cost too much, before anything was written
  kNotDiskImage,    // it holds no disk image
  kNoFolder,        // its own folder could not be made
  kNothingWritten,  // a game disk, but no file could be read or written whole
};

// One disk of the run: how its opening went, and what its images gave so far.
struct DiskReport {
  const char* path = "";  // as given
  int32_t number = 0;     // from 0, in the run
  DiskFailure failure = DiskFailure::kNone;
  platform::SystemError error;                   // the system's reason for the failure
  ForeignFormat foreign = ForeignFormat::kNone;  // kNotD88: the format the file is in, if known
  bool opened = false;                           // its images were looked at (up to a failure)
  bool inputTruncated = false;  // a stream went on past anything an image can reach
  int64_t fileSize = 0;         // the bytes read (copied, for a stream)
  bool imagesPastLimit = false;
  int32_t images = 0;
  int32_t gameDisks = 0;
  int32_t filesListed = 0;
  int32_t filesComplete = 0;
  int32_t filesMarked = 0;
  int32_t filesWritten = 0;
  bool anyCutShort = false;
  bool filesClean = true;  // every file complete and, cutting, written
  FolderReport folder;     // where a cut puts the disk's files, as it stands now
  DiskOutcome outcome = DiskOutcome::kListed;  // once the disk is finished
};

// A disk the listing passes: a game disk, every file complete and unmarked, no image cut short.
bool IsGoodDump(const DiskReport& disk);

// What the front end is told, as it happens, so that each disk's lines come before the next
// disk's on both streams: each image after its action, with the disk as it stands then, and
// the disk once it is finished (its opening included, when it gave no image).
struct RunObserver {
  void* context = nullptr;
  void (*image)(void* context, const DiskReport& disk, const ImageReport& image) = nullptr;
  void (*finished)(void* context, const DiskReport& disk) = nullptr;
};

struct RunSettings {
  Extraction extraction;     // cut or list, and where the files go
  bool inputClosed = false;  // the process was started without standard input
  bool imageCrc32 = false;   // each image's CRC-32 too, at the cost of reading it whole
};

// The whole run, for the closing line of a listing of several disks and the exit status.
struct RunTotals {
  int32_t disks = 0;
  int32_t goodDumps = 0;
  int32_t notRead = 0;
  bool allClean = true;  // every disk read, and every file complete and, cutting, written
};

// Opens one disk, visits its images in order with the per-image action, numbering the music
// files from MUS00, and tells `observer` what each step gave. `report` holds the disk's end.
void RunDisk(D88Reader& reader, const DiskInput& input, int32_t number, const RunSettings& settings,
             const RunObserver& observer, DiskReport& report);

// RunDisk over each path in turn.
RunTotals RunDisks(D88Reader& reader, const char* const* paths, int32_t count,
                   const RunSettings& settings, const RunObserver& observer);

}  // namespace d88music
