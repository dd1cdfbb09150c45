// d88music: the command line, the run over every image of the D88 file, and the exit status.
#include <cstdint>

#include "cli/console.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "d88/d88_reader.h"
#include "extract/music_extract.h"
#include "platform/platform.h"

namespace {

using d88music::D88Reader;

// The tool's one reader; process exit destroys it, which closes the image file.
D88Reader reader;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // usage, open failure, or a run that warned

constexpr int32_t kFirstSector = 1;
constexpr int32_t kLastSector = 16;

bool OpenDisk(const char* disk) {
  return d88music::IsStandardInput(disk) ? reader.OpenStandardInput() : reader.Open(disk);
}

// Looks at every image in order; gives false when any of them warned or, listed, was
// incomplete.
bool VisitImages(const d88music::Options& options, d88music::RunReport& report) {
  d88music::Extraction run;
  run.action = report.action;
  run.outputDirectory = options.directory;
  run.diskImage = reader.GetFileIdentity();
  run.reporter = {d88music::ReportEvent, &report};

  const int32_t count = reader.GetImageCount();
  int32_t musicCounter = 0;
  bool clean = true;
  for (int32_t i = 0; i < count; ++i) {
    // A failed selection leaves every track absent, so that image yields nothing.
    reader.SelectImage(i);
    reader.SetSectorRange(kFirstSector, kLastSector);
    if (reader.GetCurrentImage() == i && reader.GetImageSize() < d88music::kImageHeaderSize) {
      d88music::NoticeSizeBelowHeader(options.disk, i, reader.GetImageSize());
    }
    report.image = i;
    report.imageIsGameDisk = false;
    clean &= d88music::RecognizeAndExtract(reader, musicCounter, run);
    if (run.action == d88music::Action::kList && !report.imageIsGameDisk) {
      d88music::ListPlainImage(report);
    }
  }
  return clean;
}

int Run(int argc, const char* const* argv) {
  d88music::InitConsole();
  d88music::platform::InstallInterruptHandlers();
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
      d88music::PrintCommandLineProblem(parsed);
      d88music::PrintUsage(program);
      return kExitFailure;
    case d88music::Command::kWrongCount:
      d88music::PrintUsage(program);
      return kExitFailure;
    case d88music::Command::kRun:
      break;
  }
  const d88music::Options& options = parsed.options;

  d88music::platform::SystemError error;
  if (options.directory != nullptr && !d88music::platform::IsDirectory(options.directory, error)) {
    d88music::PrintBadDirectory(options.directory, error);
    return kExitFailure;
  }
  if (!OpenDisk(options.disk)) {
    d88music::PrintOpenFailure(options.disk, reader);
    return kExitFailure;
  }
  if (reader.HasImagesPastLimit()) d88music::NoticeImagesPastLimit(options.disk);

  d88music::RunReport report;
  report.reader = &reader;
  report.action = options.list ? d88music::Action::kList : d88music::Action::kCut;
  const bool clean = VisitImages(options, report);
  if (options.list) d88music::ListSummary(report, reader.GetImageCount());
  if (report.gameDisks == 0) d88music::NoticeNoGameDisk(options.disk, reader.GetImageCount());

  if (!d88music::FlushConsole()) {
    d88music::PrintStandardOutputFailure();
    return kExitFailure;
  }
  return clean ? kExitSuccess : kExitFailure;
}

}  // namespace

#ifdef _WIN32
// The wide command line carries paths in any script, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  return d88music::platform::RunWithWideArguments(argc, argv, Run);
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
