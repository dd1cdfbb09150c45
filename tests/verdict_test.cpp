// The check of a dump over reports made by hand: what an image adds to its disk, what became of
// a disk, what its sectors and the lists say of it, and the run's counts.
#include "run/verdict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace d88music {
namespace {

// A disk whose images were read: `gameDisks` game disks of 13 files each, all complete.
DiskReport ReadDisk(int32_t gameDisks) {
  DiskReport disk;
  disk.opened = true;
  // With no game disk there is still one image, so ReadDisk(0) stands for a readable disk without
  // the game and not for a file without images.
  disk.images = gameDisks > 0 ? gameDisks : 1;
  disk.imagesHeld = disk.images;
  disk.gameDisks = gameDisks;
  disk.filesListed = 13 * gameDisks;
  // Listed and complete agree, so the report starts out as a good dump and each test spoils just
  // what it is about; ReadDisk(2) has 26 of each.
  disk.filesComplete = disk.filesListed;
  return disk;
}

FileReport File(const char* name, int32_t size, int32_t fromDisk, int32_t marked,
                FileOutcome outcome) {
  FileReport file;
  (void)std::snprintf(file.name, sizeof file.name, "%s", name);
  file.size = size;
  file.fromDisk = fromDisk;
  file.run.marked = marked;
  file.outcome = outcome;
  // A file that got fewer bytes than its size is given a stopping place as well. File("MUS00",
  // 6656, 512, ...) ends as missing at R 7, which the TallyImage test reads back from the reason.
  if (fromDisk < size) {
    file.run.end = RunEnd::kMissing;
    file.run.stop = SectorAddress{41, 20, 1, 7, 1};
  }
  return file;
}

TEST(SectorVerdict, EachKindOfDisk) {
  struct Case {
    const char* what;
    DiskReport disk;
    Verdict verdict;
  };
  std::vector<Case> cases;
  cases.push_back({"good", ReadDisk(1), Verdict::kGoodDump});
  cases.push_back({"no game disk", ReadDisk(0), Verdict::kNoGameDisk});
  DiskReport marked = ReadDisk(1);
  marked.filesMarked = 1;
  cases.push_back({"a marked file", marked, Verdict::kNotGoodDump});
  // Two game disks list 26 files and 25 are complete: one short file spoils the verdict of the
  // whole disk.
  DiskReport incomplete = ReadDisk(2);
  --incomplete.filesComplete;
  cases.push_back({"an incomplete file", incomplete, Verdict::kNotGoodDump});
  DiskReport cutShort = ReadDisk(1);
  cutShort.anyCutShort = true;
  cases.push_back({"an image cut short", cutShort, Verdict::kNotGoodDump});
  // Whether a game disk was already found decides what a read failure means: with one it is not a
  // good dump, with none, as in failedEarly below, the disk counts as not read.
  DiskReport failedLate = ReadDisk(1);
  failedLate.failure = FailureOf(FailureKind::kCannotRead, Doing::kReading);
  cases.push_back({"a read failed after a game disk", failedLate, Verdict::kNotGoodDump});
  DiskReport failedEarly = ReadDisk(0);
  failedEarly.failure = FailureOf(FailureKind::kTooCostly, Doing::kReading);
  cases.push_back({"a read failed before any game disk", failedEarly, Verdict::kNotRead});
  DiskReport unopened;
  unopened.failure = FailureOf(FailureKind::kCannotOpen, Doing::kOpening);
  cases.push_back({"not opened", unopened, Verdict::kNotRead});
  // The kind of failure matters too: another format or a folder without disks is no disk image,
  // whereas a file that cannot be opened is not read.
  DiskReport foreign;
  foreign.failure = FailureOf(FailureKind::kNotD88, Doing::kOpening);
  cases.push_back({"another format", foreign, Verdict::kNoDiskImage});
  DiskReport folder;
  folder.source = DiskSource::kFolder;
  folder.failure = FailureOf(FailureKind::kNoDiskInFolder, Doing::kOpening);
  cases.push_back({"a folder of none", folder, Verdict::kNoDiskImage});
  DiskReport empty;
  empty.opened = true;
  cases.push_back({"empty", empty, Verdict::kNoDiskImage});
  // ReadDisk(0) alone would be no game disk; with no image held and the file all zeros it becomes
  // no disk image.
  DiskReport blank = ReadDisk(0);
  blank.imagesHeld = 0;
  blank.allZeros = true;
  cases.push_back({"all zeros", blank, Verdict::kNoDiskImage});
  DiskReport pastLimit = ReadDisk(1);
  pastLimit.imagesPastLimit = true;
  cases.push_back({"images past the limit", pastLimit, Verdict::kNotGoodDump});
  DiskReport dirty = ReadDisk(1);
  dirty.trailingOffset = 348848;
  dirty.trailingBytes = 698;
  cases.push_back({"bytes after the images, not zeros", dirty, Verdict::kNotGoodDump});
  // Copies the 698 trailing bytes of dirty and changes only what they are: padding of zeros leaves
  // the dump good.
  DiskReport padded = dirty;
  padded.trailingZeros = true;
  cases.push_back({"zeros after the images", padded, Verdict::kGoodDump});
  for (const Case& c : cases) {
    EXPECT_EQ(SectorVerdictOf(c.disk), c.verdict) << c.what;
    // IsGoodDump must agree with the verdict for every row, so a new row checks both functions.
    EXPECT_EQ(IsGoodDump(c.disk), c.verdict == Verdict::kGoodDump) << c.what;
  }
}

// What the file as a whole says stands among the reasons, after the images' own; a disk without
// the game keeps them too, and fails the run's listing while counted as no game disk.
TEST(WholeFileReasons, DamageOnAnyDiskIsKeptAndCounted) {
  struct Case {
    const char* what;
    bool pastLimit;
    bool zeros;
    std::vector<ReasonKind> reasons;
  };
  const Case cases[] = {
      {"bytes after the images, not zeros", false, false, {ReasonKind::kTrailing}},
      {"zeros after the images", false, true, {}},
      // The bytes past the limit are further images, not bytes that hold none.
      {"images past the limit", true, false, {ReasonKind::kPastLimit}},
  };
  for (const Case& c : cases) {
    // Each row runs without and with a game disk. ReadDisk gives one image either way, so the
    // whole-file reasons apply to both.
    for (int32_t gameDisks : {0, 1}) {
      DiskReport disk = ReadDisk(gameDisks);
      disk.imagesPastLimit = c.pastLimit;
      disk.trailingOffset = 1000;
      // The same 698 bytes are set in every row, so only the two flags decide whether a reason is
      // added, and which.
      disk.trailingBytes = 698;
      disk.trailingZeros = c.zeros;
      AddWholeFileReasons(disk);
      std::vector<ReasonKind> kinds;
      for (const VerdictReason& reason : disk.reasons) kinds.push_back(reason.kind);
      EXPECT_EQ(kinds, c.reasons) << c.what;
      if (c.reasons == std::vector<ReasonKind>{ReasonKind::kTrailing}) {
        EXPECT_EQ(disk.reasons[0].bytes, 698) << c.what;
      }
      // The verdict has to be stored before CountDisk, which picks the count by it.
      disk.verdict = SectorVerdictOf(disk);
      RunTotals totals;
      totals.goodDumps = 1;  // another disk of the run, good
      CountDisk(disk, totals);
      // Of the six runs the two with trailing zeros pass, including the one counted as no game
      // disk. The other four carry a reason and fail, despite the good dump already in the totals.
      EXPECT_EQ(ListingPasses(totals), c.reasons.empty()) << c.what << gameDisks;
      if (gameDisks == 0) {
        EXPECT_EQ(totals.noGameDisk, 1) << c.what;
      }
    }
  }
  // A file with no image has nothing of one to hold against it.
  DiskReport blank;
  // Opened but with no images: the 11 trailing bytes are not marked as zeros, which would be a
  // reason on a disk that has an image.
  blank.opened = true;
  blank.trailingOffset = 0;
  blank.trailingBytes = 11;
  AddWholeFileReasons(blank);
  EXPECT_TRUE(blank.reasons.empty());
}

TEST(ListVerdict, TheListsDecideAndTheSectorsStayBeside) {
  // The matches below hold pointers to these entries, so both must outlive the loop over the
  // cases.
  dat::Entry good;
  good.status = dat::Status::kVerified;
  dat::Entry bad;
  bad.status = dat::Status::kBadDump;
  struct Case {
    const char* what;
    Verdict sectors;
    int32_t gameDisks;
    std::vector<const dat::Entry*> entries;
    Verdict verdict;
    bool badReason;
  };
  // One good entry outweighs a bad one, even when the bad one comes first. Only verdicts of not
  // read and no disk image stand whatever the lists say.
  const Case cases[] = {
      {"a good entry over marked sectors",
       Verdict::kNotGoodDump,
       1,
       {&bad, &good},
       Verdict::kGoodDump,
       false},
      {"bad entries only over whole sectors",
       Verdict::kGoodDump,
       1,
       {&bad},
       Verdict::kNotGoodDump,
       true},
      {"a game disk in no list", Verdict::kGoodDump, 1, {}, Verdict::kNotInLists, false},
      // A disk the collector holds that no list knows is one to look at, game disk or not.
      {"no game disk, in no list", Verdict::kNoGameDisk, 0, {}, Verdict::kNotInLists, false},
      {"no game disk, a good entry", Verdict::kNoGameDisk, 0, {&good}, Verdict::kGoodDump, false},
      {"not read, whatever matched", Verdict::kNotRead, 0, {&good}, Verdict::kNotRead, false},
      {"no disk image", Verdict::kNoDiskImage, 0, {}, Verdict::kNoDiskImage, false},
  };
  for (const Case& c : cases) {
    DiskReport disk = ReadDisk(c.gameDisks);
    disk.sectorVerdict = c.sectors;
    for (const dat::Entry* entry : c.entries) {
      disk.matches.push_back(ListMatch{2, entry, dat::MatchedBy::kSha1});
    }
    // The call also adds the bad-entry reason to the disk, so it has to come before the checks on
    // reasons. The reason takes its image number, 2, from the match.
    EXPECT_EQ(ListVerdictOf(disk), c.verdict) << c.what;
    ASSERT_EQ(disk.reasons.size(), c.badReason ? 1u : 0u) << c.what;
    if (c.badReason) {
      EXPECT_EQ(disk.reasons[0].kind, ReasonKind::kBadInList);
      EXPECT_EQ(disk.reasons[0].image, 2);
    }
  }
}

TEST(TallyImage, CountsEachFileAndKeepsItsReasonsInOrder) {
  ImageReport image;
  image.index = 1;
  image.selected = true;
  image.size = 348848;
  // The missing 1000 bytes are what the cut-short reason reports, as size less present.
  image.present = 348848 - 1000;
  image.gameDisk = true;
  image.fileCount = 3;
  image.files[0] = File("DRIVER", 10240, 10240, 0, FileOutcome::kWritten);
  // Both incomplete and marked, so this one file gives two reasons, the incomplete one first.
  image.files[1] = File("MUS00", 6656, 512, 2, FileOutcome::kWritten);
  // Complete and written are counted apart: this file is whole on the disk but failed to be
  // written. Complete are DRIVER and MUS01, written are DRIVER and MUS00, 2 each.
  image.files[2] = File("MUS01", 3072, 3072, 0, FileOutcome::kWriteFailed);
  DiskReport disk = ReadDisk(0);
  disk.filesListed = 0;
  disk.filesComplete = 0;
  // ReadDisk(0) starts with one image held; cleared, so that the 1 expected below comes from
  // TallyImage.
  disk.imagesHeld = 0;
  TallyImage(image, disk);
  EXPECT_EQ(disk.imagesHeld, 1);
  EXPECT_EQ(disk.gameDisks, 1);
  EXPECT_EQ(disk.filesListed, 3);
  EXPECT_EQ(disk.filesComplete, 2);
  EXPECT_EQ(disk.filesMarked, 1);
  EXPECT_EQ(disk.filesWritten, 2);
  EXPECT_TRUE(disk.anyCutShort);
  EXPECT_FALSE(disk.filesClean);
  ASSERT_EQ(disk.reasons.size(), 3u);
  EXPECT_EQ(disk.reasons[0].kind, ReasonKind::kCutShort);
  EXPECT_EQ(disk.reasons[0].bytes, 1000);
  EXPECT_EQ(disk.reasons[1].kind, ReasonKind::kIncomplete);
  EXPECT_STREQ(disk.reasons[1].file, "MUS00");
  EXPECT_EQ(disk.reasons[1].stop.r, 7);
  EXPECT_EQ(disk.reasons[2].kind, ReasonKind::kMarked);
  EXPECT_EQ(disk.reasons[2].count, 2);
  for (const VerdictReason& reason : disk.reasons) EXPECT_EQ(reason.image, 1);
}

TEST(TallyImage, AnImageThatIsNoGameDiskAddsOnlyItself) {
  ImageReport image;
  image.selected = true;
  image.size = 100;  // below a header: bytes after the images
  DiskReport disk;
  // Though the image is selected, it is not counted as held, and the disk's clean flag keeps its
  // starting value.
  TallyImage(image, disk);
  EXPECT_EQ(disk.imagesHeld, 0);
  EXPECT_EQ(disk.gameDisks, 0);
  EXPECT_TRUE(disk.reasons.empty());
  EXPECT_TRUE(disk.filesClean);
}

TEST(DiskOutcome, WhatBecameOfTheDisk) {
  DiskReport failed = ReadDisk(1);
  failed.failure = FailureOf(FailureKind::kCannotRead, Doing::kReading);
  // A failure decides the outcome only while no file has been written; the game disk on it does
  // not help.
  EXPECT_EQ(OutcomeOf(failed, Action::kCut), DiskOutcome::kFailed);
  // A failure after a file was written still wrote it.
  failed.filesWritten = 1;
  EXPECT_EQ(OutcomeOf(failed, Action::kCut), DiskOutcome::kWritten);
  EXPECT_EQ(OutcomeOf(ReadDisk(0), Action::kCut), DiskOutcome::kNoGameDisk);
  EXPECT_EQ(OutcomeOf(ReadDisk(1), Action::kList), DiskOutcome::kListed);
  // The action separates these two: the same game disk with no file written is simply listed when
  // listing, but has nothing written when cutting.
  EXPECT_EQ(OutcomeOf(ReadDisk(1), Action::kCut), DiskOutcome::kNothingWritten);
  for (FolderState state : {FolderState::kFailed, FolderState::kNoFreeName, FolderState::kNoName,
                            FolderState::kNoOutputFolder}) {
    DiskReport noFolder = ReadDisk(1);
    noFolder.folder.state = state;
    EXPECT_EQ(OutcomeOf(noFolder, Action::kCut), DiskOutcome::kNoFolder);
  }
  // A folder still pending does not hide the 13 files written, unlike the four states above, which
  // have no files written and end as no folder.
  DiskReport pending = ReadDisk(1);
  pending.folder.state = FolderState::kPending;
  pending.filesWritten = 13;
  EXPECT_EQ(OutcomeOf(pending, Action::kCut), DiskOutcome::kWritten);
}

TEST(CountDisk, EachVerdictInItsOwnCount) {
  RunTotals totals;
  // Seven disks, with one verdict twice, so a count that went to the wrong total would show in the
  // checks below.
  const Verdict verdicts[] = {Verdict::kGoodDump,   Verdict::kNotGoodDump, Verdict::kNotGoodDump,
                              Verdict::kNoGameDisk, Verdict::kNoDiskImage, Verdict::kNotRead,
                              Verdict::kNotInLists};
  for (Verdict verdict : verdicts) {
    DiskReport disk;
    disk.verdict = verdict;
    // Only the disk that was not read is unclean. It comes before the last one, so the run's
    // allClean must stay false after a clean disk follows.
    disk.filesClean = verdict != Verdict::kNotRead;
    CountDisk(disk, totals);
  }
  EXPECT_EQ(totals.disks, 7);
  EXPECT_EQ(totals.goodDumps, 1);
  EXPECT_EQ(totals.notGoodDumps, 2);
  EXPECT_EQ(totals.noGameDisk, 1);
  EXPECT_EQ(totals.noDiskImage, 1);
  EXPECT_EQ(totals.notRead, 1);
  EXPECT_EQ(totals.notInLists, 1);
  EXPECT_FALSE(totals.allClean);
  EXPECT_FALSE(ListingPasses(totals));
}

}  // namespace
}  // namespace d88music
