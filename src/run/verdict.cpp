// Tallies and verdicts: each image's files counted into its disk, the reasons a game disk is no
// good dump in the order they were met, the verdict of the sectors and of the lists.
#include "run/verdict.h"

#include <cstring>

namespace d88music {

namespace {

VerdictReason ReasonFor(ReasonKind kind, int32_t image) {
  VerdictReason reason;
  reason.kind = kind;
  reason.image = image;
  return reason;
}

// The reasons a file gives against its dump: where its run stopped, and its marked sectors.
void AddFileReasons(const FileReport& file, bool complete, int32_t image, DiskReport& disk) {
  if (!complete) {
    VerdictReason reason = ReasonFor(ReasonKind::kIncomplete, image);
    std::memcpy(reason.file, file.name, sizeof reason.file);
    reason.end = file.run.end;
    reason.stop = file.run.stop;
    reason.held = file.run.stopHeld;
    reason.step = file.run.stopStep;
    disk.reasons.push_back(reason);
  }
  if (file.run.marked > 0) {
    VerdictReason reason = ReasonFor(ReasonKind::kMarked, image);
    std::memcpy(reason.file, file.name, sizeof reason.file);
    reason.count = file.run.marked;
    disk.reasons.push_back(reason);
  }
}

void TallyFile(const FileReport& file, int32_t image, DiskReport& disk) {
  const bool complete = IsComplete(file);
  AddFileReasons(file, complete, image, disk);
  ++disk.filesListed;
  if (complete) ++disk.filesComplete;
  if (file.run.marked > 0) ++disk.filesMarked;
  if (file.outcome == FileOutcome::kWritten) ++disk.filesWritten;
  const bool done = file.outcome == FileOutcome::kWritten || file.outcome == FileOutcome::kListed;
  disk.filesClean &= complete && done;
}

// A match with an entry the list calls good (or says nothing of): the known dump.
bool IsGoodEntry(const dat::Entry& entry) {
  return entry.status == dat::Status::kNone || entry.status == dat::Status::kGood ||
         entry.status == dat::Status::kVerified;
}

bool IsNoDiskImage(const DiskReport& disk) {
  return disk.failure.kind == FailureKind::kNotD88 ||
         disk.failure.kind == FailureKind::kNoDiskInFolder || IsBlank(disk);
}

// What the listing shows after the images: more of them than are read, or else bytes that
// hold no header.
bool HasPastLimit(const DiskReport& disk) { return disk.imagesPastLimit; }

bool HasDirtyTrailing(const DiskReport& disk) {
  return !disk.imagesPastLimit && disk.trailingOffset >= 0 && !disk.trailingZeros;
}

}  // namespace

bool IsGoodDump(const DiskReport& disk) {
  return !Failed(disk.failure) && disk.gameDisks > 0 && disk.filesComplete == disk.filesListed &&
         disk.filesMarked == 0 && !disk.anyCutShort && !HasPastLimit(disk) &&
         !HasDirtyTrailing(disk);
}

void TallyImage(const ImageReport& image, DiskReport& disk) {
  if (!IsSizeBelowHeader(image)) ++disk.imagesHeld;
  if (IsCutShort(image)) {
    disk.anyCutShort = true;
    VerdictReason reason = ReasonFor(ReasonKind::kCutShort, image.index);
    reason.bytes = MissingBytes(image);
    disk.reasons.push_back(reason);
  }
  if (!image.gameDisk) return;
  ++disk.gameDisks;
  for (int32_t k = 0; k < image.fileCount; ++k) TallyFile(image.files[k], image.index, disk);
}

void AddWholeFileReasons(DiskReport& disk) {
  if (Failed(disk.failure) || IsBlank(disk)) return;
  if (HasPastLimit(disk)) disk.reasons.push_back(ReasonFor(ReasonKind::kPastLimit, 0));
  if (HasDirtyTrailing(disk)) {
    VerdictReason reason = ReasonFor(ReasonKind::kTrailing, 0);
    reason.bytes = disk.trailingBytes;
    disk.reasons.push_back(reason);
  }
}

void AddReadFailedReason(DiskReport& disk) {
  disk.reasons.push_back(ReasonFor(ReasonKind::kReadFailed, 0));
}

DiskOutcome OutcomeOf(const DiskReport& disk, Action action) {
  if (disk.filesWritten == 0 && Failed(disk.failure)) return DiskOutcome::kFailed;
  if (disk.gameDisks == 0) return DiskOutcome::kNoGameDisk;
  if (action == Action::kList) return DiskOutcome::kListed;
  const FolderState folder = disk.folder.state;
  if (folder != FolderState::kNone && folder != FolderState::kEntered &&
      folder != FolderState::kPending) {
    return DiskOutcome::kNoFolder;
  }
  return disk.filesWritten > 0 ? DiskOutcome::kWritten : DiskOutcome::kNothingWritten;
}

Verdict SectorVerdictOf(const DiskReport& disk) {
  if (IsNoDiskImage(disk)) return Verdict::kNoDiskImage;
  // A read that failed after a game disk was found speaks against that dump; before, nothing
  // of the disk is known.
  if (Failed(disk.failure) && disk.gameDisks == 0) return Verdict::kNotRead;
  if (IsGoodDump(disk)) return Verdict::kGoodDump;
  return disk.gameDisks > 0 ? Verdict::kNotGoodDump : Verdict::kNoGameDisk;
}

// A disk matching a good entry is a good dump, one matching only bad entries is none however
// whole its sectors, and a disk matching nothing is not in the lists: a disk the collector
// holds that no list knows is one to look at, whatever its images are.
Verdict ListVerdictOf(DiskReport& disk) {
  const Verdict sectors = disk.sectorVerdict;
  if (sectors == Verdict::kNoDiskImage || sectors == Verdict::kNotRead) return sectors;
  bool good = false;
  for (const ListMatch& match : disk.matches) good |= IsGoodEntry(*match.entry);
  if (good) return Verdict::kGoodDump;
  if (!disk.matches.empty()) {
    disk.reasons.push_back(ReasonFor(ReasonKind::kBadInList, disk.matches.front().image));
    return Verdict::kNotGoodDump;
  }
  return Verdict::kNotInLists;
}

void CountDisk(const DiskReport& disk, RunTotals& totals) {
  ++totals.disks;
  totals.allClean &= disk.filesClean;
  switch (disk.verdict) {
    case Verdict::kGoodDump:
      ++totals.goodDumps;
      return;
    case Verdict::kNotGoodDump:
      ++totals.notGoodDumps;
      return;
    case Verdict::kNoGameDisk:
      ++totals.noGameDisk;
      if (!disk.reasons.empty()) ++totals.damagedNoGameDisk;
      return;
    case Verdict::kNoDiskImage:
      ++totals.noDiskImage;
      return;
    case Verdict::kNotRead:
      ++totals.notRead;
      return;
    case Verdict::kNotInLists:
      ++totals.notInLists;
      return;
  }
}

void CountMatches(const DiskReport& disk, const dat::Index& lists, RunTotals& totals) {
  const dat::Entry* first = lists.entries().data();
  for (const ListMatch& match : disk.matches) {
    const auto place = static_cast<size_t>(match.entry - first);
    if (place < totals.matched.size()) totals.matched[place] = true;
  }
}

}  // namespace d88music
