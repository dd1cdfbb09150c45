// Every text the tool writes, in one place: usage, help and version, the open failures, the
// notices about the disk file, the wording of what became of each file, and the listing.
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
// The output folder (null: the current one) leaves no room in a path for the files' names.
void PrintDirectoryTooLong(const char* directory);
// The disk file could not be opened or its stream could not be buffered.
void PrintOpenFailure(const char* disk, const D88Reader& reader);
// The disk is standard input, and the process was started without one.
void PrintNoStandardInput();

// Notices: they say what the file holds and leave the exit status as it is.
void NoticeImagesPastLimit(const char* disk);
void NoticeInputTruncated(const char* disk, int64_t copied);
void NoticeSizeBelowHeader(const char* disk, int32_t image, int32_t size);
void NoticeCutShort(const char* disk, int32_t image, int32_t size, int64_t present);
void NoticeNoGameDisk(const char* disk, int32_t images);

// A cut: the recognition line, then for each file its cutting line and what went wrong.
void PrintRecognised();
void ReportCut(const FileReport& file);

// The listing: a line for each image (`image` counted from 0), a line for each file of a game
// disk, and the closing line.
void ListImage(const D88Reader& reader, int32_t image, bool gameDisk);
void ListFile(const FileReport& file);
struct ListingTotals {
  int32_t images = 0;
  int32_t gameDisks = 0;
  int32_t filesListed = 0;
  int32_t filesComplete = 0;
  int32_t filesMarked = 0;
};
void ListSummary(const ListingTotals& totals);

// A start from Explorer: where the files go, and the last line before the window closes.
void PrintWritingInto(const char* folder);
void PrintPressEnter();

// Standard output could not be written.
void PrintStandardOutputFailure();

}  // namespace d88music
