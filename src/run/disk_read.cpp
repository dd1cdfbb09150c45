// Reading a disk open in the reader image by image, and finishing each disk of the run: its
// folder, outcome, verdicts and matches, the observer told and the totals counted.
#include "run/disk_read.h"

#include <algorithm>
#include <cstdint>

#include "run/verdict.h"

namespace d88music {

namespace {

// Nothing read past a failed read can be trusted: the disk ends there.
void TakeReadFailure(const D88Reader& reader, DiskReport& disk) {
  if (!reader.HasReadFailed()) return;
  disk.failure = reader.GetFailure();
  disk.filesClean = false;
}

void Finish(RunState& run, DiskReport& disk) {
  const RunSettings& settings = run.settings;
  if (disk.opened && OutputOf(run) != nullptr) disk.folder = OutputOf(run)->Folder();
  AddWholeFileReasons(disk);
  if (Failed(disk.failure) && disk.gameDisks > 0) AddReadFailedReason(disk);
  // A file with no byte of an image is no disk a cut could read: a failure, not a success.
  if (HoldsNoImage(disk)) disk.filesClean = false;
  disk.outcome = OutcomeOf(disk, settings.extraction.action);
  disk.sectorVerdict = SectorVerdictOf(disk);
  disk.verdict = disk.sectorVerdict;
  if (settings.lists != nullptr) {
    if (disk.opened && !Failed(disk.failure)) run.facts.Match(*settings.lists, disk);
    disk.verdict = ListVerdictOf(disk);
  }
  run.observer.Finished(disk);
  ++run.number;
  CountDisk(disk, run.totals);
  if (settings.lists != nullptr) CountMatches(disk, *settings.lists, run.totals);
}

// Image `index`: its header, its action, and what it adds to the disk.
void ReadImage(RunState& run, int32_t index, int32_t& musicCounter, DiskReport& disk) {
  ImageReport& image = run.image;
  ReadImageHeader(run.reader, index, image);
  run.facts.GiveImage(run.settings.fileFacts, disk, image);
  RecognizeAndExtract(run.reader, musicCounter, run.settings.extraction, image);
  TakeReadFailure(run.reader, disk);
  TallyImage(image, disk);
  if (OutputOf(run) != nullptr) disk.folder = OutputOf(run)->Folder();
  run.observer.Image(disk, image);
}

}  // namespace

bool HoldsOnlyZeros(D88Reader& reader) {
  // Only a first header whose size field is below a header's ends the scan at once.
  if (reader.GetFileKind() != FileKind::kD88 || reader.GetImageCount() != 1) return false;
  if (!reader.SelectImage(0) || reader.GetImageSize() >= kImageHeaderSize) return false;
  const int64_t size = reader.GetFileSize();
  for (int64_t at = 0; at < size;) {
    const unsigned char* bytes = nullptr;
    const int32_t got = reader.ViewFileBytes(
        at, static_cast<int32_t>(std::min<int64_t>(size - at, INT32_MAX)), bytes);
    if (got <= 0) return false;
    for (int32_t i = 0; i < got; ++i) {
      if (bytes[i] != 0) return false;
    }
    at += got;
  }
  return true;
}

bool HoldsDiskImage(D88Reader& reader) {
  const FileKind kind = reader.GetFileKind();
  if (kind == FileKind::kRaw2D) return true;
  return kind == FileKind::kD88 && reader.GetImageCount() > 0 && !HoldsOnlyZeros(reader);
}

void ReadOpenDisk(RunState& run, const DiskPlace& place, DiskReport& disk) {
  D88Reader& reader = run.reader;
  disk.opened = true;
  disk.inputTruncated = reader.IsInputTruncated();
  disk.fileSize = reader.GetFileSize();
  disk.imagesPastLimit = reader.HasImagesPastLimit();
  disk.images = reader.GetImageCount();
  disk.allZeros = HoldsOnlyZeros(reader);
  if (OutputOf(run) != nullptr) {
    OutputOf(run)->StartDisk(disk.path, reader.GetFileIdentity(), place);
  }
  if (run.settings.fileFacts) run.facts.Take(reader, run.settings.sha1, run.settings.md5, disk);
  TakeReadFailure(reader, disk);
  int32_t musicCounter = 0;
  for (int32_t i = 0; i < disk.images && !Failed(disk.failure); ++i) {
    ReadImage(run, i, musicCounter, disk);
  }
  if (Failed(disk.failure)) reader.Close();
  Finish(run, disk);
}

void FinishUnread(RunState& run, DiskReport& disk) {
  disk.filesClean = false;
  Finish(run, disk);
}

}  // namespace d88music
