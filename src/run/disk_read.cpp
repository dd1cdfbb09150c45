// Reading a disk open in the reader image by image, and finishing each disk of the run: its
// folder, outcome, verdicts and matches, the observer told and the totals counted.
#include "run/disk_read.h"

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
  if (Failed(disk.failure) && disk.gameDisks > 0) AddReadFailedReason(disk);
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

bool HoldsDiskImage(const D88Reader& reader) {
  const FileKind kind = reader.GetFileKind();
  return kind == FileKind::kRaw2D || (kind == FileKind::kD88 && reader.GetImageCount() > 0);
}

void ReadOpenDisk(RunState& run, const DiskPlace& place, DiskReport& disk) {
  D88Reader& reader = run.reader;
  disk.opened = true;
  disk.inputTruncated = reader.IsInputTruncated();
  disk.fileSize = reader.GetFileSize();
  disk.imagesPastLimit = reader.HasImagesPastLimit();
  disk.images = reader.GetImageCount();
  if (OutputOf(run) != nullptr) {
    OutputOf(run)->StartDisk(disk.path, reader.GetFileIdentity(), place);
  }
  if (run.settings.fileFacts) run.facts.Take(reader, run.settings.sha1, disk);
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
