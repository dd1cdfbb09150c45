// Every text the tool words, in one catalog: the help, the usage problems, every warning, error
// and notice and the lines of a start from Explorer, in English and in Japanese; the original
// tool's own lines, the same in every language; and the listing's and the JSON's texts, in
// fixed English for scripts.
#pragma once

#include <cstdint>

namespace d88music {

enum class Say {
  // The original tool's own texts, in every language.
  kCannotOpenFile,
  kRecognised,
  kCutting,
  // Help and usage problems.
  kHelpUsage,
  kHelp,
  kHelpSignals,
  kHelpInterrupted,
  kHelpShort,
  kHelpExplorer,
  kTryHelp,
  kNoDisk,
  kNeedsListing,
  kStandardInputTwice,
  kUnknownOption,
  kNeedsFile,
  kNeedsFolder,
  kTakesNoValue,
  kNeedsLists,
  kAskForDisks,
  // The output folder.
  kDirectoryTooLong,
  kNotOutputFolder,
  kWritingInto,
  kFolderCannotHold,
  kTooManyFolders,
  kNoNameAfterFolder,
  // The fixdat --fixdat writes.
  kFixDatNamesFolder,
  kFixDatNoFolder,
  // A disk that cannot be read.
  kStandardInput,
  kCannotBuffer,
  kCannotBufferAfter,
  kCannotRead,
  kTooCostly,
  kChangedMidRun,
  kNotDiskImage,
  kIsForeign,
  kUnpackCommand,
  kUnpackInExplorer,
  kNoDecoder,
  kStandardOutput,
  kCannotWriteProgress,
  kCannotWriteListing,
  kDamagedArchive,
  kDamageLayout,
  kDamageSizes,
  kDamageStream,
  kDamageCrc,
  kDamageCheckValues,
  kDamageOverlap,
  kEncryptedMember,
  kUnreadMethod,
  kMemberTooLarge,
  kPastArchiveBound,
  kArchiveHoldsNoDisk,
  kFolderHoldsNoDisk,
  // A software list or DAT file that cannot be used.
  kDatAtLine,
  kDatCannotOpen,
  kDatCannotRead,
  kDatXml,
  kDatXmlStalled,
  kDatNotADat,
  kDatUnclosedString,
  kDatUnclosedBlock,
  kDatStrayParenthesis,
  kDatMissingValue,
  kDatBadSize,
  kDatBadCrc32,
  kDatBadSha1,
  kDatBadMd5,
  kDatBadStatus,
  kDatTooLarge,
  kDatLeftOutAtLine,
  kDatNoEntries,
  kDatBadArchive,
  kDatNoDatInArchive,
  kDatPastLimit,
  kDatTooDeep,
  // Other formats, as kIsForeign names them.
  kZipArchive,
  kGzipFile,
  kBzip2File,
  kXzFile,
  k7zArchive,
  kRarArchive,
  kLzhArchive,
  kPngPicture,
  kJpegPicture,
  kGifPicture,
  kPdfDocument,
  kWindowsProgram,
  kElfProgram,
  // Notices.
  kImagesPastLimit,
  kInputTruncated,
  kSizeBelowHeader,
  kCutShort,
  kNoGameDisk,
  kNoImageEmpty,
  kNoImageShort,
  kArchiveHeld,
  kFolderHeld,
  // What became of a file.
  kFirstSector,
  kCannotBeRead,
  kStopMissing,
  kHoldsOnly,
  kOnlyRead,
  kMarked,
  kAndMore,
  kIsDiskImage,
  kIsRunDisk,
  kCannotCreate,
  kCannotWrite,
  kCannotReplace,
  kLeftBehind,
  kNoFurtherFile,
  kFolderRefuses,
  kSectorAt,
  kDeletedData,
  kIdCrcError,
  kDataCrcError,
  kNoAddressMark,
  kNoDataMark,
  kOtherStatus,
  // A drop on the exe.
  kDropWritten,
  kDropNoGameDisk,
  kDropCannotOpen,
  kDropCannotRead,
  kDropNotDiskImage,
  kDropNoFolder,
  kDropNothingWritten,
  kPressEnter,
  kWindowTitle,
  kDropWrittenPartly,
  kDropSummary,
  kDropHoldsNoDisk,
  kDropSummaryAll,
  kDropSummaryComplete,
  kDropSummaryPartly,
  kDropSummaryNothing,
  kDropSummaryAnd,
  kDropSummaryOthers,
  kDropSummaryLinks,
  kDropArchiveHeading,
  kDropFolderHeading,
  kDropNameIsFile,
  kDropNameIsTaken,
  kDropReplaced,
  kCount,
};

// One entry: its key, and its English and its Japanese wording, both UTF-8, with the same printf
// conversions in the same order. The original tool's own texts have no English (null): they
// are the same in every language. A text that counts has its English for any count but one in
// `englishMany`; Japanese counts with one form for every number.
struct CatalogEntry {
  Say key;
  const char* english;
  const char* japanese;
  const char* englishMany = nullptr;
};
const CatalogEntry& EntryOf(Say key);

// Picks the language of every later text. Call once, after the console is set up.
void ChooseLanguage(bool japanese);

// The text in the chosen language and the console's encoding; for a text that counts, its form
// for `count`.
const char* Text(Say key);
const char* Text(Say key, int64_t count);
// The English text, for what scripts read (the JSON); for a text that counts, its form for
// `count`.
const char* English(Say key);
const char* English(Say key, int64_t count);

// The listing's and the JSON's own texts. They stay English whatever the user's language, and
// reach the console as they are, so that a script reads the same bytes in every locale: a
// section of their own, which no choice of language reaches.
enum class Listed {
  // A disk's lines.
  kDiskNotOpened,
  kDisk,
  kInputGoesOn,
  kCrc32,
  kSha1,
  kMd5,
  kMediaByte,
  kCutShortBy,
  kRawImage,
  kImage,
  kGameDiskMark,
  kFile,
  kComplete,
  kPartly,
  kMarkedIn,
  kMarkLine,
  kStopMissing,
  kStopShort,
  kStatusByte,
  kMoreImages,
  kTrailing,
  kAllZeros,
  kNotAllZeros,
  kDiskSummary,
  // What the lists know of a disk.
  kMatchesNothing,
  kMatchImage,
  kMatchStatus,
  kMatch,
  // A disk's verdict, and the reasons against a dump.
  kVerdictLine,
  kGoodDump,
  kNoGameDisk,
  kFolderHoldsNone,
  kArchiveHoldsNone,
  kForeign,
  kNotD88,
  kEmpty,
  kShorterThanHeader,
  kBlank,
  kNotRead,
  kNotGoodDump,
  kNotInLists,
  kNotInListsSectors,
  kWithDamage,
  kReasonCutShort,
  kReasonMarked,
  kReasonBadInList,
  kReasonTrailing,
  kReasonPastLimit,
  kBadStatus,
  kMoreReasons,
  // Why a disk was not read, as the JSON's `error` and the listing's verdict give it.
  kHoldsNoImage,
  kEmptyFile,
  kShortFile,
  kBlankFile,
  kCannotOpen,
  // What an archive or a folder held, and the run's totals.
  kSourceLine,
  kFolder,
  kArchive,
  kDiskImages,
  kOtherFiles,
  kLinksNotFollowed,
  kNotInListsCount,
  kRunSummary,
  // What each list holds that the run matched, and what it misses.
  kListMatched,
  kListAside,
  kListSkipped,
  kListNeverMatch,
  kMissing,
  kMissingDescription,
  kMissingSize,
  kMissingHash,
  kMissingStatus,
  kCount,
};

// One listing entry: its key and its text, UTF-8; a text that counts, its text for one and, in
// `many`, for any other count, with the same printf conversions.
struct ListingEntry {
  Listed key;
  const char* one;
  const char* many = nullptr;
};
const ListingEntry& EntryOf(Listed key);

// The listing's text; for a text that counts, its form for `count`.
const char* Listing(Listed key);
const char* Listing(Listed key, int64_t count);

}  // namespace d88music
