// Every text the tool words, in English and in Japanese, in one catalog: the help, the usage
// problems, every warning, error and notice, and the lines of a start from Explorer. The
// listing, the JSON and the fixed texts of the original tool stay as they are elsewhere.
#pragma once

namespace d88music {

enum class Say {
  // The original tool's own texts, in every language.
  kCannotOpenFile,
  kRecognised,
  // Help and usage problems.
  kHelpUsage,
  kHelp,
  kHelpExplorer,
  kTryHelp,
  kNoDisk,
  kNeedsListing,
  kStandardInputTwice,
  kUnknownOption,
  kNeedsFile,
  kNeedsFolder,
  kTakesNoValue,
  kAskForDisks,
  // The output folder.
  kDirectoryTooLong,
  kNotOutputFolder,
  kWritingInto,
  kFolderCannotHold,
  kTooManyFolders,
  // A disk that cannot be read.
  kStandardInput,
  kCannotBuffer,
  kCannotBufferAfter,
  kCannotRead,
  kTooCostly,
  kNotDiskImage,
  kIsForeign,
  kUnpackCommand,
  kUnpackInExplorer,
  kNoDecoder,
  kStandardOutput,
  kCannotWriteProgress,
  kDamagedArchive,
  kDamageLayout,
  kDamageSizes,
  kDamageStream,
  kDamageCrc,
  kEncryptedMember,
  kUnreadMethod,
  kMemberTooLarge,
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
  kDatBadStatus,
  kDatTooLarge,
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
  kNoGameDiskOne,
  kNoGameDiskMany,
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
  kDropWrittenOne,
  kDropWrittenMany,
  kDropNoGameDisk,
  kDropCannotOpen,
  kDropCannotRead,
  kDropNotDiskImage,
  kDropNoFolder,
  kDropNothingWritten,
  kPressEnter,
  kDropWrittenPartly,
  kDropSummary,
  kCount,
};

// One entry: its key, and its English and its Japanese wording, both UTF-8, with the same printf
// conversions in the same order. The original tool's own texts have no English (null): they
// are the same in every language.
struct CatalogEntry {
  Say key;
  const char* english;
  const char* japanese;
};
const CatalogEntry& EntryOf(Say key);

// Picks the language of every later text. Call once, after the console is set up.
void ChooseLanguage(bool japanese);

// The text in the chosen language and the console's encoding.
const char* Text(Say key);
// The English text, for what scripts read (the JSON).
const char* English(Say key);

}  // namespace d88music
