// The run's loop: the files of the run gathered (the folders walked first, so that what a cut
// writes is never walked), each opened as a disk or walked as an archive of disks, and each
// folder and archive told once its last disk is finished.
#include "run/disk_run.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "run/archive_walk.h"
#include "run/disk_read.h"
#include "run/folder_walk.h"
#include "run/run_state.h"

namespace d88music {

namespace {

// What a file that is no disk image opens as.
enum class ArchiveUse {
  kClose,  // closed: it is only what it is
  kKeep,   // an archive the run reads stays open in the reader, for its stream to be taken
};

bool IsArchive(ForeignFormat format) { return archive::ReadsArchive(format); }

bool OpenInput(RunState& run, const DiskInput& input, DiskReport& disk) {
  D88Reader& reader = run.reader;
  if (input.bytes != nullptr) return reader.OpenMemory(input.bytes, input.length);
  if (!IsStandardInput(input.path)) return reader.Open(input.path);
  if (!run.settings.inputClosed) return reader.OpenStandardInput();
  reader.Close();
  disk.failure = FailureOf(FailureKind::kNoStandardInput, Doing::kOpening);
  platform::DescribeErrno(EBADF, disk.failure.error);
  return false;
}

// What becomes of the bytes of a file refused as no disk image.
enum class RefusedBytes {
  kLeft,    // left unread
  kHashed,  // hashed first, for the disk's line
};

// Opens the disk; the failure and its reason go into `disk`.
bool OpenDisk(RunState& run, const DiskInput& input, ArchiveUse use, RefusedBytes refused,
              DiskReport& disk) {
  D88Reader& reader = run.reader;
  if (!OpenInput(run, input, disk)) {
    if (disk.failure.kind == FailureKind::kNoStandardInput) return false;
    disk.failure = reader.GetFailure();
    // A stream that could not be buffered: how far its copy got.
    disk.fileSize = reader.GetFileSize();
    return false;
  }
  const FileKind kind = reader.GetFileKind();
  if (kind != FileKind::kForeign && kind != FileKind::kNotD88) return true;
  disk.failure = FailureOf(FailureKind::kNotD88, Doing::kOpening);
  disk.foreign = reader.GetForeignFormat();
  disk.fileSize = reader.GetFileSize();
  const bool walked = use == ArchiveUse::kKeep && IsArchive(disk.foreign);
  if (walked) return false;
  if (refused == RefusedBytes::kHashed)
    run.facts.TakeWhole(reader, run.settings.sha1, run.settings.md5, disk);
  reader.Close();
  return false;
}

// The archive the file given is, walked for its disks; an archive of none is a disk of its
// own (or, in a folder, one of its other files).
void RunArchive(RunState& run, const DiskPlace& place, SourceReport* folder) {
  DiskReport& file = run.file;
  // Standard input and a pipe cannot be read twice to count their disks first: an archive
  // there gives each of its disks a folder of its own, named after the member.
  if (!run.counted && Cutting(run)) OutputOf(run)->ExpectSeveralDisks();
  const Walked walked = WalkArchive(run, file.path, file.foreign, place, MemberUse::kRead);
  if (Failed(walked.failure)) {
    file.failure.kind = walked.failure.kind == FailureKind::kCannotRead
                            ? FailureKind::kCannotRead
                            : FailureKind::kDamagedArchive;
    file.failure.doing = Doing::kWalking;
    file.failure.error = walked.failure.error;
    file.damage = walked.damage;
    FinishUnread(run, file);
  } else if (walked.source.disks == 0) {
    if (folder != nullptr) {
      ++folder->others;
      return;
    }
    file.source = DiskSource::kArchive;
    file.otherFiles = walked.members;
    FinishUnread(run, file);
  }
  if (walked.source.disks > 0) run.observer.Source(walked.source);
}

// A file of the run: a disk, or an archive of disks, or (found in a folder) another file,
// which is only counted.
void RunFileOf(RunState& run, const RunFile& given, SourceReport* folder) {
  DiskReport& file = run.file;
  file = DiskReport{};
  file.path = given.input.path;
  file.number = run.number;
  if (given.unlisted) {
    file.failure = FailureOf(FailureKind::kCannotOpen, Doing::kOpening);
    (void)std::snprintf(file.failure.error.text, sizeof file.failure.error.text, "%s",
                        given.error.c_str());
    FinishUnread(run, file);
    return;
  }
  DiskPlace place;
  place.mirror = given.mirror.c_str();
  // Bytes held in memory have no stream to walk: an archive there is only what it is.
  const bool inMemory = given.input.bytes != nullptr;
  // A listing's line of a file refused gives its bytes; one found in a folder is only counted.
  const RefusedBytes refused =
      run.settings.fileFacts && folder == nullptr ? RefusedBytes::kHashed : RefusedBytes::kLeft;
  const ArchiveUse use = inMemory ? ArchiveUse::kClose : ArchiveUse::kKeep;
  if (OpenDisk(run, given.input, use, refused, file)) {
    if (folder != nullptr && !HoldsDiskImage(run.reader)) {
      run.reader.Close();
      ++folder->others;
      return;
    }
    ReadOpenDisk(run, place, file);
    return;
  }
  if (!inMemory && file.failure.kind == FailureKind::kNotD88 && IsArchive(file.foreign)) {
    place.beside = file.path;
    RunArchive(run, place, folder);
    return;
  }
  // In a folder, a file that is no disk image is one of the other files.
  if (folder != nullptr && file.failure.kind == FailureKind::kNotD88) {
    ++folder->others;
    return;
  }
  FinishUnread(run, file);
}

// The disk images in the one archive a cut is given, read only to be counted: an archive of
// one disk writes into the output folder itself, as one disk does.
int32_t DisksInArchive(RunState& run, const DiskInput& input) {
  // A pipe would be read up here: only a file that can be read again is counted.
  platform::SystemError error;
  std::FILE* stream = platform::OpenForReading(input.path, error);
  if (stream == nullptr) return 1;
  const bool again = platform::KindOfStream(stream) == platform::StreamKind::kSeekable;
  (void)std::fclose(stream);
  if (!again) return 1;
  run.counted = true;
  DiskReport probe;
  if (OpenDisk(run, input, ArchiveUse::kKeep, RefusedBytes::kLeft, probe) ||
      probe.failure.kind != FailureKind::kNotD88 || !IsArchive(probe.foreign)) {
    run.reader.Close();
    return 1;
  }
  return WalkArchive(run, input.path, probe.foreign, DiskPlace{}, MemberUse::kCount).source.disks;
}

// No disk's output may replace a file the run reads, before or after it.
void KeepRunFiles(const std::vector<RunFile>& files, OutputSink& output) {
  for (const RunFile& file : files) {
    if (file.input.bytes != nullptr) continue;
    const char* path = file.input.path;
    output.KeepRunDisk(IsStandardInput(path) ? platform::IdentifyStream(platform::StandardInput())
                                             : platform::IdentifyPath(path));
  }
}

// A folder given that holds no disk image is a disk of its own, as an archive of none is.
void FinishEmptyFolders(RunState& run, const std::vector<SourceReport>& folders) {
  for (const SourceReport& folder : folders) {
    if (folder.disks > 0) continue;
    DiskReport& disk = run.file;
    disk = DiskReport{};
    disk.path = folder.path;
    disk.source = DiskSource::kFolder;
    disk.number = run.number;
    disk.failure = FailureOf(FailureKind::kNoDiskInFolder, Doing::kOpening);
    disk.otherFiles = folder.others;
    FinishUnread(run, disk);
  }
}

// Before the first disk: what a cut must know of the whole run.
void PrepareCut(RunState& run, const DiskInput* disks, int32_t count,
                const std::vector<RunFile>& files, bool anyFolder) {
  if (!Cutting(run)) return;
  KeepRunFiles(files, *OutputOf(run));
  if (anyFolder) OutputOf(run)->ExpectSeveralDisks();
  // A cut of one archive of several disks gives each its own folder. (Standard input is read
  // once, and cannot be counted first: see RunArchive.)
  const bool oneFile =
      count == 1 && !anyFolder && disks[0].bytes == nullptr && !IsStandardInput(disks[0].path);
  if (oneFile && DisksInArchive(run, disks[0]) > 1) OutputOf(run)->ExpectSeveralDisks();
}

// Each file in turn; a folder's source is told after its last file.
void RunFiles(RunState& run, const std::vector<RunFile>& files,
              std::vector<SourceReport>& folders) {
  for (size_t i = 0; i < files.size(); ++i) {
    const int32_t folder = files[i].folder;
    SourceReport* source = folder >= 0 ? &folders[static_cast<size_t>(folder)] : nullptr;
    const int32_t before = run.totals.disks;
    RunFileOf(run, files[i], source);
    if (source == nullptr) continue;
    source->disks += run.totals.disks - before;
    const bool last = i + 1 == files.size() || files[i + 1].folder != folder;
    if (last && source->disks > 0) run.observer.Source(*source);
  }
}

}  // namespace

RunTotals RunDisks(D88Reader& reader, const DiskInput* disks, int32_t count,
                   const RunSettings& settings, RunObserver& observer) {
  // Large (the image and its files' reports, the hashes by image): one for the run.
  const std::unique_ptr<RunState> run(new RunState{reader, settings, observer});
  run->totals.listsGiven = settings.lists != nullptr;
  if (settings.lists != nullptr)
    run->totals.matched.assign(settings.lists->entries().size(), false);
  std::vector<RunFile> files;
  std::vector<SourceReport> folders;
  GatherFiles(disks, count, files, folders);
  PrepareCut(*run, disks, count, files, !folders.empty());
  RunFiles(*run, files, folders);
  FinishEmptyFolders(*run, folders);
  // The last disk's file is closed: nothing is held open past the run.
  reader.Close();
  return run->totals;
}

}  // namespace d88music
