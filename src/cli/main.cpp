// d88music: the command line, the run over every image of the D88 file, and the exit status.
#include <cstdint>

#include "cli/catalog.h"
#include "cli/console.h"
#include "cli/json_listing.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "d88/d88_reader.h"
#include "extract/disk_run.h"
#include "extract/output_file.h"
#include "platform/platform.h"

namespace {

using d88music::DiskReport;
using d88music::ImageReport;

// The tool's one reader; process exit destroys it, which closes the image file.
d88music::D88Reader reader;

// Where the cut files go; it keeps the folders the run's disks took.
d88music::FolderSink folder;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // usage, open failure, or a run that warned

// How the run is worded, and what of the disk being worded has been told.
struct Narration {
  bool list = false;
  bool json = false;     // the listing as JSON: nothing else on standard output
  bool verbose = false;  // every marked sector on a line of its own
  bool several = false;  // more than one disk: a listing names each disk first
  bool drop = false;     // a drop on the exe: each disk ends with a line on what became of it
  const d88music::FolderSink* folder = nullptr;
  bool folderTold = false;  // the disk's own folder has been named, or its failure
};

// The disk's own folder, once the first file was written into it or it could not be made.
void TellFolder(Narration& narration) {
  if (narration.folder == nullptr || narration.folderTold) return;
  const d88music::FolderSink& folder = *narration.folder;
  switch (folder.GetFolderState()) {
    case d88music::FolderState::kEntered:
      d88music::PrintWritingInto(folder.GetFolderPath());
      narration.folderTold = true;
      return;
    case d88music::FolderState::kFailed:
      d88music::PrintFolderFailure(folder.GetFolderPath(), folder.GetFolderError(),
                                   folder.TookTooManyFolders()
                                       ? d88music::FolderFailure::kTooMany
                                       : d88music::FolderFailure::kCannotHold);
      narration.folderTold = true;
      return;
    case d88music::FolderState::kLink:
      d88music::PrintFolderFailure(folder.GetFolderPath(), folder.GetFolderError(),
                                   d88music::FolderFailure::kLink);
      narration.folderTold = true;
      return;
    case d88music::FolderState::kNone:
    case d88music::FolderState::kPending:
      return;
  }
}

void WordCut(const ImageReport& image, Narration& narration) {
  if (!image.gameDisk) return;
  d88music::PrintRecognised();
  TellFolder(narration);
  const char* folder = narration.folder != nullptr ? narration.folder->GetWritingFolder() : ".";
  for (int32_t k = 0; k < image.fileCount; ++k) d88music::ReportCut(image.files[k], folder);
}

void WordListing(const ImageReport& image, const Narration& narration) {
  for (int32_t k = 0; k < image.fileCount; ++k) {
    const d88music::FileReport& file = image.files[k];
    // A run too large to read at all is an error in the listing too.
    if (file.outcome == d88music::FileOutcome::kRunTooLarge) d88music::ReportCut(file, ".");
  }
  if (narration.json) {
    d88music::JsonImage(image);
    return;
  }
  d88music::ListImage(image);
  for (int32_t k = 0; k < image.fileCount; ++k) {
    d88music::ListFile(image.files[k], narration.verbose);
  }
}

void OnOpened(void* context, const DiskReport& disk) {
  Narration& narration = *static_cast<Narration*>(context);
  narration.folderTold = false;
  if (narration.json) d88music::JsonBeginDisk(disk);
  if (narration.list && !narration.json && narration.several) d88music::ListDisk(disk.path);
  if (disk.failure != d88music::DiskFailure::kNone) {
    d88music::PrintOpenFailure(disk);
    return;
  }
  if (disk.inputTruncated) d88music::NoticeInputTruncated(disk.path, disk.fileSize);
  if (disk.imagesPastLimit) d88music::NoticeImagesPastLimit(disk.path);
}

// The notices about an image's header hold in both actions.
void OnImage(void* context, const DiskReport& disk, const ImageReport& image) {
  Narration& narration = *static_cast<Narration*>(context);
  if (d88music::IsSizeBelowHeader(image)) d88music::NoticeSizeBelowHeader(disk.path, image);
  if (d88music::IsCutShort(image)) d88music::NoticeCutShort(disk.path, image);
  if (narration.list) {
    WordListing(image, narration);
  } else {
    WordCut(image, narration);
  }
}

// What became of a dropped disk, for its closing line.
d88music::DropOutcome OutcomeOf(const DiskReport& disk, const Narration& narration) {
  if (disk.filesWritten == 0) {
    switch (disk.failure) {
      case d88music::DiskFailure::kNone:
        break;
      case d88music::DiskFailure::kCannotRead:
      case d88music::DiskFailure::kTooCostly:
        return d88music::DropOutcome::kCannotRead;
      case d88music::DiskFailure::kNotD88:
        return d88music::DropOutcome::kNotDiskImage;
      case d88music::DiskFailure::kCannotOpen:
      case d88music::DiskFailure::kCannotBuffer:
      case d88music::DiskFailure::kNoStandardInput:
        return d88music::DropOutcome::kCannotOpen;
    }
  }
  if (disk.gameDisks == 0) return d88music::DropOutcome::kNoGameDisk;
  if (narration.folder != nullptr &&
      (narration.folder->GetFolderState() == d88music::FolderState::kFailed ||
       narration.folder->GetFolderState() == d88music::FolderState::kLink)) {
    return d88music::DropOutcome::kNoFolder;
  }
  return disk.filesWritten > 0 ? d88music::DropOutcome::kWritten
                               : d88music::DropOutcome::kNothingWritten;
}

void OnFinished(void* context, const DiskReport& disk) {
  Narration& narration = *static_cast<Narration*>(context);
  // A read that failed after the disk was opened: after what it gave, before its summary.
  if (disk.opened && disk.failure != d88music::DiskFailure::kNone) {
    d88music::PrintOpenFailure(disk);
  }
  if (narration.json) d88music::JsonEndDisk(disk);
  if (disk.failure == d88music::DiskFailure::kNone) {
    if (narration.list && !narration.json) d88music::ListSummary(disk);
    if (disk.gameDisks == 0) d88music::NoticeNoGameDisk(disk.path, disk.images);
  }
  if (narration.drop) {
    const char* folder = narration.folder != nullptr ? narration.folder->GetFolderPath() : "";
    d88music::PrintDropOutcome(disk.path, OutcomeOf(disk, narration), disk.filesWritten, folder);
  }
}

// Where each disk's files go: a run over one disk writes into the output folder itself, as it
// always has; several disks get a folder each; a drop on the exe, a folder beside each disk.
d88music::FolderPlan PlanFolders(const d88music::Options& options, bool alone) {
  const bool single = options.diskCount == 1;
  if (alone && options.directory == nullptr &&
      !(single && d88music::IsStandardInput(options.disks[0]))) {
    return d88music::FolderPlan::kBesideDisk;
  }
  return single ? d88music::FolderPlan::kOutputFolder : d88music::FolderPlan::kOwnFolder;
}

// Opens the output folder, then runs over every disk and words what each gave.
int Cut(const d88music::Options& options, bool alone, bool inputClosed) {
  // The folder is checked, and held, before any disk is read.
  d88music::platform::SystemError error;
  switch (d88music::platform::OpenOutputFolder(options.directory, error)) {
    case d88music::platform::FolderOpened::kOpened:
      break;
    case d88music::platform::FolderOpened::kFailed:
      d88music::PrintBadDirectory(options.directory, error);
      return kExitFailure;
    case d88music::platform::FolderOpened::kTooLong:
      d88music::PrintDirectoryTooLong(options.directory);
      return kExitFailure;
  }
  folder.Plan(options.directory, PlanFolders(options, alone));
  Narration narration;
  narration.list = options.list;
  narration.json = options.json;
  narration.verbose = options.verbose;
  narration.several = options.diskCount > 1;
  narration.drop = alone && !options.list;
  narration.folder = options.list ? nullptr : &folder;

  d88music::RunSettings settings;
  settings.extraction.action = options.list ? d88music::Action::kList : d88music::Action::kCut;
  settings.extraction.output = &folder;
  settings.inputClosed = inputClosed;
  settings.imageCrc32 = options.list;
  d88music::RunObserver observer;
  observer.context = &narration;
  observer.opened = OnOpened;
  observer.image = OnImage;
  observer.finished = OnFinished;
  if (narration.json) d88music::JsonBeginRun();
  const d88music::RunTotals totals =
      d88music::RunDisks(reader, options.disks, options.diskCount, settings, observer);
  const bool goodDumps = totals.goodDumps == totals.disks;
  if (narration.json) {
    d88music::JsonEndRun(goodDumps);
  } else if (options.list && narration.several) {
    d88music::ListRunSummary(totals);
  }

  if (!d88music::FlushConsole()) {
    d88music::PrintStandardOutputFailure();
    return kExitFailure;
  }
  const bool passed = options.list ? goodDumps : totals.allClean;
  return passed ? kExitSuccess : kExitFailure;
}

// What the command line asks for. `alone`: the tool has a window of its own (see StartedAlone).
int RunCommandLine(int argc, const char* const* argv, bool alone, bool inputClosed) {
  const char* program = d88music::ProgramName(argc, argv);
  const d88music::ParsedCommandLine parsed = d88music::ParseCommandLine(argc, argv);
  switch (parsed.command) {
    case d88music::Command::kHelp:
      d88music::PrintHelp(program, false);
      return d88music::FlushConsole() ? kExitSuccess : kExitFailure;
    case d88music::Command::kVersion:
      d88music::PrintVersion();
      return d88music::FlushConsole() ? kExitSuccess : kExitFailure;
    case d88music::Command::kNoDisk:
      // A double-click gives no argument at all: the help says what to do instead.
      if (alone && argc <= 1) {
        d88music::PrintHelp(program, true);
        return kExitSuccess;
      }
      [[fallthrough]];
    case d88music::Command::kUnknownOption:
    case d88music::Command::kMissingValue:
    case d88music::Command::kUnwantedValue:
    case d88music::Command::kOptionAfterDisks:
    case d88music::Command::kStandardInputTwice:
      d88music::PrintUsage(program);
      d88music::PrintCommandLineProblem(parsed);
      return kExitFailure;
    case d88music::Command::kRun:
      break;
  }
  // Only the listing shows disk names: before any file is opened, while there is room for the
  // converter's own files.
  d88music::platform::SystemError decoderError;
  if (parsed.options.list && !d88music::platform::PrepareCp932Decoder(decoderError)) {
    d88music::PrintNoDiskNameDecoder(decoderError);
  }
  return Cut(parsed.options, alone, inputClosed);
}

int Run(int argc, const char* const* argv) {
  // First of all: no file the tool opens may take the place of a missing standard stream.
  const d88music::platform::ClosedStreams closed =
      d88music::platform::ReopenClosedStandardStreams();
  d88music::InitConsole();
  d88music::ChooseLanguage(d88music::platform::PrefersJapanese());
  if (closed.output) d88music::MarkStandardOutputLost();
  d88music::platform::InstallInterruptHandlers();
  const bool alone = d88music::platform::StartedAlone();
  const int status = RunCommandLine(argc, argv, alone, closed.input);
  // The window closes with the tool: its messages stay until they are read.
  if (alone) {
    d88music::PrintPressEnter();
    (void)d88music::FlushConsole();
    d88music::platform::WaitForEnter();
  }
  return status;
}

}  // namespace

#ifdef _WIN32
#include "platform/platform_windows.h"

// The wide command line carries paths in any script, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  return d88music::platform::RunWithWideArguments(argc, argv, Run);
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
