// The wording of everything the tool says, on standard output and standard error.
#include "cli/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/console.h"
#include "cli/disk_name.h"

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

// Shown last when the tool has a window of its own, which closes as it ends.
const LocalText kPressEnterJapanese = {
    u8"Enter キーを押すとこのウィンドウを閉じます。\n",
    "Enter \x83\x4c\x81\x5b\x82\xf0\x89\x9f\x82\xb7\x82\xc6\x82\xb1\x82\xcc\x83\x45\x83\x42\x83"
    "\x93\x83\x68\x83\x45\x82\xf0\x95\xc2\x82\xb6\x82\xdc\x82\xb7\x81\x42\n",
};

constexpr char kHelp[] =
    "Cut the music driver DRIVER and the music files MUS00, MUS01, ... out of the\n"
    "game disk in each D88 disk image file DISK, into the current folder. With\n"
    "several disks, each disk's files go into a folder of its own there, named\n"
    "after the disk's file name without its extension, made when its first file\n"
    "is written.\n"
    "\n"
    "  -d, --directory=DIR  write the files (or the disks' folders) into DIR\n"
    "  -l, --list           write no file; list the images of each disk and, for\n"
    "                       each game disk, the files a cut would write, whether\n"
    "                       each is complete, and each image's CRC-32\n"
    "  -v, --verbose        with -l, name every marked sector on a line of its own\n"
    "      --json           the listing as one JSON document\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "With - as DISK, the disk image is read from standard input (once at most).\n"
    "\n"
    "Exit status:\n"
    "  0: every disk was read and every file cut complete and written, also when a\n"
    "  disk holds no game disk; sectors the dump marks are written as it holds\n"
    "  them and leave the status 0. With -l or --json: every disk is a good dump\n"
    "  (a game disk, every file complete, no marked sector, no image cut short).\n"
    "  -h and -V.\n"
    "  1: a usage problem, a bad -d folder, a disk that cannot be opened,\n"
    "  buffered, read or recognised as a disk image, or whose own folder cannot be\n"
    "  made; a file that is incomplete or not written; with -l or --json, a disk\n"
    "  that is no good dump.\n"
    "  128 + N: ended by signal N; on Windows, Ctrl-C or Ctrl-Break ends it with\n"
    "  0xC000013A.\n";

// The name messages give the disk argument: its path as given, or what "-" stands for.
const char* DiskName(const char* disk) { return IsStandardInput(disk) ? "standard input" : disk; }

// Texts of a fixed size, built by the functions below: a sector's place, and the longer texts
// around one.
struct Place {
  char text[64];
};
struct Text {
  char text[128];
};

// A sector address as the listing and the warnings name it: "track 39 C19 H1 R12".
Place Where(const SectorAddress& at) {
  Place where{};
  (void)std::snprintf(where.text, sizeof where.text, "track %d C%d H%d R%d",
                      static_cast<int>(at.track), static_cast<int>(at.c), static_cast<int>(at.h),
                      static_cast<int>(at.r));
  return where;
}

// "track 41 C20 H1 R7 data CRC error and 2 more"
Text Marks(const SectorRun& run) {
  Text marks{};
  char status[16];
  const int more = static_cast<int>(run.marked - 1);
  const int length =
      std::snprintf(marks.text, sizeof marks.text, "%s %s", Where(run.marks[0].at).text,
                    MarkName(run.marks[0], status, sizeof status));
  if (more > 0 && length > 0 && static_cast<size_t>(length) < sizeof marks.text) {
    (void)std::snprintf(marks.text + length, sizeof marks.text - static_cast<size_t>(length),
                        " and %d more", more);
  }
  return marks;
}

// Where a run that did not complete stopped, in the listing's form ("missing track ...",
// "short track ... (G of B bytes)") or in a warning's ("track ... is missing", "track ... holds
// only G of B bytes").
enum class StopForm { kListing, kWarning };
Text Stop(const SectorRun& run, StopForm form) {
  Text stop{};
  const Place where = Where(run.stop);
  const int held = static_cast<int>(run.stopHeld);
  const int step = static_cast<int>(run.stopStep);
  const bool listing = form == StopForm::kListing;
  if (run.end != RunEnd::kShort) {
    (void)std::snprintf(stop.text, sizeof stop.text, listing ? "missing %s" : "%s is missing",
                        where.text);
  } else if (listing) {
    (void)std::snprintf(stop.text, sizeof stop.text, "short %s (%d of %d bytes)", where.text, held,
                        step);
  } else {
    (void)std::snprintf(stop.text, sizeof stop.text, "%s holds only %d of %d bytes", where.text,
                        held, step);
  }
  return stop;
}

// What the other format is called, and the command that cuts a disk image inside it without
// unpacking it: `before`, the file, `after` (no command for a format that holds no files).
struct ForeignWords {
  const char* what;
  const char* before;
  const char* after;
};

ForeignWords WordsFor(ForeignFormat format) {
  switch (format) {
    case ForeignFormat::kZip:
      return {"a zip archive", "unzip -p ", " NAME.d88 | d88music -"};
    case ForeignFormat::kGzip:
      return {"a gzip file", "gzip -dc ", " | d88music -"};
    case ForeignFormat::kBzip2:
      return {"a bzip2 file", "bzip2 -dc ", " | d88music -"};
    case ForeignFormat::kXz:
      return {"an xz file", "xz -dc ", " | d88music -"};
    case ForeignFormat::k7z:
      return {"a 7z archive", "7z x -so ", " NAME.d88 | d88music -"};
    case ForeignFormat::kRar:
      return {"a RAR archive", "unrar p -inul ", " NAME.d88 | d88music -"};
    case ForeignFormat::kLzh:
      return {"an LZH archive", "lha pq ", " NAME.d88 | d88music -"};
    case ForeignFormat::kPng:
      return {"a PNG picture", nullptr, nullptr};
    case ForeignFormat::kJpeg:
      return {"a JPEG picture", nullptr, nullptr};
    case ForeignFormat::kGif:
      return {"a GIF picture", nullptr, nullptr};
    case ForeignFormat::kPdf:
      return {"a PDF document", nullptr, nullptr};
    case ForeignFormat::kWindowsProgram:
      return {"a Windows program", nullptr, nullptr};
    case ForeignFormat::kElf:
      return {"an ELF program", nullptr, nullptr};
    case ForeignFormat::kNone:
      break;
  }
  return {nullptr, nullptr, nullptr};
}

// The path as a shell takes it back: as it is when it holds nothing a shell reads specially,
// else in single quotes.
const char* ForTheShell(const char* path) {
  static char quoted[4 * platform::kMaxPathBytes + 3];
  bool plain = path[0] != '\0';
  for (const char* p = path; *p != '\0' && plain; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c >= 0x80 || std::strchr("._-+/,:@%", c) != nullptr;
  }
  if (plain) return path;
  size_t used = 0;
  quoted[used++] = '\'';
  for (const char* p = path; *p != '\0' && used + 5 < sizeof quoted; ++p) {
    if (*p == '\'') {
      std::memcpy(quoted + used, "'\\''", 4);
      used += 4;
    } else {
      quoted[used++] = *p;
    }
  }
  quoted[used++] = '\'';
  quoted[used] = '\0';
  return quoted;
}

void PrintNotDiskImage(const DiskReport& disk) {
  const char* name = DiskName(disk.path);
  const ForeignWords words = WordsFor(disk.foreign);
  if (words.what == nullptr) {
    Report(name, "is not a D88 disk image");
    return;
  }
  Report(name, "is %s, not a D88 disk image", words.what);
  // An archive on standard input has no name to give the command.
  if (words.before == nullptr || IsStandardInput(disk.path)) return;
  if (platform::UsesExplorer()) {
    Report(name, "to cut from it, open it in Explorer and drop the disk image on d88music.exe");
    return;
  }
  Report(name, "to cut from it without unpacking: %s%s%s", words.before,
         Shown(ForTheShell(disk.path)), words.after);
}

// "; crc32 xxxxxxxx" when the image's CRC-32 is known.
Place ImageCrc(const ImageReport& image) {
  Place crc{};
  if (image.crcKnown) {
    (void)std::snprintf(crc.text, sizeof crc.text, "; crc32 %08x",
                        static_cast<unsigned>(image.crc32));
  }
  return crc;
}

void ReportWriteFailure(const FileReport& file, const char* folder) {
  const WriteFailure& failure = file.failure;
  const char* text = failure.error.text;
  const char* further = failure.wholeFolder ? "; no further file is written into it" : "";
  // A folder that takes no new file at all is named once, as the folder's failure.
  if (failure.step == WriteStep::kCreate && failure.wholeFolder) {
    Report(folder, "cannot create files in it: %s%s", text, further);
    return;
  }
  const char* step = failure.step == WriteStep::kCreate  ? "create"
                     : failure.step == WriteStep::kWrite ? "write"
                                                         : "replace";
  if (failure.leftBehind[0] == '\0') {
    Report(file.name, "cannot %s: %s", step, text);
    return;
  }
  Report(file.name, "cannot %s: %s; its temporary file %s is left in %s%s", step, text,
         Shown(failure.leftBehind), Shown(folder), further);
}

}  // namespace

const char* MediaWord(int32_t mediaType) {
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
      return nullptr;
  }
}

const char* MediaName(int32_t mediaType, char* buffer, size_t size) {
  const char* word = MediaWord(mediaType);
  if (word != nullptr) return word;
  (void)std::snprintf(buffer, size, "media 0x%02X", static_cast<unsigned>(mediaType & 0xFF));
  return buffer;
}

// What a sector's mark means: its status, or a deleted-data mark under a normal status.
const char* MarkName(const SectorMark& mark, char* buffer, size_t size) {
  switch (mark.status) {
    case kStatusNormal:  // marked all the same: by its deleted-data mark
    case kStatusDeletedData:
      return "deleted data";
    case kStatusIdCrcError:
      return "ID CRC error";
    case kStatusDataCrcError:
      return "data CRC error";
    case kStatusNoAddressMark:
      return "no address mark";
    case kStatusNoDataMark:
      return "no data mark";
    default:
      (void)std::snprintf(buffer, size, "status 0x%02x", static_cast<unsigned>(mark.status));
      return buffer;
  }
}

const char* ProgramName(int argc, const char* const* argv) {
  return (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') ? argv[0] : kFallbackName;
}

void PrintUsage(const char* program) { PrintError("Usage: %s [d88file]\n", Shown(program)); }

namespace {

void PrintTryHelp() {
  PrintError("Try 'd88music %s' for more information.\n", platform::HelpOptionName());
}

}  // namespace

void PrintHelp(const char* program) {
  PrintProgress("Usage: %s [OPTION]... DISK...\n", Shown(program));
  PrintProgress("%s", kHelp);
}

void PrintVersion() { PrintProgress("d88music %s\n", D88MUSIC_VERSION); }

void PrintCommandLineProblem(const ParsedCommandLine& parsed) {
  char letter[3] = {'-', parsed.problemLetter, '\0'};
  const bool isLetter = parsed.problemLetter != '\0';
  // The option as given, without its value, shown as paths are.
  static char given[platform::kMaxConsoleText];
  (void)std::snprintf(given, sizeof given, "%.*s", isLetter ? 2 : parsed.problemLength,
                      isLetter ? letter : parsed.problem);
  const char* option = Shown(given);
  switch (parsed.command) {
    case Command::kMissingValue:
      PrintError("d88music: option '%s' needs a folder\n", option);
      break;
    case Command::kUnwantedValue:
      PrintError("d88music: option '%s' takes no value\n", option);
      break;
    case Command::kNoDisk:
      PrintError("d88music: no disk image given\n");
      break;
    case Command::kOptionAfterDisks:
      PrintError("d88music: '%s' comes after the disk images; options come first\n", option);
      break;
    case Command::kStandardInputTwice:
      PrintError("d88music: standard input ('-') can be read only once\n");
      break;
    default:
      PrintError("d88music: unknown option '%s'\n", option);
      break;
  }
  PrintTryHelp();
}

void PrintBadDirectory(const char* directory, const platform::SystemError& error) {
  // Only a folder the user named can be made or left out.
  if (directory == nullptr) {
    Report(".", "%s", error.text);
    return;
  }
  Report(directory, "%s; make the folder first, or leave out -d", error.text);
}

void PrintDirectoryTooLong(const char* directory) {
  Report(directory != nullptr ? directory : ".",
         "its path is too long for the files to be written");
}

// A format shared by the message and the JSON's error.
constexpr char kTooCostly[] =
    "its sector records lie so far apart that reading them would cost more than %d times the "
    "file; the rest of it is not read";

void DiskErrorText(const DiskReport& disk, char* out, size_t outSize) {
  switch (disk.failure) {
    case DiskFailure::kNone:
      (void)std::snprintf(out, outSize, "%s", "");
      return;
    case DiskFailure::kCannotBuffer:
      (void)std::snprintf(out, outSize, "cannot buffer the input in %s: %s",
                          platform::AnonymousFileFolder(), disk.error.text);
      return;
    case DiskFailure::kCannotRead:
      (void)std::snprintf(out, outSize, "cannot read: %s", disk.error.text);
      return;
    case DiskFailure::kTooCostly:
      (void)std::snprintf(out, outSize, kTooCostly, static_cast<int>(kReadBudgetTimes));
      return;
    case DiskFailure::kNotD88: {
      const char* what = WordsFor(disk.foreign).what;
      if (what == nullptr) {
        (void)std::snprintf(out, outSize, "is not a D88 disk image");
      } else {
        (void)std::snprintf(out, outSize, "is %s, not a D88 disk image", what);
      }
      return;
    }
    case DiskFailure::kCannotOpen:
    case DiskFailure::kNoStandardInput:
      (void)std::snprintf(out, outSize, "cannot open: %s", disk.error.text);
      return;
  }
}

void PrintOpenFailure(const DiskReport& disk) {
  switch (disk.failure) {
    case DiskFailure::kCannotBuffer:
      Report(DiskName(disk.path), "cannot buffer the input in %s: %s",
             Shown(platform::AnonymousFileFolder()), disk.error.text);
      return;
    case DiskFailure::kCannotRead:
      Report(DiskName(disk.path), "cannot read: %s", disk.error.text);
      return;
    case DiskFailure::kTooCostly:
      Report(DiskName(disk.path), kTooCostly, static_cast<int>(kReadBudgetTimes));
      return;
    case DiskFailure::kNotD88:
      PrintNotDiskImage(disk);
      return;
    case DiskFailure::kNone:
    case DiskFailure::kCannotOpen:
    case DiskFailure::kNoStandardInput:
      break;
  }
  WriteText(stderr, kCannotOpen);
  Report(DiskName(disk.path), "%s", disk.error.text);
}

void PrintNoDiskNameDecoder(const platform::SystemError& error) {
  PrintError("d88music: cannot decode disk names: %s\n", error.text);
}

void NoticeImagesPastLimit(const char* disk) {
  Report(DiskName(disk), "the file goes on past its %dth image, which is the last one read",
         kMaxImages);
}

void NoticeInputTruncated(const char* disk, int64_t copied) {
  Report(DiskName(disk),
         "the input goes on past %lld bytes, beyond anything an image can reach; the rest is not "
         "read",
         static_cast<long long>(copied));
}

void NoticeSizeBelowHeader(const char* disk, const ImageReport& image) {
  Report(DiskName(disk),
         "image %d: its size field (%d) is smaller than its %d-byte header, so no image can "
         "follow it and the scan ends there",
         static_cast<int>(image.index + 1), static_cast<int>(image.size), kImageHeaderSize);
}

void NoticeCutShort(const char* disk, const ImageReport& image) {
  Report(DiskName(disk),
         "image %d is cut short: its size field says %d bytes, but the file holds only %lld of "
         "them; it is read as far as the file goes",
         static_cast<int>(image.index + 1), static_cast<int>(image.size),
         static_cast<long long>(image.present));
}

void NoticeNoGameDisk(const char* disk, int32_t images, bool cut) {
  Report(DiskName(disk), "no game disk found in %d image%s%s", static_cast<int>(images),
         images == 1 ? "" : "s", cut ? "; nothing was written" : "");
}

void PrintRecognised() { WriteText(stdout, kRecognised); }

void ReportCut(const FileReport& file, const char* folder) {
  switch (file.outcome) {
    case FileOutcome::kRunTooLarge:
      Report(file.name, "the run of %lld bytes does not fit the transfer buffer",
             static_cast<long long>(file.runBytes));
      return;
    case FileOutcome::kNotWritten:
      // "its first sector: track 44 C22 H0 R1 holds only 26 of 256 bytes; not written"
      Report(file.name, "its first sector: %s; not written",
             Stop(file.run, StopForm::kWarning).text);
      return;
    case FileOutcome::kNoFolder:
    case FileOutcome::kReadFailed:
    case FileOutcome::kRefused:
      // Told once, for the whole disk.
      return;
    case FileOutcome::kListed:
    case FileOutcome::kWritten:
    case FileOutcome::kIsDiskImage:
    case FileOutcome::kWriteFailed:
      break;
  }
  PrintProgress("cutting ... %s\n", file.name);
  if (!IsComplete(file)) {
    Report(file.name, "only %d of %d bytes could be read (%s); the rest is written as zeros",
           static_cast<int>(file.fromDisk), static_cast<int>(file.size),
           Stop(file.run, StopForm::kWarning).text);
  }
  if (file.run.marked > 0) {
    Report(file.name, "marked in the dump: %s; written as the dump holds them",
           Marks(file.run).text);
  }
  if (file.outcome == FileOutcome::kIsDiskImage) {
    Report(file.name, "is the disk image being read; not written");
  } else if (file.outcome == FileOutcome::kWriteFailed) {
    ReportWriteFailure(file, folder);
  }
}

void ListDisk(const char* disk) { PrintProgress("disk: %s\n", Shown(disk)); }

void ListImage(const ImageReport& image) {
  if (image.raw) {
    PrintProgress("image %d: raw 2D image, %d bytes%s%s\n", static_cast<int>(image.index + 1),
                  static_cast<int>(image.size), image.gameDisk ? ", game disk" : "",
                  ImageCrc(image).text);
    return;
  }
  char name[kMaxShownDiskName];
  ShowDiskName(image.name, name, sizeof name);
  char media[16];
  PrintProgress(
      "image %d: \"%s\", %s, %d bytes at offset %d%s%s\n", static_cast<int>(image.index + 1), name,
      MediaName(image.mediaType, media, sizeof media), static_cast<int>(image.size),
      static_cast<int>(image.offset), image.gameDisk ? ", game disk" : "", ImageCrc(image).text);
}

void ListFile(const FileReport& file, bool verbose) {
  char state[160];
  if (IsComplete(file)) {
    (void)std::snprintf(state, sizeof state, "complete");
  } else {
    (void)std::snprintf(state, sizeof state, "%d of %d bytes; %s", static_cast<int>(file.fromDisk),
                        static_cast<int>(file.size), Stop(file.run, StopForm::kListing).text);
  }
  char marks[160] = "";
  if (file.run.marked > 0 && !verbose) {
    (void)std::snprintf(marks, sizeof marks, "; marked: %s", Marks(file.run).text);
  }
  char crc[32] = "";
  if (file.run.delivered > 0) {
    (void)std::snprintf(crc, sizeof crc, "; crc32 %08x", static_cast<unsigned>(file.crc32));
  }
  PrintProgress("  %-6s %5d bytes from track %d R%d: %s%s%s\n", file.name,
                static_cast<int>(file.size), static_cast<int>(file.start.track),
                static_cast<int>(file.start.r), state, marks, crc);
  if (!verbose) return;
  for (int32_t k = 0; k < KeptMarks(file.run); ++k) {
    char status[16];
    const SectorMark& mark = file.run.marks[k];
    PrintProgress("    marked: %s %s\n", Where(mark.at).text,
                  MarkName(mark, status, sizeof status));
  }
}

void ListSummary(const DiskReport& disk) {
  PrintProgress("images: %d, game disks: %d, files complete: %d of %d, with marked sectors: %d\n",
                static_cast<int>(disk.images), static_cast<int>(disk.gameDisks),
                static_cast<int>(disk.filesComplete), static_cast<int>(disk.filesListed),
                static_cast<int>(disk.filesMarked));
}

void ListRunSummary(const RunTotals& totals) {
  PrintProgress("disks: %d, good dumps: %d, not read: %d\n", static_cast<int>(totals.disks),
                static_cast<int>(totals.goodDumps), static_cast<int>(totals.notRead));
}

void PrintWritingInto(const char* folder) { PrintProgress("writing into %s\n", Shown(folder)); }

void PrintFolderFailure(const char* folder, const platform::SystemError& error, bool tooMany) {
  if (tooMany) {
    Report(folder, "cannot hold the disk's files: the disks of one run take at most %d folders",
           static_cast<int>(FolderSink::kMaxFolders));
    return;
  }
  Report(folder, "cannot hold the disk's files: %s", error.text);
}

void PrintDropOutcome(const char* path, DropOutcome outcome, int32_t files, const char* where) {
  const char* disk = Shown(path);
  const char* folder = Shown(where);
  switch (outcome) {
    case DropOutcome::kWritten:
      PrintProgress("%s: %d file%s written into %s\n", disk, static_cast<int>(files),
                    files == 1 ? "" : "s", folder);
      return;
    case DropOutcome::kNoGameDisk:
      PrintProgress("%s: nothing written: it holds no game disk\n", disk);
      return;
    case DropOutcome::kCannotOpen:
      PrintProgress("%s: nothing written: it cannot be opened\n", disk);
      return;
    case DropOutcome::kCannotRead:
      PrintProgress("%s: nothing written: it cannot be read\n", disk);
      return;
    case DropOutcome::kNotDiskImage:
      PrintProgress("%s: nothing written: it is not a D88 disk image\n", disk);
      return;
    case DropOutcome::kNoFolder:
      PrintProgress("%s: nothing written: its folder %s cannot be made\n", disk, folder);
      return;
    case DropOutcome::kNothingWritten:
      PrintProgress("%s: nothing written: no file could be read or written whole\n", disk);
      return;
  }
}

void PrintPressEnter() {
  if (platform::ConsoleIsJapanese()) {
    WriteText(stdout, kPressEnterJapanese);
  } else {
    PrintProgress("Press Enter to close this window.\n");
  }
}

void PrintStandardOutputFailure() { Report("standard output", "cannot write the progress lines"); }

}  // namespace d88music
