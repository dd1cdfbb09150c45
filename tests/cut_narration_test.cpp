// The cut's narration on its own: the recognition and cutting lines, the warnings about a file,
// a drop's closing line for each disk and for the run, over reports built by hand, in English
// and in Japanese.
#include "report/cut_narration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "captured.h"
#include "report_fixture.h"

namespace d88music {
namespace {

using d88test::Capture;
using d88test::Printed;

// A disk whose one image is the game disk, cut into `folder` (its own, made for it).
DiskReport CutDisk(const char* path, const char* folder) {
  DiskReport disk = d88test::ReadDisk(path);
  disk.gameDisks = 1;
  disk.outcome = DiskOutcome::kWritten;
  disk.folder.state = FolderState::kEntered;
  disk.folder.path = folder;
  disk.folder.writing = folder;
  return disk;
}

Printed Narrated(Audience audience, Disks disks, const DiskReport& disk, const ImageReport& image) {
  return Capture([&] {
    CutNarration narration(audience, disks);
    narration.Image(disk, image);
    narration.Finished(disk);
  });
}

TEST(CutNarration, RecognisesTheGameDiskAndCutsEachFile) {
  DiskReport disk = CutDisk("game.d88", "");
  disk.folder.state = FolderState::kNone;
  disk.folder.writing = nullptr;
  ImageReport image = d88test::GameImage(FileOutcome::kWritten);
  image.fileCount = 2;
  const Printed printed = Narrated(Audience::kConsole, Disks::kOne, disk, image);
  EXPECT_EQ(printed.out, u8"Game Disk を認識しました. \ncutting ... DRIVER\ncutting ... MUS00\n");
  EXPECT_EQ(printed.err, "");
}

// What went wrong with a file names it, and in a run of several its disk too.
TEST(CutNarration, FileWarningsNameTheFileAndInARunOfSeveralItsDisk) {
  ImageReport image = d88test::GameImage(FileOutcome::kWritten);
  image.fileCount = 3;
  FileReport& unwritten = image.files[0];
  unwritten.outcome = FileOutcome::kNotWritten;
  unwritten.fromDisk = 0;
  unwritten.run.end = RunEnd::kShort;
  unwritten.run.stop = SectorAddress{44, 22, 0, 1, 1};
  unwritten.run.stopHeld = 26;
  unwritten.run.stopStep = 256;
  FileReport& padded = image.files[1];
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
  const Printed several = Narrated(Audience::kConsole, Disks::kSeveral, disk, image);
  EXPECT_NE(several.err.find("d88music: b/game.d88: MUS01: cannot write: No space left on "
                             "device\n"),
            std::string::npos)
      << several.err;
  EXPECT_EQ(several.out,
            u8"Game Disk を認識しました. \n"
            "writing b/game.d88 into out/game\n"
            "cutting ... MUS00\ncutting ... MUS01\n");
}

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

// A drop leaves out the cutting lines and ends each disk with what became of it.
TEST(CutNarration, DropEndsEachDiskWithWhatBecameOfIt) {
  ImageReport one = d88test::GameImage(FileOutcome::kWritten);
  one.fileCount = 1;
  ImageReport partly = d88test::GameImage(FileOutcome::kWritten);
  partly.files[0].fromDisk = 100;
  partly.files[1].outcome = FileOutcome::kNotWritten;
  struct Case {
    const char* what;
    ImageReport image;
    const char* closing;
  };
  const Case cases[] = {
      {"one file", one, "game.d88: 1 file written into out/game\n"},
      {"every file", d88test::GameImage(FileOutcome::kWritten),
       "game.d88: 13 files written into out/game\n"},
      {"some padded or not written", partly,
       "game.d88: 11 files written complete, 1 written padded with zeros, 1 not written, into "
       "out/game\n"},
  };
  for (const Case& c : cases) {
    const Printed printed =
        Narrated(Audience::kDropWindow, Disks::kOne, CutDisk("game.d88", "out/game"), c.image);
    EXPECT_EQ(printed.out, u8"Game Disk を認識しました. \nwriting game.d88 into out/game\n" +
                               std::string(c.closing))
        << c.what;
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

TEST(CutNarration, DropOfSeveralCountsTheDisksAtTheEnd) {
  DiskReport gone = d88test::FailedDisk("gone.d88", FailureKind::kCannotOpen, Doing::kOpening,
                                        "No such file or directory");
  DiskReport none = d88test::ReadDisk("data.d88");
  none.outcome = DiskOutcome::kNoGameDisk;
  DiskReport noFolder = CutDisk("game.d88", "out/game");
  noFolder.outcome = DiskOutcome::kNoFolder;
  noFolder.folder.state = FolderState::kFailed;
  (void)std::snprintf(noFolder.folder.error.text, sizeof noFolder.folder.error.text, "%s",
                      "Permission denied");
  const DiskReport written = CutDisk("good.d88", "out/good");
  const Printed printed = Capture([&] {
    CutNarration narration(Audience::kDropWindow, Disks::kSeveral);
    narration.Finished(gone);
    narration.Image(none, d88test::OtherImage(0));
    narration.Finished(none);
    narration.Image(noFolder, d88test::GameImage(FileOutcome::kNoFolder));
    narration.Finished(noFolder);
    narration.Image(written, d88test::GameImage(FileOutcome::kWritten));
    narration.Finished(written);
    narration.End();
  });
  EXPECT_EQ(printed.out,
            "gone.d88: nothing written: it cannot be opened\n"
            "data.d88: nothing written: it holds no game disk\n" +
                std::string(u8"Game Disk を認識しました. \n") +
                "game.d88: nothing written: its folder out/game cannot be made\n" +
                u8"Game Disk を認識しました. \n" +
                "writing good.d88 into out/good\n"
                "good.d88: 13 files written into out/good\n"
                "4 disk images: 1 cut complete, 0 with files padded or not written, 3 with "
                "nothing written\n");
  EXPECT_EQ(printed.err,
            "ファイルをオープンできません.\n"
            "d88music: gone.d88: No such file or directory\n"
            "d88music: data.d88: no game disk found in 1 image\n"
            "d88music: out/game: cannot hold the files of game.d88: Permission denied\n");
}

TEST(CutNarration, SpeaksJapaneseWhenAskedTo) {
  const d88test::InJapanese japanese;
  const Printed printed =
      Narrated(Audience::kDropWindow, Disks::kOne, CutDisk("game.d88", "out/game"),
               d88test::GameImage(FileOutcome::kWritten));
  EXPECT_EQ(printed.out,
            u8"Game Disk を認識しました. \n"
            u8"game.d88 を out/game に書き出します\n"
            u8"game.d88: 13 個のファイルを out/game に書き出しました\n");
}

}  // namespace
}  // namespace d88music
