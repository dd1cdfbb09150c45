// The run over disks and images: open a disk, select each image in turn, take its header's
// facts, recognise and cut (or list), and tally what came of it.
#include "extract/disk_run.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace d88music {

namespace {

// What the per-image action found in the image being looked at, and the disk being read.
ImageReport image;
DiskReport disk;

// Opens the disk; the failure and its reason go into `report`.
bool OpenDisk(D88Reader& reader, const DiskInput& input, const RunSettings& settings,
              DiskReport& report) {
  bool opened = false;
  if (input.bytes != nullptr) {
    opened = reader.OpenMemory(input.bytes, input.length);
  } else if (input.path != nullptr && IsStandardInput(input.path)) {
    if (settings.inputClosed) {
      (void)reader.Open(nullptr);
      report.failure = DiskFailure::kNoStandardInput;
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
    report.failure = DiskFailure::kNotD88;
    report.foreign = reader.GetForeignFormat();
    (void)reader.Open(nullptr);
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
      case DiskFailure::kNone:
        break;
      case DiskFailure::kCannotRead:
      case DiskFailure::kTooCostly:
        return DiskOutcome::kCannotRead;
      case DiskFailure::kNotD88:
        return DiskOutcome::kNotDiskImage;
      case DiskFailure::kCannotOpen:
      case DiskFailure::kCannotBuffer:
      case DiskFailure::kNoStandardInput:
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
  if (disk.failure == DiskFailure::kNotD88 || HoldsNoImage(disk)) return Verdict::kNoDiskImage;
  // A read that failed after a game disk was found speaks against that dump; before, nothing
  // of the disk is known.
  if (disk.failure != DiskFailure::kNone && disk.gameDisks == 0) return Verdict::kNotRead;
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
  if (report.failure != DiskFailure::kNone && report.gameDisks > 0) {
    report.reasons.push_back(ReasonFor(ReasonKind::kReadFailed, 0));
  }
  report.outcome = OutcomeOf(report, settings);
  report.sectorVerdict = VerdictOf(report);
  report.verdict = report.sectorVerdict;
  if (settings.lists != nullptr) {
    if (report.opened && report.failure == DiskFailure::kNone) MatchLists(*settings.lists, report);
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

// Every file the run's disks are read from, so that no disk's output replaces a disk read later:
// each is named before the first is read.
void KeepRunDisks(const char* const* paths, int32_t count, const RunSettings& settings) {
  OutputSink* output = settings.extraction.output;
  if (output == nullptr || settings.extraction.action != Action::kCut) return;
  for (int32_t i = 0; i < count; ++i) {
    output->KeepRunDisk(IsStandardInput(paths[i])
                            ? platform::IdentifyStream(platform::StandardInput())
                            : platform::IdentifyPath(paths[i]));
  }
}

}  // namespace

bool IsGoodDump(const DiskReport& disk) {
  return disk.failure == DiskFailure::kNone && disk.gameDisks > 0 &&
         disk.filesComplete == disk.filesListed && disk.filesMarked == 0 && !disk.anyCutShort;
}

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
  report.inputTruncated = reader.IsInputTruncated();
  report.fileSize = reader.GetFileSize();
  report.imagesPastLimit = reader.HasImagesPastLimit();
  report.images = reader.GetImageCount();
  report.opened = true;

  const Extraction& extraction = settings.extraction;
  if (extraction.output != nullptr) {
    extraction.output->StartDisk(report.path, reader.GetFileIdentity());
  }
  int32_t musicCounter = 0;
  if (settings.fileFacts) TakeFileFacts(reader, settings.sha1, report);
  if (reader.HasReadFailed()) {
    report.failure = reader.GetFailure();
    report.error = reader.GetError();
    report.filesClean = false;
  }
  for (int32_t i = 0; i < report.images && report.failure == DiskFailure::kNone; ++i) {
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
    if (report.failure != DiskFailure::kNone) break;
  }
  if (report.failure != DiskFailure::kNone) (void)reader.Open(nullptr);
  Finish(settings, observer, report);
}

RunTotals RunDisks(D88Reader& reader, const char* const* paths, int32_t count,
                   const RunSettings& settings, const RunObserver& observer) {
  RunTotals totals;
  totals.listsGiven = settings.lists != nullptr;
  KeepRunDisks(paths, count, settings);
  for (int32_t i = 0; i < count; ++i) {
    DiskInput input;
    input.path = paths[i];
    RunDisk(reader, input, i, settings, observer, disk);
    ++totals.disks;
    Count(disk.verdict, totals);
    totals.allClean &= disk.filesClean;
  }
  // The last disk's file is closed: nothing is held open past the run.
  (void)reader.Open(nullptr);
  return totals;
}

}  // namespace d88music
