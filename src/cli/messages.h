// Every text the tool writes, in one place: usage, help and version, the open failures, the
// notices about the disk file, the wording of what became of each file, and the listing.
#pragma once

#include <cstdint>

#include "cli/options.h"
#include "extract/disk_run.h"
#include "extract/music_extract.h"

namespace d88music {

// The listing's word for a media type ("2D", "2DD", ...), null for an unknown code; and the
// word or "media 0xNN".
const char* MediaWord(int32_t mediaType);
const char* MediaName(int32_t mediaType, char* buffer, size_t size);

// What a sector's mark means, in the listing's words ("data CRC error", "status 0x42").
const char* MarkName(const SectorMark& mark, char* buffer, size_t size);

// Why a disk could not be read, as its message gives it after the name, for the JSON listing;
// and the failure's fixed name for scripts ("cannotOpen", ...), null for none.
void DiskErrorText(const DiskReport& disk, char* out, size_t outSize);
const char* DiskFailureKind(DiskFailure failure);

// The program name shown in usage lines: argv[0], or "d88music" when the system gives none.
const char* ProgramName(int argc, const char* const* argv);

void PrintUsage(const char* program);
// `explorer`: a double-click, which first says what to do in Explorer.
void PrintHelp(const char* program, bool explorer);
void PrintVersion();
// What is wrong with the command line, after the usage line, and where the help is.
void PrintCommandLineProblem(const ParsedCommandLine& parsed);

// The -d folder (null: the current one) is missing or no folder.
void PrintBadDirectory(const char* directory, const platform::SystemError& error);
// The output folder (null: the current one) leaves no room in a path for the files' names.
void PrintDirectoryTooLong(const char* directory);
// The disk could not be opened, its stream could not be buffered or read, it is standard input
// and the process was started without one, or it is no disk image.
void PrintOpenFailure(const DiskReport& disk);

// What every way of wording a run says about a disk on standard error, in the run's order: its
// opening (why it could not be opened, or what its file holds past the images), each image's
// header, a read that failed after it was opened, and a disk with no game disk.
void TellDiskOpening(const DiskReport& disk);
void TellImageNotices(const DiskReport& disk, const ImageReport& image);
void TellReadFailure(const DiskReport& disk);
void TellNoGameDisk(const DiskReport& disk);
// True when the disk's images were told one by one: its opening was told with the first.
inline bool HadImages(const DiskReport& disk) { return disk.opened && disk.images > 0; }

// Disk names cannot be decoded from code page 932: the listing shows their bytes escaped.
void PrintNoDiskNameDecoder(const platform::SystemError& error);

// Notices: they say what the file holds and leave the exit status as it is.
void NoticeImagesPastLimit(const char* disk);
void NoticeInputTruncated(const char* disk, int64_t copied);
void NoticeSizeBelowHeader(const char* disk, const ImageReport& image);
void NoticeCutShort(const char* disk, const ImageReport& image);
void NoticeNoGameDisk(const char* disk, int32_t images);

// A cut: the recognition line, then for each file its cutting line and what went wrong.
void PrintRecognised();
// `folder`: the folder the file was written into, as the user would type it.
void ReportCut(const FileReport& file, const char* folder);

// The listing: for a run over several disks a line that starts each disk, a line for each image,
// a line for each file of a game disk, each disk's closing line, and the run's.
void ListDisk(const char* disk);
void ListImage(const ImageReport& image);
// `verbose`: every marked sector on a line of its own, instead of the first and a count.
void ListFile(const FileReport& file, bool verbose);
void ListSummary(const DiskReport& disk);
void ListRunSummary(const RunTotals& totals);

// A disk's own folder: made, where the files go; or why it could not be.
void PrintWritingInto(const char* folder);
void PrintFolderFailure(const FolderReport& folder);

// A start from Explorer: what became of each disk, and the last line before the window closes.
void PrintDropOutcome(const DiskReport& disk);
void PrintPressEnter();

// Standard output could not be written.
void PrintStandardOutputFailure();

}  // namespace d88music
