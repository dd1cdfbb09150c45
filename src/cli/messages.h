// Every text the tool writes, in one place: usage, help and version, the open failures, the
// notices about the disk file, the wording of the extraction's events and the listing.
#pragma once

#include <cstdint>

#include "cli/options.h"
#include "d88/d88_reader.h"
#include "extract/music_extract.h"

namespace d88music {

// The program name shown in usage lines: argv[0], or "d88music" when the system gives none.
const char* ProgramName(int argc, const char* const* argv);

void PrintUsage(const char* program);
void PrintHelp(const char* program);
void PrintVersion();
void PrintCommandLineProblem(const ParsedCommandLine& parsed);

void PrintBadDirectory(const char* directory, const platform::SystemError& error);
// The disk file could not be opened or its stream could not be buffered.
void PrintOpenFailure(const char* disk, const D88Reader& reader);

// Notices: they say what the file holds and leave the exit status as it is.
void NoticeImagesPastLimit(const char* disk);
void NoticeSizeBelowHeader(const char* disk, int32_t image, int32_t size);
void NoticeNoGameDisk(const char* disk, int32_t images);

// The run's view of the extraction's events: it words them, and counts for the listing.
struct RunReport {
  const D88Reader* reader = nullptr;
  Action action = Action::kCut;
  int32_t image = 0;  // the image being looked at, from 0
  bool imageIsGameDisk = false;
  int32_t gameDisks = 0;
  int32_t filesListed = 0;
  int32_t filesComplete = 0;
};

// The Reporter function for a RunReport context.
void ReportEvent(const Event& event, void* context);

// The listing's line for an image that is not the game disk (a game disk's line is written when
// it is recognised), and the listing's closing line.
void ListPlainImage(const RunReport& report);
void ListSummary(const RunReport& report, int32_t images);

// Standard output could not be written.
void PrintStandardOutputFailure();

}  // namespace d88music
