// The run over the disks of one command line and over every image of each: the opening, the
// per-image action, and what each disk and image gave, handed to the front end as data to word.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/member.h"
#include "d88/d88_reader.h"
#include "dat/dat_index.h"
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

// What a listing makes of a disk: the one answer a collector acts on.
enum class Verdict {
  kGoodDump,     // a game disk; every file complete, no marked sector, no image cut short
  kNotGoodDump,  // a game disk, with the reasons below
  kNoGameDisk,   // read, and holds no game disk: nothing held against the dump
  kNoDiskImage,  // another format's file, bytes no D88 writer writes, or shorter than a header
  kNotRead,      // it could not be opened, buffered or read, or its archive is damaged
  kNotInLists,   // with lists: a game disk that matches no entry (its sectors' verdict kept)
};

// Why a game disk is not a good dump.
enum class ReasonKind {
  kCutShort,    // `image` lacks `bytes` at the end of the file
  kIncomplete,  // `file` stopped at `stop` (`end` says how; `held` of `step` bytes there)
  kMarked,      // `file` holds `count` sectors the dump marks
  kReadFailed,  // a read of the disk failed: nothing after it was read
  kBadInList,   // a list's entry it matches calls it a bad dump (or no dump)
};

struct VerdictReason {
  ReasonKind kind = ReasonKind::kCutShort;
  int32_t image = 0;  // from 0
  char file[platform::kMaxOutputName + 1] = "";
  int64_t bytes = 0;
  RunEnd end = RunEnd::kComplete;
  SectorAddress stop{};
  int32_t held = 0;
  int32_t step = 0;
  int32_t count = 0;
};

// An entry of the lists that the whole file (`image` -1) or one of its images matches.
struct ListMatch {
  int32_t image = -1;  // from 0
  const dat::Entry* entry = nullptr;
  dat::MatchedBy by = dat::MatchedBy::kCrc32;
};

// One disk of the run: how its opening went, and what its images gave so far.
struct DiskReport {
  const char* path = "";  // as given; a disk inside an archive: "ARCHIVE/MEMBER"
  // A disk inside an archive: the archive's path as given and the member's name (UTF-8); null
  // for a disk that is a file of its own.
  const char* archive = nullptr;
  const char* member = nullptr;
  char method[archive::kMaxMethodName] = "";        // the member's method, for kUnreadMethod
  archive::Damage damage = archive::Damage::kNone;  // for kDamagedArchive
  int32_t archiveMembers = 0;  // the files in an archive or folder of no disk image (below)
  int32_t number = 0;          // from 0, in the run
  FailureKind failure = FailureKind::kNone;
  platform::SystemError error;                   // the system's reason for the failure
  ForeignFormat foreign = ForeignFormat::kNone;  // kNotD88: the format the file is in, if known
  bool opened = false;                           // its images were looked at (up to a failure)
  bool inputTruncated = false;  // a stream went on past anything an image can reach
  // An archive walked to its end with no disk image in it (kNotD88, `foreign` its format), or
  // a folder given that holds none beneath it.
  bool archiveWalked = false;
  bool folderWalked = false;
  int64_t fileSize = 0;  // the bytes read (copied, for a stream)
  bool imagesPastLimit = false;
  int32_t images = 0;      // as the scan counts them
  int32_t imagesHeld = 0;  // of them, those with a header of their own (not bytes after them)
  int32_t gameDisks = 0;
  int32_t filesListed = 0;
  int32_t filesComplete = 0;
  int32_t filesMarked = 0;
  int32_t filesWritten = 0;
  bool anyCutShort = false;
  bool filesClean = true;  // every file complete and, cutting, written
  FolderReport folder;     // where a cut puts the disk's files, as it stands now
  DiskOutcome outcome = DiskOutcome::kListed;  // once the disk is finished
  // A listing's facts of the whole file, once the disk is finished: its CRC-32, and the bytes
  // after its last image (from `trailingOffset`, -1 for none), whether they are all zeros.
  bool fileCrcKnown = false;
  uint32_t fileCrc32 = 0;
  bool fileSha1Known = false;  // when hashes are asked for
  uint8_t fileSha1[platform::kSha1Size] = {};
  int64_t trailingOffset = -1;
  int64_t trailingBytes = 0;
  bool trailingZeros = false;
  Verdict verdict = Verdict::kNotRead;        // once the disk is finished
  Verdict sectorVerdict = Verdict::kNotRead;  // what its sectors alone say, with lists
  std::vector<VerdictReason> reasons;         // for kNotGoodDump, in the order they were met
  std::vector<ListMatch> matches;             // with lists: the whole file's, then each image's
};

// A disk the listing passes: a game disk, every file complete and unmarked, no image cut short.
bool IsGoodDump(const DiskReport& disk);

// True when a disk holds no byte of an image: empty, or shorter than a header.
inline bool HoldsNoImage(const DiskReport& disk) {
  return disk.opened && disk.failure == FailureKind::kNone && disk.images == 0;
}

// What the front end is told, as it happens, so that each disk's lines come before the next
// disk's on both streams: each image after its action, with the disk as it stands then, and
// the disk once it is finished (its opening included, when it gave no image).
// An archive or a folder that stood for disks of the run, once the last of them is finished:
// what it held besides.
struct SourceReport {
  const char* path = "";                        // as given
  bool folder = false;                          // a folder walked; else an archive
  ForeignFormat format = ForeignFormat::kNone;  // the archive's
  int32_t disks = 0;                            // the disks of the run it held, read or not
  int32_t others = 0;  // files (an archive's members) that are no disk image; folders not counted
  int32_t links = 0;   // symbolic links in a folder, not followed
};

struct RunObserver {
  void* context = nullptr;
  void (*image)(void* context, const DiskReport& disk, const ImageReport& image) = nullptr;
  void (*finished)(void* context, const DiskReport& disk) = nullptr;
  // After the last disk of an archive or a folder.
  void (*source)(void* context, const SourceReport& source) = nullptr;
};

struct RunSettings {
  Extraction extraction;     // cut or list, and where the files go
  bool inputClosed = false;  // the process was started without standard input
  // The SHA-1 of the file, of each image and of each file a cut would write: asked for by what
  // shows them or matches them, so that a listing that does neither computes none.
  bool sha1 = false;
  const dat::Index* lists = nullptr;  // the lists every disk is matched against, if any
  // The CRC-32 of each image and of the whole file, and what follows the last image, at the
  // cost of reading the file whole: what a listing shows.
  bool fileFacts = false;
};

// The whole run, for the closing line of a listing and the exit status.
struct RunTotals {
  int32_t disks = 0;
  int32_t goodDumps = 0;
  int32_t notGoodDumps = 0;
  int32_t noGameDisk = 0;
  int32_t noDiskImage = 0;
  int32_t notRead = 0;
  int32_t notInLists = 0;
  bool listsGiven = false;  // the disks were matched against lists
  bool allClean = true;     // every disk read, and every file complete and, cutting, written
};

// A listing passes when every disk was read and is a disk image, at least one game disk was
// found, and every game disk is a good dump.
inline bool ListingPasses(const RunTotals& totals) {
  return totals.notRead == 0 && totals.noDiskImage == 0 && totals.notGoodDumps == 0 &&
         totals.notInLists == 0 && totals.goodDumps > 0;
}

// Opens one disk, visits its images in order with the per-image action, numbering the music
// files from MUS00, and tells `observer` what each step gave. `report` holds the disk's end.
void RunDisk(D88Reader& reader, const DiskInput& input, int32_t number, const RunSettings& settings,
             const RunObserver& observer, DiskReport& report);

// RunDisk over each path in turn. A path that leads to a folder stands for every file beneath
// it, walked in name order, no symbolic link followed: each file that is a disk image (or an
// archive holding one) is a disk of the run, the others are counted. A zip, gzip or LZH archive
// stands for every member that is a disk image, each a disk named "ARCHIVE/MEMBER" read from
// an anonymous copy; the other members are counted. An archive holding no disk image is a disk
// of its own, given on its own (in a folder it counts among the other files).
RunTotals RunDisks(D88Reader& reader, const char* const* paths, int32_t count,
                   const RunSettings& settings, const RunObserver& observer);

}  // namespace d88music
