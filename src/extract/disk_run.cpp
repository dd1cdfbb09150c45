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

// The CRC-32 of the image's bytes as the file holds them: a size field past the end of the
// file stops at the end, a negative one takes nothing.
void ImageCrc32(D88Reader& reader, ImageReport& report) {
  // Small: the file's window already holds the bytes, and a large copy would cost memory.
  static unsigned char chunk[4096];
  const int64_t end = report.offset + static_cast<int64_t>(report.size);
  const int64_t last = end < reader.GetFileSize() ? end : reader.GetFileSize();
  uLong crc = crc32(0L, Z_NULL, 0);
  for (int64_t at = report.offset; at < last;) {
    const int32_t want = last - at < static_cast<int64_t>(sizeof chunk)
                             ? static_cast<int32_t>(last - at)
                             : static_cast<int32_t>(sizeof chunk);
    const int32_t got = reader.ReadFileBytes(at, chunk, want);
    if (got <= 0) break;
    crc = crc32(crc, chunk, static_cast<uInt>(got));
    at += got;
  }
  report.crc32 = static_cast<uint32_t>(crc);
  report.crcKnown = !reader.HasReadFailed();
}

void Tally(const ImageReport& image, DiskReport& disk) {
  if (IsCutShort(image)) disk.anyCutShort = true;
  if (!image.gameDisk) return;
  ++disk.gameDisks;
  for (int32_t k = 0; k < image.fileCount; ++k) {
    const FileReport& file = image.files[k];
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

void Finish(const RunSettings& settings, const RunObserver& observer, DiskReport& report) {
  if (report.opened && settings.extraction.output != nullptr) {
    report.folder = settings.extraction.output->Folder();
  }
  report.outcome = OutcomeOf(report, settings);
  if (observer.finished != nullptr) observer.finished(observer.context, report);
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
  for (int32_t i = 0; i < report.images; ++i) {
    SelectImage(reader, i, image);
    image.crcKnown = false;
    if (settings.imageCrc32 && image.selected) ImageCrc32(reader, image);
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
  KeepRunDisks(paths, count, settings);
  for (int32_t i = 0; i < count; ++i) {
    DiskInput input;
    input.path = paths[i];
    RunDisk(reader, input, i, settings, observer, disk);
    ++totals.disks;
    if (disk.failure != DiskFailure::kNone) ++totals.notRead;
    if (IsGoodDump(disk)) ++totals.goodDumps;
    totals.allClean &= disk.filesClean;
  }
  // The last disk's file is closed: nothing is held open past the run.
  (void)reader.Open(nullptr);
  return totals;
}

}  // namespace d88music
