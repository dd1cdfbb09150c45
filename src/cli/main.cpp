// d88music: the command line, the run over every image of the D88 file, and the exit status.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "cli/typed_paths.h"
#include "cli/usage.h"
#include "d88/d88_reader.h"
#include "dat/dat_file.h"
#include "dat/dat_index.h"
#include "extract/output_file.h"
#include "platform/platform.h"
#include "report/cut_narration.h"
#include "report/diagnostics.h"
#include "report/have_miss.h"
#include "report/json_listing.h"
#include "report/text_listing.h"
#include "run/disk_run.h"
#include "text/catalog.h"
#include "text/console.h"

namespace {

// What the tool keeps for the whole process, owned by Run: its one reader, which process exit
// destroys and so closes the image file, and where the cut files go, which keeps the folders
// the run's disks took. Large, and left to static storage's zeros.
struct Tool {
  d88music::D88Reader reader;
  d88music::FolderSink folder;
};

// How the tool was started, for each run of the command line or of the window's lines.
struct Started {
  bool windowOfItsOwn = false;  // a console window of its own (see StartedAlone)
  bool inputClosed = false;     // without standard input
};

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // usage, open failure, or a run that warned

// Where each disk's files go: a run over one disk writes into the output folder itself; several
// disks get a folder each; a drop on the exe, a folder beside each disk.
d88music::FolderPlan PlanFolders(const d88music::Options& options, bool windowOfItsOwn) {
  const bool single = options.disks.size() == 1;
  if (windowOfItsOwn && options.directory == nullptr &&
      !(single && d88music::IsStandardInput(options.disks[0]))) {
    return d88music::FolderPlan::kBesideDisk;
  }
  return single ? d88music::FolderPlan::kOutputFolder : d88music::FolderPlan::kOwnFolder;
}

// The lists every disk is matched against, read whole before any disk is, into `lists`: one
// that cannot be used stops the run there. Null when none is given, or on failure (`failed`).
const d88music::dat::Index* ReadLists(const d88music::Options& options,
                                      std::unique_ptr<d88music::dat::Index>& lists, bool& failed) {
  failed = false;
  if (options.dats.empty()) return nullptr;
  d88music::dat::Set set;
  for (const char* path : options.dats) {
    d88music::dat::Error error;
    const bool read = d88music::dat::ReadDatFile(path, set, error);
    for (const d88music::dat::Error& warning : set.TakeWarnings()) {
      d88music::PrintDatWarning(warning);
    }
    if (!read) {
      d88music::PrintDatError(error);
      failed = true;
      return nullptr;
    }
  }
  lists = std::make_unique<d88music::dat::Index>(std::move(set));
  return lists.get();
}

d88music::RunTotals RunWith(d88music::D88Reader& reader, const d88music::Options& options,
                            const d88music::RunSettings& settings,
                            d88music::RunObserver& observer) {
  std::vector<d88music::DiskInput> disks(options.disks.size());
  for (size_t i = 0; i < disks.size(); ++i) disks[i].path = options.disks[i];
  return d88music::RunDisks(reader, disks.data(), static_cast<int32_t>(disks.size()), settings,
                            observer);
}

// More than one disk: several given, or a folder of them (an archive's disks are told as they
// come).
d88music::Disks DisksOf(const d88music::Options& options) {
  bool folder = false;
  for (const char* disk : options.disks) {
    folder |= !d88music::IsStandardInput(disk) && d88music::platform::IsFolder(disk);
  }
  return options.disks.size() > 1 || folder ? d88music::Disks::kSeveral : d88music::Disks::kOne;
}

// -q says less than -v says more: with both, only the verdicts.
d88music::ListingDetail DetailOf(const d88music::Options& options) {
  if (options.quiet) return d88music::ListingDetail::kQuiet;
  return options.verbose ? d88music::ListingDetail::kVerbose : d88music::ListingDetail::kPlain;
}

// Runs over every disk, worded by the observer the options ask for.
d88music::RunTotals RunWorded(d88music::D88Reader& reader, const d88music::Options& options,
                              const d88music::RunSettings& settings, bool drop) {
  if (options.json || options.jsonLines) {
    // Large: the document's buffer.
    const auto listing = std::make_unique<d88music::JsonListing>(options.jsonLines, settings.lists);
    if (options.missing) listing->ShowMissing();
    listing->Begin();
    d88music::RunTotals totals = RunWith(reader, options, settings, *listing);
    listing->End(totals);
    return totals;
  }
  if (options.list) {
    d88music::TextListing listing(DetailOf(options), DisksOf(options), settings.lists);
    if (options.missing) listing.ShowMissing();
    d88music::RunTotals totals = RunWith(reader, options, settings, listing);
    listing.End(totals);
    return totals;
  }
  d88music::CutNarration narration(
      drop ? d88music::Audience::kDropWindow : d88music::Audience::kConsole, DisksOf(options));
  narration.GivenPaths(options.disks.data(), static_cast<int32_t>(options.disks.size()));
  d88music::RunTotals totals = RunWith(reader, options, settings, narration);
  narration.End();
  return totals;
}

// Opens the output folder, then runs over every disk and words what each gave.
int Cut(Tool& tool, const d88music::Options& options, const Started& started) {
  // The folder is checked, and held, before any disk is read; a missing one is made at the
  // first file.
  d88music::platform::SystemError error;
  d88music::FolderSink& folder = tool.folder;
  switch (folder.Open(options.directory, PlanFolders(options, started.windowOfItsOwn), error)) {
    case d88music::platform::FolderOpened::kOpened:
    case d88music::platform::FolderOpened::kMissing:  // made at the first file
      break;
    case d88music::platform::FolderOpened::kFailed:
      d88music::PrintBadDirectory(options.directory, error);
      return kExitFailure;
    case d88music::platform::FolderOpened::kTooLong:
      d88music::PrintDirectoryTooLong(options.directory);
      return kExitFailure;
  }
  d88music::RunSettings settings;
  settings.extraction.action = options.list ? d88music::Action::kList : d88music::Action::kCut;
  settings.extraction.output = &folder;
  settings.inputClosed = started.inputClosed;
  settings.fileFacts = options.list;
  bool listsFailed = false;
  std::unique_ptr<d88music::dat::Index> lists;
  settings.lists = ReadLists(options, lists, listsFailed);
  if (listsFailed) return kExitFailure;
  // What shows a SHA-1 or matches one: a listing computes none otherwise, and keeps its speed.
  settings.sha1 = options.json || options.jsonLines || options.verbose || settings.lists != nullptr;
  settings.extraction.sha1 = settings.sha1;
  // The MD5 when -v asks for it or some entry states one: it costs as much again as the SHA-1,
  // so a JSON listing that is not asked for it gives it as null and keeps its speed.
  settings.md5 = options.verbose || (settings.lists != nullptr && settings.lists->AnyMd5());
  // No list holds a cut file: its MD5 is taken only to be shown.
  settings.extraction.md5 = options.verbose;
  const bool drop = started.windowOfItsOwn && !options.list;
  const d88music::RunTotals totals = RunWorded(tool.reader, options, settings, drop);
  folder.EndRun();
  if (!d88music::FlushConsole()) {
    d88music::PrintStandardOutputFailure(options.list);
    return kExitFailure;
  }
  bool passed = options.list ? d88music::ListingPasses(totals) : totals.allClean;
  if (options.fixdat != nullptr && settings.lists != nullptr) {
    passed &= d88music::WriteFixDat(options.fixdat, *settings.lists, totals);
  }
  return passed ? kExitSuccess : kExitFailure;
}

// A double-click: the short text on what to do, then the paths typed or dropped into the window,
// a line at a time, each line's disks cut as a drop on the exe cuts them, until an empty line or
// the end of the input. Failed when any line's run failed.
int CutTypedPaths(Tool& tool, const Started& started) {
  d88music::PrintWindowIntro();
  int status = kExitSuccess;
  // Large: the longest line the console hands over.
  static char line[d88music::platform::kMaxConsoleText];
  for (;;) {
    d88music::PrintAskForDisks();
    if (!d88music::FlushConsole()) return kExitFailure;
    if (!d88music::platform::ReadConsoleLine(line, sizeof line)) break;
    std::vector<std::string> paths = d88music::SplitTypedPaths(line);
    if (paths.empty()) break;
    d88music::Options options;
    for (std::string& path : paths) {
      // A file named "-", not standard input, which is this window.
      if (path == "-") path.insert(0, {'.', d88music::platform::PathSeparator()});
      options.disks.push_back(path.c_str());
    }
    if (Cut(tool, options, started) != kExitSuccess) status = kExitFailure;
  }
  return status;
}

// What the command line asks for. `waitsForEnter` is cleared when the window's user has said
// when it closes.
int RunCommandLine(Tool& tool, int argc, const char* const* argv, const Started& started,
                   bool& waitsForEnter) {
  const char* program = d88music::ProgramName(argc, argv);
  const d88music::ParsedCommandLine parsed = d88music::ParseCommandLine(argc, argv);
  switch (parsed.command) {
    case d88music::Command::kHelp:
      if (parsed.systemsHelp) {
        d88music::PrintShortHelp(program);
      } else {
        d88music::PrintHelp(program);
      }
      return d88music::FlushConsole() ? kExitSuccess : kExitFailure;
    case d88music::Command::kVersion:
      d88music::PrintVersion();
      return d88music::FlushConsole() ? kExitSuccess : kExitFailure;
    case d88music::Command::kNoDisk:
      // A double-click gives no argument at all: the window takes the disks instead.
      if (started.windowOfItsOwn && argc <= 1) {
        waitsForEnter = false;
        return CutTypedPaths(tool, started);
      }
      [[fallthrough]];
    case d88music::Command::kUnknownOption:
    case d88music::Command::kMissingValue:
    case d88music::Command::kMissingFile:
    case d88music::Command::kUnwantedValue:
    case d88music::Command::kNeedsListing:
    case d88music::Command::kNeedsLists:
    case d88music::Command::kStandardInputTwice:
      d88music::PrintUsage(program);
      d88music::PrintCommandLineProblem(parsed);
      return kExitFailure;
    case d88music::Command::kRun:
      break;
  }
  // The listing's disk names, and the Shift_JIS names of archive members: before any file is
  // opened, while there is room for the converter's own files.
  d88music::platform::SystemError decoderError;
  if (!d88music::platform::PrepareCp932Decoder(decoderError)) {
    d88music::PrintNoDiskNameDecoder(decoderError);
  }
  return Cut(tool, parsed.options, started);
}

int Run(int argc, const char* const* argv) {
  // First of all: no file the tool opens may take the place of a missing standard stream.
  const d88music::platform::ClosedStreams closed =
      d88music::platform::ReopenClosedStandardStreams();
  d88music::InitConsole();
  d88music::ChooseLanguage(d88music::platform::PrefersJapanese());
  if (closed.output) d88music::MarkStandardOutputLost();
  d88music::platform::InstallInterruptHandlers();
  Started started;
  started.windowOfItsOwn = d88music::platform::StartedAlone();
  started.inputClosed = closed.input;
  bool waitsForEnter = started.windowOfItsOwn;
  // Explorer's window would show the exe's path: it names the tool instead.
  if (started.windowOfItsOwn)
    d88music::platform::TitleWindow(d88music::Text(d88music::Say::kWindowTitle));
  // Process exit destroys it, which closes the image file.
  static Tool tool;
  const int status = RunCommandLine(tool, argc, argv, started, waitsForEnter);
  // The window closes with the tool: its messages stay until they are read.
  if (waitsForEnter) {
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
