// The text listing on its own: the lines it gives for disks, images and files the run reports,
// each verdict with its reasons, the lines of archives and folders, and the run's totals, over
// reports built by hand. The listing is fixed English for scripts, whatever the language.
#include "report/text_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured.h"
#include "d88/d88_format.h"
#include "report_fixture.h"

namespace d88music {
namespace {

using d88test::Capture;
using d88test::Printed;

// The last line of `text`, without its line end.
std::string LastLine(const std::string& text) {
  // Empty text is returned early because size() - 1 would wrap round to a huge index below.
  if (text.empty()) return "";
  // The final character is taken to be a line end without looking at it. With "ab\ncd\n" end is 5,
  // the search from 4 finds the line end at 2, and substr(3, 2) gives "cd".
  const size_t end = text.size() - 1;
  const size_t start = text.rfind('\n', end - 1);
  // With a single line rfind gives npos, and start + 1 wraps to 0, so the length comes out as end:
  // the whole line without its line end.
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

// Calls Finished alone, with no Image before it and no End after it, so image lines and run totals
// cannot appear in what it returns. The listing lives and dies inside the capture.
Printed Listed(const DiskReport& disk, ListingDetail detail = ListingDetail::kPlain) {
  return Capture([&] {
    TextListing listing(detail, Disks::kOne, nullptr);
    listing.Finished(disk);
  });
}

// The count picks the wording: 1 is listed as "(1 sector)", 3 as "(3 sectors)". The name is cut to
// fit the report's fixed field and stays zero-terminated.
VerdictReason Marked(const char* file, int32_t count) {
  VerdictReason reason;
  reason.kind = ReasonKind::kMarked;
  (void)std::snprintf(reason.file, sizeof reason.file, "%s", file);
  reason.count = count;
  return reason;
}

TEST(TextListing, GameDiskGivesItsImageItsFilesAndItsVerdict) {
  DiskReport disk = d88test::ReadDisk("game.d88");
  // A checksum is listed only when its known flag is set beside it. Disk and image carry the same
  // value here because the one image fills the file, 348848 bytes from offset 0.
  disk.fileCrcKnown = true;
  disk.fileCrc32 = 0x1fe9e1a2;
  disk.gameDisks = 1;
  // Nothing in this test tallies the image into the disk, so the counts are set by hand to agree
  // with image.fileCount below; the "files complete: 2 of 2" line is read from them.
  disk.filesListed = 2;
  disk.filesComplete = 2;
  disk.verdict = Verdict::kGoodDump;
  ImageReport image = d88test::GameImage();
  // Limits the listing to the fixture's first two files. Its third, MUS01, shows up only in the
  // next test, which sets 3.
  image.fileCount = 2;
  image.crcKnown = true;
  image.crc32 = 0x1fe9e1a2;
  const Printed printed = Capture([&] {
    TextListing listing(ListingDetail::kPlain, Disks::kOne, nullptr);
    listing.Image(disk, image);
    listing.Finished(disk);
    // In a run of one disk End adds no line in plain detail, so the expected text stops at the
    // verdict.
    listing.End(RunTotals{});
  });
  EXPECT_EQ(printed.out,
            "disk: game.d88, 348848 bytes; crc32 1fe9e1a2\n"
            "image 1: \"SAMPLE GAME\", 2D, 348848 bytes at offset 0, game disk; crc32 1fe9e1a2\n"
            "  DRIVER 10240 bytes from track 55 R9: complete; crc32 12345678\n"
            "  MUS00   6656 bytes from track 48 R1: complete; crc32 12345678\n"
            "images: 1, game disks: 1, files complete: 2 of 2, with marked sectors: 0\n"
            "game.d88: good dump\n");
  EXPECT_EQ(printed.err, "");
}

// A file that stopped short, one that misses a sector and one with marked sectors: counted on
// its line, or with -v each on a line of its own.
TEST(TextListing, FilesSayWhereTheyStoppedAndWhatIsMarked) {
  const DiskReport disk = d88test::ReadDisk("game.d88");
  ImageReport image = d88test::GameImage();
  image.fileCount = 3;
  // The file stops inside a sector: stopHeld and stopStep give "100 of 256 bytes", and fromDisk
  // gives the 5000 of 10240. The first four numbers of the address print as track, C, H and R; the
  // fifth is not shown.
  FileReport& shortFile = image.files[0];
  shortFile.fromDisk = 5000;
  shortFile.run.end = RunEnd::kShort;
  shortFile.run.stop = SectorAddress{56, 28, 0, 3, 1};
  shortFile.run.stopHeld = 100;
  shortFile.run.stopStep = 256;
  // Nothing was delivered, and the expected line therefore ends without a crc32, unlike the lines
  // of the other two files.
  FileReport& missing = image.files[1];
  missing.fromDisk = 0;
  missing.run.delivered = 0;
  missing.run.end = RunEnd::kMissing;
  missing.run.stop = SectorAddress{48, 24, 0, 1, 1};
  // Plain detail names the first mark and counts the rest, 2 - 1 = "and 1 more"; verbose detail
  // takes the marks off the file's line and gives each its own line below it.
  FileReport& marked = image.files[2];
  marked.run.marked = 2;
  marked.run.marks[0] = SectorMark{SectorAddress{41, 20, 1, 7, 1}, kStatusDataCrcError, 0};
  // 0x42 is a status the listing has no words for, so its number is expected in the output, where
  // the mark before it reads "data CRC error".
  marked.run.marks[1] = SectorMark{SectorAddress{41, 20, 1, 8, 1}, 0x42, 0};
  // Lists the same image at either detail. Only Image is called, so neither the disk's counts nor
  // its verdict are in the text searched below.
  const auto listed = [&](ListingDetail detail) {
    return Capture([&] {
      TextListing listing(detail, Disks::kOne, nullptr);
      listing.Image(disk, image);
    });
  };
  const std::string files = listed(ListingDetail::kPlain).out;
  EXPECT_NE(files.find("  DRIVER 10240 bytes from track 55 R9: 5000 of 10240 bytes; short track 56 "
                       "C28 H0 R3 (100 of 256 bytes); crc32 12345678\n"),
            std::string::npos)
      << files;
  EXPECT_NE(files.find("  MUS00   6656 bytes from track 48 R1: 0 of 6656 bytes; missing track 48 "
                       "C24 H0 R1\n"),
            std::string::npos)
      << files;
  EXPECT_NE(files.find("  MUS01   6656 bytes from track 49 R10: complete; marked: track 41 C20 H1 "
                       "R7 data CRC error and 1 more; crc32 12345678\n"),
            std::string::npos)
      << files;
  const std::string verbose = listed(ListingDetail::kVerbose).out;
  EXPECT_NE(verbose.find("  MUS01   6656 bytes from track 49 R10: complete; crc32 12345678\n"
                         "    marked: track 41 C20 H1 R7 data CRC error\n"
                         "    marked: track 41 C20 H1 R8 status 0x42\n"),
            std::string::npos)
      << verbose;
}

// One row of the verdict table. Only the last line of standard output is compared with verdict,
// but standard error is compared whole with err; what names the row when a check fails.
struct VerdictCase {
  const char* what;
  DiskReport disk;
  const char* verdict;  // the last line
  const char* err;
};

// A disk that gave no image: opened but empty or too short, another format's, or not read.
DiskReport NoImage(const char* path, int64_t fileSize) {
  // Clears the image counts of a disk that was read. The size then picks the wording: 0 bytes is
  // "empty", 10 bytes is "shorter than a header (10 bytes)".
  DiskReport disk = d88test::ReadDisk(path, fileSize);
  disk.images = 0;
  disk.imagesHeld = 0;
  disk.verdict = Verdict::kNoDiskImage;
  return disk;
}

// Only a folder gets the failure kind of its own; an archive holding no disk shares kNotD88 with a
// plain file and is told apart by its source, format and file count. The verdict is set last, so
// the line says "no disk image" and not "not read".
DiskReport NotD88(const char* path, DiskSource source, ForeignFormat foreign, int32_t others) {
  DiskReport disk = d88test::FailedDisk(
      path, source == DiskSource::kFolder ? FailureKind::kNoDiskInFolder : FailureKind::kNotD88,
      Doing::kOpening);
  disk.source = source;
  disk.foreign = foreign;
  disk.otherFiles = others;
  disk.verdict = Verdict::kNoDiskImage;
  return disk;
}

// The image count is what the verdict line shows, as "(1 image)" or "(2 images)".
DiskReport NoGameDisk(int32_t images) {
  DiskReport disk = d88test::ReadDisk("data.d88");
  disk.images = images;
  disk.imagesHeld = images;
  disk.verdict = Verdict::kNoGameDisk;
  return disk;
}

// The path joins the archive's name and the member's. The damage value chooses the words after
// "damaged archive:", and the verdict is left as the fixture sets it, which lists as "not read".
DiskReport Damaged() {
  DiskReport disk =
      d88test::FailedDisk("games.zip/game.d88", FailureKind::kDamagedArchive, Doing::kExtracting);
  disk.source = DiskSource::kMember;
  disk.damage = archive::Damage::kCrc;
  return disk;
}

// The reasons are listed in the order they are given here, so a caller fixes the wording of the
// whole line by the order of its vector.
DiskReport NotGood(std::vector<VerdictReason> reasons) {
  DiskReport disk = d88test::ReadDisk("game.d88");
  disk.gameDisks = 1;
  disk.verdict = Verdict::kNotGoodDump;
  disk.reasons = std::move(reasons);
  return disk;
}

// Carries two verdicts at once: the one from the lists leads the line, and the one from the
// sectors follows it after "its sectors:".
DiskReport NotInLists() {
  DiskReport disk = d88test::ReadDisk("game.d88");
  disk.verdict = Verdict::kNotInLists;
  disk.sectorVerdict = Verdict::kGoodDump;
  return disk;
}

TEST(TextListing, EachVerdictIsWordedWithItsReasons) {
  VerdictReason cutShort;
  cutShort.kind = ReasonKind::kCutShort;
  // The index counts from 0 and the listing from 1, so this prints as "image 2".
  cutShort.image = 1;
  cutShort.bytes = 100;
  VerdictReason missing;
  missing.kind = ReasonKind::kIncomplete;
  (void)std::snprintf(missing.file, sizeof missing.file, "%s", "MUS05");
  missing.end = RunEnd::kMissing;
  missing.stop = SectorAddress{48, 24, 0, 3, 1};
  // Ten reasons pass the number the line names: eight are written out and the remaining 10 - 8 are
  // summed up as "and 2 more".
  const std::vector<VerdictReason> ten(10, Marked("MUS07", 2));
  // Rows whose disk carries a failure expect a message on standard error too; rows whose disk was
  // read expect none there. A disk that cannot be opened expects two lines, the first one in
  // Japanese even in an English run.
  const VerdictCase cases[] = {
      {"one image, no game disk", NoGameDisk(1), "data.d88: no game disk (1 image)", ""},
      {"two images, no game disk", NoGameDisk(2), "data.d88: no game disk (2 images)", ""},
      {"an empty file", NoImage("empty.d88", 0), "empty.d88: no disk image: empty", ""},
      {"a file shorter than a header", NoImage("short.d88", 10),
       "short.d88: no disk image: shorter than a header (10 bytes)", ""},
      {"a folder of one other file", NotD88("shelf", DiskSource::kFolder, ForeignFormat::kNone, 1),
       "shelf: no disk image: a folder holding none (1 file in it)",
       "d88music: shelf: is a folder holding no disk image (files in it: 1)\n"},
      {"a folder of three", NotD88("shelf", DiskSource::kFolder, ForeignFormat::kNone, 3),
       "shelf: no disk image: a folder holding none (3 files in it)",
       "d88music: shelf: is a folder holding no disk image (files in it: 3)\n"},
      {"a zip of two other files",
       NotD88("texts.zip", DiskSource::kArchive, ForeignFormat::kZip, 2),
       "texts.zip: no disk image: a zip archive holding none (2 files in it)",
       "d88music: texts.zip: is a zip archive holding no disk image (files in it: 2)\n"},
      {"another format", NotD88("pic.d88", DiskSource::kFile, ForeignFormat::kPng, 0),
       "pic.d88: no disk image: a PNG picture",
       "d88music: pic.d88: is a PNG picture, not a D88 disk image\n"},
      {"no D88 writer's bytes", NotD88("odd.d88", DiskSource::kFile, ForeignFormat::kNone, 0),
       "odd.d88: no disk image: bytes no D88 writer writes",
       "d88music: odd.d88: is not a D88 disk image\n"},
      {"a disk that cannot be opened",
       d88test::FailedDisk("gone.d88", FailureKind::kCannotOpen, Doing::kOpening,
                           "No such file or directory"),
       "gone.d88: not read: cannot open: No such file or directory",
       "ファイルをオープンできません.\nd88music: gone.d88: No such file or directory\n"},
      {"a disk that cannot be read",
       d88test::FailedDisk("bad.d88", FailureKind::kCannotRead, Doing::kReading,
                           "Input/output error"),
       "bad.d88: not read: cannot read: Input/output error",
       "d88music: bad.d88: cannot read: Input/output error\n"},
      {"a file changed during the run",
       d88test::FailedDisk("shelf/b.d88", FailureKind::kChangedMidRun, Doing::kOpening),
       "shelf/b.d88: not read: changed during the run: it is no longer what its folder listed; "
       "not read",
       "d88music: shelf/b.d88: changed during the run: it is no longer what its folder listed; "
       "not read\n"},
      {"a damaged archive's member", Damaged(),
       "games.zip/game.d88: not read: damaged archive: its check value does not match its bytes",
       "d88music: games.zip/game.d88: damaged archive: its check value does not match its "
       "bytes\n"},
      {"reasons of each kind, one sector and many",
       NotGood({cutShort, missing, Marked("MUS03", 1), Marked("MUS04", 3)}),
       "game.d88: not a good dump: image 2 cut short by 100 bytes; MUS05 missing track 48 C24 H0 "
       "R3; MUS03 marked (1 sector); MUS04 marked (3 sectors)",
       ""},
      {"more reasons than are named", NotGood(ten),
       "game.d88: not a good dump: MUS07 marked (2 sectors); MUS07 marked (2 sectors); MUS07 "
       "marked (2 sectors); MUS07 marked (2 sectors); MUS07 marked (2 sectors); MUS07 marked (2 "
       "sectors); MUS07 marked (2 sectors); MUS07 marked (2 sectors); and 2 more",
       ""},
      {"a good dump no list holds", NotInLists(),
       "game.d88: not in the lists; its sectors: good dump", ""},
  };
  for (const VerdictCase& c : cases) {
    const Printed printed = Listed(c.disk);
    // The lines before the verdict are dropped here; the next test compares them in full for a
    // disk without images.
    EXPECT_EQ(LastLine(printed.out), c.verdict) << c.what;
    EXPECT_EQ(printed.err, c.err) << c.what;
  }
}

// A disk with no image says so in its own lines: the path alone when it was not opened, else
// its size, what follows it, and its count.
TEST(TextListing, DiskWithoutImagesGetsItsOwnLines) {
  EXPECT_EQ(Listed(NoImage("short.d88", 10)).out,
            "disk: short.d88, 10 bytes\n"
            "images: 0, game disks: 0, files complete: 0 of 0, with marked sectors: 0\n"
            "short.d88: no disk image: shorter than a header (10 bytes)\n");
  EXPECT_EQ(Listed(d88test::FailedDisk("gone.d88", FailureKind::kCannotOpen, Doing::kOpening,
                                       "No such file or directory"))
                .out,
            "disk: gone.d88\ngone.d88: not read: cannot open: No such file or directory\n");
}

TEST(TextListing, ArchivesAndFoldersCountWhatTheyHeldOneAndMany) {
  struct Case {
    SourceReport source;
    const char* line;
  };
  // After the folder flag and the format come disk images, other files and links not followed.
  // Only 1 takes the singular, so 0 gives "0 other files", and the part about links is left out
  // when there are none.
  const Case cases[] = {
      {{"shelf", true, ForeignFormat::kNone, 1, 1, 1},
       "shelf: folder: 1 disk image, 1 other file, 1 symbolic link not followed\n"},
      {{"shelf", true, ForeignFormat::kNone, 2, 0, 2},
       "shelf: folder: 2 disk images, 0 other files, 2 symbolic links not followed\n"},
      {{"games.zip", false, ForeignFormat::kZip, 3, 1, 0},
       "games.zip: a zip archive: 3 disk images, 1 other file\n"},
      {{"games.lzh", false, ForeignFormat::kLzh, 1, 2, 0},
       "games.lzh: an LZH archive: 1 disk image, 2 other files\n"},
  };
  for (const Case& c : cases) {
    const Printed printed = Capture([&] {
      TextListing listing(ListingDetail::kPlain, Disks::kOne, nullptr);
      listing.Source(c.source);
    });
    EXPECT_EQ(printed.out, c.line);
  }
}

// -q: only the disks to look at, then the run's line, which a run of one disk gives too.
TEST(TextListing, QuietNamesOnlyTheDisksToLookAtThenTheTotals) {
  DiskReport good = d88test::ReadDisk("good.d88");
  good.verdict = Verdict::kGoodDump;
  const DiskReport bad = NotGood({Marked("MUS03", 1)});
  RunTotals totals;
  totals.disks = 2;
  totals.goodDumps = 1;
  totals.notGoodDumps = 1;
  const Printed printed = Capture([&] {
    TextListing listing(ListingDetail::kQuiet, Disks::kOne, nullptr);
    // These calls must print nothing: the image, the good disk and the folder line are all absent
    // from the expected text, which is compared whole.
    listing.Image(good, d88test::GameImage());
    listing.Finished(good);
    listing.Source(SourceReport{"shelf", true, ForeignFormat::kNone, 2, 0, 0});
    listing.Finished(bad);
    listing.End(totals);
  });
  EXPECT_EQ(printed.out,
            "game.d88: not a good dump: MUS03 marked (1 sector)\n"
            "disks: 2, good dumps: 1, not good dumps: 1, no game disk: 0, no disk image: 0, not "
            "read: 0\n");
}

TEST(TextListing, RunOfSeveralEndsWithItsTotalsAndTheListsCount) {
  RunTotals totals;
  totals.disks = 1;
  // This flag adds "not in the lists" to the end of the totals line; the quiet test above leaves
  // it unset and its line ends at "not read: 0".
  totals.listsGiven = true;
  totals.notInLists = 1;
  const auto ended = [&](Disks disks) {
    return Capture([&] {
             TextListing listing(ListingDetail::kPlain, disks, nullptr);
             listing.End(totals);
           })
        .out;
  };
  // The Disks value decides, not the count: totals.disks is 1 in both calls, yet only kSeveral
  // gives the line in plain detail.
  EXPECT_EQ(ended(Disks::kOne), "");
  EXPECT_EQ(ended(Disks::kSeveral),
            "disks: 1, good dumps: 0, not good dumps: 0, no game disk: 0, no disk image: 0, not "
            "read: 0, not in the lists: 1\n");
}

// Scripts read the listing: a Japanese user gets the same bytes on standard output, and only
// standard error speaks Japanese.
TEST(TextListing, StaysEnglishInJapanese) {
  const DiskReport disk = d88test::FailedDisk("bad.d88", FailureKind::kCannotRead, Doing::kReading,
                                              "Input/output error");
  const Printed english = Listed(disk);
  // The English capture has to be taken before this object exists, since from here on the messages
  // are Japanese. Nothing uses the object by name; it only has to stay alive for the second
  // capture.
  const d88test::InJapanese japanese;
  const Printed inJapanese = Listed(disk);
  EXPECT_EQ(inJapanese.out, english.out);
  // Only the tool's own words change. The system's error text was put in the report as it stands
  // and comes out untranslated.
  EXPECT_EQ(inJapanese.err, u8"d88music: bad.d88: 読み込めません: Input/output error\n");
}

}  // namespace
}  // namespace d88music
