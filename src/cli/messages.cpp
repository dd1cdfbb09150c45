// The wording of everything the tool says, on standard output and standard error.
#include "cli/messages.h"

#include <cstdio>

#include "cli/console.h"

#ifndef D88MUSIC_VERSION
#error "D88MUSIC_VERSION must give the project version"
#endif

namespace d88music {

namespace {

// Shown in the usage line when the system gives no program name.
constexpr char kFallbackName[] = "d88music";

const LocalText kCannotOpen = {
    u8"ファイルをオープンできません.\n",
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82"
    "\xdc\x82\xb9\x82\xf1.\n",
};

const LocalText kRecognised = {
    u8"Game Disk を認識しました. \n",
    "Game Disk \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd. \n",
};

constexpr char kHelp[] =
    "Cut the music driver DRIVER and the music files MUS00, MUS01, ... out of the game disk\n"
    "in a D88 disk image file, into the current folder.\n"
    "\n"
    "  -d, --directory=DIR  write the files into the folder DIR instead\n"
    "  -l, --list           write no file; list the images of the file and, for each game\n"
    "                       disk, the files a cut would write and whether each is complete\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "With - as d88file, the disk image is read from standard input.\n"
    "\n"
    "Exit status: 0 when every file was cut (or listed) complete, also when there is no game\n"
    "disk; 1 for a usage error, a file that cannot be opened, or any warning or incomplete file.\n";

// The name messages give the disk argument: its path as given, or what "-" stands for.
const char* DiskName(const char* disk) { return IsStandardInput(disk) ? "standard input" : disk; }

const char* MediaName(int32_t mediaType, char* buffer, size_t size) {
  switch (mediaType) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    case 0x30:
      return "1D";
    case 0x40:
      return "1DD";
    default:
      (void)std::snprintf(buffer, size, "media 0x%02X", static_cast<unsigned>(mediaType & 0xFF));
      return buffer;
  }
}

void ListImage(const RunReport& report, const char* gameDisk) {
  const D88Reader& reader = *report.reader;
  char name[kDiskNameSize * 4 + 8];
  DisplayDiskName(reader.GetDiskName(), name, sizeof name);
  char media[16];
  PrintProgress(
      "image %d: \"%s\", %s, %d bytes at offset %d%s\n", static_cast<int>(report.image + 1), name,
      MediaName(reader.GetMediaType(), media, sizeof media),
      static_cast<int>(reader.GetImageSize()), static_cast<int>(reader.GetImageOffset()), gameDisk);
}

void ListFile(RunReport& report, const Event& event) {
  ++report.filesListed;
  if (event.got == event.size) {
    ++report.filesComplete;
    PrintProgress("  %-6s %5lld bytes from track %d R%d: complete\n", event.name,
                  static_cast<long long>(event.size), static_cast<int>(event.start.track),
                  static_cast<int>(event.start.r));
    return;
  }
  const SectorAddress& at = event.missing;
  PrintProgress(
      "  %-6s %5lld bytes from track %d R%d: %d of %lld bytes; missing track %d C%d H%d R%d\n",
      event.name, static_cast<long long>(event.size), static_cast<int>(event.start.track),
      static_cast<int>(event.start.r), static_cast<int>(event.got),
      static_cast<long long>(event.size), static_cast<int>(at.track), static_cast<int>(at.c),
      static_cast<int>(at.h), static_cast<int>(at.r));
}

void ReportWriteFailure(const Event& event) {
  const WriteFailure& failure = *event.failure;
  switch (failure.step) {
    case WriteStep::kCreate:
      Report(event.name, "cannot create a temporary file beside %s: %s", failure.file,
             failure.error.text);
      return;
    case WriteStep::kWrite:
      Report(event.name, "cannot write %s: %s", failure.file, failure.error.text);
      return;
    case WriteStep::kReplace:
      Report(event.name, "cannot replace %s: %s", failure.file, failure.error.text);
      return;
  }
}

}  // namespace

const char* ProgramName(int argc, const char* const* argv) {
  return (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') ? argv[0] : kFallbackName;
}

void PrintUsage(const char* program) { PrintError("Usage: %s [d88file]\n", program); }

void PrintHelp(const char* program) {
  PrintProgress("Usage: %s [OPTION]... [d88file]\n", program);
  PrintProgress("%s", kHelp);
}

void PrintVersion() { PrintProgress("d88music %s\n", D88MUSIC_VERSION); }

void PrintCommandLineProblem(const ParsedCommandLine& parsed) {
  char letter[3] = {'-', parsed.problemLetter, '\0'};
  const char* option = parsed.problemLetter != '\0' ? letter : parsed.problem;
  if (parsed.command == Command::kMissingValue) {
    PrintError("d88music: option '%s' needs a folder\n", option);
  } else {
    PrintError("d88music: unknown option '%s'\n", option);
  }
}

void PrintBadDirectory(const char* directory, const platform::SystemError& error) {
  Report(directory, "%s", error.text);
}

void PrintOpenFailure(const char* disk, const D88Reader& reader) {
  if (reader.GetOpenFailure() == OpenFailure::kCannotBuffer) {
    Report(DiskName(disk), "cannot buffer the input: %s", reader.GetOpenError().text);
    return;
  }
  WriteText(stderr, kCannotOpen);
  Report(DiskName(disk), "%s", reader.GetOpenError().text);
}

void NoticeImagesPastLimit(const char* disk) {
  Report(DiskName(disk), "the file goes on past its %dth image, which is the last one read",
         kMaxImages);
}

void NoticeSizeBelowHeader(const char* disk, int32_t image, int32_t size) {
  Report(DiskName(disk),
         "image %d: its size field (%d) is smaller than its %d-byte header, so none of its "
         "tracks is read",
         static_cast<int>(image + 1), static_cast<int>(size), kImageHeaderSize);
}

void NoticeNoGameDisk(const char* disk, int32_t images) {
  Report(DiskName(disk), "no game disk found in %d image%s", static_cast<int>(images),
         images == 1 ? "" : "s");
}

void ReportEvent(const Event& event, void* context) {
  RunReport& report = *static_cast<RunReport*>(context);
  switch (event.kind) {
    case EventKind::kRecognised:
      report.imageIsGameDisk = true;
      ++report.gameDisks;
      if (report.action == Action::kList) {
        ListImage(report, ", game disk");
      } else {
        WriteText(stdout, kRecognised);
      }
      return;
    case EventKind::kCutting:
      PrintProgress("cutting ... %s\n", event.name);
      return;
    case EventKind::kFirstSectorMissing:
      Report(event.name,
             "its first sector (track %d, C %d, H %d, R %d) cannot be read; not written",
             static_cast<int>(event.missing.track), static_cast<int>(event.missing.c),
             static_cast<int>(event.missing.h), static_cast<int>(event.missing.r));
      return;
    case EventKind::kShortRun:
      Report(event.name,
             "only %d of %lld bytes could be read (track %d C%d H%d R%d is missing); the rest is "
             "written as zeros",
             static_cast<int>(event.got), static_cast<long long>(event.size),
             static_cast<int>(event.missing.track), static_cast<int>(event.missing.c),
             static_cast<int>(event.missing.h), static_cast<int>(event.missing.r));
      return;
    case EventKind::kRunTooLarge:
      Report(event.name, "the run of %lld bytes does not fit the transfer buffer",
             static_cast<long long>(event.size));
      return;
    case EventKind::kCannotWrite:
      ReportWriteFailure(event);
      return;
    case EventKind::kIsDiskImage:
      Report(event.name, "is the disk image being read; not written");
      return;
    case EventKind::kListed:
      ListFile(report, event);
      return;
  }
}

void ListPlainImage(const RunReport& report) { ListImage(report, ""); }

void ListSummary(const RunReport& report, int32_t images) {
  PrintProgress("images: %d, game disks: %d, files complete: %d of %d\n", static_cast<int>(images),
                static_cast<int>(report.gameDisks), static_cast<int>(report.filesComplete),
                static_cast<int>(report.filesListed));
}

void PrintStandardOutputFailure() { Report("standard output", "cannot write the progress lines"); }

}  // namespace d88music
