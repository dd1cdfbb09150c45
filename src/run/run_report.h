// What a run tells the front end, as data to word: what each disk and image gave, the verdict
// on each dump, what an archive or folder held besides, and the run's totals; and what a run is
// given: its disks and its settings.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/member.h"
#include "d88/d88_reader.h"
#include "dat/dat_index.h"
#include "extract/music_extract.h"
#include "extract/output_file.h"
#include "failure/failure.h"
#include "platform/platform.h"

namespace d88music {

// A disk the run is given, and where its bytes come from.
struct DiskInput {
  const char* path = "";                 // as given; "-" is standard input, a folder is walked
  const unsigned char* bytes = nullptr;  // when set, the disk is these bytes held in memory
  int64_t length = 0;
};

// What became of a disk as a whole.
enum class DiskOutcome {
  kWritten,         // a cut wrote at least one file
  kListed,          // a listing read it
  kNoGameDisk,      // it was read, and holds no game disk
  kFailed,          // it gave nothing: its `failure` says why
  kNoFolder,        // its own folder could not be made
  kNothingWritten,  // a game disk, but no file could be read or written whole
};

// What a listing makes of a disk: the one answer a collector acts on.
enum class Verdict {
  kGoodDump,     // a game disk; every file complete, no marked sector, no image cut short
  kNotGoodDump,  // a game disk, with the reasons below
  kNoGameDisk,   // read, and holds no game disk: its reasons, if any, are damage to look at
  kNoDiskImage,  // another format's file, bytes no D88 writer writes, or shorter than a header
  kNotRead,      // it could not be opened, buffered or read, or its archive is damaged
  kNotInLists,   // with lists: a disk that matches no entry (its sectors' verdict kept)
};

// Why a game disk is not a good dump.
enum class ReasonKind {
  kCutShort,    // `image` lacks `bytes` at the end of the file
  kIncomplete,  // `file` stopped at `stop` (`end` says how; `held` of `step` bytes there)
  kMarked,      // `file` holds `count` sectors the dump marks
  kReadFailed,  // a read of the disk failed: nothing after it was read
  kBadInList,   // a list's entry it matches calls it a bad dump (or no dump)
  kTrailing,    // `bytes` after the last image hold no image header, and not all are zeros
  kPastLimit,   // images follow the last one read: the file is not read whole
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

// What a disk of the run stands for.
enum class DiskSource {
  kFile,     // a file given or found in a folder
  kMember,   // a member of an archive, read from its copy
  kArchive,  // an archive walked to its end with no disk image in it
  kFolder,   // a folder given that holds no disk image beneath it
};

// One disk of the run: how its opening went, and what its images gave so far. (Its fields stand
// in the order that packs them.)
struct DiskReport {
  const char* path = "";  // as given; a disk inside an archive: "ARCHIVE/MEMBER"
  // kMember: the archive's path as given and the member's name (UTF-8); null otherwise.
  const char* archive = nullptr;
  const char* member = nullptr;
  // kMember: the name's bytes as the archive stores them, where `member` does not show them
  // byte for byte (see archive::ShowsNameWhole); null otherwise.
  const unsigned char* memberBytes = nullptr;
  int32_t memberBytesLength = 0;
  int64_t fileSize = 0;  // the bytes read (copied, for a stream)
  // A listing's facts of the whole file, once the disk is finished: the bytes after its last
  // image (from `trailingOffset`, -1 for none), and further below whether they are all zeros,
  // and the file's CRC-32, SHA-1 and MD5.
  int64_t trailingOffset = -1;
  int64_t trailingBytes = 0;
  // For kNotGoodDump, and damage on a disk without the game, in the order they were met.
  std::vector<VerdictReason> reasons;
  std::vector<ListMatch> matches;  // with lists: the whole file's, then each image's
  FolderReport folder;             // where a cut puts the disk's files, as it stands now
  DiskSource source = DiskSource::kFile;
  archive::Damage damage = archive::Damage::kNone;  // for kDamagedArchive
  int32_t number = 0;                               // from 0, in the run
  ForeignFormat foreign = ForeignFormat::kNone;     // kNotD88: the format the file is in, if known
  // kArchive and kFolder: the files (members) it holds, none of them a disk image.
  int32_t otherFiles = 0;
  int32_t images = 0;      // as the scan counts them
  int32_t imagesHeld = 0;  // of them, those with a header of their own (not bytes after them)
  int32_t gameDisks = 0;
  int32_t filesListed = 0;
  int32_t filesComplete = 0;
  int32_t filesMarked = 0;
  int32_t filesWritten = 0;
  DiskOutcome outcome = DiskOutcome::kListed;  // once the disk is finished
  uint32_t fileCrc32 = 0;
  Verdict verdict = Verdict::kNotRead;        // once the disk is finished
  Verdict sectorVerdict = Verdict::kNotRead;  // what its sectors alone say, with lists
  Failure failure;                            // why it gave no disk, or was given up
  bool opened = false;                        // its images were looked at (up to a failure)
  bool inputTruncated = false;                // a stream went on past anything an image can reach
  bool imagesPastLimit = false;
  bool anyCutShort = false;
  bool filesClean = true;  // every file complete and, cutting, written
  bool fileCrcKnown = false;
  // A member's copy: its archive's check took `fileCrc32` as it was copied, before the walk.
  bool fileCrcGiven = false;
  bool fileSha1Known = false;  // when hashes are asked for
  bool fileMd5Known = false;
  bool trailingZeros = false;
  bool allZeros = false;                      // no image header, and every byte of the file zero
  char method[archive::kMaxMethodName] = "";  // the member's method, for kUnreadMethod
  uint8_t fileSha1[platform::kSha1Size] = {};
  uint8_t fileMd5[platform::kMd5Size] = {};
};

// A disk the listing passes: a game disk, every file complete and unmarked, no image cut short.
bool IsGoodDump(const DiskReport& disk);

// True when a disk holds no byte of an image: empty, or shorter than a header.
inline bool HoldsNoImage(const DiskReport& disk) {
  return disk.opened && !Failed(disk.failure) && disk.images == 0;
}

// True when a disk read whole holds no image: no byte of one, or nothing but zeros.
inline bool IsBlank(const DiskReport& disk) {
  return HoldsNoImage(disk) || (disk.allZeros && !Failed(disk.failure));
}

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

// What the front end is told, as it happens, so that each disk's lines come before the next
// disk's on both streams: each image after its action, with the disk as it stands then; the
// disk once it is finished (its opening included, when it gave no image); and an archive or
// folder after the last of its disks. Each way of wording a run overrides what it words.
class RunObserver {
 public:
  RunObserver() = default;
  RunObserver(const RunObserver&) = delete;
  RunObserver& operator=(const RunObserver&) = delete;
  virtual ~RunObserver() = default;

  virtual void Image(const DiskReport& /*disk*/, const ImageReport& /*image*/) {}
  virtual void Finished(const DiskReport& /*disk*/) {}
  virtual void Source(const SourceReport& /*source*/) {}
  // A cut has planned, from the one archive it was given (`archive`, as opened), where that
  // archive's disks go; the walk that reads them follows.
  virtual void ArchivePlanned(const DiskReport& /*archive*/) {}
};

struct RunSettings {
  Extraction extraction;     // cut or list, and where the files go
  bool inputClosed = false;  // the process was started without standard input
  // The SHA-1 of the file, of each image and of each file a cut would write: asked for by what
  // shows them or matches them, so that a listing that does neither computes none.
  bool sha1 = false;
  // The MD5 of the same: asked for by what shows it, or by lists that state one.
  bool md5 = false;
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
  int32_t damagedNoGameDisk = 0;  // of noGameDisk, those whose file is damaged
  // With lists: each entry of the index, by its place in Index::entries(), that some disk or
  // image of the run matched (once, whatever matched it).
  std::vector<bool> matched;
  bool listsGiven = false;  // the disks were matched against lists
  bool allClean = true;     // every disk read, and every file complete and, cutting, written
};

// A listing passes when every disk was read whole and is a disk image, at least one game disk
// was found, and every game disk is a good dump.
inline bool ListingPasses(const RunTotals& totals) {
  return totals.notRead == 0 && totals.noDiskImage == 0 && totals.notGoodDumps == 0 &&
         totals.notInLists == 0 && totals.damagedNoGameDisk == 0 && totals.goodDumps > 0;
}

}  // namespace d88music
