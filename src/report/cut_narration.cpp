// The cut's lines, disk by disk and image by image.
#include "report/cut_narration.h"

#include <cstdio>

#include "report/diagnostics.h"
#include "report/sector_words.h"
#include "text/catalog.h"
#include "text/console.h"
#include "text/message_text.h"

namespace d88music {

namespace {

void PrintRecognised() { PrintProgress("%s", Text(Say::kRecognised)); }

void ReportWriteFailure(const char* disk, const FileReport& file, const char* folder) {
  const WriteFailure& failure = file.failure;
  const Doing doing = failure.cause.doing;
  const SystemError& error = failure.cause.error;
  // A text that goes on after the system's must not end in "。。".
  const bool goesOn = failure.wholeFolder || failure.leftBehind[0] != '\0';
  char stopped[sizeof error.text];
  WithoutClosingStop(error.text, stopped, sizeof stopped);
  const char* text = goesOn ? stopped : error.text;
  const char* further = failure.wholeFolder ? Text(Say::kNoFurtherFile) : "";
  // A folder that takes no new file at all is named once, as the folder's failure.
  if (doing == Doing::kCreating && failure.wholeFolder) {
    char reason[sizeof error.text + 64];
    (void)std::snprintf(reason, sizeof reason, Text(Say::kFolderRefuses), text);
    ReportIn(disk, folder, "%s%s", reason, further);
    return;
  }
  const Say step = doing == Doing::kCreating  ? Say::kCannotCreate
                   : doing == Doing::kWriting ? Say::kCannotWrite
                                              : Say::kCannotReplace;
  char reason[sizeof error.text + 64];
  (void)std::snprintf(reason, sizeof reason, Text(step), text);
  if (failure.leftBehind[0] == '\0') {
    ReportIn(disk, file.name, "%s", reason);
    return;
  }
  // The folder's path may be long: the message cuts it at its own limit.
  static char left[platform::kMaxConsoleText];
  (void)std::snprintf(left, sizeof left, Text(Say::kLeftBehind), Shown(failure.leftBehind).text,
                      Shown(folder).text);
  ReportIn(disk, file.name, "%s%s%s", reason, left, further);
}

// `disk`: the disk the file comes from, named in a run of several; null in a run of one.
// `cuttingLines`: each file written gets its cutting line.
void ReportCut(const char* disk, const FileReport& file, const char* folder, bool cuttingLines) {
  switch (file.outcome) {
    case FileOutcome::kNotWritten: {
      // "its first sector (track 44, C 22, H 0, R 1) holds only 26 of 256 bytes; not written"
      const SectorAddress& at = file.run.stop;
      const bool isShort = file.run.end == RunEnd::kShort;
      ReportIn(disk, file.name, Text(Say::kFirstSector), static_cast<int>(at.track),
               static_cast<int>(at.c), static_cast<int>(at.h), static_cast<int>(at.r),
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
  if (cuttingLines) PrintProgress(Text(Say::kCutting), file.name);
  if (!IsComplete(file)) {
    ReportIn(disk, file.name, Text(Say::kOnlyRead), static_cast<int>(file.fromDisk),
             static_cast<int>(file.size), Stop(file.run, Words::kWarning).text);
  }
  if (file.run.marked > 0) {
    ReportIn(disk, file.name, Text(Say::kMarked), Marks(file.run, Words::kWarning).text);
  }
  if (file.outcome == FileOutcome::kIsDiskImage) {
    ReportIn(disk, file.name, "%s", Text(Say::kIsDiskImage));
  } else if (file.outcome == FileOutcome::kIsRunDisk) {
    ReportIn(disk, file.name, "%s", Text(Say::kIsRunDisk));
  } else if (file.outcome == FileOutcome::kWriteFailed) {
    ReportWriteFailure(disk, file, folder);
  }
}

// What a drop's closing line says of a disk that gave nothing.
Say DropFailureWords(FailureKind kind) {
  switch (kind) {
    case FailureKind::kNotD88:
    case FailureKind::kNoDiskInFolder:
      return Say::kDropNotDiskImage;
    case FailureKind::kNone:
    case FailureKind::kCannotOpen:
    case FailureKind::kCannotBuffer:
    case FailureKind::kNoStandardInput:
    case FailureKind::kChangedMidRun:
      return Say::kDropCannotOpen;
    case FailureKind::kCannotRead:
    case FailureKind::kTooCostly:
    case FailureKind::kDamagedArchive:
    case FailureKind::kEncryptedMember:
    case FailureKind::kUnreadMethod:
    case FailureKind::kMemberTooLarge:
    case FailureKind::kPastArchiveBound:
    case FailureKind::kCannotWrite:
      break;
  }
  return Say::kDropCannotRead;
}

// `complete`, `padded`, `notWritten`: the disk's files, written whole, written padded with zeros,
// not written.
void PrintDropOutcome(const DiskReport& disk, int complete, int padded, int notWritten) {
  const ShownText shown = Shown(disk.path);
  const char* path = shown.text;
  switch (disk.outcome) {
    case DiskOutcome::kWritten:
      if (padded == 0 && notWritten == 0) {
        PrintProgress(Text(Say::kDropWritten, complete), path, complete,
                      Shown(disk.folder.path).text);
      } else {
        PrintProgress(Text(Say::kDropWrittenPartly), path, complete, padded, notWritten,
                      Shown(disk.folder.path).text);
      }
      return;
    case DiskOutcome::kNoGameDisk:
      // A file with no image in it is no disk image, as a cut of it says.
      PrintProgress(Text(IsBlank(disk) ? Say::kDropNotDiskImage : Say::kDropNoGameDisk), path);
      return;
    case DiskOutcome::kFailed:
      PrintProgress(Text(DropFailureWords(disk.failure.kind)), path);
      return;
    case DiskOutcome::kNoFolder:
      PrintProgress(Text(Say::kDropNoFolder), path, Shown(disk.folder.path).text);
      return;
    case DiskOutcome::kListed:
    case DiskOutcome::kNothingWritten:
      PrintProgress(Text(Say::kDropNothingWritten), path);
      return;
  }
}

}  // namespace

void CutNarration::Source(const SourceReport& source) { TellSource(source); }

// The disk's own folder, once the first file was written into it or it could not be made; or
// the output folder that could not be made.
void CutNarration::TellFolder(const FolderReport& folder, const char* disk) {
  if (folderTold) return;
  switch (folder.state) {
    case FolderState::kEntered:
      PrintWritingInto(folder.path, disk);
      folderTold = true;
      return;
    case FolderState::kFailed:
    case FolderState::kNoFreeName:
    case FolderState::kNoName:
    case FolderState::kNoOutputFolder:
      PrintFolderFailure(folder, disk);
      folderTold = true;
      return;
    case FolderState::kNone:
    case FolderState::kPending:
      return;
  }
}

void CutNarration::Image(const DiskReport& disk, const ImageReport& image) {
  if (image.index == 0) {
    folderTold = false;
    complete = 0;
    padded = 0;
    notWritten = 0;
    TellDiskOpening(disk);
  }
  TellImageNotices(disk, image);
  if (!image.gameDisk) return;
  PrintRecognised();
  TellFolder(disk.folder, disk.path);
  const char* folder = disk.folder.writing != nullptr ? disk.folder.writing : ".";
  // A disk out of an archive or a folder is one of several.
  const char* named = several || disk.archive != nullptr ? DiskName(disk.path) : nullptr;
  for (int32_t k = 0; k < image.fileCount; ++k) {
    const FileReport& file = image.files[k];
    ReportCut(named, file, folder, !drop);
    if (file.outcome != FileOutcome::kWritten) {
      ++notWritten;
    } else if (IsComplete(file)) {
      ++complete;
    } else {
      ++padded;
    }
  }
}

void CutNarration::Finished(const DiskReport& disk) {
  if (!HadImages(disk)) TellDiskOpening(disk);
  TellReadFailure(disk);
  TellNoGameDisk(disk);
  if (!HadImages(disk)) {
    complete = 0;
    padded = 0;
    notWritten = 0;
  }
  if (disk.outcome != DiskOutcome::kWritten) {
    ++disksNothing;
  } else if (padded == 0 && notWritten == 0) {
    ++disksComplete;
  } else {
    ++disksPartly;
  }
  if (drop) {
    PrintDropOutcome(disk, complete, padded, notWritten);
  }
}

void CutNarration::End() const {
  if (!drop || !several) return;
  PrintProgress(Text(Say::kDropSummary), disksComplete + disksPartly + disksNothing, disksComplete,
                disksPartly, disksNothing);
}

}  // namespace d88music
