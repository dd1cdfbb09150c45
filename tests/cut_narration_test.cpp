// The cut's narration on its own: the recognition and cutting lines, the warnings about a file,
// a drop's closing line for each disk and for the run, over reports built by hand, in English
// and in Japanese.
#include "report/cut_narration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "captured.h"
#include "columns.h"
#include "platform/platform.h"
#include "report_fixture.h"

namespace d88music {
namespace {

using d88test::Capture;
using d88test::Printed;

// What ends a folder's name in a drop's lines: "game/", "game\\" on Windows.
const std::string kSep(1, platform::PathSeparator());

// A disk whose one image is the game disk, cut into `folder` (its own, made for it).
DiskReport CutDisk(const char* path, const char* folder) {
  // The report starts as a plain read disk, and only the fields that make it a cut one are
  // changed. Path and writing get the same folder, the state of a disk whose files go where they
  // were meant to. Tests that need another ending change the outcome or the folder state on the
  // copy they get back.
  DiskReport disk = d88test::ReadDisk(path);
  disk.gameDisks = 1;
  disk.outcome = DiskOutcome::kWritten;
  disk.folder.state = FolderState::kEntered;
  disk.folder.path = folder;
  disk.folder.writing = folder;
  return disk;
}

// Plays one disk through the narration in the order it expects: the image first, then the disk's
// finish. The narration is built inside the captured call, so whatever it prints from construction
// to destruction lands in the result. End is not called, so the run's totals are never part of
// what this returns.
Printed Narrated(Audience audience, Disks disks, const DiskReport& disk, const ImageReport& image) {
  return Capture([&] {
    CutNarration narration(audience, disks);
    narration.Image(disk, image);
    narration.Finished(disk);
  });
}

// With no folder entered and nothing in writing, the output goes straight from recognition to
// cutting, with no "writing ... into" line between them.
TEST(CutNarration, RecognisesTheGameDiskAndCutsEachFile) {
  DiskReport disk = CutDisk("game.d88", "");
  disk.folder.state = FolderState::kNone;
  disk.folder.writing = nullptr;
  ImageReport image = d88test::GameImage(FileOutcome::kWritten);
  // The fixture's image holds 13 files. Lowering the count to 2 leaves DRIVER and MUS00, the first
  // two, so the expected text stays short and shows that the count decides how many files are
  // told.
  image.fileCount = 2;
  const Printed printed = Narrated(Audience::kConsole, Disks::kOne, disk, image);
  // The recognition line is Japanese although the language here is English, and the space before
  // its newline is part of the expected bytes.
  EXPECT_EQ(printed.out, u8"Game Disk を認識しました. \ncutting ... DRIVER\ncutting ... MUS00\n");
  EXPECT_EQ(printed.err, "");
}

// What went wrong with a file names it, and in a run of several its disk too.
TEST(CutNarration, FileWarningsNameTheFileAndInARunOfSeveralItsDisk) {
  // Three files each go wrong in their own way: DRIVER yields nothing, MUS00 is cut short and
  // padded, MUS01 fails while being written. One narration thus shows all three wordings, in file
  // order.
  ImageReport image = d88test::GameImage(FileOutcome::kWritten);
  image.fileCount = 3;
  FileReport& unwritten = image.files[0];
  unwritten.outcome = FileOutcome::kNotWritten;
  unwritten.fromDisk = 0;
  unwritten.run.end = RunEnd::kShort;
  // The address reads track, C, H, R, so {44, 22, 0, 1, 1} comes out as track 44, C 22, H 0, R 1;
  // the fifth value is not shown. Together with stopHeld and stopStep it gives "only 26 of 256
  // bytes".
  unwritten.run.stop = SectorAddress{44, 22, 0, 1, 1};
  unwritten.run.stopHeld = 26;
  unwritten.run.stopStep = 256;
  FileReport& padded = image.files[1];
  // The outcome stays kWritten, since a file that was partly read is still written. 2816 is 11
  // times 256, which fits a stop at R 12, and the 256 bytes left up to 3072 become zeros.
  padded.fromDisk = 2816;
  padded.size = 3072;
  padded.run.end = RunEnd::kMissing;
  padded.run.stop = SectorAddress{48, 24, 0, 12, 1};
  FileReport& failed = image.files[2];
  failed.outcome = FileOutcome::kWriteFailed;
  failed.failure.cause = FailureOf(FailureKind::kCannotWrite, Doing::kWriting);
  (void)std::snprintf(failed.failure.cause.error.text, sizeof failed.failure.cause.error.text, "%s",
                      "No space left on device");
  const DiskReport disk = CutDisk("b/game.d88", "out/game");
  EXPECT_EQ(Narrated(Audience::kConsole, Disks::kOne, disk, image).err,
            "d88music: DRIVER: its first sector (track 44, C 22, H 0, R 1) holds only 26 of 256 "
            "bytes; not written\n"
            "d88music: MUS00: only 2816 of 3072 bytes could be read (track 48 C24 H0 R12 is "
            "missing); the rest is written as zeros\n"
            "d88music: MUS01: cannot write: No space left on device\n");
  // The same reports are told again as part of a run of several. The file name no longer says
  // which disk is meant, so the disk's path goes before it in the warning.
  const Printed several = Narrated(Audience::kConsole, Disks::kSeveral, disk, image);
  EXPECT_NE(several.err.find("d88music: b/game.d88: MUS01: cannot write: No space left on "
                             "device\n"),
            std::string::npos)
      << several.err;
  // DRIVER has no cutting line because nothing of it was written. MUS01 does have one, although
  // its writing failed: the attempt is announced and the failure goes to the error output.
  EXPECT_EQ(several.out,
            u8"Game Disk を認識しました. \n"
            "writing b/game.d88 into out/game\n"
            "cutting ... MUS00\ncutting ... MUS01\n");
}

// In Japanese, what went wrong with a file gives its reason first, and every sector address
// in one style.
TEST(CutNarration, FileWarningsInJapaneseGiveTheReasonFirst) {
  ImageReport image = d88test::GameImage(FileOutcome::kWritten);
  image.fileCount = 3;
  FileReport& unread = image.files[0];
  unread.outcome = FileOutcome::kNotWritten;
  unread.fromDisk = 0;
  // DRIVER and MUS00 both get nothing from the disk, but for different reasons: here the first
  // sector is missing, while for MUS00 it is there and holds 26 of its 256 bytes. Each reason has
  // its own sentence.
  unread.run.end = RunEnd::kMissing;
  unread.run.stop = SectorAddress{44, 22, 0, 1, 1};
  FileReport& thin = image.files[1];
  thin.outcome = FileOutcome::kNotWritten;
  thin.fromDisk = 0;
  thin.run.end = RunEnd::kShort;
  thin.run.stop = SectorAddress{36, 18, 0, 1, 1};
  thin.run.stopHeld = 26;
  thin.run.stopStep = 256;
  FileReport& padded = image.files[2];
  padded.fromDisk = 2816;
  padded.size = 3072;
  padded.run.end = RunEnd::kMissing;
  padded.run.stop = SectorAddress{39, 19, 1, 12, 1};
  // Kept as a named object so that it lasts until the end of the test. It has to stand before the
  // capture, because the text takes its language when it is narrated, not when the report is
  // built.
  const d88test::InJapanese japanese;
  EXPECT_EQ(
      Narrated(Audience::kConsole, Disks::kOne, CutDisk("game.d88", "out/game"), image).err,
      u8"d88music: DRIVER: 先頭のセクター (トラック 44 (C 22, H 0, R 1)) を読み込めないため、"
      u8"書き出しませんでした\n"
      u8"d88music: MUS00: 先頭のセクター (トラック 36 (C 18, H 0, R 1)) に 26 / 256 バイト"
      u8"しかないため、書き出しませんでした\n"
      u8"d88music: MUS01: 2816 / 3072 バイトしか読み込めませんでした (トラック 39 (C 19, H 1, "
      u8"R 12) のセクターがないため)。残りは 0 で埋めて書き出します\n");
}

// The sentence needs both "1 image" and "2 images", so both counts are run. The report's image
// count is kept equal to the number of Image calls, and as none of the images is the game disk,
// nothing reaches the standard output.
TEST(CutNarration, NoGameDiskCountsItsImagesOneAndMany) {
  for (const int32_t images : {1, 2}) {
    DiskReport disk = d88test::ReadDisk("data.d88");
    disk.images = images;
    disk.outcome = DiskOutcome::kNoGameDisk;
    const Printed printed = Capture([&] {
      CutNarration narration(Audience::kConsole, Disks::kOne);
      for (int32_t k = 0; k < images; ++k) narration.Image(disk, d88test::OtherImage(k));
      narration.Finished(disk);
    });
    EXPECT_EQ(printed.err, images == 1 ? "d88music: data.d88: no game disk found in 1 image\n"
                                       : "d88music: data.d88: no game disk found in 2 images\n");
    EXPECT_EQ(printed.out, "");
  }
}

// A drop leaves out the recognition, folder and cutting lines: each disk that went well has one
// line, with its path once, where its files went and how many.
TEST(CutNarration, DropEndsEachDiskWithWhatBecameOfIt) {
  ImageReport one = d88test::GameImage(FileOutcome::kWritten);
  one.fileCount = 1;
  ImageReport partly = d88test::GameImage(FileOutcome::kWritten);
  // Only the byte count is lowered; the outcome remains kWritten, and that alone makes the file
  // count as padded. With the second file not written, the 13 files split into 11 complete, 1
  // padded and 1 not written.
  partly.files[0].fromDisk = 100;
  partly.files[1].outcome = FileOutcome::kNotWritten;
  struct Case {
    const char* what;
    const char* folder;
    ImageReport image;
    std::string closing;
  };
  // A folder beside the disk is shown by its bare name and a path separator, so d/game for
  // d/game.d88 becomes "game/". A folder elsewhere is shown with its whole path and no separator.
  const Case cases[] = {
      {"one file", "d/game", one, "d/game.d88: 1 file written into game" + kSep + "\n"},
      {"every file", "d/game", d88test::GameImage(FileOutcome::kWritten),
       "d/game.d88: 13 files written into game" + kSep + "\n"},
      {"some padded or not written", "d/game", partly,
       "d/game.d88: 11 files written complete, 1 written padded with zeros, 1 not written, into "
       "game" +
           kSep + "\n"},
      {"a folder elsewhere", "out/game", d88test::GameImage(FileOutcome::kWritten),
       "d/game.d88: 13 files written into out/game\n"},
  };
  for (const Case& c : cases) {
    const Printed printed =
        Narrated(Audience::kDropWindow, Disks::kOne, CutDisk("d/game.d88", c.folder), c.image);
    // The whole output is compared, not searched, so a stray recognition or cutting line would
    // fail the test too.
    EXPECT_EQ(printed.out, c.closing) << c.what;
  }
}

// A file with no image in it is no disk image, in a drop's closing line as in its warning.
TEST(CutNarration, DropOfAFileWithNoImageSaysItIsNoDiskImage) {
  struct Case {
    int64_t size;
    const char* warning;
  };
  const Case cases[] = {
      {0, "d88music: blank.d88: no disk image: empty\n"},
      {11, "d88music: blank.d88: no disk image: shorter than a header (11 bytes)\n"},
  };
  for (const Case& c : cases) {
    DiskReport disk = d88test::ReadDisk("blank.d88", c.size);
    // The outcome is the same as for a disk with images but no game disk; the zero image count is
    // what tells the two apart. It turns "it holds no game disk" into "it is not a D88 disk
    // image". With no image to tell, Finished is called without Image.
    disk.images = 0;
    disk.imagesHeld = 0;
    disk.outcome = DiskOutcome::kNoGameDisk;
    const Printed printed = Capture([&] {
      CutNarration narration(Audience::kDropWindow, Disks::kOne);
      narration.Finished(disk);
    });
    EXPECT_EQ(printed.out, "blank.d88: nothing written: it is not a D88 disk image\n") << c.size;
    EXPECT_EQ(printed.err, c.warning) << c.size;
  }
}

// The run's closing lines count the disk images, with no count of none, and the files that are
// no disk image apart; each within the 79 columns of a window, in both languages.
TEST(CutNarration, DropOfSeveralCountsTheDisksAtTheEnd) {
  // Five files cover the endings: one that cannot be opened, one without a game disk, a picture,
  // one whose folder cannot be made, and one cut well. The first still counts as a disk image, so
  // the totals are 4 disk images, of which 1 is complete and 3 gave nothing, and 1 other file.
  DiskReport gone = d88test::FailedDisk("gone.d88", FailureKind::kCannotOpen, Doing::kOpening,
                                        "No such file or directory");
  DiskReport none = d88test::ReadDisk("data.d88");
  none.outcome = DiskOutcome::kNoGameDisk;
  DiskReport picture = d88test::FailedDisk("shot.png", FailureKind::kNotD88, Doing::kOpening);
  picture.foreign = ForeignFormat::kPng;
  DiskReport noFolder = CutDisk("game.d88", "game");
  noFolder.outcome = DiskOutcome::kNoFolder;
  noFolder.folder.state = FolderState::kFailed;
  (void)std::snprintf(noFolder.folder.error.text, sizeof noFolder.folder.error.text, "%s",
                      "Permission denied");
  const DiskReport written = CutDisk("good.d88", "good");
  // Held as a lambda so that the same reports can be told twice, once in each language. The two
  // that failed on opening have no Image call, and End comes last because it prints totals over
  // everything finished before it.
  const auto run = [&] {
    CutNarration narration(Audience::kDropWindow, Disks::kSeveral);
    narration.Finished(gone);
    narration.Image(none, d88test::OtherImage(0));
    narration.Finished(none);
    narration.Finished(picture);
    narration.Image(noFolder, d88test::GameImage(FileOutcome::kNoFolder));
    narration.Finished(noFolder);
    narration.Image(written, d88test::GameImage(FileOutcome::kWritten));
    narration.Finished(written);
    narration.End();
  };
  const Printed printed = Capture(run);
  EXPECT_EQ(printed.out,
            "gone.d88: nothing written: it cannot be opened\n"
            "data.d88: nothing written: it holds no game disk\n"
            "shot.png: nothing written: it is not a D88 disk image\n"
            "game.d88: nothing written: its folder game cannot be made\n"
            "good.d88: 13 files written into good" +
                kSep +
                "\n"
                "4 disk images: 1 cut complete, 3 with nothing written\n"
                "1 other file, not a disk image, left alone\n");
  // The first line is Japanese in an English run as well, with the system's reason following on a
  // line of its own. The picture's warning names its format, taken from the foreign field.
  EXPECT_EQ(printed.err,
            "ファイルをオープンできません.\n"
            "d88music: gone.d88: No such file or directory\n"
            "d88music: data.d88: no game disk found in 1 image\n"
            "d88music: shot.png: is a PNG picture, not a D88 disk image\n"
            "d88music: game: cannot hold the files of game.d88: Permission denied\n");
  // Declared only after the English checks, since it stays in force for the rest of the test. The
  // second capture then runs in Japanese.
  const d88test::InJapanese japanese;
  const std::string out = Capture(run).out;
  EXPECT_NE(out.find(u8"ディスクイメージ 4 個: 取り出せた 1 個、取り出せず 3 個\n"
                     u8"ディスクイメージではないファイル 1 個は読み込みませんでした\n"),
            std::string::npos)
      << out;
}

// The longest closing the run gives, every kind of disk counted in two digits: within 79
// columns in both languages.
TEST(CutNarration, DropSummaryFitsTheWindowsWidth) {
  for (const bool inJapanese : {false, true}) {
    ChooseLanguage(inJapanese);
    const Printed printed = Capture([] {
      CutNarration narration(Audience::kDropWindow, Disks::kSeveral);
      const DiskReport written = CutDisk("good.d88", "good");
      ImageReport partly = d88test::GameImage(FileOutcome::kWritten);
      partly.files[1].outcome = FileOutcome::kNotWritten;
      const DiskReport gone = d88test::FailedDisk("gone.d88", FailureKind::kCannotOpen,
                                                  Doing::kOpening, "No such file or directory");
      const DiskReport text = d88test::FailedDisk("a.txt", FailureKind::kNotD88, Doing::kOpening);
      // Each round finishes a complete disk, a partly cut one, one that cannot be opened and a
      // file that is no disk image. Ten rounds give 30 disk images, 10 of each ending, and 10
      // other files, so every count has two digits.
      for (int k = 0; k < 10; ++k) {
        narration.Image(written, d88test::GameImage(FileOutcome::kWritten));
        narration.Finished(written);
        narration.Image(written, partly);
        narration.Finished(written);
        narration.Finished(gone);
        narration.Finished(text);
      }
      SourceReport folder;
      folder.folder = true;
      folder.path = "shelf";
      folder.others = 2;
      folder.links = 12;
      // The source's own counts join the totals, so it has to be told before End. Its 2 other
      // files bring the 10 given ones to 12, and its 12 links add the third closing line.
      narration.Source(folder);
      narration.End();
    });
    // English is put back before any check, because a failed ASSERT leaves the test at once and
    // would otherwise carry Japanese into the tests that follow.
    ChooseLanguage(false);
    const std::string& out = printed.out;
    // Measuring starts at the totals; the lines for each disk above them are not held to the width
    // here.
    const size_t summary = out.find(inJapanese ? u8"ディスクイメージ 30 個" : "30 disk images");
    ASSERT_NE(summary, std::string::npos) << out;
    size_t lines = 0;
    for (size_t start = summary; start < out.size(); ++lines) {
      const size_t end = out.find('\n', start);
      // Width is measured in columns, not bytes: a Japanese character takes three bytes in UTF-8
      // but usually two columns in a window.
      EXPECT_LE(d88test::Columns(out.substr(start, end - start)), 79u)
          << out.substr(start, end - start);
      start = end + 1;
    }
    // The disk images, the other files (10 given and the folder's 2), the links.
    EXPECT_EQ(lines, 3u) << out.substr(summary);
    EXPECT_NE(out.find(inJapanese ? u8"ファイル 12 個" : "12 other files"), std::string::npos);
  }
}

// An archive's or a folder's disks stand under a heading that names it, before their lines,
// each disk named within it; the closing lines stay the last, for a zip of one disk as for a
// folder of one, and name a symbolic link only when one was passed over.
TEST(CutNarration, DropNamesAnArchiveOrFolderBeforeItsDisks) {
  struct Case {
    const char* what;
    const char* given;
    const char* disk;
    const char* archive;
    const char* folder;
    int32_t links;
    std::string shown;
  };
  // A disk's name is what remains after the given path, so d/shelf/a/inner.d88 under d/shelf shows
  // as a/inner.d88. The heading keeps the path as it was given, a closing slash included, and that
  // slash must not upset the shortening.
  const Case cases[] = {
      {"a zip", "d/games.zip", "d/games.zip/member.d88", "d/games.zip", "d/member", 0,
       "d/games.zip: the disk images in this archive:\n"
       "  member.d88: 13 files written into member" +
           kSep +
           "\n"
           "1 disk image: every file cut complete\n"},
      {"a folder", "d/shelf", "d/shelf/a/inner.d88", nullptr, "d/shelf/a/inner", 0,
       "d/shelf: the disk images in this folder:\n"
       "  a/inner.d88: 13 files written into inner" +
           kSep +
           "\n"
           "1 disk image: every file cut complete\n"},
      {"a folder with a link", "d/shelf/", "d/shelf/inner.d88", nullptr, "d/shelf/inner", 1,
       "d/shelf/: the disk images in this folder:\n"
       "  inner.d88: 13 files written into inner" +
           kSep +
           "\n"
           "1 disk image: every file cut complete\n"
           "1 symbolic link not followed\n"},
  };
  for (const Case& c : cases) {
    DiskReport disk = CutDisk(c.disk, c.folder);
    disk.archive = c.archive;
    SourceReport source;
    source.path = c.given;
    // The cases mark a folder by leaving the archive null, and this one test picks between the two
    // headings.
    source.folder = c.archive == nullptr;
    source.disks = 1;
    source.links = c.links;
    const Printed printed = Capture([&] {
      CutNarration narration(Audience::kDropWindow, Disks::kOne);
      const char* const given[] = {c.given};
      // The given paths are told before any disk, the source after its disks, and End last.
      // Although the run is one of a single disk, the totals are still expected here.
      narration.GivenPaths(given, 1);
      narration.Image(disk, d88test::GameImage(FileOutcome::kWritten));
      narration.Finished(disk);
      narration.Source(source);
      narration.End();
    });
    EXPECT_EQ(printed.out, c.shown) << c.what;
    EXPECT_EQ(printed.err, "") << c.what;
  }
}

// Files that replace earlier ones, and a folder that took a numbered name, are said, with why.
TEST(CutNarration, DropSaysWhenFilesReplaceOthersOrGoToANumberedFolder) {
  struct Case {
    const char* what;
    const char* folder;
    NameTaken taken;
    int32_t replaced;
    std::string english;
    std::string japanese;
  };
  // Each case sets one cause: files replaced in a folder already there, or a name taken by a file
  // or by an earlier disk. For the last two the report holds only the numbered folder and the
  // reason, yet the note must also say the plain name, game.
  const Case cases[] = {
      {"dropped again", "d/game", NameTaken::kNone, 13,
       "d/game.d88: game" + kSep + " was there already: 13 files of the same name in it replaced\n",
       u8"d/game.d88: フォルダー game" + kSep +
           " が既にあったため、中の同じ名前のファイル 13 個を上書きしま"
           u8"した\n"},
      {"a file in the way", "d/game-2", NameTaken::kByFile, 0,
       "d/game.d88: a file named game is in the way, so the files go into game-2" + kSep + "\n",
       u8"d/game.d88: game という名前のファイルが既にあるため、game-2" + kSep +
           " に書き出します\n"},
      {"an earlier disk's folder", "d/game-2", NameTaken::kByEarlierDisk, 0,
       "d/game.d88: an earlier disk image of this run took the folder game, so the files go "
       "into game-2" +
           kSep + "\n",
       u8"d/game.d88: フォルダー game は先に取り出したディスクイメージが使っているため、game-2" +
           kSep +
           " "
           u8"に書き出します\n"},
  };
  for (const Case& c : cases) {
    DiskReport disk = CutDisk("d/game.d88", c.folder);
    disk.folder.taken = c.taken;
    disk.folder.replaced = c.replaced;
    for (const bool inJapanese : {false, true}) {
      ChooseLanguage(inJapanese);
      const std::string out = Narrated(Audience::kDropWindow, Disks::kOne, disk,
                                       d88test::GameImage(FileOutcome::kWritten))
                                  .out;
      // Switched back before the checks, so that each pass and the final English check below start
      // from the same language.
      ChooseLanguage(false);
      // The note, then the disk's closing line.
      EXPECT_EQ(out.find(inJapanese ? c.japanese : c.english), 0u) << c.what << "\n" << out;
      // Two newlines mean the note and the closing line and nothing more, so a note given twice
      // would be caught.
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << c.what << "\n" << out;
    }
  }
  // A folder made new, under its own name, needs no note.
  EXPECT_EQ(Narrated(Audience::kDropWindow, Disks::kOne, CutDisk("d/game.d88", "d/game"),
                     d88test::GameImage(FileOutcome::kWritten))
                .out,
            "d/game.d88: 13 files written into game" + kSep + "\n");
}

// Covers both audiences in Japanese: the drop's closing line, compared whole, and the console's
// line naming the disk and its folder, searched for because recognition and cutting lines surround
// it.
TEST(CutNarration, SpeaksJapaneseWhenAskedTo) {
  const d88test::InJapanese japanese;
  const Printed printed =
      Narrated(Audience::kDropWindow, Disks::kOne, CutDisk("d/game.d88", "d/game"),
               d88test::GameImage(FileOutcome::kWritten));
  EXPECT_EQ(printed.out, u8"d/game.d88: 13 個のファイルを game" + kSep + " に書き出しました\n");
  const Printed console =
      Narrated(Audience::kConsole, Disks::kSeveral, CutDisk("d/game.d88", "out/game"),
               d88test::GameImage(FileOutcome::kWritten));
  EXPECT_NE(console.out.find(u8"d/game.d88 の音楽を out/game に書き出します\n"), std::string::npos)
      << console.out;
}

}  // namespace
}  // namespace d88music
