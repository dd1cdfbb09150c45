// d88music: the command line, the run over every image of the D88 file, and the exit status.
#include <cstdint>

#include "cli/console.h"
#include "cli/explorer_start.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "d88/d88_reader.h"
#include "extract/game_disk.h"
#include "extract/music_extract.h"
#include "platform/platform.h"

namespace {

using d88music::D88Reader;

// The tool's one reader; process exit destroys it, which closes the image file.
D88Reader reader;

// What the extraction found in the image being looked at.
d88music::ImageReport image;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // usage, open failure, or a run that warned

bool OpenDisk(const char* disk) {
  return d88music::IsStandardInput(disk) ? reader.OpenStandardInput() : reader.Open(disk);
}

// What the run found, for the closing line of a listing and for the exit status.
struct RunTotals {
  d88music::ListingTotals listing;
  bool filesClean = true;    // every file cut (or listed) complete and written
  bool anyCutShort = false;  // an image reaches past the end of the file
};

// The notices about the selected image's header: they hold in both actions.
void NoticeImageHeader(const char* disk, int32_t image, RunTotals& totals) {
  if (reader.GetCurrentImage() != image) return;
  const int32_t size = reader.GetImageSize();
  if (size < d88music::kImageHeaderSize) {
    d88music::NoticeSizeBelowHeader(disk, image, size);
    return;
  }
  const int64_t present = reader.GetFileSize() - reader.GetImageOffset();
  if (present < size) {
    d88music::NoticeCutShort(disk, image, size, present);
    totals.anyCutShort = true;
  }
}

void WordCut(const d88music::ImageReport& image, RunTotals& totals) {
  if (!image.gameDisk) return;
  d88music::PrintRecognised();
  for (int32_t k = 0; k < image.fileCount; ++k) {
    const d88music::FileReport& file = image.files[k];
    d88music::ReportCut(file);
    totals.filesClean &=
        d88music::IsComplete(file) && file.outcome == d88music::FileOutcome::kWritten;
  }
}

void WordListing(int32_t index, const d88music::ImageReport& image, RunTotals& totals) {
  d88music::ListImage(reader, index, image.gameDisk);
  for (int32_t k = 0; k < image.fileCount; ++k) {
    const d88music::FileReport& file = image.files[k];
    // A run too large to read at all is an error in the listing too.
    if (file.outcome == d88music::FileOutcome::kRunTooLarge) d88music::ReportCut(file);
    d88music::ListFile(file);
    ++totals.listing.filesListed;
    if (d88music::IsComplete(file)) ++totals.listing.filesComplete;
    if (file.run.marked > 0) ++totals.listing.filesMarked;
  }
}

// Looks at every image in order, and words what each gave.
RunTotals VisitImages(const d88music::Options& options) {
  d88music::FolderSink folder(reader.GetFileIdentity());
  d88music::Extraction run;
  run.action = options.list ? d88music::Action::kList : d88music::Action::kCut;
  run.output = &folder;

  RunTotals totals;
  const int32_t count = reader.GetImageCount();
  totals.listing.images = count;
  int32_t musicCounter = 0;
  for (int32_t i = 0; i < count; ++i) {
    // A failed selection leaves every track absent, so that image yields nothing.
    reader.SelectImage(i);
    reader.SetSectorRange(d88music::kGameDisk.firstSector, d88music::kGameDisk.lastSector);
    NoticeImageHeader(options.disk, i, totals);
    d88music::RecognizeAndExtract(reader, musicCounter, run, image);
    if (image.gameDisk) ++totals.listing.gameDisks;
    if (options.list) {
      WordListing(i, image, totals);
    } else {
      WordCut(image, totals);
    }
  }
  return totals;
}

// A listing passes as a good dump only when it shows a game disk, every file complete and
// unmarked, and no image cut short.
bool IsGoodDump(const RunTotals& totals) {
  const d88music::ListingTotals& listing = totals.listing;
  return listing.gameDisks > 0 && listing.filesComplete == listing.filesListed &&
         listing.filesMarked == 0 && !totals.anyCutShort;
}

// A disk image dropped on the exe is cut into a folder beside it, made if missing; the files
// would otherwise land in whatever folder Explorer gave. False when that folder cannot be made.
bool ChooseFolderBesideDisk(d88music::Options& options) {
  static char folder[3 * 32768];
  if (options.list || options.directory != nullptr || d88music::IsStandardInput(options.disk)) {
    return true;
  }
  if (!d88music::FolderBesideDisk(options.disk, folder, sizeof folder)) return true;
  d88music::platform::SystemError error;
  if (!d88music::platform::CreateFolder(folder, error)) {
    d88music::PrintBadDirectory(folder, error);
    return false;
  }
  d88music::PrintWritingInto(folder);
  options.directory = folder;
  return true;
}

// Opens the output folder and the disk, then visits every image.
int Cut(const d88music::Options& options, bool inputClosed) {
  // The folder is checked, and held, before the disk is read.
  d88music::platform::SystemError error;
  switch (d88music::platform::OpenOutputFolder(options.directory, error)) {
    case d88music::platform::FolderOpened::kOpened:
      break;
    case d88music::platform::FolderOpened::kFailed:
      d88music::PrintBadDirectory(options.directory != nullptr ? options.directory : ".", error);
      return kExitFailure;
    case d88music::platform::FolderOpened::kTooLong:
      d88music::PrintDirectoryTooLong(options.directory);
      return kExitFailure;
  }
  if (d88music::IsStandardInput(options.disk) && inputClosed) {
    d88music::PrintNoStandardInput();
    return kExitFailure;
  }
  if (!OpenDisk(options.disk)) {
    d88music::PrintOpenFailure(options.disk, reader);
    return kExitFailure;
  }
  if (reader.IsInputTruncated()) d88music::NoticeInputTruncated(options.disk, reader.GetFileSize());
  if (reader.HasImagesPastLimit()) d88music::NoticeImagesPastLimit(options.disk);

  const RunTotals totals = VisitImages(options);
  if (options.list) d88music::ListSummary(totals.listing);
  if (totals.listing.gameDisks == 0) {
    d88music::NoticeNoGameDisk(options.disk, reader.GetImageCount());
  }

  if (!d88music::FlushConsole()) {
    d88music::PrintStandardOutputFailure();
    return kExitFailure;
  }
  const bool passed = options.list ? IsGoodDump(totals) : totals.filesClean;
  return passed ? kExitSuccess : kExitFailure;
}

// What the command line asks for. `alone`: the tool has a window of its own (see StartedAlone).
int RunCommandLine(int argc, const char* const* argv, bool alone, bool inputClosed) {
  const char* program = d88music::ProgramName(argc, argv);
  const d88music::ParsedCommandLine parsed = d88music::ParseCommandLine(argc, argv);
  switch (parsed.command) {
    case d88music::Command::kHelp:
      d88music::PrintHelp(program);
      return d88music::FlushConsole() ? kExitSuccess : kExitFailure;
    case d88music::Command::kVersion:
      d88music::PrintVersion();
      return d88music::FlushConsole() ? kExitSuccess : kExitFailure;
    case d88music::Command::kUnknownOption:
    case d88music::Command::kMissingValue:
    case d88music::Command::kUnwantedValue:
      d88music::PrintCommandLineProblem(parsed);
      d88music::PrintUsage(program);
      return kExitFailure;
    case d88music::Command::kWrongCount:
      // A double-click gives no argument at all: the help says what to do instead.
      if (alone && argc <= 1) {
        d88music::PrintHelp(program);
        return kExitSuccess;
      }
      d88music::PrintUsage(program);
      return kExitFailure;
    case d88music::Command::kRun:
      break;
  }
  d88music::Options options = parsed.options;
  if (alone && !ChooseFolderBesideDisk(options)) return kExitFailure;
  return Cut(options, inputClosed);
}

int Run(int argc, const char* const* argv) {
  // First of all: no file the tool opens may take the place of a missing standard stream.
  const d88music::platform::ClosedStreams closed =
      d88music::platform::ReopenClosedStandardStreams();
  d88music::InitConsole();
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
