// What the tool says about the disks of a run on standard error, whatever the run does with
// them: a disk that cannot be opened, read or recognised, the notices about what its file holds,
// the output folder and each disk's own folder, and a lost standard output.
#pragma once

#include <cstdint>

#include "dat/dat_set.h"
#include "extract/music_extract.h"
#include "extract/output_file.h"
#include "platform/platform.h"
#include "run/run_report.h"

namespace d88music {

// The name messages give the disk argument: its path as given, or what "-" stands for.
const char* DiskName(const char* disk);

// The -d folder (null: the current one) is no folder, or cannot be opened.
void PrintBadDirectory(const char* directory, const platform::SystemError& error);
// The output folder (null: the current one) leaves no room in a path for the files' names.
void PrintDirectoryTooLong(const char* directory);

// The other format a file is in, in the listing's English words ("a zip archive"), null for none.
const char* ForeignName(ForeignFormat format);

// Why a disk could not be read, as its message gives it after the name, for the JSON listing;
// and the failure's fixed name for scripts ("cannotOpen", ...), null for none.
void DiskErrorText(const DiskReport& disk, char* out, size_t outSize);
const char* DiskFailureKind(const DiskReport& disk);

// The disk could not be opened, its stream could not be buffered or read, it is standard input
// and the process was started without one, or it is no disk image.
void PrintOpenFailure(const DiskReport& disk);

// What every way of wording a run says about a disk, in the run's order: its opening (why it
// could not be opened, or what its file holds past the images), each image's header, a read
// that failed after it was opened, and a disk with no game disk. Notices leave the exit status
// as it is.
void TellDiskOpening(const DiskReport& disk);
void TellImageNotices(const DiskReport& disk, const ImageReport& image);
void TellReadFailure(const DiskReport& disk);
// What a listing says on standard error, where only the errors go: why the disk could not be
// opened, or a read that failed after it was.
void TellErrors(const DiskReport& disk);
void TellNoGameDisk(const DiskReport& disk);
// True when the disk's images were told one by one: its opening was told with the first.
inline bool HadImages(const DiskReport& disk) { return disk.opened && disk.images > 0; }

// What an archive or a folder held besides its disks, once they are finished.
void TellSource(const SourceReport& source);

// Disk names cannot be decoded from code page 932: the listing shows their bytes escaped.
void PrintNoDiskNameDecoder(const platform::SystemError& error);

// A disk's own folder: made, where the disk's files go; or why it could not be, or the output
// folder could not be made, for the disk `disk` (its path as given).
void PrintWritingInto(const char* folder, const char* disk);
void PrintFolderFailure(const FolderReport& folder, const char* disk);

// A software list or DAT file that cannot be used, with its line when it has one.
void PrintDatError(const dat::Error& error);
// A list's entry left out for a malformed field, or a list that gives no entry: the run goes on.
void PrintDatWarning(const dat::Error& warning);

// The fixdat PATH could not be written: PATH names a folder, its folder cannot be used or
// leaves no room for the file's name, or the file itself failed (`folder`: where it went).
void PrintFixDatNamesFolder(const char* path);
void PrintFixDatNoFolder(const char* path, const platform::SystemError& error);
void PrintFixDatTooLong(const char* path);
void PrintFixDatNotWritten(const char* path, const platform::WriteFailure& failure,
                           const char* folder);

// Standard output could not be written: the listing (-l, --json, --json-lines) or, for a cut,
// its progress lines.
void PrintStandardOutputFailure(bool listing);

}  // namespace d88music
