// The wording of everything the tool says, on standard output and standard error.
#include "cli/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/catalog.h"
#include "cli/console.h"
#include "cli/disk_name.h"

#ifndef D88MUSIC_VERSION
#error "D88MUSIC_VERSION must give the project version"
#endif

namespace d88music {

namespace {

// Shown in the usage line when the system gives no program name.
constexpr char kFallbackName[] = "d88music";

// WriteText picks one of the two by the console's encoding, not by the chosen language, so a
// change of wording has to be made in both. A hex escape takes in every hex digit after it, so
// plain text that follows one directly must not begin with 0-9 or a-f.
const LocalText kCannotOpen = {
    u8"ファイルをオープンできません.\n",
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82"
    "\xdc\x82\xb9\x82\xf1.\n",
};

const LocalText kRecognised = {
    u8"Game Disk を認識しました. \n",
    "Game Disk \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd. \n",
};

// The name messages give the disk argument: its path as given, or what "-" stands for.
const char* DiskName(const char* disk) {
  return IsStandardInput(disk) ? Text(Say::kStandardInput) : disk;
}

// Texts of a fixed size, built by the functions below: a sector's place, and the longer texts
// around one.
struct Place {
  // Handed back by value, so one call can use several places without a shared buffer. Where needs
  // at most 57 bytes: four numbers of up to 11 characters, 12 characters of labels and spaces, and
  // the null.
  char text[64];
};
struct Phrase {
  char text[192];
};

// A sector address as the listing and the warnings name it: "track 39 C19 H1 R12".
Place Where(const SectorAddress& at) {
  Place where{};
  (void)std::snprintf(where.text, sizeof where.text, "track %d C%d H%d R%d",
                      static_cast<int>(at.track), static_cast<int>(at.c), static_cast<int>(at.h),
                      static_cast<int>(at.r));
  return where;
}

// "track 41 C20 H1 R7 data CRC error and 2 more": the listing's words, or a warning's in the
// chosen language.
enum class Words { kListing, kWarning };
// Needs at least one marked sector, as it reads marks[0] unasked; its callers test `marked > 0`
// first. Only the first mark is spelled out and the rest are counted: three marks give the first
// one's words and a count of 2.
Phrase Marks(const SectorRun& run, Words words) {
  Phrase marks{};
  char status[16];
  const int more = static_cast<int>(run.marked - 1);
  const int length =
      std::snprintf(marks.text, sizeof marks.text, "%s %s", Where(run.marks[0].at).text,
                    MarkName(run.marks[0], status, sizeof status));
  // snprintf returns the length the text wanted, not what it wrote. The tail is added only if the
  // first part fitted, otherwise the offset would lie past the buffer and the size left would wrap
  // round.
  if (more > 0 && length > 0 && static_cast<size_t>(length) < sizeof marks.text) {
    (void)std::snprintf(marks.text + length, sizeof marks.text - static_cast<size_t>(length),
                        words == Words::kListing ? English(Say::kAndMore) : Text(Say::kAndMore),
                        more);
  }
  return marks;
}

// Where a run that did not complete stopped, in the listing's form ("missing track ...",
// "short track ... (G of B bytes)") or in a warning's ("track ... is missing", "track ... holds
// only G of B bytes").
enum class StopForm { kListing, kWarning };
// "holds only G of B bytes": what a short sector gave, as warnings word it.
Place HoldsOnly(const SectorRun& run) {
  Place holds{};
  (void)std::snprintf(holds.text, sizeof holds.text, Text(Say::kHoldsOnly),
                      static_cast<int>(run.stopHeld), static_cast<int>(run.stopStep));
  return holds;
}

// Only kShort is worded as short; every other end, kComplete included, comes out as missing.
// Callers therefore ask only about files that IsComplete turns down. A short sector with 26 of 256
// bytes is listed as "short track 44 C22 H0 R1 (26 of 256 bytes)".
Phrase Stop(const SectorRun& run, StopForm form) {
  Phrase stop{};
  const Place where = Where(run.stop);
  const int held = static_cast<int>(run.stopHeld);
  const int step = static_cast<int>(run.stopStep);
  const bool listing = form == StopForm::kListing;
  if (run.end != RunEnd::kShort) {
    (void)std::snprintf(stop.text, sizeof stop.text,
                        listing ? "missing %s" : Text(Say::kStopMissing), where.text);
  } else if (listing) {
    (void)std::snprintf(stop.text, sizeof stop.text, "short %s (%d of %d bytes)", where.text, held,
                        step);
  } else {
    (void)std::snprintf(stop.text, sizeof stop.text, "%s %s", where.text, HoldsOnly(run).text);
  }
  return stop;
}

// What the other format is called, and the command that cuts a disk image inside it without
// unpacking it: `before`, the file, `after` (no command for a format that holds no files).
struct ForeignWords {
  // Say::kCount means that no other format was recognised. It names no text, so PrintNotDiskImage
  // and DiskErrorText test for it before they look one up.
  Say what;
  const char* before;
  const char* after;
};

// `before` ends in a space and `after` starts with one, as the path goes between them: a.zip gives
// "unzip -p a.zip NAME.d88 | d88music -". Formats that can hold several files carry NAME.d88 for
// the user to fill in; gzip, bzip2 and xz unpack to a single stream and need no member name.
ForeignWords WordsFor(ForeignFormat format) {
  switch (format) {
    case ForeignFormat::kZip:
      return {Say::kZipArchive, "unzip -p ", " NAME.d88 | d88music -"};
    case ForeignFormat::kGzip:
      return {Say::kGzipFile, "gzip -dc ", " | d88music -"};
    case ForeignFormat::kBzip2:
      return {Say::kBzip2File, "bzip2 -dc ", " | d88music -"};
    case ForeignFormat::kXz:
      return {Say::kXzFile, "xz -dc ", " | d88music -"};
    case ForeignFormat::k7z:
      return {Say::k7zArchive, "7z x -so ", " NAME.d88 | d88music -"};
    case ForeignFormat::kRar:
      return {Say::kRarArchive, "unrar p -inul ", " NAME.d88 | d88music -"};
    case ForeignFormat::kLzh:
      return {Say::kLzhArchive, "lha pq ", " NAME.d88 | d88music -"};
    case ForeignFormat::kPng:
      return {Say::kPngPicture, nullptr, nullptr};
    case ForeignFormat::kJpeg:
      return {Say::kJpegPicture, nullptr, nullptr};
    case ForeignFormat::kGif:
      return {Say::kGifPicture, nullptr, nullptr};
    case ForeignFormat::kPdf:
      return {Say::kPdfDocument, nullptr, nullptr};
    case ForeignFormat::kWindowsProgram:
      return {Say::kWindowsProgram, nullptr, nullptr};
    case ForeignFormat::kElf:
      return {Say::kElfProgram, nullptr, nullptr};
    case ForeignFormat::kNone:
      break;
  }
  return {Say::kCount, nullptr, nullptr};
}

// The path as a shell takes it back: as it is when it holds nothing a shell reads specially,
// else in single quotes.
const char* ForTheShell(const char* path) {
  // Room for the worst case: each byte of the path grows to at most four, and the two quotes and
  // the null take three more. The buffer is static, so a quoted result lasts only until the next
  // call that quotes.
  static char quoted[4 * platform::kMaxPathBytes + 3];
  // An empty path is not plain: it comes out as '' so that the shell still sees an argument.
  bool plain = path[0] != '\0';
  for (const char* p = path; *p != '\0' && plain; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Bytes from 0x80 up count as plain, so a name in Japanese does not get quotes for that alone.
    // strchr would also find the null that ends its list, but the loop stops before `c` can be
    // zero.
    plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c >= 0x80 || std::strchr("._-+/,:@%", c) != nullptr;
  }
  if (plain) return path;
  size_t used = 0;
  quoted[used++] = '\'';
  // The 5 keeps room for the longest step, four bytes, with the closing quote and the null after
  // it. A path too long for the buffer is cut but still ends in its quote.
  for (const char* p = path; *p != '\0' && used + 5 < sizeof quoted; ++p) {
    if (*p == '\'') {
      // Nothing can be escaped inside single quotes, so this closes them, adds an escaped quote
      // and opens them again: it's becomes 'it'\''s'.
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
  if (words.what == Say::kCount) {
    Report(name, "%s", Text(Say::kNotDiskImage));
    return;
  }
  Report(name, Text(Say::kIsForeign), Text(words.what));
  // An archive on standard input has no name to give the command.
  if (words.before == nullptr || IsStandardInput(disk.path)) return;
  if (platform::UsesExplorer()) {
    Report(name, "%s", Text(Say::kUnpackInExplorer));
    return;
  }
  // Quoting comes before Shown. The other way round, ForTheShell would judge the backslashes of
  // Shown's escapes instead of the path's own bytes.
  Report(name, Text(Say::kUnpackCommand), words.before, Shown(ForTheShell(disk.path)), words.after);
}

// "; crc32 xxxxxxxx" when the image's CRC-32 is known.
Place ImageCrc(const ImageReport& image) {
  // Stays an empty string when the CRC is not known, so callers can put it at the end of a line
  // without a test.
  Place crc{};
  if (image.crcKnown) {
    (void)std::snprintf(crc.text, sizeof crc.text, "; crc32 %08x",
                        static_cast<unsigned>(image.crc32));
  }
  return crc;
}

// The step that failed picks the wording, and a file left behind in the folder adds a second part.
// A folder that refuses new files altogether is reported under its own name instead of the file's.
void ReportWriteFailure(const FileReport& file, const char* folder) {
  const WriteFailure& failure = file.failure;
  const char* text = failure.error.text;
  const char* further = failure.wholeFolder ? Text(Say::kNoFurtherFile) : "";
  // A folder that takes no new file at all is named once, as the folder's failure.
  if (failure.step == WriteStep::kCreate && failure.wholeFolder) {
    // The system's text plus 64 bytes for the words around it; snprintf cuts whatever goes beyond
    // that.
    char reason[sizeof failure.error.text + 64];
    (void)std::snprintf(reason, sizeof reason, Text(Say::kFolderRefuses), text);
    Report(folder, "%s%s", reason, further);
    return;
  }
  const Say step = failure.step == WriteStep::kCreate  ? Say::kCannotCreate
                   : failure.step == WriteStep::kWrite ? Say::kCannotWrite
                                                       : Say::kCannotReplace;
  char reason[sizeof failure.error.text + 64];
  (void)std::snprintf(reason, sizeof reason, Text(step), text);
  if (failure.leftBehind[0] == '\0') {
    Report(file.name, "%s", reason);
    return;
  }
  // The folder's path may be long: the message cuts it at its own limit.
  static char left[platform::kMaxConsoleText];
  (void)std::snprintf(left, sizeof left, Text(Say::kLeftBehind), Shown(failure.leftBehind),
                      Shown(folder));
  // The parts go in through %s, never as the format, since a path or a system text may hold a
  // percent sign. `left` already has its own copy of both names, so the Shown call inside Report
  // cannot disturb them.
  Report(file.name, "%s%s%s", reason, left, further);
}

}  // namespace

// Null for any other byte, which leaves the fallback to the caller: the JSON listing writes null
// and MediaName gives the number.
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

// The result is either a literal or `buffer` itself, so the buffer must live as long as the result
// is used. An unknown 0x50 gives "media 0x50", and the mask keeps the number at two digits even
// for a negative value.
const char* MediaName(int32_t mediaType, char* buffer, size_t size) {
  const char* word = MediaWord(mediaType);
  if (word != nullptr) return word;
  (void)std::snprintf(buffer, size, "media 0x%02X", static_cast<unsigned>(mediaType & 0xFF));
  return buffer;
}

// What a sector's mark means: its status, or a deleted-data mark under a normal status.
const char* MarkName(const SectorMark& mark, char* buffer, size_t size) {
  // As in MediaName, the answer may sit in `buffer`. The callers give 16 bytes; a status of two
  // hex digits takes 12 with its null.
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

// The tests run in this order because argc may be 0 and argv[0] may be null or empty; each makes
// the next read possible.
const char* ProgramName(int argc, const char* const* argv) {
  return (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') ? argv[0] : kFallbackName;
}

// The original tool's own usage line, in every language.
void PrintUsage(const char* program) { PrintError("Usage: %s [d88file]\n", Shown(program)); }

namespace {

void PrintTryHelp() { PrintError(Text(Say::kTryHelp), platform::HelpOptionName()); }

}  // namespace

// Help that was asked for goes to standard output, while PrintUsage and the command-line problems
// go to standard error. kHelpUsage is itself a format that takes the program's name; the other
// texts pass through %s, so percent signs in them print as they are.
void PrintHelp(const char* program, bool explorer) {
  if (explorer) PrintProgress("%s", Text(Say::kHelpExplorer));
  PrintProgress(Text(Say::kHelpUsage), Shown(program));
  PrintProgress("%s", Text(Say::kHelp));
}

void PrintVersion() { PrintProgress("d88music %s\n", D88MUSIC_VERSION); }

void PrintCommandLineProblem(const ParsedCommandLine& parsed) {
  // A problem is given either as one letter or as a text with a length. Letter 'q' gives "-q", cut
  // at 2 characters; with no letter, "--out=x" and a length of 5 give "--out".
  char letter[3] = {'-', parsed.problemLetter, '\0'};
  const bool isLetter = parsed.problemLetter != '\0';
  // The option as given, without its value, shown as paths are.
  static char given[platform::kMaxConsoleText];
  (void)std::snprintf(given, sizeof given, "%.*s", isLetter ? 2 : parsed.problemLength,
                      isLetter ? letter : parsed.problem);
  const char* option = Shown(given);
  switch (parsed.command) {
    case Command::kMissingValue:
      PrintError(Text(Say::kNeedsFolder), option);
      break;
    case Command::kUnwantedValue:
      PrintError(Text(Say::kTakesNoValue), option);
      break;
    case Command::kNoDisk:
      PrintError("%s", Text(Say::kNoDisk));
      break;
    case Command::kOptionAfterDisks:
      PrintError(Text(Say::kOptionAfterDisks), option);
      break;
    case Command::kStandardInputTwice:
      PrintError("%s", Text(Say::kStandardInputTwice));
      break;
    // Every command without a case of its own is worded as an unknown option, so a new kind of
    // problem needs a case above.
    default:
      PrintError(Text(Say::kUnknownOption), option);
      break;
  }
  PrintTryHelp();
}

void PrintBadDirectory(const char* directory, const platform::SystemError& error) {
  // No directory given means the current folder, which is shown as ".".
  Report(directory != nullptr ? directory : ".", "%s", error.text);
}

void PrintDirectoryTooLong(const char* directory) {
  Report(directory != nullptr ? directory : ".", "%s", Text(Say::kDirectoryTooLong));
}

// The error text of the JSON listing: in English whatever language is chosen, and without the
// escaping that Shown does for the console. PrintOpenFailure words the same failures for the user,
// so a new DiskFailure needs a case in both. kNone gives an empty string.
void DiskErrorText(const DiskReport& disk, char* out, size_t outSize) {
  switch (disk.failure) {
    case DiskFailure::kNone:
      if (outSize > 0) out[0] = '\0';
      return;
    case DiskFailure::kCannotBuffer:
      // A size above zero is the count of bytes copied before the failure; at zero there is no
      // progress to tell, and the shorter wording is used.
      if (disk.fileSize > 0) {
        (void)std::snprintf(out, outSize, English(Say::kCannotBufferAfter),
                            platform::AnonymousFileFolder(), static_cast<long long>(disk.fileSize),
                            disk.error.text);
      } else {
        (void)std::snprintf(out, outSize, English(Say::kCannotBuffer),
                            platform::AnonymousFileFolder(), disk.error.text);
      }
      return;
    case DiskFailure::kCannotRead:
      (void)std::snprintf(out, outSize, English(Say::kCannotRead), disk.error.text);
      return;
    case DiskFailure::kTooCostly:
      (void)std::snprintf(out, outSize, English(Say::kTooCostly),
                          static_cast<int>(kReadBudgetTimes));
      return;
    case DiskFailure::kNotD88: {
      const Say what = WordsFor(disk.foreign).what;
      if (what == Say::kCount) {
        (void)std::snprintf(out, outSize, "%s", English(Say::kNotDiskImage));
      } else {
        (void)std::snprintf(out, outSize, English(Say::kIsForeign), English(what));
      }
      return;
    }
    case DiskFailure::kCannotOpen:
    case DiskFailure::kNoStandardInput:
      (void)std::snprintf(out, outSize, "cannot open: %s", disk.error.text);
      return;
  }
}

// Four kinds of failure have a wording of their own and return. The rest leave the switch for the
// fixed text, followed by a line with the system's reason.
void PrintOpenFailure(const DiskReport& disk) {
  switch (disk.failure) {
    case DiskFailure::kCannotBuffer:
      // A copy that ran out of room says how far it got.
      if (disk.fileSize > 0) {
        Report(DiskName(disk.path), Text(Say::kCannotBufferAfter),
               Shown(platform::AnonymousFileFolder()), static_cast<long long>(disk.fileSize),
               disk.error.text);
      } else {
        Report(DiskName(disk.path), Text(Say::kCannotBuffer),
               Shown(platform::AnonymousFileFolder()), disk.error.text);
      }
      return;
    case DiskFailure::kCannotRead:
      Report(DiskName(disk.path), Text(Say::kCannotRead), disk.error.text);
      return;
    case DiskFailure::kTooCostly:
      Report(DiskName(disk.path), Text(Say::kTooCostly), static_cast<int>(kReadBudgetTimes));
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

// Fixed identifiers, not wording: they stay the same in every language, and some differ from the
// enumerator's name, as kNotD88 gives "notDiskImage". Null means there was no failure.
const char* DiskFailureKind(DiskFailure failure) {
  switch (failure) {
    case DiskFailure::kNone:
      return nullptr;
    case DiskFailure::kCannotOpen:
      return "cannotOpen";
    case DiskFailure::kCannotBuffer:
      return "cannotBuffer";
    case DiskFailure::kNoStandardInput:
      return "noStandardInput";
    case DiskFailure::kCannotRead:
      return "cannotRead";
    case DiskFailure::kNotD88:
      return "notDiskImage";
    case DiskFailure::kTooCostly:
      return "tooCostly";
  }
  return nullptr;
}

// A disk that did not open gets its failure and nothing else. The two notices are independent, so
// an opened disk may get both.
void TellDiskOpening(const DiskReport& disk) {
  if (!disk.opened) {
    PrintOpenFailure(disk);
    return;
  }
  if (disk.inputTruncated) NoticeInputTruncated(disk.path, disk.fileSize);
  if (disk.imagesPastLimit) NoticeImagesPastLimit(disk.path);
}

void TellImageNotices(const DiskReport& disk, const ImageReport& image) {
  if (IsSizeBelowHeader(image)) NoticeSizeBelowHeader(disk.path, image);
  if (IsCutShort(image)) NoticeCutShort(disk.path, image);
}

// A read that failed after the disk was opened: after what it gave, before its summary.
void TellReadFailure(const DiskReport& disk) {
  // Without the test of `opened`, a disk that never opened would be reported twice, as
  // TellDiskOpening has already told its failure.
  if (disk.opened && disk.failure != DiskFailure::kNone) PrintOpenFailure(disk);
}

// Said only when the disk was read without a failure: after one, a game disk may lie in the part
// that was not reached, and the failure has its own line.
void TellNoGameDisk(const DiskReport& disk) {
  if (disk.failure == DiskFailure::kNone && disk.gameDisks == 0) {
    NoticeNoGameDisk(disk.path, disk.images);
  }
}

// A warning, not a stop: the run goes on after it.
void PrintNoDiskNameDecoder(const platform::SystemError& error) {
  PrintError(Text(Say::kNoDecoder), error.text);
}

void NoticeImagesPastLimit(const char* disk) {
  Report(DiskName(disk), Text(Say::kImagesPastLimit), kMaxImages);
}

void NoticeInputTruncated(const char* disk, int64_t copied) {
  Report(DiskName(disk), Text(Say::kInputTruncated), static_cast<long long>(copied));
}

void NoticeSizeBelowHeader(const char* disk, const ImageReport& image) {
  // Images are counted from 0 inside the program and from 1 in everything shown, so index 0 is
  // told as image 1.
  Report(DiskName(disk), Text(Say::kSizeBelowHeader), static_cast<int>(image.index + 1),
         static_cast<int>(image.size), kImageHeaderSize);
}

void NoticeCutShort(const char* disk, const ImageReport& image) {
  Report(DiskName(disk), Text(Say::kCutShort), static_cast<int>(image.index + 1),
         static_cast<int>(image.size), static_cast<long long>(image.present));
}

// Only a count of exactly 1 takes the singular; 0 goes with the plural. The count is passed to
// both wordings, as printf ignores an argument its format does not use. The finished text then
// goes through %s.
void NoticeNoGameDisk(const char* disk, int32_t images) {
  char found[160];
  (void)std::snprintf(found, sizeof found,
                      Text(images == 1 ? Say::kNoGameDiskOne : Say::kNoGameDiskMany),
                      static_cast<int>(images));
  Report(DiskName(disk), "%s", found);
}

void PrintRecognised() { WriteText(stdout, kRecognised); }

// Outcomes that stop before any output return early. The others print the "cutting" line on
// standard output first and then their warnings on standard error; the console code flushes
// between the two streams, which keeps that order.
void ReportCut(const FileReport& file, const char* folder) {
  switch (file.outcome) {
    case FileOutcome::kNotWritten: {
      // "its first sector (track 44, C 22, H 0, R 1) holds only 26 of 256 bytes; not written"
      const SectorAddress& at = file.run.stop;
      const bool isShort = file.run.end == RunEnd::kShort;
      // HoldsOnly returns a temporary that lives until this whole call ends. Its text can be
      // passed on here, but a pointer kept for a later statement would dangle.
      Report(file.name, Text(Say::kFirstSector), static_cast<int>(at.track), static_cast<int>(at.c),
             static_cast<int>(at.h), static_cast<int>(at.r),
             isShort ? HoldsOnly(file.run).text : Text(Say::kCannotBeRead));
      return;
    }
    case FileOutcome::kNoFolder:
    case FileOutcome::kReadFailed:
    case FileOutcome::kRefused:
      // Told once, for the whole disk.
      return;
    case FileOutcome::kListed:
    case FileOutcome::kWritten:
    case FileOutcome::kIsDiskImage:
    case FileOutcome::kIsRunDisk:
    case FileOutcome::kWriteFailed:
      break;
  }
  PrintProgress("cutting ... %s\n", file.name);
  // These checks do not exclude each other: a file can be incomplete, hold marked sectors and fail
  // to be written, and then gets a warning for each.
  if (!IsComplete(file)) {
    Report(file.name, Text(Say::kOnlyRead), static_cast<int>(file.fromDisk),
           static_cast<int>(file.size), Stop(file.run, StopForm::kWarning).text);
  }
  if (file.run.marked > 0) {
    Report(file.name, Text(Say::kMarked), Marks(file.run, Words::kWarning).text);
  }
  if (file.outcome == FileOutcome::kIsDiskImage) {
    Report(file.name, "%s", Text(Say::kIsDiskImage));
  } else if (file.outcome == FileOutcome::kIsRunDisk) {
    Report(file.name, "%s", Text(Say::kIsRunDisk));
  } else if (file.outcome == FileOutcome::kWriteFailed) {
    ReportWriteFailure(file, folder);
  }
}

void ListDisk(const char* disk) { PrintProgress("disk: %s\n", Shown(disk)); }

void ListImage(const ImageReport& image) {
  // A raw image is listed without name, media and offset, so it takes a shorter line and returns.
  if (image.raw) {
    PrintProgress("image %d: raw 2D image, %d bytes%s%s\n", static_cast<int>(image.index + 1),
                  static_cast<int>(image.size), image.gameDisk ? ", game disk" : "",
                  ImageCrc(image).text);
    return;
  }
  char name[kMaxShownDiskName];
  // In the console's encoding, unlike the JSON listing, which takes the name in UTF-8.
  ShowDiskName(image.name, name, sizeof name);
  char media[16];
  PrintProgress(
      "image %d: \"%s\", %s, %d bytes at offset %d%s%s\n", static_cast<int>(image.index + 1), name,
      MediaName(image.mediaType, media, sizeof media), static_cast<int>(image.size),
      static_cast<int>(image.offset), image.gameDisk ? ", game disk" : "", ImageCrc(image).text);
}

// Builds the line from three parts, of which marks and CRC stay empty when there is nothing to
// tell. A file OPEN with 2048 of 4096 bytes read gives "OPEN    4096 bytes from track 39 R1: 2048
// of 4096 bytes; missing track 40 C20 H0 R1", then its CRC.
void ListFile(const FileReport& file, bool verbose) {
  // Wide enough for the longest Phrase: 34 characters of counts and words, up to 191 of the
  // phrase, and the null.
  char state[256];
  if (IsComplete(file)) {
    (void)std::snprintf(state, sizeof state, "complete");
  } else {
    (void)std::snprintf(state, sizeof state, "%d of %d bytes; %s", static_cast<int>(file.fromDisk),
                        static_cast<int>(file.size), Stop(file.run, StopForm::kListing).text);
  }
  char marks[256] = "";
  // A verbose listing leaves the summary out, as it gives the marks one to a line below.
  if (file.run.marked > 0 && !verbose) {
    (void)std::snprintf(marks, sizeof marks, "; marked: %s", Marks(file.run, Words::kListing).text);
  }
  char crc[32] = "";
  if (file.run.delivered > 0) {
    (void)std::snprintf(crc, sizeof crc, "; crc32 %08x", static_cast<unsigned>(file.crc32));
  }
  PrintProgress("  %-6s %5d bytes from track %d R%d: %s%s%s\n", file.name,
                static_cast<int>(file.size), static_cast<int>(file.start.track),
                static_cast<int>(file.start.r), state, marks, crc);
  if (!verbose) return;
  // Bounded by KeptMarks, not by `marked`: the first says how many entries of `marks` may be read,
  // the second is the count shown to the user.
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

void PrintWritingInto(const char* folder) { PrintProgress(Text(Say::kWritingInto), Shown(folder)); }

// Can be called in any state: the last three are no failures and print nothing.
void PrintFolderFailure(const FolderReport& folder) {
  switch (folder.state) {
    case FolderState::kNoFreeName:
      Report(folder.path, "%s", Text(Say::kTooManyFolders));
      return;
    case FolderState::kLink:
      Report(folder.path, "%s", Text(Say::kFolderIsLink));
      return;
    case FolderState::kFailed:
      Report(folder.path, Text(Say::kFolderCannotHold), folder.error.text);
      return;
    case FolderState::kNone:
    case FolderState::kPending:
    case FolderState::kEntered:
      return;
  }
}

// Gives one closing line per disk on standard output. `path` stays valid beside the second Shown
// call because Shown rotates through four buffers; four more calls before the print would
// overwrite it.
void PrintDropOutcome(const DiskReport& disk) {
  const char* path = Shown(disk.path);
  switch (disk.outcome) {
    case DiskOutcome::kWritten:
      PrintProgress(Text(disk.filesWritten == 1 ? Say::kDropWrittenOne : Say::kDropWrittenMany),
                    path, static_cast<int>(disk.filesWritten), Shown(disk.folder.path));
      return;
    case DiskOutcome::kNoGameDisk:
      PrintProgress(Text(Say::kDropNoGameDisk), path);
      return;
    case DiskOutcome::kCannotOpen:
      PrintProgress(Text(Say::kDropCannotOpen), path);
      return;
    case DiskOutcome::kCannotRead:
      PrintProgress(Text(Say::kDropCannotRead), path);
      return;
    case DiskOutcome::kNotDiskImage:
      PrintProgress(Text(Say::kDropNotDiskImage), path);
      return;
    case DiskOutcome::kNoFolder:
      PrintProgress(Text(Say::kDropNoFolder), path, Shown(disk.folder.path));
      return;
    // A listed disk had no file written either, so the two share a wording.
    case DiskOutcome::kListed:
    case DiskOutcome::kNothingWritten:
      PrintProgress(Text(Say::kDropNothingWritten), path);
      return;
  }
}

// Does not flush by itself: the caller runs FlushConsole before it waits for the key, so that the
// prompt is out by then.
void PrintPressEnter() { PrintProgress("%s", Text(Say::kPressEnter)); }

// Goes to standard error, as it is called once FlushConsole has found standard output unwritable.
// The stream's name takes the place of a file's name in the report.
void PrintStandardOutputFailure() {
  Report(Text(Say::kStandardOutput), "%s", Text(Say::kCannotWriteProgress));
}

}  // namespace d88music
