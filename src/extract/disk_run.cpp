// The run over disks and images: open a disk, select each image in turn, take its header's
// facts, recognise and cut (or list), and tally what came of it.
#include "extract/disk_run.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "archive/archive.h"

namespace d88music {

namespace {

// What the per-image action found in the image being looked at, and the disk being read.
ImageReport image;
DiskReport disk;

// Opens the disk; the failure and its reason go into `report`. With `keepArchive`, a file that
// is an archive the run reads stays open in the reader, for its stream to be taken.
bool OpenDisk(D88Reader& reader, const DiskInput& input, const RunSettings& settings,
              DiskReport& report, bool keepArchive = false) {
  bool opened = false;
  if (input.bytes != nullptr) {
    opened = reader.OpenMemory(input.bytes, input.length);
  } else if (input.path != nullptr && IsStandardInput(input.path)) {
    if (settings.inputClosed) {
      (void)reader.Open(nullptr);
      report.failure = FailureKind::kNoStandardInput;
      platform::DescribeErrno(EBADF, report.error);
      return false;
    }
    opened = reader.OpenStandardInput();
  } else {
    opened = reader.Open(input.path);
  }
  if (opened && reader.GetFileKind() != FileKind::kForeign &&
      reader.GetFileKind() != FileKind::kNotD88) {
    return true;
  }
  if (opened) {
    report.failure = FailureKind::kNotD88;
    report.foreign = reader.GetForeignFormat();
    report.fileSize = reader.GetFileSize();
    if (!keepArchive || archive::ArchiveFormatOf(report.foreign) == archive::ArchiveFormat::kNone) {
      (void)reader.Open(nullptr);
    }
    return false;
  }
  report.failure = reader.GetFailure();
  report.error = reader.GetError();
  // A stream that could not be buffered: how far its copy got.
  report.fileSize = reader.GetFileSize();
  return false;
}

// The facts of image `index` as its header gives them; all cleared when it cannot be selected.
void SelectImage(D88Reader& reader, int32_t index, ImageReport& report) {
  // A failed selection leaves every track absent, so that image yields nothing.
  report.selected = reader.SelectImage(index);
  report.index = index;
  std::memcpy(report.name, reader.GetDiskName(), sizeof report.name);
  report.mediaType = reader.GetMediaType();
  report.size = reader.GetImageSize();
  report.offset = reader.GetImageOffset();
  report.present = reader.GetFileSize() - reader.GetImageOffset();
  report.raw = reader.GetFileKind() == FileKind::kRaw2D;
}

// What a walk over bytes of the file gave: their CRC-32, and whether every one was zero.
struct BytesRead {
  uint32_t crc32 = 0;
  bool zeros = true;
};

// The SHA-1s a walk feeds, when they are asked for: the image's and the whole file's.
struct Hashes {
  platform::Sha1* image = nullptr;
  platform::Sha1* file = nullptr;
};

// The bytes of the file from `from` up to `to`, read in order.
BytesRead ReadBytes(D88Reader& reader, int64_t from, int64_t to, const Hashes& hashes = {}) {
  // Small: the file's blocks already hold the bytes, and a large copy would cost memory.
  static unsigned char chunk[4096];
  uLong crc = crc32(0L, Z_NULL, 0);
  BytesRead read;
  for (int64_t at = from; at < to;) {
    const int32_t want = to - at < static_cast<int64_t>(sizeof chunk)
                             ? static_cast<int32_t>(to - at)
                             : static_cast<int32_t>(sizeof chunk);
    const int32_t got = reader.ReadFileBytes(at, chunk, want);
    if (got <= 0) break;
    crc = crc32(crc, chunk, static_cast<uInt>(got));
    if (hashes.image != nullptr) hashes.image->Update(chunk, static_cast<size_t>(got));
    if (hashes.file != nullptr) hashes.file->Update(chunk, static_cast<size_t>(got));
    for (int32_t i = 0; i < got && read.zeros; ++i) read.zeros = chunk[i] == 0;
    at += got;
  }
  read.crc32 = static_cast<uint32_t>(crc);
  return read;
}

// The end of the image's bytes as the file holds them: its size field, cut at the end of the
// file.
int64_t HeldEnd(const ImageReport& image, int64_t fileSize) {
  const int64_t end = image.offset + SizeField(image);
  return end < fileSize ? end : fileSize;
}

// The CRC-32 and the SHA-1 of each image's bytes as the file holds them, by index, and how many
// bytes that is.
uint32_t imageCrcs[kMaxImages];
uint8_t imageSha1s[kMaxImages][platform::kSha1Size];
int64_t imageHeld[kMaxImages];

platform::Sha1 imageHash;
platform::Sha1 fileHash;

// One walk over the whole file, in order, before its images are looked at: the CRC-32 (and the
// SHA-1 when asked for) of each image and of the file, and what follows the last image. Images
// follow one another from offset 0, so each byte is read once; the disk's line can then carry
// the file's hashes first.
void TakeFileFacts(D88Reader& reader, bool sha1, DiskReport& report) {
  const int64_t size = reader.GetFileSize();
  uLong crc = crc32(0L, Z_NULL, 0);
  int64_t covered = 0;
  fileHash.Start();
  Hashes hashes;
  hashes.image = sha1 ? &imageHash : nullptr;
  hashes.file = sha1 ? &fileHash : nullptr;
  ImageReport header;
  for (int32_t i = 0; i < report.images; ++i) {
    SelectImage(reader, i, header);
    imageCrcs[i] = crc32(0L, Z_NULL, 0);
    imageHeld[i] = -1;
    // Bytes with no image header of their own belong to what follows the images.
    if (!header.selected || IsSizeBelowHeader(header) || header.offset != covered) continue;
    const int64_t end = HeldEnd(header, size);
    // An image that is the whole file has the file's SHA-1: taken once.
    const bool whole = report.images == 1 && header.offset == 0 && end == size;
    Hashes these = hashes;
    if (whole) these.image = nullptr;
    imageHash.Start();
    imageCrcs[i] = ReadBytes(reader, header.offset, end, these).crc32;
    if (sha1 && !whole) (void)imageHash.Finish(imageSha1s[i]);
    imageHeld[i] = end - header.offset;
    crc = crc32_combine(crc, imageCrcs[i], static_cast<z_off_t>(end - header.offset));
    covered = end;
  }
  if (covered < size) {
    Hashes tail;
    tail.file = hashes.file;
    const BytesRead read = ReadBytes(reader, covered, size, tail);
    crc = crc32_combine(crc, read.crc32, static_cast<z_off_t>(size - covered));
    report.trailingOffset = covered;
    report.trailingBytes = size - covered;
    report.trailingZeros = read.zeros;
  }
  report.fileCrc32 = static_cast<uint32_t>(crc);
  report.fileCrcKnown = !reader.HasReadFailed();
  report.fileSha1Known = sha1 && fileHash.Finish(report.fileSha1) && report.fileCrcKnown;
  if (report.fileSha1Known && report.images == 1 && imageHeld[0] == size) {
    std::memcpy(imageSha1s[0], report.fileSha1, sizeof report.fileSha1);
  }
}

// Every entry of the lists the whole file, then each image on its own, matches.
void MatchLists(const dat::Index& lists, DiskReport& report) {
  if (!report.fileCrcKnown) return;
  const uint8_t* sha1 = report.fileSha1Known ? report.fileSha1 : nullptr;
  for (const dat::Match& match :
       lists.Matches(static_cast<uint64_t>(report.fileSize), report.fileCrc32, sha1)) {
    report.matches.push_back(ListMatch{-1, match.entry, match.by});
  }
  for (int32_t i = 0; i < report.images; ++i) {
    // A file of one image is matched whole already.
    if (imageHeld[i] < 0 || imageHeld[i] == report.fileSize) continue;
    for (const dat::Match& match : lists.Matches(static_cast<uint64_t>(imageHeld[i]), imageCrcs[i],
                                                 report.fileSha1Known ? imageSha1s[i] : nullptr)) {
      report.matches.push_back(ListMatch{i, match.entry, match.by});
    }
  }
}

VerdictReason ReasonFor(ReasonKind kind, int32_t image) {
  VerdictReason reason;
  reason.kind = kind;
  reason.image = image;
  return reason;
}

// The reasons a file gives against its dump: where its run stopped, and its marked sectors.
void AddFileReasons(const FileReport& file, int32_t image, DiskReport& disk) {
  if (!IsComplete(file)) {
    VerdictReason reason = ReasonFor(ReasonKind::kIncomplete, image);
    std::memcpy(reason.file, file.name, sizeof reason.file);
    reason.end = file.run.end;
    reason.stop = file.run.stop;
    reason.held = file.run.stopHeld;
    reason.step = file.run.stopStep;
    disk.reasons.push_back(reason);
  }
  if (file.run.marked > 0) {
    VerdictReason reason = ReasonFor(ReasonKind::kMarked, image);
    std::memcpy(reason.file, file.name, sizeof reason.file);
    reason.count = file.run.marked;
    disk.reasons.push_back(reason);
  }
}
void Tally(const ImageReport& image, DiskReport& disk) {
  if (!IsSizeBelowHeader(image)) ++disk.imagesHeld;
  if (IsCutShort(image)) {
    disk.anyCutShort = true;
    VerdictReason reason = ReasonFor(ReasonKind::kCutShort, image.index);
    reason.bytes = MissingBytes(image);
    disk.reasons.push_back(reason);
  }
  if (!image.gameDisk) return;
  ++disk.gameDisks;
  for (int32_t k = 0; k < image.fileCount; ++k) {
    const FileReport& file = image.files[k];
    AddFileReasons(file, image.index, disk);
    ++disk.filesListed;
    if (IsComplete(file)) ++disk.filesComplete;
    if (file.run.marked > 0) ++disk.filesMarked;
    if (file.outcome == FileOutcome::kWritten) ++disk.filesWritten;
    const bool done = file.outcome == FileOutcome::kWritten || file.outcome == FileOutcome::kListed;
    disk.filesClean &= IsComplete(file) && done;
  }
}

DiskOutcome OutcomeOf(const DiskReport& disk, const RunSettings& settings) {
  if (disk.filesWritten == 0) {
    switch (disk.failure) {
      case FailureKind::kNone:
        break;
      case FailureKind::kCannotRead:
      case FailureKind::kTooCostly:
      case FailureKind::kDamagedArchive:
      case FailureKind::kEncryptedMember:
      case FailureKind::kUnreadMethod:
      case FailureKind::kMemberTooLarge:
      case FailureKind::kCannotWrite:
        return DiskOutcome::kCannotRead;
      case FailureKind::kNotD88:
        return DiskOutcome::kNotDiskImage;
      case FailureKind::kCannotOpen:
      case FailureKind::kCannotBuffer:
      case FailureKind::kNoStandardInput:
        return DiskOutcome::kCannotOpen;
    }
  }
  if (disk.gameDisks == 0) return DiskOutcome::kNoGameDisk;
  if (settings.extraction.action == Action::kList) return DiskOutcome::kListed;
  const FolderState folder = disk.folder.state;
  if (folder != FolderState::kNone && folder != FolderState::kEntered &&
      folder != FolderState::kPending) {
    return DiskOutcome::kNoFolder;
  }
  return disk.filesWritten > 0 ? DiskOutcome::kWritten : DiskOutcome::kNothingWritten;
}

Verdict VerdictOf(const DiskReport& disk) {
  if (disk.failure == FailureKind::kNotD88 || HoldsNoImage(disk)) return Verdict::kNoDiskImage;
  // A read that failed after a game disk was found speaks against that dump; before, nothing
  // of the disk is known.
  if (disk.failure != FailureKind::kNone && disk.gameDisks == 0) return Verdict::kNotRead;
  if (IsGoodDump(disk)) return Verdict::kGoodDump;
  return disk.gameDisks > 0 ? Verdict::kNotGoodDump : Verdict::kNoGameDisk;
}

// A match with an entry the list calls good (or says nothing of): the known dump.
bool IsGoodEntry(const dat::Entry& entry) {
  return entry.status == dat::Status::kNone || entry.status == dat::Status::kGood ||
         entry.status == dat::Status::kVerified;
}

// With lists, the lists decide: a disk matching a good entry is a good dump, one matching only
// bad entries is none however whole its sectors, and a game disk matching nothing is not in the
// lists. What its sectors say stays beside.
Verdict ListVerdictOf(DiskReport& report) {
  const Verdict sectors = report.sectorVerdict;
  if (sectors == Verdict::kNoDiskImage || sectors == Verdict::kNotRead) return sectors;
  bool good = false;
  for (const ListMatch& match : report.matches) good |= IsGoodEntry(*match.entry);
  if (good) return Verdict::kGoodDump;
  if (!report.matches.empty()) {
    report.reasons.push_back(ReasonFor(ReasonKind::kBadInList, report.matches.front().image));
    return Verdict::kNotGoodDump;
  }
  return report.gameDisks > 0 ? Verdict::kNotInLists : sectors;
}

void Finish(const RunSettings& settings, const RunObserver& observer, DiskReport& report) {
  if (report.opened && settings.extraction.output != nullptr) {
    report.folder = settings.extraction.output->Folder();
  }
  if (report.failure != FailureKind::kNone && report.gameDisks > 0) {
    report.reasons.push_back(ReasonFor(ReasonKind::kReadFailed, 0));
  }
  report.outcome = OutcomeOf(report, settings);
  report.sectorVerdict = VerdictOf(report);
  report.verdict = report.sectorVerdict;
  if (settings.lists != nullptr) {
    if (report.opened && report.failure == FailureKind::kNone) MatchLists(*settings.lists, report);
    report.verdict = ListVerdictOf(report);
  }
  if (observer.finished != nullptr) observer.finished(observer.context, report);
}

void Count(Verdict verdict, RunTotals& totals) {
  switch (verdict) {
    case Verdict::kGoodDump:
      ++totals.goodDumps;
      return;
    case Verdict::kNotGoodDump:
      ++totals.notGoodDumps;
      return;
    case Verdict::kNoGameDisk:
      ++totals.noGameDisk;
      return;
    case Verdict::kNoDiskImage:
      ++totals.noDiskImage;
      return;
    case Verdict::kNotRead:
      ++totals.notRead;
      return;
    case Verdict::kNotInLists:
      ++totals.notInLists;
      return;
  }
}

}  // namespace

bool IsGoodDump(const DiskReport& disk) {
  return disk.failure == FailureKind::kNone && disk.gameDisks > 0 &&
         disk.filesComplete == disk.filesListed && disk.filesMarked == 0 && !disk.anyCutShort;
}

namespace {

// Reads the disk open in `reader`: its facts, and each image with the per-image action.
void ReadDisk(D88Reader& reader, const RunSettings& settings, const RunObserver& observer,
              const DiskPlace& place, DiskReport& report) {
  report.inputTruncated = reader.IsInputTruncated();
  report.fileSize = reader.GetFileSize();
  report.imagesPastLimit = reader.HasImagesPastLimit();
  report.images = reader.GetImageCount();

  const Extraction& extraction = settings.extraction;
  if (extraction.output != nullptr) {
    extraction.output->StartDisk(report.path, reader.GetFileIdentity(), place);
  }
  int32_t musicCounter = 0;
  if (settings.fileFacts) TakeFileFacts(reader, settings.sha1, report);
  if (reader.HasReadFailed()) {
    report.failure = reader.GetFailure();
    report.error = reader.GetError();
    report.filesClean = false;
  }
  for (int32_t i = 0; i < report.images && report.failure == FailureKind::kNone; ++i) {
    SelectImage(reader, i, image);
    image.crcKnown = settings.fileFacts && image.selected && report.fileCrcKnown;
    image.crc32 = imageCrcs[i];
    image.sha1Known = image.crcKnown && report.fileSha1Known;
    if (image.sha1Known) std::memcpy(image.sha1, imageSha1s[i], sizeof image.sha1);
    RecognizeAndExtract(reader, musicCounter, extraction, image);
    // Nothing read past a failed read can be trusted: the disk ends there.
    if (reader.HasReadFailed()) {
      report.failure = reader.GetFailure();
      report.error = reader.GetError();
      report.filesClean = false;
    }
    Tally(image, report);
    if (extraction.output != nullptr) report.folder = extraction.output->Folder();
    if (observer.image != nullptr) observer.image(observer.context, report, image);
    if (report.failure != FailureKind::kNone) break;
  }
  if (report.failure != FailureKind::kNone) (void)reader.Open(nullptr);
  Finish(settings, observer, report);
}

// A file that is a disk image by its content: D88 images, or a raw 2D image. A file shorter
// than an image header is none: found in an archive or a folder, it is one of the other files.
bool HoldsDiskImage(const D88Reader& reader) {
  const FileKind kind = reader.GetFileKind();
  return kind == FileKind::kRaw2D || (kind == FileKind::kD88 && reader.GetImageCount() > 0);
}

// One file the run reads: a path given, or a file found in a folder given.
struct RunFile {
  std::string path;
  std::string mirror;     // the folders between the folder given and the file, '/' after each
  int32_t folder = -1;    // the folder given it was found in (its source), or -1
  bool unlisted = false;  // a folder beneath it that could not be listed: `error` says why
  std::string error;
};

struct Listed {
  std::string name;
  platform::EntryKind kind;
};

void Collect(void* context, const char* name, platform::EntryKind kind) {
  static_cast<std::vector<Listed>*>(context)->push_back(Listed{name, kind});
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || platform::IsPathSeparator(folder.back())) return folder + name;
  return folder + platform::PathSeparator() + name;
}

// Every file beneath `root`, in name order, each folder walked where its name stands; a link is
// counted and never followed, and what is neither file nor folder counts among the others. The
// walk keeps its own stack: a tree of any depth costs no call stack.
void WalkFolder(const std::string& root, int32_t folder, std::vector<RunFile>& files,
                SourceReport& source) {
  struct Pending {
    std::string path;
    std::string mirror;
    bool isFolder;
  };
  std::vector<Pending> pending{Pending{root, "", true}};
  std::vector<Listed> entries;
  while (!pending.empty()) {
    const Pending item = pending.back();
    pending.pop_back();
    RunFile file;
    file.path = item.path;
    file.mirror = item.mirror;
    file.folder = folder;
    if (!item.isFolder) {
      files.push_back(file);
      continue;
    }
    entries.clear();
    platform::SystemError error;
    if (!platform::ListFolder(item.path.c_str(), Collect, &entries, error)) {
      file.unlisted = true;
      file.error = error.text;
      files.push_back(file);
      continue;
    }
    // Last name first onto the stack, so the first comes off first.
    std::sort(entries.begin(), entries.end(),
              [](const Listed& a, const Listed& b) { return a.name > b.name; });
    for (const Listed& entry : entries) {
      const std::string path = Joined(item.path, entry.name);
      if (entry.kind == platform::EntryKind::kFile) {
        pending.push_back(Pending{path, item.mirror, false});
      } else if (entry.kind == platform::EntryKind::kFolder) {
        pending.push_back(Pending{path, item.mirror + entry.name + "/", true});
      } else if (entry.kind == platform::EntryKind::kLink) {
        ++source.links;
      } else {
        ++source.others;
      }
    }
  }
}

// The run as it goes: where each finished disk is counted.
struct Run {
  D88Reader& reader;
  const RunSettings& settings;
  const RunObserver& observer;
  RunTotals& totals;
  int32_t number = 0;
  bool counted = false;  // the disks of the run's one archive were counted before it was read
};

void Counted(Run& run, const DiskReport& report) {
  ++run.totals.disks;
  ++run.number;
  Count(report.verdict, run.totals);
  run.totals.allClean &= report.filesClean;
}

// A disk that could not be opened or read as a whole: finished as it stands.
void FinishUnread(Run& run, DiskReport& report) {
  report.filesClean = false;
  Finish(run.settings, run.observer, report);
  Counted(run, report);
}

// One reader of archives for the run, made at the first archive: it is large (see
// ArchiveReader), and a run of plain disks never touches its pages.
archive::ArchiveReader& Archives() {
  static const std::unique_ptr<archive::ArchiveReader> reader =
      std::make_unique<archive::ArchiveReader>();
  return *reader;
}
std::string memberPath;

// What an archive's walk met.
struct Walked {
  SourceReport source;
  int32_t members = 0;  // every member but folders
  bool failed = false;  // the archive could not be read on: `failure` says why
  archive::Result failure;
};

// Why a member's bytes could not be taken out, as a disk's failure.
FailureKind MemberFailure(const archive::Result& result) {
  switch (result.outcome) {
    case archive::Outcome::kWritten:
    case archive::Outcome::kFolder:
      return FailureKind::kNone;
    case archive::Outcome::kDamaged:
      return FailureKind::kDamagedArchive;
    case archive::Outcome::kEncrypted:
      return FailureKind::kEncryptedMember;
    case archive::Outcome::kUnsupported:
      return FailureKind::kUnreadMethod;
    case archive::Outcome::kTooLarge:
      return FailureKind::kMemberTooLarge;
    case archive::Outcome::kReadError:
      return FailureKind::kCannotRead;
    case archive::Outcome::kWriteError:
      return FailureKind::kCannotBuffer;
  }
  return FailureKind::kDamagedArchive;
}

// The current member of the archive at `path` (the file `from`): its bytes go to a fresh
// anonymous copy, at most as far as a reader can reach, which the reader then opens as any
// disk. A member that is a disk image is a disk of the run (unless `counting`, which only
// counts); one that cannot be taken out is named with why. False when the archive cannot be
// read on.
bool RunMember(Run& run, const char* path, const platform::FileIdentity& from,
               const DiskPlace& place, bool counting, Walked& walked) {
  const archive::Member& member = Archives().Current();
  // A member with no name (a gzip stream on standard input that stores none) still needs one
  // for its lines and its folder.
  const char* name = member.name;
  if (name[0] == '\0') name = IsStandardInput(path) ? "stdin" : "unnamed";
  memberPath = path;
  memberPath += '/';
  memberPath += name;
  disk = DiskReport{};
  disk.path = memberPath.c_str();
  disk.archive = path;
  disk.member = name;
  disk.number = run.number;
  std::FILE* copy = platform::CreateAnonymousFile(disk.error);
  archive::Result result;
  if (copy == nullptr) {
    disk.failure = FailureKind::kCannotBuffer;
  } else {
    result = Archives().Extract(copy, kReachableBytes);
    disk.failure = MemberFailure(result);
  }
  if (disk.failure != FailureKind::kNone) {
    if (copy != nullptr) (void)std::fclose(copy);
    const bool readOn = result.outcome != archive::Outcome::kReadError;
    if (!readOn) {
      walked.failed = true;
      walked.failure = result;
      return false;
    }
    if (result.outcome == archive::Outcome::kWriteError) disk.error = result.error;
    disk.damage = result.damage;
    (void)std::snprintf(disk.method, sizeof disk.method, "%s", member.method);
    ++walked.source.disks;
    if (!counting) FinishUnread(run, disk);
    return true;
  }
  if (!run.reader.OpenCopy(copy, from)) {
    disk.failure = run.reader.GetFailure();
    disk.error = run.reader.GetError();
    ++walked.source.disks;
    if (!counting) FinishUnread(run, disk);
    return true;
  }
  // Another archive inside is left alone: it counts among the other members, as any member
  // that holds no image does.
  if (!HoldsDiskImage(run.reader)) {
    (void)run.reader.Open(nullptr);
    ++walked.source.others;
    return true;
  }
  ++walked.source.disks;
  if (counting) {
    (void)run.reader.Open(nullptr);
    return true;
  }
  disk.opened = true;
  ReadDisk(run.reader, run.settings, run.observer, place, disk);
  Counted(run, disk);
  return true;
}

// Walks the archive the reader holds open (`path`, in `format`): every member in turn.
Walked WalkArchive(Run& run, const char* path, ForeignFormat format, const DiskPlace& place,
                   bool counting) {
  Walked walked;
  walked.source.path = path;
  walked.source.format = format;
  const platform::FileIdentity from = run.reader.GetFileIdentity();
  bool owned = false;
  std::FILE* stream = run.reader.TakeStream(owned);
  if (stream == nullptr) {
    walked.failed = true;
    walked.failure.outcome = archive::Outcome::kReadError;
    platform::DescribeErrno(EIO, walked.failure.error);
    return walked;
  }
  archive::Step step = Archives().Open(stream, archive::ArchiveFormatOf(format),
                                       IsStandardInput(path) ? nullptr : path);
  if (step == archive::Step::kMember) step = Archives().Next();
  while (step == archive::Step::kMember) {
    if (!Archives().Current().folder) {
      ++walked.members;
      if (!RunMember(run, path, from, place, counting, walked)) break;
    }
    step = Archives().Next();
  }
  if (step == archive::Step::kFailed) {
    walked.failed = true;
    walked.failure = Archives().Failure();
  }
  Archives().Close();
  if (owned) (void)std::fclose(stream);
  return walked;
}

// A file of the run: a disk, or an archive of disks, or (found in a folder) another file,
// which is only counted.
void RunPath(Run& run, const RunFile& file, SourceReport* folder) {
  static DiskReport whole;
  whole = DiskReport{};
  whole.path = file.path.c_str();
  whole.number = run.number;
  if (file.unlisted) {
    whole.failure = FailureKind::kCannotOpen;
    (void)std::snprintf(whole.error.text, sizeof whole.error.text, "%s", file.error.c_str());
    FinishUnread(run, whole);
    return;
  }
  DiskPlace place;
  place.mirror = file.mirror.c_str();
  DiskInput input;
  input.path = whole.path;
  if (OpenDisk(run.reader, input, run.settings, whole, true)) {
    if (folder != nullptr && !HoldsDiskImage(run.reader)) {
      (void)run.reader.Open(nullptr);
      ++folder->others;
      return;
    }
    whole.opened = true;
    disk = whole;
    ReadDisk(run.reader, run.settings, run.observer, place, disk);
    Counted(run, disk);
    return;
  }
  const bool isArchive = whole.failure == FailureKind::kNotD88 &&
                         archive::ArchiveFormatOf(whole.foreign) != archive::ArchiveFormat::kNone;
  if (!isArchive) {
    // In a folder, a file that is no disk image is one of the other files.
    if (folder != nullptr && whole.failure == FailureKind::kNotD88) {
      ++folder->others;
      return;
    }
    FinishUnread(run, whole);
    return;
  }
  place.beside = whole.path;
  // Standard input and a pipe cannot be read twice to count their disks first: an archive
  // there gives each of its disks a folder of its own, named after the member.
  OutputSink* output = run.settings.extraction.output;
  if (!run.counted && output != nullptr && run.settings.extraction.action == Action::kCut) {
    output->ExpectSeveralDisks();
  }
  const Walked walked = WalkArchive(run, whole.path, whole.foreign, place, false);
  if (walked.failed) {
    whole.failure = walked.failure.outcome == archive::Outcome::kReadError
                        ? FailureKind::kCannotRead
                        : FailureKind::kDamagedArchive;
    whole.damage = walked.failure.damage;
    whole.error = walked.failure.error;
    FinishUnread(run, whole);
  } else if (walked.source.disks == 0) {
    if (folder != nullptr) {
      ++folder->others;
      return;
    }
    whole.archiveWalked = true;
    whole.archiveMembers = walked.members;
    FinishUnread(run, whole);
  }
  if (walked.source.disks > 0 && run.observer.source != nullptr) {
    run.observer.source(run.observer.context, walked.source);
  }
}

// The disk images in the one archive a cut is given, read only to be counted: an archive of
// one disk writes into the output folder itself, as one disk does.
int32_t DisksInArchive(Run& run, const char* path) {
  // A pipe would be read up here: only a file that can be read again is counted.
  platform::SystemError error;
  std::FILE* file = platform::OpenForReading(path, error);
  if (file == nullptr) return 1;
  const bool again = platform::KindOfStream(file) == platform::StreamKind::kSeekable;
  (void)std::fclose(file);
  if (!again) return 1;
  run.counted = true;
  DiskReport probe;
  DiskInput input;
  input.path = path;
  if (OpenDisk(run.reader, input, run.settings, probe, true) ||
      probe.failure != FailureKind::kNotD88 ||
      archive::ArchiveFormatOf(probe.foreign) == archive::ArchiveFormat::kNone) {
    (void)run.reader.Open(nullptr);
    return 1;
  }
  return WalkArchive(run, path, probe.foreign, DiskPlace{}, true).source.disks;
}

}  // namespace

void RunDisk(D88Reader& reader, const DiskInput& input, int32_t number, const RunSettings& settings,
             const RunObserver& observer, DiskReport& report) {
  report = DiskReport{};
  report.path = input.path != nullptr ? input.path : "";
  report.number = number;
  if (!OpenDisk(reader, input, settings, report)) {
    report.filesClean = false;
    Finish(settings, observer, report);
    return;
  }
  report.opened = true;
  ReadDisk(reader, settings, observer, DiskPlace{}, report);
}

namespace {

// Every file of the run, in order: each path given, each folder given walked.
void GatherFiles(const char* const* paths, int32_t count, std::vector<RunFile>& files,
                 std::vector<SourceReport>& folders) {
  for (int32_t i = 0; i < count; ++i) {
    if (!IsStandardInput(paths[i]) && platform::IsFolder(paths[i])) {
      SourceReport folder;
      folder.path = paths[i];
      folder.folder = true;
      folders.push_back(folder);
      WalkFolder(paths[i], static_cast<int32_t>(folders.size()) - 1, files, folders.back());
    } else {
      RunFile file;
      file.path = paths[i];
      files.push_back(file);
    }
  }
}

// No disk's output may replace a file the run reads, before or after it.
void KeepRunFiles(const std::vector<RunFile>& files, OutputSink& output) {
  for (const RunFile& file : files) {
    const char* path = file.path.c_str();
    output.KeepRunDisk(IsStandardInput(path) ? platform::IdentifyStream(platform::StandardInput())
                                             : platform::IdentifyPath(path));
  }
}

// A folder given that holds no disk image is a disk of its own, as an archive of none is.
void FinishEmptyFolders(Run& run, const std::vector<SourceReport>& folders) {
  for (const SourceReport& folder : folders) {
    if (folder.disks > 0) continue;
    disk = DiskReport{};
    disk.path = folder.path;
    disk.number = run.number;
    disk.failure = FailureKind::kNotD88;
    disk.folderWalked = true;
    disk.archiveMembers = folder.others;
    FinishUnread(run, disk);
  }
}

}  // namespace

RunTotals RunDisks(D88Reader& reader, const char* const* paths, int32_t count,
                   const RunSettings& settings, const RunObserver& observer) {
  RunTotals totals;
  totals.listsGiven = settings.lists != nullptr;
  // The folders are walked first: what a cut writes is never walked.
  std::vector<RunFile> files;
  std::vector<SourceReport> folders;
  GatherFiles(paths, count, files, folders);
  OutputSink* output = settings.extraction.output;
  const bool cutting = output != nullptr && settings.extraction.action == Action::kCut;
  if (cutting) KeepRunFiles(files, *output);
  Run run{reader, settings, observer, totals};
  if (cutting && !folders.empty()) output->ExpectSeveralDisks();
  // A cut of one archive of several disks gives each its own folder. (Standard input is read
  // once, and cannot be counted first: see RunPath.)
  const bool oneFile = count == 1 && folders.empty() && !IsStandardInput(paths[0]);
  if (cutting && oneFile && DisksInArchive(run, paths[0]) > 1) output->ExpectSeveralDisks();
  for (size_t i = 0; i < files.size(); ++i) {
    const int32_t folder = files[i].folder;
    SourceReport* source = folder >= 0 ? &folders[static_cast<size_t>(folder)] : nullptr;
    const int32_t before = totals.disks;
    RunPath(run, files[i], source);
    if (source == nullptr) continue;
    source->disks += totals.disks - before;
    const bool last = i + 1 == files.size() || files[i + 1].folder != folder;
    if (last && source->disks > 0 && observer.source != nullptr) {
      observer.source(observer.context, *source);
    }
  }
  FinishEmptyFolders(run, folders);
  // The last disk's file is closed: nothing is held open past the run.
  (void)reader.Open(nullptr);
  return totals;
}

}  // namespace d88music
