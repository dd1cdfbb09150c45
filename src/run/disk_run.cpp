// The run's loop: each file given, and each file a folder given holds as its walk comes to it,
// opened as a disk or walked as an archive of disks, and each folder and archive told once its
// last disk is finished.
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

// One file of the run: a disk given, or what a walk came to (a file, or a folder it could not
// walk).
struct RunFile {
  DiskInput input;
  FolderWalk* walk = nullptr;  // the walk that found it, which opens it
  WalkStep step = WalkStep::kFile;
};

// The file a walk came to, opened relative to its folder; the failure, when it is not the file
// the walk listed or cannot be opened, goes into `disk`.
bool OpenWalked(RunState& run, FolderWalk& walk, DiskReport& disk) {
  std::FILE* stream = nullptr;
  const platform::Reached reached = walk.OpenFile(stream, disk.failure.error);
  if (reached == platform::Reached::kOpened) return run.reader.OpenStream(stream);
  run.reader.Close();
  const bool changed = reached == platform::Reached::kChanged;
  disk.failure =
      FailureOf(changed ? FailureKind::kChangedMidRun : FailureKind::kCannotOpen, Doing::kOpening);
  return false;
}

bool OpenInput(RunState& run, const RunFile& given, DiskReport& disk) {
  D88Reader& reader = run.reader;
  const DiskInput& input = given.input;
  if (given.walk != nullptr) return OpenWalked(run, *given.walk, disk);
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
bool OpenDisk(RunState& run, const RunFile& input, ArchiveUse use, RefusedBytes refused,
              DiskReport& disk) {
  D88Reader& reader = run.reader;
  if (!OpenInput(run, input, disk)) {
    // A failure the opening words itself.
    if (Failed(disk.failure)) return false;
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
  ArchivePlan plan = ArchivePlan::kAsGiven;
  if (Cutting(run)) plan = run.soleFile ? ArchivePlan::kByItsDisks : ArchivePlan::kOwnFolders;
  const Walked walked = WalkArchive(run, file.path, file.foreign, place, plan);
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

// A folder a walk could not enter or read: a disk that gives nothing, named by its path.
void FinishUnwalked(RunState& run, const RunFile& given) {
  DiskReport& file = run.file;
  if (given.step == WalkStep::kChanged) {
    file.failure = FailureOf(FailureKind::kChangedMidRun, Doing::kOpening);
  } else {
    file.failure = FailureOf(FailureKind::kCannotOpen, Doing::kOpening);
    file.failure.error = given.walk->Error();
  }
  FinishUnread(run, file);
}

// The file opened is one of the run's disks, or an archive of them: no later output replaces it.
void KeepWalked(RunState& run, const RunFile& given) {
  if (given.walk != nullptr && Cutting(run))
    OutputOf(run)->KeepRunDisk(run.reader.GetFileIdentity());
}

// A file of the run: a disk, or an archive of disks, or (found in a folder) another file,
// which is only counted.
void RunFileOf(RunState& run, const RunFile& given, SourceReport* folder) {
  DiskReport& file = run.file;
  file = DiskReport{};
  file.path = given.input.path;
  file.number = run.number;
  if (given.step != WalkStep::kFile) {
    FinishUnwalked(run, given);
    return;
  }
  DiskPlace place;
  if (given.walk != nullptr) {
    place.mirror = given.walk->Mirror();
    place.mirrored = given.walk;
  }
  // Bytes held in memory have no stream to walk: an archive there is only what it is.
  const bool inMemory = given.input.bytes != nullptr;
  // A listing's line of a file refused gives its bytes; one found in a folder is only counted.
  const RefusedBytes refused =
      run.settings.fileFacts && folder == nullptr ? RefusedBytes::kHashed : RefusedBytes::kLeft;
  const ArchiveUse use = inMemory ? ArchiveUse::kClose : ArchiveUse::kKeep;
  if (OpenDisk(run, given, use, refused, file)) {
    if (folder != nullptr && !HoldsDiskImage(run.reader)) {
      run.reader.Close();
      ++folder->others;
      return;
    }
    KeepWalked(run, given);
    ReadOpenDisk(run, place, file);
    return;
  }
  if (!inMemory && file.failure.kind == FailureKind::kNotD88 && IsArchive(file.foreign)) {
    KeepWalked(run, given);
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

// A path given that stands for every file beneath it.
bool IsWalked(const DiskInput& disk) {
  return disk.bytes == nullptr && !IsStandardInput(disk.path) && platform::IsFolder(disk.path);
}

// No disk's output may replace a file given, before or after it is read (the files a walk finds
// are kept as each is read).
void KeepGivenFiles(const DiskInput* disks, int32_t count, OutputSink& output) {
  for (int32_t i = 0; i < count; ++i) {
    const DiskInput& disk = disks[i];
    if (disk.bytes != nullptr || IsWalked(disk)) continue;
    const char* path = disk.path;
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
void PrepareCut(RunState& run, const DiskInput* disks, int32_t count, bool anyFolder) {
  if (!Cutting(run)) return;
  KeepGivenFiles(disks, count, *OutputOf(run));
  if (anyFolder) OutputOf(run)->ExpectSeveralDisks();
  // A cut of one archive of several disks gives each its own folder, as the walk of it plans.
  // (Standard input is read once, and its archive gives each disk a folder: see WalkArchive.)
  run.soleFile =
      count == 1 && !anyFolder && disks[0].bytes == nullptr && !IsStandardInput(disks[0].path);
}

// Every file beneath the folder given, as the walk comes to it; the folder's source is told
// after its last file.
void RunFolder(RunState& run, FolderWalk& walk, const char* root, SourceReport& source) {
  walk.Start(root, source, Cutting(run) ? OutputOf(run) : nullptr);
  RunFile file;
  file.walk = &walk;
  for (;;) {
    file.step = walk.Next();
    if (file.step == WalkStep::kDone) break;
    file.input.path = walk.Path();
    const int32_t before = run.totals.disks;
    RunFileOf(run, file, &source);
    source.disks += run.totals.disks - before;
  }
  if (source.disks > 0) run.observer.Source(source);
}

// Each file given in turn, each folder given walked where it stands.
void RunFiles(RunState& run, const DiskInput* disks, int32_t count,
              std::vector<SourceReport>& folders) {
  // Large (a piece of names for each folder down the chain): one for the run.
  const std::unique_ptr<FolderWalk> walk(new FolderWalk);
  size_t folder = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (folders.size() > folder && folders[folder].path == disks[i].path) {
      RunFolder(run, *walk, disks[i].path, folders[folder]);
      ++folder;
      continue;
    }
    RunFile file;
    file.input = disks[i];
    RunFileOf(run, file, nullptr);
  }
}

// A source for each folder given, in order.
void FoldersGiven(const DiskInput* disks, int32_t count, std::vector<SourceReport>& folders) {
  for (int32_t i = 0; i < count; ++i) {
    if (!IsWalked(disks[i])) continue;
    SourceReport folder;
    folder.path = disks[i].path;
    folder.folder = true;
    folders.push_back(folder);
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
  std::vector<SourceReport> folders;
  FoldersGiven(disks, count, folders);
  PrepareCut(*run, disks, count, !folders.empty());
  RunFiles(*run, disks, count, folders);
  FinishEmptyFolders(*run, folders);
  // The last disk's file is closed: nothing is held open past the run.
  reader.Close();
  return run->totals;
}

}  // namespace d88music
