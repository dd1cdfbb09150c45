// The cut's lines, disk by disk and image by image.
#include "report/cut_narration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "extract/output_file.h"
#include "platform/platform.h"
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
Say DropFailureWords(const DiskReport& disk) {
  if (disk.source == DiskSource::kArchive || disk.source == DiskSource::kFolder) {
    return Say::kDropHoldsNoDisk;
  }
  switch (disk.failure.kind) {
    case FailureKind::kNotD88:
      return Say::kDropNotDiskImage;
    case FailureKind::kNoDiskInFolder:
      return Say::kDropHoldsNoDisk;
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

// A drop's disk that is no disk image at all: another format's file, nothing but zeros or too
// short for a header, or an archive or a folder with no disk image in it.
bool IsNoDiskImage(const DiskReport& disk) {
  if (disk.outcome == DiskOutcome::kNoGameDisk) return IsBlank(disk);
  return disk.outcome == DiskOutcome::kFailed && DropFailureWords(disk) != Say::kDropCannotOpen &&
         DropFailureWords(disk) != Say::kDropCannotRead;
}

// A path or a name as a drop's line shows it, after `indent` (the lines of an archive's or a
// folder's disks stand under its heading).
struct DropName {
  ShownText shown;
  const char* indent = "";
};

// The disk's own folder as a drop's line shows it: its name alone ("game\") when it lies beside
// the disk (or the disk's archive), as a drop makes it; its path otherwise.
ShownText FolderShown(const DiskReport& disk) {
  const char* beside = disk.archive != nullptr ? disk.archive : disk.path;
  const char* folder = disk.folder.path;
  ShownText parent;
  const bool known = DiskParentFolder(beside, parent.text, sizeof parent.text);
  const size_t length = known ? std::strlen(parent.text) : 0;
  if (!known || std::strncmp(folder, parent.text, length) != 0 || folder[length] == '\0') {
    return Shown(folder);
  }
  for (const char* at = folder + length; *at != '\0'; ++at) {
    if (platform::IsPathSeparator(*at)) return Shown(folder);
  }
  ShownText name;
  (void)std::snprintf(name.text, sizeof name.text, "%s%c", folder + length,
                      platform::PathSeparator());
  return Shown(name.text);
}

// Why the disk's files went where they did, when it is not plain: files of the same name were
// replaced, or the folder took a numbered name.
void PrintFolderNote(const DiskReport& disk, const DropName& name, const char* folder) {
  const FolderReport& report = disk.folder;
  if (report.state != FolderState::kEntered) return;
  if (report.taken != NameTaken::kNone) {
    char own[kMaxFolderName + 1];
    if (!DiskFolderName(disk.path, 1, own, sizeof own)) return;
    const Say words =
        report.taken == NameTaken::kByFile ? Say::kDropNameIsFile : Say::kDropNameIsTaken;
    PrintProgress(Text(words), name.indent, name.shown.text, Shown(own).text, folder);
  }
  if (report.replaced > 0) {
    PrintProgress(Text(Say::kDropReplaced, report.replaced), name.indent, name.shown.text, folder,
                  static_cast<int>(report.replaced));
  }
}

// `complete`, `padded`, `notWritten`: the disk's files, written whole, written padded with zeros,
// not written.
void PrintDropOutcome(const DiskReport& disk, const DropName& name, int complete, int padded,
                      int notWritten) {
  const char* indent = name.indent;
  const char* path = name.shown.text;
  switch (disk.outcome) {
    case DiskOutcome::kWritten: {
      const ShownText folder = FolderShown(disk);
      PrintFolderNote(disk, name, folder.text);
      if (padded == 0 && notWritten == 0) {
        PrintProgress(Text(Say::kDropWritten, complete), indent, path, complete, folder.text);
      } else {
        PrintProgress(Text(Say::kDropWrittenPartly), indent, path, complete, padded, notWritten,
                      folder.text);
      }
      return;
    }
    case DiskOutcome::kNoGameDisk:
      // A file with no image in it is no disk image, as a cut of it says.
      PrintProgress(Text(IsBlank(disk) ? Say::kDropNotDiskImage : Say::kDropNoGameDisk), indent,
                    path);
      return;
    case DiskOutcome::kFailed:
      PrintProgress(Text(DropFailureWords(disk)), indent, path);
      return;
    case DiskOutcome::kNoFolder:
      PrintProgress(Text(Say::kDropNoFolder), indent, path, Shown(disk.folder.path).text);
      return;
    case DiskOutcome::kListed:
    case DiskOutcome::kNothingWritten:
      PrintProgress(Text(Say::kDropNothingWritten), indent, path);
      return;
  }
}

// True when `path` lies within `root` (a member of the archive, a file beneath the folder);
// `rest` is then what follows the separator.
bool LiesWithin(const char* path, const char* root, const char*& rest) {
  const size_t length = std::strlen(root);
  if (length == 0 || std::strncmp(path, root, length) != 0) return false;
  if (platform::IsPathSeparator(root[length - 1])) {
    rest = path + length;
    return rest[0] != '\0';
  }
  if (!platform::IsPathSeparator(path[length])) return false;
  rest = path + length + 1;
  return true;
}

// The run's closing lines in a drop: what became of the disk images, with no count of none, and
// what else was met.
void PrintDropSummary(int disks, int complete, int partly, int nothing, int others, int links) {
  if (disks > 0 && complete == disks) {
    PrintProgress(Text(Say::kDropSummaryAll, disks), disks);
  } else if (disks > 0) {
    const struct {
      Say words;
      int count;
    } counted[] = {{Say::kDropSummaryComplete, complete},
                   {Say::kDropSummaryPartly, partly},
                   {Say::kDropSummaryNothing, nothing}};
    char parts[512] = "";
    size_t used = 0;
    for (const auto& part : counted) {
      if (part.count == 0) continue;
      const char* separator = used > 0 ? Text(Say::kDropSummaryAnd) : "";
      char one[160];
      (void)std::snprintf(one, sizeof one, Text(part.words, part.count), part.count);
      const int wrote = std::snprintf(parts + used, sizeof parts - used, "%s%s", separator, one);
      if (wrote > 0) used = std::min(sizeof parts - 1, used + static_cast<size_t>(wrote));
    }
    PrintProgress(Text(Say::kDropSummary, disks), disks, parts);
  }
  if (others > 0) PrintProgress(Text(Say::kDropSummaryOthers, others), others);
  if (links > 0) PrintProgress(Text(Say::kDropSummaryLinks, links), links);
}

}  // namespace

void CutNarration::Source(const SourceReport& source) {
  // A drop's heading named the archive or folder before its disks: what else it held is
  // counted with the run's closing lines, which stay the last.
  if (drop) {
    otherFiles += source.others;
    links += source.links;
    return;
  }
  TellSource(source);
}

// The disk's own folder, once the first file was written into it or it could not be made; or
// the output folder that could not be made. A drop names the folder in the disk's closing line.
void CutNarration::TellFolder(const FolderReport& folder, const char* disk) {
  if (folderTold) return;
  switch (folder.state) {
    case FolderState::kEntered:
      if (!drop) PrintWritingInto(folder.path, disk);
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

const char* CutNarration::Within(const DiskReport& disk) {
  for (int32_t k = givenAt; k < givenCount; ++k) {
    const char* rest = nullptr;
    if (std::strcmp(disk.path, given[k]) == 0) {
      givenAt = k;
      return disk.path;
    }
    if (!LiesWithin(disk.path, given[k], rest)) continue;
    givenAt = k;
    sourceMet = true;
    if (headed != k) {
      headed = k;
      const bool archive = disk.archive != nullptr && std::strcmp(disk.archive, given[k]) == 0;
      PrintProgress(Text(archive ? Say::kDropArchiveHeading : Say::kDropFolderHeading),
                    Shown(given[k]).text);
    }
    return rest;
  }
  return disk.path;
}

void CutNarration::StartDisk(const DiskReport& disk) {
  folderTold = false;
  complete = 0;
  padded = 0;
  notWritten = 0;
  shownAs = drop ? Within(disk) : disk.path;
}

void CutNarration::Image(const DiskReport& disk, const ImageReport& image) {
  if (image.index == 0) {
    StartDisk(disk);
    TellDiskOpening(disk);
  }
  TellImageNotices(disk, image);
  if (!image.gameDisk) return;
  // A drop's window keeps a line for each disk: its closing line says what the cut found.
  if (!drop) PrintRecognised();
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

void CutNarration::CountDropped(const DiskReport& disk) {
  if (IsNoDiskImage(disk)) {
    ++otherFiles;
  } else if (disk.outcome != DiskOutcome::kWritten) {
    ++disksNothing;
  } else if (padded == 0 && notWritten == 0) {
    ++disksComplete;
  } else {
    ++disksPartly;
  }
}

void CutNarration::Finished(const DiskReport& disk) {
  if (!HadImages(disk)) {
    StartDisk(disk);
    TellDiskOpening(disk);
  }
  TellReadFailure(disk);
  TellNoGameDisk(disk);
  if (!drop) return;
  CountDropped(disk);
  DropName name;
  name.shown = Shown(shownAs);
  name.indent = shownAs != disk.path ? "  " : "";
  PrintDropOutcome(disk, name, complete, padded, notWritten);
}

void CutNarration::End() const {
  if (!drop || !(several || sourceMet)) return;
  PrintDropSummary(disksComplete + disksPartly + disksNothing, disksComplete, disksPartly,
                   disksNothing, otherFiles, links);
}

}  // namespace d88music
