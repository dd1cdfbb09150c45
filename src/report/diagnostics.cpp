// The wording of failures and notices about the disks of a run.
#include "report/diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/catalog.h"
#include "text/console.h"
#include "text/message_text.h"

namespace d88music {

namespace {

// What the other format is called, and the command that cuts a disk image inside it without
// unpacking it: `before`, the file, `after` (no command for a format that holds no files, nor
// for the archives the tool reads itself).
struct ForeignWords {
  // kCount here means that no other format was recognised. PrintNotDiskImage, DiskErrorText and
  // ForeignName test for it before they look the words up.
  Say what;
  // Null together with `after`, so a test of this one tells whether there is a command to offer.
  const char* before;
  const char* after;
};

// The switch names each format and has no default, so a compiler that warns about unhandled
// enumerators points here when a format is added.
ForeignWords WordsFor(ForeignFormat format) {
  switch (format) {
    case ForeignFormat::kZip:
      return {Say::kZipArchive, nullptr, nullptr};  // read by the tool itself
    case ForeignFormat::kGzip:
      return {Say::kGzipFile, nullptr, nullptr};
    case ForeignFormat::kBzip2:
      // The file's path goes between the two parts: for a.bz2 the line reads "bzip2 -dc a.bz2 |
      // d88music -", which unpacks to standard output and cuts from standard input.
      return {Say::kBzip2File, "bzip2 -dc ", " | d88music -"};
    case ForeignFormat::kXz:
      return {Say::kXzFile, "xz -dc ", " | d88music -"};
    case ForeignFormat::k7z:
      // An archive may hold several files, so the command has to name one: NAME.d88 stands for the
      // member the user wants. The same holds for the RAR command below.
      return {Say::k7zArchive, "7z x -so ", " NAME.d88 | d88music -"};
    case ForeignFormat::kRar:
      return {Say::kRarArchive, "unrar p -inul ", " NAME.d88 | d88music -"};
    case ForeignFormat::kLzh:
      return {Say::kLzhArchive, nullptr, nullptr};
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
  // Reached for kNone: there are no words and no command, only the kCount mark.
  return {Say::kCount, nullptr, nullptr};
}

// The path as a shell takes it back: as it is when it holds nothing a shell reads specially,
// else in single quotes.
const char* ForTheShell(const char* path) {
  // No message holds more than the console takes at once: a longer path is cut there anyway.
  static char quoted[platform::kMaxConsoleText];
  // An empty path is not plain: left unquoted it would vanish from the command, while '' keeps its
  // place as an argument.
  bool plain = path[0] != '\0';
  for (const char* p = path; *p != '\0' && plain; ++p) {
    // Unsigned, because where char is signed a byte of a non-ASCII character would be negative and
    // fail the test against 0x80.
    const unsigned char c = static_cast<unsigned char>(*p);
    // Bytes from 0x80 up pass, so a Japanese name needs no quotes. A space, a quote, "$", "~" or
    // "\" ends the scan as not plain. strchr would also find the terminating zero, but the loop's
    // condition stops before that.
    plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c >= 0x80 || std::strchr("._-+/,:@%", c) != nullptr;
  }
  if (plain) return path;
  size_t used = 0;
  quoted[used++] = '\'';
  // The 5 keeps room for the longest step and the end. The loop is last entered with `used` at
  // size - 6; an escaped quote takes it to size - 2, where the closing quote goes, and the
  // terminator takes the last byte.
  for (const char* p = path; *p != '\0' && used + 5 < sizeof quoted; ++p) {
    if (*p == '\'') {
      // Nothing can be escaped within single quotes, so the quoting is closed, a quote is written
      // with a backslash, and the quoting is opened again: it's.d88 becomes 'it'\''s.d88'.
      std::memcpy(quoted + used, "'\\''", 4);
      used += 4;
    } else {
      quoted[used++] = *p;
    }
  }
  quoted[used++] = '\'';
  quoted[used] = '\0';
  // This is the static buffer, which the next call overwrites, so the result has to be used up
  // before another path is quoted.
  return quoted;
}

// Picks the message by source first and by format second, in the same order as DiskErrorText, so
// that the console and the listing give the same reason. Only a foreign file that is neither a
// folder nor an archive the tool looked into gets the advice on unpacking.
void PrintNotDiskImage(const DiskReport& disk) {
  const char* name = DiskName(disk.path);
  const ForeignWords words = WordsFor(disk.foreign);
  // Tested before the format: a folder is told by the number of other files in it, whatever
  // `foreign` says.
  if (disk.source == DiskSource::kFolder) {
    Report(name, Text(Say::kFolderHoldsNoDisk), static_cast<int>(disk.otherFiles));
    return;
  }
  // This has to come before the uses of words.what below, since kCount is a mark and not a
  // message.
  if (words.what == Say::kCount) {
    Report(name, "%s", Text(Say::kNotDiskImage));
    return;
  }
  if (disk.source == DiskSource::kArchive) {
    Report(name, Text(Say::kArchiveHoldsNoDisk), Text(words.what),
           static_cast<int>(disk.otherFiles));
    return;
  }
  Report(name, Text(Say::kIsForeign), Text(words.what));
  // An archive on standard input has no name to give the command.
  if (words.before == nullptr || IsStandardInput(disk.path)) return;
  // Where Explorer is in use the advice is to unpack there, and the shell command is not printed.
  if (platform::UsesExplorer()) {
    Report(name, "%s", Text(Say::kUnpackInExplorer));
    return;
  }
  // The path is quoted first and made fit to show afterwards. The temporary that Shown returns
  // lives until the call ends, so its text may be passed on directly.
  Report(name, Text(Say::kUnpackCommand), words.before, Shown(ForTheShell(disk.path)).text,
         words.after);
}

void NoticeImagesPastLimit(const char* disk) {
  Report(DiskName(disk), Text(Say::kImagesPastLimit), kMaxImages);
}

void NoticeInputTruncated(const char* disk, int64_t copied) {
  // The cast gives the argument the exact type the format reads: int64_t is long on some systems
  // and long long on others, and a variadic call does not convert between them.
  Report(DiskName(disk), Text(Say::kInputTruncated), static_cast<long long>(copied));
}

// Images are indexed from 0 and told from 1: index 0 is shown as image 1. NoticeCutShort counts
// the same way.
void NoticeSizeBelowHeader(const char* disk, const ImageReport& image) {
  Report(DiskName(disk), Text(Say::kSizeBelowHeader), static_cast<int>(image.index + 1),
         static_cast<int>(image.size), kImageHeaderSize);
}

void NoticeCutShort(const char* disk, const ImageReport& image) {
  Report(DiskName(disk), Text(Say::kCutShort), static_cast<int>(image.index + 1),
         static_cast<long long>(SizeField(image)), static_cast<long long>(image.present));
}

// The count is passed to Text, which chooses the wording by it, and again to the format, which
// prints it.
void NoticeNoGameDisk(const char* disk, int32_t images) {
  char found[160];
  (void)std::snprintf(found, sizeof found, Text(Say::kNoGameDisk, images),
                      static_cast<int>(images));
  Report(DiskName(disk), "%s", found);
}

// kNone shares the words of kLayout, so a damaged archive with no more exact cause on record still
// gets a full sentence.
Say DamageWords(archive::Damage damage) {
  switch (damage) {
    case archive::Damage::kSizes:
      return Say::kDamageSizes;
    case archive::Damage::kStream:
      return Say::kDamageStream;
    case archive::Damage::kCrc:
      return Say::kDamageCrc;
    case archive::Damage::kCheckValues:
      return Say::kDamageCheckValues;
    case archive::Damage::kOverlap:
      return Say::kDamageOverlap;
    case archive::Damage::kNone:
    case archive::Damage::kLayout:
      break;
  }
  return Say::kDamageLayout;
}

const char* InLanguage(Say key, bool english) { return english ? English(key) : Text(key); }

// What an archive's failure, or its member's, says: in English for the JSON, else in the
// chosen language. False for any other failure.
bool ArchiveFailureText(const DiskReport& disk, bool english, char* out, size_t outSize) {
  // Both callers have already picked these five kinds in their own switches, which is why they
  // ignore the result. A new archive failure has to be added here as well as there: for any other
  // kind `out` is left unwritten.
  switch (disk.failure.kind) {
    // The sentence and the cause set into it are looked up with the same flag, so one message does
    // not mix two languages.
    case FailureKind::kDamagedArchive:
      (void)std::snprintf(out, outSize, InLanguage(Say::kDamagedArchive, english),
                          InLanguage(DamageWords(disk.damage), english));
      return true;
    case FailureKind::kEncryptedMember:
      (void)std::snprintf(out, outSize, InLanguage(Say::kEncryptedMember, english), disk.method);
      return true;
    case FailureKind::kUnreadMethod:
      (void)std::snprintf(out, outSize, InLanguage(Say::kUnreadMethod, english), disk.method);
      return true;
    case FailureKind::kMemberTooLarge:
      (void)std::snprintf(out, outSize, InLanguage(Say::kMemberTooLarge, english),
                          static_cast<long long>(kReachableBytes));
      return true;
    // The shift turns bytes into whole MiB, as 1048576 >> 20 is 1. The multiple and this extra are
    // both named in the message.
    case FailureKind::kPastArchiveBound:
      (void)std::snprintf(out, outSize, InLanguage(Say::kPastArchiveBound, english),
                          static_cast<long long>(archive::kBoundTimes),
                          static_cast<long long>(archive::kBoundExtra >> 20));
      return true;
    default:
      return false;
  }
}

// What a file read whole and holding no image is: empty, short, or zeros.
Listed BlankWords(const DiskReport& disk) {
  // A file that could hold an image but is blank is the one of zeros. Among the files that hold no
  // image, size 0 is empty and any other size is too short.
  if (!HoldsNoImage(disk)) return Listed::kBlankFile;
  return disk.fileSize == 0 ? Listed::kEmptyFile : Listed::kShortFile;
}

}  // namespace

// The result is either the catalog's text or the pointer passed in, so it lasts no longer than
// `disk` does and is not to be freed.
const char* DiskName(const char* disk) {
  return IsStandardInput(disk) ? Text(Say::kStandardInput) : disk;
}

// A null directory means that none was given, and the current one is named in its place.
void PrintBadDirectory(const char* directory, const platform::SystemError& error) {
  Report(directory != nullptr ? directory : ".", Text(Say::kNotOutputFolder), error.text);
}

void PrintDirectoryTooLong(const char* directory) {
  Report(directory != nullptr ? directory : ".", "%s", Text(Say::kDirectoryTooLong));
}

namespace {

// A system's reason inside the listing's fixed English. An English one (ASCII) stands as it
// is, as it always has for scripts; one in the system's own language (Japanese on a Japanese
// Windows) stands in double quotes, so that a reader sees whose words they are.
struct SystemsWords {
  // The 2 is for the quotation marks; the size of the error's own text already counts the
  // terminator.
  char text[sizeof platform::SystemError{}.text + 2];
};

// Returned by value, so the caller has to keep the result in a variable for as long as it points
// into the text.
SystemsWords AsSystemsWords(const platform::SystemError& error) {
  SystemsWords words;
  bool ascii = true;
  for (const char* at = error.text; *at != '\0'; ++at) {
    // One byte of 0x80 or more clears the flag for good, so a single Japanese character is enough
    // to put the whole reason in quotes.
    ascii &= static_cast<unsigned char>(*at) < 0x80;
  }
  (void)std::snprintf(words.text, sizeof words.text, ascii ? "%s" : "\"%s\"", error.text);
  return words;
}

}  // namespace

// The listing's counterpart of PrintOpenFailure: the same failures, in English whatever language
// is chosen, written to `out` instead of printed. A new FailureKind needs a case in both, and in
// DiskFailureKind for its identifier.
void DiskErrorText(const DiskReport& disk, char* out, size_t outSize) {
  const SystemsWords words = AsSystemsWords(disk.failure.error);
  const char* reason = words.text;
  switch (disk.failure.kind) {
    case FailureKind::kNone:
      // A blank file is no failure of reading, yet the listing explains it. A disk with neither
      // gets an empty string, so `out` can be read in either case.
      if (IsBlank(disk)) {
        (void)std::snprintf(out, outSize, Listing(Listed::kHoldsNoImage),
                            static_cast<long long>(disk.fileSize), Listing(BlankWords(disk)));
      } else if (outSize > 0) {
        // Guarded by hand, since a buffer of size 0 has no room even for the terminator; snprintf
        // makes that check itself.
        out[0] = '\0';
      }
      return;
    case FailureKind::kCannotBuffer:
    case FailureKind::kCannotWrite:  // a disk's copy that could not be written
      // A size above 0 is what had been copied when the room ran out, and the message gives it. At
      // 0 there is no progress to tell, so the shorter wording is used.
      if (disk.fileSize > 0) {
        (void)std::snprintf(out, outSize, English(Say::kCannotBufferAfter, disk.fileSize),
                            platform::AnonymousFileFolder(), static_cast<long long>(disk.fileSize),
                            reason);
      } else {
        (void)std::snprintf(out, outSize, English(Say::kCannotBuffer),
                            platform::AnonymousFileFolder(), reason);
      }
      return;
    case FailureKind::kCannotRead:
      (void)std::snprintf(out, outSize, English(Say::kCannotRead), reason);
      return;
    case FailureKind::kTooCostly:
      (void)std::snprintf(out, outSize, English(Say::kTooCostly),
                          static_cast<int>(kReadBudgetTimes));
      return;
    case FailureKind::kChangedMidRun:
      (void)std::snprintf(out, outSize, "%s", English(Say::kChangedMidRun));
      return;
    case FailureKind::kDamagedArchive:
    case FailureKind::kEncryptedMember:
    case FailureKind::kUnreadMethod:
    case FailureKind::kMemberTooLarge:
    case FailureKind::kPastArchiveBound:
      (void)ArchiveFailureText(disk, true, out, outSize);
      return;
    case FailureKind::kNotD88:
    case FailureKind::kNoDiskInFolder: {
      const Say what = WordsFor(disk.foreign).what;
      // The tests stand in the order of PrintNotDiskImage: folder, unknown format, archive,
      // foreign file. The advice on unpacking is left out here.
      if (disk.source == DiskSource::kFolder) {
        (void)std::snprintf(out, outSize, English(Say::kFolderHoldsNoDisk),
                            static_cast<int>(disk.otherFiles));
      } else if (what == Say::kCount) {
        (void)std::snprintf(out, outSize, "%s", English(Say::kNotDiskImage));
      } else if (disk.source == DiskSource::kArchive) {
        (void)std::snprintf(out, outSize, English(Say::kArchiveHoldsNoDisk), English(what),
                            static_cast<int>(disk.otherFiles));
      } else {
        (void)std::snprintf(out, outSize, English(Say::kIsForeign), English(what));
      }
      return;
    }
    case FailureKind::kCannotOpen:
    case FailureKind::kNoStandardInput:
      (void)std::snprintf(out, outSize, Listing(Listed::kCannotOpen), reason);
      return;
  }
}

// Null for a file of no known format, so the caller has to test the result before printing it.
const char* ForeignName(ForeignFormat format) {
  const Say what = WordsFor(format).what;
  return what == Say::kCount ? nullptr : English(what);
}

// These identifiers are fixed and are not translated, unlike the messages, so that a program can
// compare them. Null means there is nothing to tell.
const char* DiskFailureKind(const DiskReport& disk) {
  switch (disk.failure.kind) {
    case FailureKind::kNone:
      // Agrees with DiskErrorText, which gives a text for a blank file although its kind is kNone.
      return IsBlank(disk) ? "notDiskImage" : nullptr;
    case FailureKind::kCannotOpen:
      return "cannotOpen";
    // A copy that could not be written and one that could not be buffered share an identifier, as
    // they share their wording.
    case FailureKind::kCannotBuffer:
    case FailureKind::kCannotWrite:
      return "cannotBuffer";
    case FailureKind::kNoStandardInput:
      return "noStandardInput";
    case FailureKind::kCannotRead:
      return "cannotRead";
    case FailureKind::kNotD88:
    case FailureKind::kNoDiskInFolder:
      return "notDiskImage";
    case FailureKind::kTooCostly:
      return "tooCostly";
    case FailureKind::kDamagedArchive:
      return "damagedArchive";
    case FailureKind::kEncryptedMember:
      return "encryptedMember";
    case FailureKind::kUnreadMethod:
      return "unreadMethod";
    case FailureKind::kMemberTooLarge:
      return "memberTooLarge";
    case FailureKind::kPastArchiveBound:
      return "pastArchiveBound";
    case FailureKind::kChangedMidRun:
      return "changedDuringRun";
  }
  return nullptr;
}

// Tells a failure in the chosen language. Despite the name it also serves disks that were opened
// and failed later, through TellReadFailure.
void PrintOpenFailure(const DiskReport& disk) {
  switch (disk.failure.kind) {
    case FailureKind::kCannotBuffer:
    case FailureKind::kCannotWrite:
      // A copy that ran out of room says how far it got.
      if (disk.fileSize > 0) {
        Report(DiskName(disk.path), Text(Say::kCannotBufferAfter, disk.fileSize),
               Shown(platform::AnonymousFileFolder()).text, static_cast<long long>(disk.fileSize),
               disk.failure.error.text);
      } else {
        Report(DiskName(disk.path), Text(Say::kCannotBuffer),
               Shown(platform::AnonymousFileFolder()).text, disk.failure.error.text);
      }
      return;
    case FailureKind::kCannotRead:
      Report(DiskName(disk.path), Text(Say::kCannotRead), disk.failure.error.text);
      return;
    case FailureKind::kTooCostly:
      Report(DiskName(disk.path), Text(Say::kTooCostly), static_cast<int>(kReadBudgetTimes));
      return;
    case FailureKind::kChangedMidRun:
      Report(DiskName(disk.path), "%s", Text(Say::kChangedMidRun));
      return;
    case FailureKind::kNotD88:
    case FailureKind::kNoDiskInFolder:
      PrintNotDiskImage(disk);
      return;
    case FailureKind::kDamagedArchive:
    case FailureKind::kEncryptedMember:
    case FailureKind::kUnreadMethod:
    case FailureKind::kMemberTooLarge:
    case FailureKind::kPastArchiveBound: {
      char words[1024];
      (void)ArchiveFailureText(disk, false, words, sizeof words);
      // The finished text goes through "%s", so a percent sign in it is printed and not taken for
      // a format.
      Report(DiskName(disk.path), "%s", words);
      return;
    }
    case FailureKind::kNone:
    case FailureKind::kCannotOpen:
    case FailureKind::kNoStandardInput:
      break;
  }
  // A file that cannot be opened takes two lines: the general statement, then the disk's name with
  // the system's reason.
  PrintError("%s", Text(Say::kCannotOpenFile));
  Report(DiskName(disk.path), "%s", disk.failure.error.text);
}

// CutNarration calls this once for a disk, at its first image or, when it had none, at its end.
// The two notices are for a disk that was opened; one that was not gets its failure alone.
void TellDiskOpening(const DiskReport& disk) {
  if (!disk.opened) {
    PrintOpenFailure(disk);
    return;
  }
  // For an input that was cut off, fileSize is the number of bytes copied, which is what the
  // notice states.
  if (disk.inputTruncated) NoticeInputTruncated(disk.path, disk.fileSize);
  if (disk.imagesPastLimit) NoticeImagesPastLimit(disk.path);
}

void TellImageNotices(const DiskReport& disk, const ImageReport& image) {
  if (IsSizeBelowHeader(image)) NoticeSizeBelowHeader(disk.path, image);
  if (IsCutShort(image)) NoticeCutShort(disk.path, image);
}

// A read that failed after the disk was opened: after what it gave, before its summary.
void TellReadFailure(const DiskReport& disk) {
  // The test of `opened` keeps a failure from being told twice: TellDiskOpening has already
  // reported a disk that did not open.
  if (disk.opened && disk.failure.kind != FailureKind::kNone) PrintOpenFailure(disk);
}

// For callers that want the failures without the notices. At most one of the two calls prints,
// since TellReadFailure is silent for a disk that was not opened.
void TellErrors(const DiskReport& disk) {
  if (!disk.opened) PrintOpenFailure(disk);
  TellReadFailure(disk);
}

void TellNoGameDisk(const DiskReport& disk) {
  // After a failure the count of images may be incomplete, and the failure has been told already,
  // so nothing is said about missing game disks.
  if (disk.failure.kind != FailureKind::kNone || disk.gameDisks > 0) return;
  // With no image there is nothing to count, so the two cases below speak of the file's size: 0
  // bytes is empty, anything else too short.
  if (!HoldsNoImage(disk)) {
    NoticeNoGameDisk(disk.path, disk.images);
  } else if (disk.fileSize == 0) {
    Report(DiskName(disk.path), "%s", Text(Say::kNoImageEmpty));
  } else {
    Report(DiskName(disk.path), Text(Say::kNoImageShort), static_cast<long long>(disk.fileSize));
  }
}

void TellSource(const SourceReport& source) {
  const char* name = DiskName(source.path);
  // Only a folder's line counts the symbolic links; an archive's gives its disks and other files.
  if (source.folder) {
    Report(name, Text(Say::kFolderHeld), static_cast<int>(source.disks),
           static_cast<int>(source.others), static_cast<int>(source.links));
  } else {
    Report(name, Text(Say::kArchiveHeld), static_cast<int>(source.disks),
           static_cast<int>(source.others));
  }
}

void PrintNoDiskNameDecoder(const platform::SystemError& error) {
  PrintError(Text(Say::kNoDecoder), error.text);
}

void PrintWritingInto(const char* folder, const char* disk) {
  PrintProgress(Text(Say::kWritingInto), Shown(DiskName(disk)).text, Shown(folder).text);
}

void PrintFolderFailure(const FolderReport& folder, const char* disk) {
  // Kept in a variable because `name` points into it and is used in the statements that follow; a
  // temporary would be gone by then.
  const ShownText shown = Shown(DiskName(disk));
  const char* name = shown.text;
  // The folder's path heads each message. The disk is named inside it, except when the output
  // folder itself failed, which is no one disk's matter.
  switch (folder.state) {
    case FolderState::kNoFreeName:
      Report(folder.path, Text(Say::kTooManyFolders), name);
      return;
    case FolderState::kNoName:
      Report(folder.path, Text(Say::kNoNameAfterFolder), name);
      return;
    case FolderState::kFailed:
      Report(folder.path, Text(Say::kFolderCannotHold), name, folder.error.text);
      return;
    case FolderState::kNoOutputFolder:
      Report(folder.path, Text(Say::kNotOutputFolder), folder.error.text);
      return;
    // These states are no failure, so a call with one of them prints nothing.
    case FolderState::kNone:
    case FolderState::kPending:
    case FolderState::kEntered:
      return;
  }
}

namespace {

// kNone shares the words for a file that cannot be opened, as does the return after the switch, so
// there is always a valid message to format.
Say DatFaultWords(dat::Fault fault) {
  switch (fault) {
    case dat::Fault::kNone:
    case dat::Fault::kCannotOpen:
      return Say::kDatCannotOpen;
    case dat::Fault::kCannotRead:
      return Say::kDatCannotRead;
    case dat::Fault::kXml:
      return Say::kDatXml;
    case dat::Fault::kXmlStalled:
      return Say::kDatXmlStalled;
    case dat::Fault::kNotADat:
      return Say::kDatNotADat;
    case dat::Fault::kUnclosedString:
      return Say::kDatUnclosedString;
    case dat::Fault::kUnclosedBlock:
      return Say::kDatUnclosedBlock;
    case dat::Fault::kStrayParenthesis:
      return Say::kDatStrayParenthesis;
    case dat::Fault::kMissingValue:
      return Say::kDatMissingValue;
    case dat::Fault::kBadSize:
      return Say::kDatBadSize;
    case dat::Fault::kBadCrc32:
      return Say::kDatBadCrc32;
    case dat::Fault::kBadSha1:
      return Say::kDatBadSha1;
    case dat::Fault::kBadMd5:
      return Say::kDatBadMd5;
    case dat::Fault::kBadStatus:
      return Say::kDatBadStatus;
    case dat::Fault::kTooLarge:
      return Say::kDatTooLarge;
    case dat::Fault::kBadArchive:
      return Say::kDatBadArchive;
    case dat::Fault::kNoDatInArchive:
      return Say::kDatNoDatInArchive;
    case dat::Fault::kPastLimit:
      return Say::kDatPastLimit;
    case dat::Fault::kTooDeep:
      return Say::kDatTooDeep;
    case dat::Fault::kNoEntries:
      return Say::kDatNoEntries;
  }
  return Say::kDatCannotOpen;
}

// The faults whose words take no detail of the file's: their %s stays empty.
bool TakesNoDetail(dat::Fault fault) {
  // Keep this list in step with the catalog: a fault named here loses its detail even when the
  // error carries one.
  return fault == dat::Fault::kUnclosedString || fault == dat::Fault::kUnclosedBlock ||
         fault == dat::Fault::kStrayParenthesis || fault == dat::Fault::kTooLarge ||
         fault == dat::Fault::kXmlStalled || fault == dat::Fault::kNoEntries ||
         fault == dat::Fault::kBadArchive || fault == dat::Fault::kNoDatInArchive;
}

// The words of `error`, its detail in them.
void WordsOf(const dat::Error& error, char (&what)[1024]) {
  // The detail comes from the file, so it passes through Shown before it is printed. `what` is a
  // reference to the array and not a pointer, so sizeof below gives its full 1024 bytes.
  const ShownText detail = Shown(TakesNoDetail(error.fault) ? "" : error.detail.c_str());
  (void)std::snprintf(what, sizeof what, Text(DatFaultWords(error.fault)), detail.text);
}

}  // namespace

void PrintDatError(const dat::Error& error) {
  char what[1024];
  WordsOf(error, what);
  // Lines count from 1, and 0 means that the fault belongs to the file as a whole.
  if (error.line > 0) {
    Report(error.file.c_str(), Text(Say::kDatAtLine), static_cast<unsigned long long>(error.line),
           what);
  } else {
    Report(error.file.c_str(), "%s", what);
  }
}

void PrintFixDatNamesFolder(const char* path) { Report(path, "%s", Text(Say::kFixDatNamesFolder)); }

void PrintFixDatNoFolder(const char* path, const platform::SystemError& error) {
  Report(path, Text(Say::kFixDatNoFolder), error.text);
}

void PrintFixDatTooLong(const char* path) { Report(path, "%s", Text(Say::kDirectoryTooLong)); }

void PrintFixDatNotWritten(const char* path, const platform::WriteFailure& failure,
                           const char* folder) {
  const Doing doing = failure.cause.doing;
  // Whatever is neither creating nor writing is told as a failed replacement, the last step of the
  // write.
  const Say step = doing == Doing::kCreating  ? Say::kCannotCreate
                   : doing == Doing::kWriting ? Say::kCannotWrite
                                              : Say::kCannotReplace;
  // An empty name means that no temporary file was left behind, and the system's reason then ends
  // the message.
  const bool left = failure.leftBehind[0] != '\0';
  char text[sizeof failure.cause.error.text];
  // A text that goes on after the system's must not end in "。。".
  WithoutClosingStop(failure.cause.error.text, text, sizeof text);
  // The 64 leaves room for the step's own words around the reason; a longer result is cut to the
  // buffer.
  char reason[sizeof text + 64];
  (void)std::snprintf(reason, sizeof reason, Text(step), left ? text : failure.cause.error.text);
  if (!left) {
    Report(path, "%s", reason);
    return;
  }
  // Two paths go into this text, and together they may be longer than the console takes, so it is
  // cut at that limit.
  static char behind[platform::kMaxConsoleText];
  (void)std::snprintf(behind, sizeof behind, Text(Say::kLeftBehind), Shown(failure.leftBehind).text,
                      Shown(folder).text);
  // The two parts are joined with nothing between them, which is why the reason lost its closing
  // stop above.
  Report(path, "%s%s", reason, behind);
}

// Differs from PrintDatError in the wording with a line number, which says that the entry there
// was left out; the reading went on.
void PrintDatWarning(const dat::Error& warning) {
  char what[1024];
  WordsOf(warning, what);
  if (warning.line > 0) {
    Report(warning.file.c_str(), Text(Say::kDatLeftOutAtLine),
           static_cast<unsigned long long>(warning.line), what);
  } else {
    Report(warning.file.c_str(), "%s", what);
  }
}

void PrintStandardOutputFailure(bool listing) {
  // Standard output stands where a disk's name otherwise does, and `listing` says which kind of
  // output was lost.
  Report(Text(Say::kStandardOutput), "%s",
         Text(listing ? Say::kCannotWriteListing : Say::kCannotWriteProgress));
}

}  // namespace d88music
