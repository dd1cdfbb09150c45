// What the tool is given, end to end: files that are no D88 image, raw 2D images, a disk whose
// reads fail, standard input that stands past its start, and paths no message may print raw.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "d88_writer.h"
#include "listing_fixture.h"
#include "tool_runner.h"

namespace {

using d88test::Bytes;
using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

Bytes WithStart(Bytes bytes, const std::string& start) {
  std::copy(start.begin(), start.end(), bytes.begin());
  return bytes;
}

// A zip archive's first bytes (a local file header for "game.d88") over a disk image: the
// name's length and the first bytes of the name stand where the media type and the size field
// would be.
Bytes ZipLike() {
  const std::string header(
      "PK\x03\x04\x14\x00\x00\x00\x08\x00"                // version, flags, method
      "\x00\x00\x00\x00"                                  // time, date
      "\x00\x00\x00\x00\x00\x10\x00\x00\x30\x53\x05\x00"  // CRC, sizes
      "\x08\x00\x00\x00game.d88",
      38);
  return WithStart(d88test::BuildImage(d88test::SampleDisk()), header);
}

Bytes TextFile() {
  std::string text;
  while (text.size() < 3000) text += "These are the notes that came with the disk.\n";
  return Bytes(text.begin(), text.end());
}

TEST(GivenFiles, FilesThatAreNoDiskImageAreRefusedAndNothingIsWritten) {
  // 7z is not read: the advice is the system's way to unpack it.
#ifdef _WIN32
  const std::string hint =
      "d88music: games.7z: to cut from it, extract it with an archiver, then drop the disk "
      "image on d88music.exe\n";
#else
  const std::string hint =
      "d88music: games.7z: to cut from it without unpacking: 7z x -so games.7z NAME.d88 | "
      "d88music -\n";
#endif
  // A zip's local header and no central directory: read, and found damaged.
  const std::string damaged = "damaged archive: a header or its directory is cut short or wrong";
  const struct {
    const char* name;
    Bytes bytes;
    std::string err;
    std::string verdict;  // what the listing says of it
  } cases[] = {
      {"games.7z", WithStart(Bytes(5000, 0), "7z\xBC\xAF\x27\x1C"),
       "d88music: games.7z: is a 7z archive, not a D88 disk image\n" + hint,
       "no disk image: a 7z archive"},
      {"games.zip", ZipLike(), "d88music: games.zip: " + damaged + "\n", "not read: " + damaged},
      {"cover.png", WithStart(Bytes(5000, 0), "\x89PNG\r\n\x1A\n"),
       "d88music: cover.png: is a PNG picture, not a D88 disk image\n",
       "no disk image: a PNG picture"},
      {"notes.txt", TextFile(), "d88music: notes.txt: is not a D88 disk image\n",
       "no disk image: bytes no D88 writer writes"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write(c.name, c.bytes);
    for (const char* list : {"", "-l"}) {
      std::vector<std::string> arguments;
      if (list[0] != '\0') arguments.push_back(list);
      arguments.push_back(c.name);
      const RunResult result = RunTool(dir, arguments);
      EXPECT_EQ(result.status, 1) << c.name << list;
      // A refused file is named by its bytes as any other disk is; an archive that cannot be
      // walked is not read, and has none to name.
      const bool read = c.verdict.rfind("not read", 0) != 0;
      const std::string facts = read ? ", " + std::to_string(c.bytes.size()) + " bytes; crc32 " +
                                           d88test::Crc32Of(c.bytes)
                                     : "";
      const std::string listed =
          "disk: " + std::string(c.name) + facts + "\n" + c.name + ": " + c.verdict + "\n";
      EXPECT_EQ(result.out, list[0] != '\0' ? listed : "") << c.name << list;
      EXPECT_EQ(result.err, c.err) << c.name << list;
      EXPECT_EQ(dir.Names(), std::vector<std::string>{c.name}) << c.name << list;
    }
  }
}

#ifndef _WIN32
// The command a 7z file's advice gives takes its path back as a shell reads it: as it is when
// nothing in it is special to a shell, else in single quotes, each quote of its own closed,
// escaped and opened again.
TEST(GivenFiles, TheUnpackCommandQuotesThePathAsAShellReadsIt) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"Z.7z", "Z.7z"},         {"my Z.7z", "'my Z.7z'"}, {"it's.7z", "'it'\\''s.7z'"},
      {"'a.7z", "''\\''a.7z'"}, {"a'.7z", "'a'\\''.7z'"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write(c.name, WithStart(Bytes(5000, 0), "7z\xBC\xAF\x27\x1C"));
    const RunResult result = d88test::RunTool(dir, {c.name});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.err, "d88music: " + c.name + ": is a 7z archive, not a D88 disk image\n" +
                              "d88music: " + c.name +
                              ": to cut from it without unpacking: 7z x -so " + c.shown +
                              " NAME.d88 | d88music -\n")
        << c.name;
  }
}
#endif

TEST(GivenFiles, AFileThatIsNoDiskImageAmongSeveralIsThatDisksError) {
  ScratchDir dir;
  dir.Write("games.7z", WithStart(Bytes(5000, 0), "7z\xBC\xAF\x27\x1C"));
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const RunResult result = RunTool(dir, {"games.7z", "game.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("d88music: games.7z: is a 7z archive, not a D88 disk image\n", 0), 0u)
      << result.err;
  EXPECT_EQ(dir.Read("game/MUS11"), d88test::SampleRun(50, 1, 3072));
  EXPECT_FALSE(dir.Exists("games"));
}

// The listing's file lines and summary: the disk's, image's and verdict's lines tell the files
// apart.
std::vector<std::string> FileLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
    const std::string line = out.substr(start, end - start);
    if (line.rfind("  ", 0) == 0 || line.rfind("images: ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The sample disk turned into a raw image and back: the same files, the same listing lines.
TEST(GivenFiles, RawImageIsCutAndListedAsItsD88ImageIs) {
  ScratchDir dir;
  d88test::Image damaged = d88test::SampleDisk();
  damaged.tracks[39].resize(11);  // MUS03 ends early
  const Bytes raw = d88test::RawImage(damaged);
  dir.Write("game.2d", raw);
  dir.Write("back.d88", d88test::BuildImage(d88test::FromRaw(raw, "BACK")));
  const RunResult rawList = RunTool(dir, {"-l", "game.2d"});
  const RunResult backList = RunTool(dir, {"-l", "back.d88"});
  EXPECT_EQ(rawList.status, 0);
  // A raw image is the whole file: both have its CRC-32.
  EXPECT_EQ(rawList.out.rfind("disk: game.2d, 327680 bytes; crc32 " + d88test::Crc32Of(raw) +
                                  "\nimage 1: raw 2D image, 327680 bytes, game disk; crc32 " +
                                  d88test::Crc32Of(raw) + "\n",
                              0),
            0u)
      << rawList.out;
  EXPECT_EQ(FileLines(rawList.out), FileLines(backList.out));
  EXPECT_EQ(rawList.err, backList.err);

  const RunResult rawCut = RunTool(dir, {"-d", ".", "game.2d", "back.d88"});
  EXPECT_EQ(rawCut.status, 0) << rawCut.err;
  for (const char* name : {"DRIVER", "MUS00", "MUS03", "MUS11"}) {
    EXPECT_EQ(dir.Read(std::string("game/") + name), dir.Read(std::string("back/") + name)) << name;
  }
  Bytes mus03 = d88test::SampleRun(39, 1, 2816);
  mus03.resize(3072, 0);
  EXPECT_EQ(dir.Read("game/MUS03"), mus03);
}

#ifndef _WIN32
// Standard input opened for writing only: every read fails, and that is no empty file.
TEST(GivenFiles, DiskWhoseReadsFailIsAnErrorNotAnEmptyFile) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "out");
  dir.Write("wo.d88", d88test::BuildImage(d88test::SampleDisk()));
  for (const char* list : {"-d out", "-l"}) {
    const RunResult result =
        d88test::RunShell(dir, std::string("\"$D88MUSIC\" ") + list + " - 0>>wo.d88");
    EXPECT_EQ(result.status, 1) << list;
    EXPECT_EQ(result.err, "d88music: standard input: cannot read: Bad file descriptor\n") << list;
    const bool listing = std::string(list) == "-l";
    EXPECT_EQ(result.out, listing ? "disk: -\n-: not read: cannot read: Bad file descriptor\n" : "")
        << list;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
}

// Standard input is read from where it stands, as a pipe of the same bytes would be.
TEST(GivenFiles, StandardInputIsReadFromWhereItStands) {
  ScratchDir dir;
  d88test::Image second = d88test::SampleDisk();
  second.name = "SECOND";
  dir.Write("two.d88", d88test::BuildFile({d88test::SampleDisk(false), second}));
  const RunResult standing = d88test::RunShell(
      dir, "{ dd of=/dev/null bs=348848 count=1 2>/dev/null; \"$D88MUSIC\" -l -; } < two.d88");
  const RunResult piped = d88test::RunShell(dir, "tail -c +348849 two.d88 | \"$D88MUSIC\" -l -");
  EXPECT_EQ(standing.status, 0) << standing.err;
  EXPECT_EQ(standing.out.rfind("disk: -, 348848 bytes; crc32 ", 0), 0u) << standing.out;
  EXPECT_NE(
      standing.out.find("\nimage 1: \"SECOND\", 2D, 348848 bytes at offset 0, game disk; crc32 "),
      std::string::npos)
      << standing.out;
  EXPECT_EQ(standing.out, piped.out);
  EXPECT_EQ(standing.err, piped.err);
}

// The code-page converter is had before the disk takes the last free descriptor.
TEST(GivenFiles, DiskNamesDecodeUnderALowLimitOnOpenFiles) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const RunResult result = d88test::RunShell(
      dir, "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n 4; exec \"$D88MUSIC\" -l game.d88");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\nimage 1: \"SAMPLE GAME\", 2D"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

// A control or an invalid byte in a path is shown escaped: every message is one line.
TEST(GivenFiles, PathsInMessagesAreShownOnOneLine) {
  ScratchDir dir;
  const struct {
    std::string path;
    std::string shown;
  } cases[] = {
      {"a\nb.d88", "a\\x0ab.d88"},
      {"esc\x1b[31m.d88", "esc\\x1b[31m.d88"},
      {"bad\xff\xfe.d88", "bad\\xff\\xfe.d88"},
      {"cut\xe3\x82.d88", "cut\\xe3\\x82.d88"},
      {u8"ゲーム.d88", u8"ゲーム.d88"},
  };
  for (const auto& c : cases) {
    const RunResult result = RunTool(dir, {c.path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string(d88test::kCannotOpenLine) + "d88music: " + c.shown +
                              ": No such file or directory\n");
  }
  const RunResult option = RunTool(dir, {"--x\x1b[2J", "a.d88"});
  EXPECT_NE(option.err.find("d88music: unknown option '--x\\x1b[2J'\n"), std::string::npos)
      << option.err;
}
#endif

}  // namespace
