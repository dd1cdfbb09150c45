// What every way of wording a run says about a disk on its own: the JSON's error text and kind
// for each failure, and the lines on standard error, in English and in Japanese.
#include "report/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "captured.h"
#include "platform/platform.h"
#include "report_fixture.h"

namespace d88music {
namespace {

using d88test::Capture;
using d88test::FailedDisk;

// Runs DiskErrorText into a local buffer and hands the result back as a std::string, so that
// EXPECT_EQ compares characters and not addresses. The conversion stops at the first null byte, so
// the callee must end its text even when there is nothing to say: a disk that was read gives "".
std::string ErrorText(const DiskReport& disk) {
  // Must stay longer than the longest expected text plus its null byte, or a cut message would
  // fail the comparison.
  char text[1024];
  DiskErrorText(disk, text, sizeof text);
  return text;
}

// Builds the report of a disk image inside an archive, with the path written as archive/member.
// The failure kind picks the message; damage refines it for kDamagedArchive, and method is worded
// only for the encrypted and unread-method cases, so the other rows leave it empty.
DiskReport Member(FailureKind kind, archive::Damage damage, const char* method = "") {
  DiskReport disk = FailedDisk("games.zip/game.d88", kind, Doing::kExtracting);
  disk.source = DiskSource::kMember;
  disk.damage = damage;
  (void)std::snprintf(disk.method, sizeof disk.method, "%s", method);
  return disk;
}

// Builds the report of something opened and found to hold no D88 image. The source decides the
// failure kind: a folder gets kNoDiskInFolder, while a file or an archive gets kNotD88 and is told
// apart by source and foreign. The count in others appears in the folder and archive messages;
// rows for a plain file pass 0.
DiskReport NotD88(DiskSource source, ForeignFormat foreign, int32_t others) {
  DiskReport disk = FailedDisk(
      "x", source == DiskSource::kFolder ? FailureKind::kNoDiskInFolder : FailureKind::kNotD88,
      Doing::kOpening);
  disk.source = source;
  disk.foreign = foreign;
  disk.otherFiles = others;
  return disk;
}

// Starts from a report of a successful read and only clears the image count, so no FailureKind is
// passed here. The rows using it still expect "notDiskImage", with wording that depends on the
// size: 0 bytes is "empty", 10 bytes is "shorter than a header".
DiskReport HoldsNothing(int64_t fileSize) {
  DiskReport disk = d88test::ReadDisk("x", fileSize);
  disk.images = 0;
  return disk;
}

struct ErrorCase {
  const char* what;
  DiskReport disk;
  const char* text;  // the JSON's "error"
  const char* kind;  // its "errorKind"; null for none
};

// The JSON's error is fixed English for scripts: the same in either language.
TEST(Diagnostics, JsonErrorNamesEachFailureInEnglish) {
  // The text separates cases that the kind groups together: each damaged-archive row has its own
  // sentence but the one kind "damagedArchive", and six different rows share "notDiskImage". The
  // reverse also occurs: kCannotOpen and kNoStandardInput both begin "cannot open: " and differ
  // only in kind. A script that matches on errorKind depends on this grouping.
  const ErrorCase cases[] = {
      {"read", d88test::ReadDisk("x"), "", nullptr},
      {"empty", HoldsNothing(0), "holds no disk image: it is 0 bytes, empty", "notDiskImage"},
      {"short", HoldsNothing(10), "holds no disk image: it is 10 bytes, shorter than a header",
       "notDiskImage"},
      {"cannot open", FailedDisk("x", FailureKind::kCannotOpen, Doing::kOpening, "Is a directory"),
       "cannot open: Is a directory", "cannotOpen"},
      {"no standard input",
       FailedDisk("-", FailureKind::kNoStandardInput, Doing::kOpening, "Bad file descriptor"),
       "cannot open: Bad file descriptor", "noStandardInput"},
      {"cannot read",
       FailedDisk("x", FailureKind::kCannotRead, Doing::kReading, "Input/output error"),
       "cannot read: Input/output error", "cannotRead"},
      {"too costly", FailedDisk("x", FailureKind::kTooCostly, Doing::kReading),
       "its sector records lie so far apart that reading them would cost more than 4 times the "
       "file; the rest of it is not read",
       "tooCostly"},
      {"changed during the run", FailedDisk("x", FailureKind::kChangedMidRun, Doing::kOpening),
       "changed during the run: it is no longer what its folder listed; not read",
       "changedDuringRun"},
      {"layout", Member(FailureKind::kDamagedArchive, archive::Damage::kLayout),
       "damaged archive: a header or its directory is cut short or wrong", "damagedArchive"},
      {"sizes", Member(FailureKind::kDamagedArchive, archive::Damage::kSizes),
       "damaged archive: its sizes disagree with its data", "damagedArchive"},
      {"stream", Member(FailureKind::kDamagedArchive, archive::Damage::kStream),
       "damaged archive: its packed data does not unpack", "damagedArchive"},
      {"check value", Member(FailureKind::kDamagedArchive, archive::Damage::kCrc),
       "damaged archive: its check value does not match its bytes", "damagedArchive"},
      {"check values", Member(FailureKind::kDamagedArchive, archive::Damage::kCheckValues),
       "damaged archive: its two headers give two different check values", "damagedArchive"},
      {"overlap", Member(FailureKind::kDamagedArchive, archive::Damage::kOverlap),
       "damaged archive: its data lies over another member's, as no archiver writes it",
       "damagedArchive"},
      {"encrypted", Member(FailureKind::kEncryptedMember, archive::Damage::kNone, "deflated"),
       "is encrypted (deflated): extract it with its password, then give the disk image",
       "encryptedMember"},
      {"method", Member(FailureKind::kUnreadMethod, archive::Damage::kNone, "-lh1-"),
       "is packed by the method -lh1-, which d88music does not read", "unreadMethod"},
      {"too large", Member(FailureKind::kMemberTooLarge, archive::Damage::kNone),
       "holds more than 4362091518 bytes, past anything an image can reach; it is not read",
       "memberTooLarge"},
      {"past the bound", Member(FailureKind::kPastArchiveBound, archive::Damage::kNone),
       "would unpack past what its archive may give (1032 times the archive's size and 64 MiB "
       "more, all its members together); it is not read",
       "pastArchiveBound"},
      {"folder", NotD88(DiskSource::kFolder, ForeignFormat::kNone, 2),
       "is a folder holding no disk image (files in it: 2)", "notDiskImage"},
      {"archive", NotD88(DiskSource::kArchive, ForeignFormat::kLzh, 1),
       "is an LZH archive holding no disk image (files in it: 1)", "notDiskImage"},
      {"foreign", NotD88(DiskSource::kFile, ForeignFormat::kXz, 0),
       "is an xz file, not a D88 disk image", "notDiskImage"},
      {"no writer's bytes", NotD88(DiskSource::kFile, ForeignFormat::kNone, 0),
       "is not a D88 disk image", "notDiskImage"},
  };
  // The whole table runs once per language against the same expected strings, so a translated word
  // leaking into the JSON fails in the second pass.
  for (const bool japanese : {false, true}) {
    ChooseLanguage(japanese);
    for (const ErrorCase& c : cases) {
      EXPECT_EQ(ErrorText(c.disk), c.text) << c.what;
      // Null when the disk has no failure, as in the "read" row.
      const char* kind = DiskFailureKind(c.disk);
      // Both sides turn null into "(none)", since a std::string must not be built from a null
      // pointer. Wrapping kind in std::string also makes this a comparison of text; two const
      // char* values would be compared by address.
      EXPECT_EQ(kind != nullptr ? std::string(kind) : "(none)",
                c.kind != nullptr ? c.kind : "(none)")
          << c.what;
    }
  }
  // The language outlives this test, and later tests expect English without choosing it. EXPECT_EQ
  // does not leave the function on a mismatch, so this line is reached even after failed rows.
  ChooseLanguage(false);
}

// A system's reason in the system's own language is quoted inside the fixed English, so that a
// reader sees it is the system's; an English one stays as scripts have always read it.
TEST(Diagnostics, ASystemsReasonInItsOwnLanguageIsQuoted) {
  const struct {
    FailureKind kind;
    const char* reason;
    const char* text;
  } cases[] = {
      {FailureKind::kCannotOpen, "No such file or directory",
       "cannot open: No such file or directory"},
      {FailureKind::kCannotOpen, u8"ファイルが見つかりません。",
       u8"cannot open: \"ファイルが見つかりません。\""},
      {FailureKind::kCannotRead, u8"デバイスの準備ができていません。",
       u8"cannot read: \"デバイスの準備ができていません。\""},
  };
  for (const auto& c : cases) {
    // Every row passes Doing::kOpening, yet the kCannotRead row expects "cannot read": the wording
    // follows the failure kind, not what was being done.
    EXPECT_EQ(ErrorText(FailedDisk("x", c.kind, Doing::kOpening, c.reason)), c.text) << c.reason;
  }
}

struct StderrCase {
  const char* what;
  DiskReport disk;
  // The complete standard error output, program name and final newline included. For kCannotOpen
  // it is the same in both languages, with a Japanese first line even in English.
  const char* english;
  const char* japanese;
};

TEST(Diagnostics, OpenFailuresInBothLanguages) {
  // The path "-" is never shown as it stands: it becomes "standard input" or its Japanese name,
  // while other paths are printed unchanged in both languages.
  const StderrCase cases[] = {
      {"cannot open",
       FailedDisk("gone.d88", FailureKind::kCannotOpen, Doing::kOpening,
                  "No such file or directory"),
       "ファイルをオープンできません.\nd88music: gone.d88: No such file or directory\n",
       "ファイルをオープンできません.\nd88music: gone.d88: No such file or directory\n"},
      {"standard input, cannot read",
       FailedDisk("-", FailureKind::kCannotRead, Doing::kReading, "Input/output error"),
       "d88music: standard input: cannot read: Input/output error\n",
       u8"d88music: 標準入力: 読み込めません: Input/output error\n"},
      {"changed during the run",
       FailedDisk("shelf/b.d88", FailureKind::kChangedMidRun, Doing::kOpening),
       "d88music: shelf/b.d88: changed during the run: it is no longer what its folder listed; "
       "not read\n",
       u8"d88music: shelf/b.d88: 実行中に変更されたため、読み込みません (フォルダーを調べたときの"
       u8"ファイルではなくなっています)\n"},
      {"damaged archive", Member(FailureKind::kDamagedArchive, archive::Damage::kStream),
       "d88music: games.zip/game.d88: damaged archive: its packed data does not unpack\n",
       u8"d88music: games.zip/game.d88: 圧縮ファイルが壊れています: 圧縮データを解凍できません\n"},
      {"folder holding none", NotD88(DiskSource::kFolder, ForeignFormat::kNone, 1),
       "d88music: x: is a folder holding no disk image (files in it: 1)\n",
       u8"d88music: x: ディスクイメージが入っていないフォルダーです (中のファイル: 1 個)\n"},
      {"archive holding none", NotD88(DiskSource::kArchive, ForeignFormat::kZip, 3),
       "d88music: x: is a zip archive holding no disk image (files in it: 3)\n",
       u8"d88music: x: zip ファイルで、ディスクイメージが入っていません (中のファイル: 3 個)\n"},
  };
  for (const StderrCase& c : cases) {
    // English has to be checked before the guard below is created, because the guard acts until
    // the end of the iteration.
    EXPECT_EQ(Capture([&] { PrintOpenFailure(c.disk); }).err, c.english) << c.what;
    // Needs a name: an unnamed temporary would be destroyed at the semicolon, before the next line
    // prints. The next row's English check relies on the language being back once this goes out of
    // scope.
    const d88test::InJapanese japanese;
    EXPECT_EQ(Capture([&] { PrintOpenFailure(c.disk); }).err, c.japanese) << c.what;
  }
}

// A copy of standard input that stops part way says how far it got, counted as English counts:
// "after 1 byte", "after 2 bytes"; on standard error and in the JSON's error alike.
TEST(Diagnostics, ACopyThatStopsSaysHowFarItGot) {
  // Asked of the platform because the folder differs between systems, and the message quotes it.
  const std::string folder = platform::AnonymousFileFolder();
  const struct {
    int64_t copied;
    // Number and unit together, for the English texts. The Japanese text has one form for any
    // count, so it is built from copied alone.
    const char* bytes;
  } cases[] = {{1, "1 byte"}, {2, "2 bytes"}, {4096, "4096 bytes"}};
  for (const auto& c : cases) {
    // Both kinds must give the same words, whether buffering or writing failed.
    for (const FailureKind kind : {FailureKind::kCannotBuffer, FailureKind::kCannotWrite}) {
      DiskReport disk = FailedDisk("-", kind, Doing::kReading, "File too large");
      // For these two failures fileSize carries the bytes copied before the stop: 4096 here
      // becomes "after 4096 bytes".
      disk.fileSize = c.copied;
      // Used bare for the JSON's error and, behind the program name and "standard input: ", for
      // standard error, which keeps the two in step.
      const std::string reason =
          "cannot buffer the input in " + folder + " after " + c.bytes + ": File too large";
      EXPECT_EQ(ErrorText(disk), reason) << c.bytes;
      EXPECT_EQ(Capture([&] { PrintOpenFailure(disk); }).err,
                "d88music: standard input: " + reason + "\n")
          << c.bytes;
      const d88test::InJapanese japanese;
      EXPECT_EQ(Capture([&] { PrintOpenFailure(disk); }).err,
                u8"d88music: 標準入力: 入力を " + folder + u8" に一時保存できません (" +
                    std::to_string(c.copied) + u8" バイトまで保存しました): File too large\n")
          << c.bytes;
    }
  }
}

// Another format's file: what it is, then how to cut from it, as a shell takes the path back
// (or, where the tool is used from Explorer, what to do there).
TEST(Diagnostics, AnotherFormatSaysHowToCutFromIt) {
  DiskReport bzip2 = NotD88(DiskSource::kFile, ForeignFormat::kBzip2, 0);
  // The space is deliberate: the suggested command must put the path in single quotes to stay one
  // shell argument, while the "d88music: " prefix shows it unquoted.
  bzip2.path = "old games.d88.bz2";
  // Chosen at run time, so the test holds on either kind of platform; only the second line of the
  // message differs.
  const std::string how =
      platform::UsesExplorer()
          ? "to cut from it, extract it with an archiver, then drop the disk image on "
            "d88music.exe\n"
          : "to cut from it without unpacking: bzip2 -dc 'old games.d88.bz2' | d88music -\n";
  EXPECT_EQ(Capture([&] { PrintOpenFailure(bzip2); }).err,
            "d88music: old games.d88.bz2: is a bzip2 file, not a D88 disk image\n"
            "d88music: old games.d88.bz2: " +
                how);
}

// Two names shown in one message each keep their own text, controls escaped.
TEST(Diagnostics, EveryNameOfAMessageIsShownOnItsOwn) {
  // The folder is the first argument but comes last in the message, which goes to standard output.
  // Each name has a different control character, tab as \x09 and newline as \x0a, so a name shown
  // twice or swapped would be noticed.
  EXPECT_EQ(Capture([] { PrintWritingInto("out/a\tb", "x\ny.d88"); }).out,
            "writing x\\x0ay.d88 into out/a\\x09b\n");
  FolderReport folder;
  folder.state = FolderState::kFailed;
  folder.path = "out/\x1b";
  (void)std::snprintf(folder.error.text, sizeof folder.error.text, "%s", "Permission denied");
  // The byte 0x7f is escaped too, although it lies above the printable ASCII range and not below
  // it. In the literal, the dot ends the hex escape; a hex digit straight after \x7f would be read
  // as part of it.
  EXPECT_EQ(Capture([&] { PrintFolderFailure(folder, "a/\x7f.d88"); }).err,
            "d88music: out/\\x1b: cannot hold the files of a/\\x7f.d88: Permission denied\n");
}

}  // namespace
}  // namespace d88music
