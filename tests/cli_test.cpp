// The command line end to end: the built binary in a scratch folder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "d88_writer.h"
#include "listing_fixture.h"
#include "tool_runner.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using d88test::Bytes;
using d88test::Image;
using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

#ifdef _WIN32
// The exe's own name, without its folder or ".exe".
const std::string kUsage = "Usage: d88music [OPTION]... DISK...\n";
const std::string kTryHelp = "Try 'd88music /?' for more information.\n";
#else
const std::string kUsage = std::string("Usage: ") + D88MUSIC_BINARY + " [OPTION]... DISK...\n";
const std::string kTryHelp = "Try 'd88music --help' for more information.\n";
#endif

// The usage line, the reason and where the help is; no disk is touched.
TEST(CommandLine, UsageProblemsGiveTheUsageTheReasonAndTheHelp) {
  ScratchDir dir;
  dir.Write("a.d88", d88test::BuildImage(d88test::SampleDisk()));
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{}, "d88music: no disk image given\n"},
      {{"-l"}, "d88music: no disk image given\n"},
      {{"-v", "a.d88"},
       "d88music: option '-v' words a listing: give it with -l, --json or --json-lines\n"},
      {{"a.d88", "--quiet"},
       "d88music: option '--quiet' words a listing: give it with -l, --json or --json-lines\n"},
      {{"-", "a.d88", "-"}, "d88music: standard input ('-') can be read only once\n"},
      {{"-x", "a.d88"}, "d88music: unknown option '-x'\n"},
      {{"--frobnicate", "a.d88"}, "d88music: unknown option '--frobnicate'\n"},
      {{"-d"}, "d88music: option '-d' needs a folder\n"},
      {{"-d", "", "a.d88"}, "d88music: option '-d' needs a folder\n"},
      {{"--list=yes", "a.d88"}, "d88music: option '--list' takes no value\n"},
      {{"-l", "--missing", "a.d88"},
       "d88music: option '--missing' holds the disks against lists: give it with --dat FILE\n"},
      {{"a.d88", "--fixdat=out.dat"},
       "d88music: option '--fixdat' holds the disks against lists: give it with --dat FILE\n"},
      {{"--dat", "l.dat", "a.d88", "--fixdat"}, "d88music: option '--fixdat' needs a file\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = RunTool(dir, c.arguments);
    EXPECT_EQ(result.status, 1) << c.reason;
    EXPECT_EQ(result.out, "") << c.reason;
    // argv[0] is the binary's path as the runner gave it (on Windows, the exe's name).
    EXPECT_EQ(result.err, kUsage + c.reason + kTryHelp);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.d88"});
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  ScratchDir dir;
  for (const char* option : {"-h", "--help"}) {
    const RunResult result = RunTool(dir, {option});
    EXPECT_EQ(result.status, 0) << option;
    // The usage line names the program as usage problems do.
    EXPECT_EQ(result.out.rfind(kUsage, 0), 0u) << result.out;
    for (const char* documented : {"--directory=DIR", "--list", "--help", "--version"}) {
      EXPECT_NE(result.out.find(documented), std::string::npos) << documented;
    }
    EXPECT_EQ(result.err, "") << option;
  }
  for (const char* option : {"-V", "--version"}) {
    const RunResult result = RunTool(dir, {option});
    EXPECT_EQ(result.status, 0) << option;
    EXPECT_EQ(result.out, "d88music " D88MUSIC_VERSION "\n") << option;
    EXPECT_EQ(result.err, "") << option;
  }
  EXPECT_TRUE(dir.Names().empty());
}

// A folder given is walked (see the archive run's tests): only a missing file is unopenable.
TEST(CommandLine, UnopenableInputPrintsTheOpenFailureAndItsReason) {
  ScratchDir dir;
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {{"missing.d88", "No such file or directory"}};
  for (const auto& c : cases) {
    const RunResult result = RunTool(dir, {c.path});
    EXPECT_EQ(result.status, 1) << c.path;
    EXPECT_EQ(result.out, "") << c.path;
#ifdef _WIN32
    // The system's own words differ by language; the first line and the name do not.
    EXPECT_EQ(
        result.err.rfind(std::string(d88test::kCannotOpenLine) + "d88music: " + c.path + ": ", 0),
        0u)
        << result.err;
#else
    EXPECT_EQ(result.err, std::string(d88test::kCannotOpenLine) + "d88music: " + c.path + ": " +
                              c.reason + "\n");
#endif
  }
}

#ifndef _WIN32
// A message is formatted in a buffer of 64 KiB: up to 65,535 bytes with its line end it is
// written whole; a longer one is cut to 65,534 bytes and its line end, never in the middle of a
// character and never past the buffer. A path of tens of thousands of bytes gets there.
std::string Repeated(const std::string& text, size_t atLeast) {
  std::string out;
  while (out.size() < atLeast) out += text;
  return out;
}

TEST(CommandLine, MessageAtTheBufferLimitIsWholeOrCutCleanly) {
  ScratchDir dir;
  const std::string reason = std::strerror(ENAMETOOLONG);
  // "d88music: " + path + ": " + reason + "\n"
  const size_t around = 10 + 2 + reason.size() + 1;
  const std::string kana = u8"\u3042";  // three bytes
  const struct {
    const char* what;
    std::string path;
    size_t kept;  // bytes of the message before its line end
  } cases[] = {
      {"exactly the buffer", std::string(65535 - around, 'a'), 65534},
      {"one byte more", std::string(65536 - around, 'a'), 65534},
      {"far more", std::string(100000, 'a'), 65534},
      // Characters from byte 10 on: the cut at 65,534 falls one byte into one, which goes.
      {"a character at the cut",
       [&] {
         std::string path;
         while (path.size() < 70000) path += kana;
         return path;
       }(),
       65533},
      // Every whole character before the cut stays, wherever in a character the cut falls.
      {"a cut between two characters", "a" + Repeated(kana, 70000), 65534},
      {"two bytes into a character", "aa" + Repeated(kana, 70000), 65532},
      {"three bytes into a four-byte character", "a" + Repeated(u8"\U0001F3B5", 70000), 65531},
      {"right after a whole four-byte character", Repeated(u8"\U00100000", 70000), 65534},
  };
  for (const auto& c : cases) {
    const RunResult result = RunTool(dir, {c.path});
    EXPECT_EQ(result.status, 1) << c.what;
    const std::string full = "d88music: " + c.path + ": " + reason;
    ASSERT_EQ(result.err.rfind(d88test::kCannotOpenLine, 0), 0u) << c.what;
    const std::string message = result.err.substr(std::strlen(d88test::kCannotOpenLine));
    EXPECT_EQ(message, full.substr(0, c.kept) + "\n") << c.what;
  }
  // A command-line problem cut at the limit keeps whole characters and its line end, and the
  // line after it stands on its own.
  std::string option = "--";
  for (int i = 0; i < 40000; ++i) option += u8"\u00e9";  // two bytes each
  const RunResult result = RunTool(dir, {option, "a.d88"});
  const std::string problem = "d88music: unknown option '" + option;
  EXPECT_EQ(result.err, kUsage + problem.substr(0, 65534) + "\n" + kTryHelp);
}

#ifndef _WIN32
// With standard output closed, a message cut at the limit keeps its line end, and the notice
// that the listing was lost follows on a line of its own.
TEST(CommandLine, AMessageAtTheLimitWithStandardOutputClosedKeepsItsLine) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const std::string path(65520, 'p');
  const RunResult result = d88test::RunShell(dir, "\"$D88MUSIC\" -l " + path + " game.d88 >&-");
  EXPECT_EQ(result.status, 1);
  const std::string message = "d88music: " + path + ": " + std::strerror(ENAMETOOLONG);
  EXPECT_EQ(result.err, std::string(d88test::kCannotOpenLine) + message.substr(0, 65534) +
                            "\nd88music: standard output: cannot write the listing\n");
}
#endif

// A listed disk's line on standard output is cut at the limit as a message is, with its line
// end: the next disk's line starts a line of its own.
TEST(CommandLine, ListingALongPathKeepsOneLinePerDisk) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const std::string kana = u8"\u3042";
  const struct {
    const char* what;
    std::string path;
    size_t kept;  // bytes of "disk: PATH" before its line end
  } cases[] = {
      {"ASCII", std::string(70000, 'a'), 65534},
      {"the cut two bytes into a character", Repeated(kana, 70000), 65532},
      {"the cut one byte into a character", "a" + Repeated(kana, 70000), 65533},
      {"the cut between two characters", "aa" + Repeated(kana, 70000), 65534},
  };
  for (const auto& c : cases) {
    const RunResult result = RunTool(dir, {"-l", c.path, "game.d88"});
    EXPECT_EQ(result.status, 1) << c.what;
    const std::string first = ("disk: " + c.path).substr(0, c.kept) + "\n";
    ASSERT_EQ(result.out.rfind(first, 0), 0u) << c.what;
    // Then the long path's verdict, cut as its line is, and the next disk on a line of its own.
    const size_t next = result.out.find("\ndisk: game.d88, 348848 bytes; crc32 ");
    ASSERT_NE(next, std::string::npos) << c.what;
    const std::string verdict = result.out.substr(first.size(), next - first.size());
    EXPECT_LE(verdict.size(), 65534u) << c.what;
    EXPECT_EQ((c.path + ": not read: ").rfind(verdict.substr(0, 60000), 0), 0u) << c.what;
    EXPECT_EQ(verdict.find('\n'), std::string::npos) << c.what;
  }
}

bool HasLocale(const char* name) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  const bool found = std::setlocale(LC_CTYPE, name) != nullptr;
  (void)std::setlocale(LC_CTYPE, previous.c_str());
  return found;
}

// The open-failure line in the two Japanese codesets besides UTF-8.
const char kCannotOpenShiftJis[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82"
    "\xdc\x82\xb9\x82\xf1.\n";
const char kCannotOpenEucJp[] =
    "\xa5\xd5\xa5\xa1\xa5\xa4\xa5\xeb\xa4\xf2\xa5\xaa\xa1\xbc\xa5\xd7\xa5\xf3\xa4\xc7\xa4\xad\xa4"
    "\xde\xa4\xbb\xa4\xf3.\n";

// In Shift_JIS and EUC-JP a byte alone cannot tell where a character starts: ャ is 83 83 in
// Shift_JIS, a trail byte that is also a lead byte, and A5 E3 in EUC-JP, bytes that read as
// UTF-8 continuation bytes; EUC-JP's JIS X 0212 characters (丂, 8F B0 A1) take three bytes, and
// the buffer's end can fall after the first or the second. The cut still keeps every whole
// character and nothing of the next.
TEST(CommandLine, MessageCutAtTheLimitEndsOnAWholeCharacterInEachCodeset) {
  ScratchDir dir;
  const std::string reason = std::strerror(ENAMETOOLONG);
  const struct {
    const char* locale;
    const char* cannotOpen;
    std::string character;
  } codesets[] = {
      {"ja_JP.SJIS", kCannotOpenShiftJis, "\x83\x83"},
      {"ja_JP.eucJP", kCannotOpenEucJp, "\xa5\xe3"},
      {"ja_JP.eucJP", kCannotOpenEucJp, "\x8f\xb0\xa1"},
  };
  int tried = 0;
  for (const auto& codeset : codesets) {
    if (!HasLocale(codeset.locale)) continue;
    ++tried;
    // "d88music: " is ten bytes: characters from there end at byte 65,534, or cross it after
    // each of their bytes but the last.
    for (const std::string& before : {std::string(), std::string("a"), std::string("aa")}) {
      const std::string path = before + Repeated(codeset.character, 70000);
      const size_t width = codeset.character.size();
      const size_t start = 10 + before.size();
      const size_t kept = start + (65534 - start) / width * width;
      const RunResult result =
          d88test::RunToolWith(std::string("LC_ALL=") + codeset.locale, dir, {path});
      EXPECT_EQ(result.status, 1) << codeset.locale;
      const std::string full = "d88music: " + path + ": " + reason;
      const std::string expected = codeset.cannotOpen + full.substr(0, kept) + "\n";
      // The line's length and its last bytes tell a wrong cut without 64 KiB of output.
      const std::string label =
          std::string(codeset.locale) + " with " + std::to_string(before.size()) + " bytes before";
      ASSERT_EQ(result.err.size(), expected.size()) << label;
      EXPECT_EQ(result.err.substr(result.err.size() - 8), expected.substr(expected.size() - 8))
          << label;
      EXPECT_TRUE(result.err == expected) << label;
    }
  }
  if (tried == 0) GTEST_SKIP() << "no Shift_JIS nor EUC-JP locale on this system";
}

// A locale of another codeset that holds Japanese gets every Japanese text converted into it:
// the catalog's, the original tool's fixed lines and the disk names, a character it lacks
// escaped as the bytes of the disk's code page.
TEST(CommandLine, EucJpLocaleGetsEucJpText) {
  if (!HasLocale("ja_JP.eucJP")) GTEST_SKIP() << "no EUC-JP locale on this system";
  ScratchDir dir;
  Image named = d88test::SampleDisk();
  named.name = "\x83\x51\x81\x5B\x83\x80\x87\x40";  // ゲーム and ①, which EUC-JP lacks
  dir.Write("game.d88", d88test::BuildImage(named));
  dir.Write("plain.d88", d88test::BuildImage(d88test::SampleDisk(false)));
  const std::string environment = "LC_ALL= LANG=ja_JP.eucJP";

  const RunResult missing = d88test::RunToolWith(environment, dir, {"missing.d88"});
  EXPECT_EQ(missing.err, std::string(kCannotOpenEucJp) +
                             "d88music: missing.d88: " + std::strerror(ENOENT) + "\n");
  const RunResult plain = d88test::RunToolWith(environment, dir, {"plain.d88"});
  EXPECT_EQ(plain.err,
            "d88music: plain.d88: "
            "\xa5\xb2\xa1\xbc\xa5\xe0\xa5\xc7\xa5\xa3\xa5\xb9\xa5\xaf\xa4\xac\xb8\xab"
            "\xa4\xc4\xa4\xab\xa4\xea\xa4\xde\xa4\xbb\xa4\xf3\xa4\xc7\xa4\xb7\xa4\xbf"
            " (\xa5\xa4\xa5\xe1\xa1\xbc\xa5\xb8 1 \xb8\xc4)\n");
  std::filesystem::create_directory(dir.path() / "out");
  const RunResult recognised = d88test::RunToolWith(environment, dir, {"-d", "out", "game.d88"});
  EXPECT_EQ(recognised.out.rfind("Game Disk \xa4\xf2\xc7\xa7\xbc\xb1\xa4\xb7\xa4\xde\xa4\xb7"
                                 "\xa4\xbf. \ncutting ... DRIVER\n",
                                 0),
            0u)
      << recognised.out;
  const RunResult listed = d88test::RunToolWith(environment, dir, {"-l", "game.d88"});
  EXPECT_NE(listed.out.find("image 1: \"\xa5\xb2\xa1\xbc\xa5\xe0\\x87\\x40\", 2D, "),
            std::string::npos)
      << listed.out;
}

// Japanese asked for by a name that is no locale of the system: the console is the C locale's
// ASCII, which holds no Japanese, so the catalog speaks English, and the original tool's fixed
// lines stay the UTF-8 they always were there.
TEST(CommandLine, JapaneseWithoutSuchALocaleGetsEnglish) {
  ScratchDir dir;
  dir.Write("plain.d88", d88test::BuildImage(d88test::SampleDisk(false)));
  int tried = 0;
  for (const char* language : {"ja", "japanese"}) {
    if (HasLocale(language)) continue;
    ++tried;
    const std::string environment = std::string("LC_ALL= LANG=") + language;
    EXPECT_EQ(d88test::RunToolWith(environment, dir, {}).err,
              kUsage + "d88music: no disk image given\n" + kTryHelp)
        << language;
    EXPECT_EQ(d88test::RunToolWith(environment, dir, {"plain.d88"}).err,
              "d88music: plain.d88: no game disk found in 1 image\n")
        << language;
    EXPECT_EQ(d88test::RunToolWith(environment, dir, {"missing.d88"}).err,
              std::string(d88test::kCannotOpenLine) +
                  "d88music: missing.d88: " + std::strerror(ENOENT) + "\n")
        << language;
  }
  if (tried == 0) GTEST_SKIP() << "every Japanese name is a locale on this system";
}
#endif

// A cut says what a file without the game disk is, as a listing does: a file too short for a
// header is no disk image, and fails; a disk image without the game leaves the status 0.
TEST(CommandLine, FilesWithoutTheGameDiskSaySoWhatTheyAre) {
  ScratchDir dir;
  const std::string text = "hello world";
  const struct {
    const char* name;
    Bytes bytes;
    std::string notice;
    int status;
  } inputs[] = {
      {"empty.d88", {}, "no disk image: empty", 1},
      {"notes.txt", Bytes(text.begin(), text.end()),
       "no disk image: shorter than a header (11 bytes)", 1},
      {"short.d88", Bytes(687, 0xFF), "no disk image: shorter than a header (687 bytes)", 1},
      {"other.d88", d88test::BuildImage(d88test::SampleDisk(false)),
       "no game disk found in 1 image", 0},
  };
  for (const auto& input : inputs) {
    dir.Write(input.name, input.bytes);
    const RunResult result = RunTool(dir, {input.name});
    EXPECT_EQ(result.status, input.status) << input.name;
    EXPECT_EQ(result.out, "") << input.name;
    EXPECT_EQ(result.err, std::string("d88music: ") + input.name + ": " + input.notice + "\n");
    // The listing's verdict says the same.
    if (input.status != 0) {
      EXPECT_NE(RunTool(dir, {"-l", input.name}).out.find(": " + input.notice + "\n"),
                std::string::npos)
          << input.name;
    }
  }
  EXPECT_EQ(dir.Names().size(), std::size(inputs));
}

TEST(CommandLine, NoticesLeaveTheStatusAsItIs) {
  ScratchDir dir;
  // A game disk as the 65th image: the file goes on past what is read.
  std::vector<Image> many(64, d88test::SampleDisk(false));
  many.push_back(d88test::SampleDisk());
  dir.Write("many.d88", d88test::BuildFile(many));
  RunResult result = RunTool(dir, {"many.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "d88music: many.d88: the file goes on past its 64th image, which is the last one "
            "read\n"
            "d88music: many.d88: no game disk found in 64 images\n");

  // A game disk whose size field is garbage, shown as the unsigned number the file holds: it
  // runs past the end, and every track counts as absent.
  Image garbage = d88test::SampleDisk();
  garbage.sizeField = -5;
  dir.Write("garbage.d88", d88test::BuildImage(garbage));
  result = RunTool(dir, {"garbage.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "d88music: garbage.d88: image 1 is cut short: its size field says 4294967291 bytes, "
            "but the file holds only 348848 of them; it is read as far as the file goes\n"
            "d88music: garbage.d88: no game disk found in 1 image\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"garbage.d88", "many.d88"}));
}

TEST(CommandLine, DirectoryOptionPutsTheFilesThere) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  std::filesystem::create_directory(dir.path() / "out");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-d", "out", "game.d88"},
        std::vector<std::string>{"--directory=out/", "game.d88"}}) {
    const RunResult result = RunTool(dir, arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Read("out/MUS11"), d88test::SampleRun(50, 1, 3072));
    EXPECT_EQ(dir.Read("out/DRIVER"), d88test::SampleRun(55, 9, 10240));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"game.d88", "out"}));
  }
}

// A -d that is there but is no folder, or whose path is too long, stops the run before any disk
// is read (a missing one is made at the first file: see output_folders_test.cpp).
TEST(CommandLine, DirectoryThatIsNoFolderStopsTheRunBeforeAnything) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  dir.Write("file", Bytes{1});
  // A path that leaves no room for ".MUS00.XXXXXX" under the system's limit is refused as such,
  // once; a part longer than the system takes for a name gets the system's reason.
  const std::string tooLong = "missing/" + std::string(4090, 'a');
  const std::string longPart = std::string(300, 'b');
  const std::string unusable = "cannot be used as the output folder: ";
  const struct {
    std::string folder;
    std::string reason;
  } cases[] = {
      {"file", unusable + "Not a directory"},
      {"file/sub", unusable + "Not a directory"},
#ifndef _WIN32
      {tooLong, "its path is too long for the files to be written"},
      {longPart, unusable + std::strerror(ENAMETOOLONG)},
#endif
  };
  for (const auto& c : cases) {
    const RunResult result = RunTool(dir, {"-d", c.folder, "game.d88"});
    EXPECT_EQ(result.status, 1) << c.folder;
    EXPECT_EQ(result.out, "") << c.folder;
#ifndef _WIN32
    EXPECT_EQ(result.err, "d88music: " + c.folder + ": " + c.reason + "\n");
#endif
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"file", "game.d88"}));
}

// The listing of the fixture, line by line, as the tool must print it: a game disk with a
// Japanese name, a plain disk, a game disk with a missing sector, two short ones and marked
// ones, and an image cut short.
const char kFixtureListing[] =
    u8"disk: set.d88, 1046886 bytes; crc32 fc654bff\n"
    u8"image 1: \"ゲーム \\\"A\\\"\\\\\\xf0\\x40\", 2D, 348848 bytes at offset 0, game disk; crc32 "
    u8"90837fc5\n"
    u8"  DRIVER 10240 bytes from track 55 R9: complete; crc32 c8659afb\n"
    u8"  MUS00   6656 bytes from track 48 R1: complete; crc32 d65a7c81\n"
    u8"  MUS01   6656 bytes from track 36 R1: complete; crc32 0176f75b\n"
    u8"  MUS02   3072 bytes from track 38 R1: complete; crc32 10128f46\n"
    u8"  MUS03   3072 bytes from track 39 R1: complete; crc32 e592d737\n"
    u8"  MUS04   3072 bytes from track 40 R1: complete; crc32 26131014\n"
    u8"  MUS05   3072 bytes from track 41 R1: complete; crc32 d3934865\n"
    u8"  MUS06   3072 bytes from track 42 R1: complete; crc32 1662a6b7\n"
    u8"  MUS07   3072 bytes from track 43 R1: complete; crc32 e3e2fec6\n"
    u8"  MUS08   3072 bytes from track 44 R1: complete; crc32 46f07d52\n"
    u8"  MUS09   3072 bytes from track 46 R1: complete; crc32 7681cbf1\n"
    u8"  MUS10   3072 bytes from track 47 R1: complete; crc32 83019380\n"
    u8"  MUS11   3072 bytes from track 50 R1: complete; crc32 01e4d1e6\n"
    u8"image 2: "
    u8"\"\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x09\\x0a\\x0b\\x0c\\x0d\\x0e\\x0f\\x7f\", 2DD, "
    u8"348848 bytes at offset 348848; crc32 a7ecb91d\n"
    u8"image 3: \"DISK B\\x81\", media 0x77, 348190 bytes at offset 697696, game disk; crc32 "
    u8"08b67c04\n"
    u8"  DRIVER 10240 bytes from track 55 R9: complete; crc32 c8659afb\n"
    u8"  MUS12   6656 bytes from track 48 R1: complete; crc32 d65a7c81\n"
    u8"  MUS13   6656 bytes from track 36 R1: complete; crc32 0176f75b\n"
    u8"  MUS14   3072 bytes from track 38 R1: complete; crc32 10128f46\n"
    u8"  MUS15   3072 bytes from track 39 R1: 2048 of 3072 bytes; missing track 39 C19 H1 R9; "
    u8"crc32 d63097f8\n"
    u8"  MUS16   3072 bytes from track 40 R1: 1124 of 3072 bytes; short track 40 C20 H0 R5 (100 of "
    u8"256 bytes); crc32 c344c438\n"
    u8"  MUS17   3072 bytes from track 41 R1: complete; marked: track 41 C20 H1 R7 data CRC error "
    u8"and 2 more; crc32 d3934865\n"
    u8"  MUS18   3072 bytes from track 42 R1: complete; marked: track 42 C21 H0 R3 deleted data; "
    u8"crc32 1662a6b7\n"
    u8"  MUS19   3072 bytes from track 43 R1: complete; marked: track 43 C21 H1 R2 status 0x42; "
    u8"crc32 e3e2fec6\n"
    u8"  MUS20   3072 bytes from track 44 R1: 0 of 3072 bytes; short track 44 C22 H0 R1 (26 of 256 "
    u8"bytes)\n"
    u8"  MUS21   3072 bytes from track 46 R1: complete; crc32 7681cbf1\n"
    u8"  MUS22   3072 bytes from track 47 R1: complete; crc32 83019380\n"
    u8"  MUS23   3072 bytes from track 50 R1: complete; crc32 01e4d1e6\n"
    u8"image 4: \"CUT\", 2D, 348848 bytes at offset 1045886, cut short by 347848 bytes; crc32 "
    u8"069ce635\n"
    u8"images: 4, game disks: 2, files complete: 23 of 26, with marked sectors: 3\n"
    u8"set.d88: not a good dump: MUS15 missing track 39 C19 H1 R9; MUS16 short track 40 C20 H0 R5 "
    u8"(100 of 256 bytes); MUS17 marked (3 sectors); MUS18 marked (1 sector); MUS19 marked (1 "
    u8"sector); MUS20 short track 44 C22 H0 R1 (26 of 256 bytes); image 4 cut short by 347848 "
    u8"bytes\n";

TEST(CommandLine, ListingShowsEveryImageAndEveryFile) {
  const d88test::ListingFixture fixture = d88test::MakeListingFixture();
  ScratchDir dir;
  dir.Write("set.d88", fixture.file);
  const RunResult result = RunTool(dir, {"--list", "set.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kFixtureListing);
  // What the listing knows of the disk stands in its lines: standard error keeps the errors.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"set.d88"});

  // -v names every marked sector on a line of its own, and gives every SHA-1 (40 hex digits)
  // and MD5 (32).
  const RunResult verbose = RunTool(dir, {"-lv", "set.d88"});
  const std::string mus17 = "  MUS17   3072 bytes from track 41 R1: complete; crc32 " +
                            fixture.images[2].files[6].crc32 + "; sha1 ";
  const size_t at = verbose.out.find(mus17);
  ASSERT_NE(at, std::string::npos) << verbose.out;
  const size_t sha1 = at + mus17.size();
  EXPECT_EQ(verbose.out.find_first_not_of("0123456789abcdef", sha1), sha1 + 40) << verbose.out;
  const std::string md5Label = "; md5 ";
  ASSERT_EQ(verbose.out.compare(sha1 + 40, md5Label.size(), md5Label), 0) << verbose.out;
  const size_t md5 = sha1 + 40 + md5Label.size();
  EXPECT_EQ(verbose.out.find_first_not_of("0123456789abcdef", md5), md5 + 32) << verbose.out;
  const std::string marks =
      "\n    marked: track 41 C20 H1 R7 data CRC error\n    marked: track 41 C20 H1 R9 deleted "
      "data\n    marked: track 41 C20 H1 R11 no address mark\n  MUS18";
  EXPECT_EQ(verbose.out.compare(md5 + 32, marks.size(), marks), 0) << verbose.out;
  EXPECT_NE(verbose.out.find("\n    marked: track 43 C21 H1 R2 status 0x42\n"), std::string::npos);
}

// The listing's status means "good dump": a game disk, every file complete and unmarked, and no
// image cut short.
TEST(CommandLine, ListingPassesOnlyAGoodDump) {
  Image good = d88test::SampleDisk();
  Image incomplete = d88test::SampleDisk();
  incomplete.tracks[47].erase(incomplete.tracks[47].begin() + 2);
  Image marked = d88test::SampleDisk();
  marked.tracks[50][0].status = 0xA0;
  Image overlong = d88test::SampleDisk();
  overlong.sizeField = static_cast<int32_t>(d88test::BuildImage(good).size()) + 1;
  const struct {
    const char* what;
    Bytes file;
    int status;
  } cases[] = {
      {"a complete game disk", d88test::BuildImage(good), 0},
      {"no image at all", {}, 1},
      {"no game disk", d88test::BuildImage(d88test::SampleDisk(false)), 1},
      {"an incomplete file", d88test::BuildImage(incomplete), 1},
      {"a marked sector", d88test::BuildImage(marked), 1},
      {"an image cut short", d88test::BuildImage(overlong), 1},
      {"a good disk, then a plain one", d88test::BuildFile({good, d88test::SampleDisk(false)}), 0},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    dir.Write("disk.d88", c.file);
    const RunResult result = RunTool(dir, {"-l", "disk.d88"});
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.out << result.err;
  }
}

// An image whose size field reaches past the end of the file is read as far as it goes, with
// a notice in both actions.
TEST(CommandLine, ImageCutShortGetsANotice) {
  Image game = d88test::SampleDisk();
  const Bytes whole = d88test::BuildImage(game);
  Bytes cut = whole;
  cut.resize(whole.size() - 1000);
  ScratchDir dir;
  dir.Write("cut.d88",
            d88test::BuildFile({d88test::SampleDisk(false), d88test::SampleDisk(false)}));
  Bytes file = dir.Read("cut.d88");
  file.insert(file.end(), cut.begin(), cut.end());
  dir.Write("cut.d88", file);
  const std::string notice = "d88music: cut.d88: image 3 is cut short: its size field says " +
                             std::to_string(whole.size()) + " bytes, but the file holds only " +
                             std::to_string(cut.size()) + " of them";
  // A notice leaves a cut's status alone.
  const RunResult cutting = RunTool(dir, {"-d.", "cut.d88"});
  EXPECT_EQ(cutting.status, 0);
  EXPECT_EQ(cutting.err.rfind(notice, 0), 0u) << cutting.err;
  // A listing of a cut-short image is no good dump, and says so in the disk's own lines; standard
  // error keeps the errors only.
  const RunResult listed = RunTool(dir, {"-l", "cut.d88"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(listed.err, "");
  const std::string missing = std::to_string(whole.size() - cut.size());
  EXPECT_NE(listed.out.find(", cut short by " + missing + " bytes, game disk; crc32 "),
            std::string::npos)
      << listed.out;
  EXPECT_NE(
      listed.out.find("\ncut.d88: not a good dump: image 3 cut short by " + missing + " bytes\n"),
      std::string::npos)
      << listed.out;
}

// A cut writes marked sectors as the dump holds them, and names each file that has them.
TEST(CommandLine, CutNamesFilesWithMarkedSectors) {
  Image game = d88test::SampleDisk();
  game.tracks[41][6].status = 0xB0;
  game.tracks[41][8].deleted = 0x10;
  game.tracks[41][10].status = 0x42;
  game.tracks[55][8].status = 0x42;
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(game));
  const RunResult result = RunTool(dir, {"game.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "d88music: DRIVER: marked in the dump: track 55 C27 H1 R9 status 0x42; written as the "
            "dump holds them\n"
            "d88music: MUS05: marked in the dump: track 41 C20 H1 R7 data CRC error and 2 more; "
            "written as the dump holds them\n");
  EXPECT_EQ(dir.Read("MUS05"), d88test::SampleRun(41, 1, 3072));
}

#ifndef _WIN32
TEST(CommandLine, StandardInputAndFifoCutAsAPlainFileDoes) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const RunResult plain = RunTool(dir, {"game.d88"});
  ASSERT_EQ(plain.status, 0);
  const Bytes driver = dir.Read("DRIVER");
  const Bytes last = dir.Read("MUS11");
  std::filesystem::remove(dir.path() / "DRIVER");
  std::filesystem::remove(dir.path() / "MUS11");
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);

  for (const char* command :
       {"cat game.d88 | \"$D88MUSIC\" -", "\"$D88MUSIC\" - < game.d88",
        // An empty TMPDIR is no folder: the copy goes to /tmp.
        "cat game.d88 | TMPDIR= \"$D88MUSIC\" -", "cat game.d88 | \"$D88MUSIC\" /dev/stdin",
        "cat game.d88 > fifo & \"$D88MUSIC\" fifo"}) {
    const RunResult result = d88test::RunShell(dir, command);
    EXPECT_EQ(result.status, 0) << command << ": " << result.err;
    EXPECT_EQ(result.out, plain.out) << command;
    EXPECT_EQ(result.err, "") << command;
    EXPECT_EQ(dir.Read("DRIVER"), driver) << command;
    EXPECT_EQ(dir.Read("MUS11"), last) << command;
    std::filesystem::remove(dir.path() / "DRIVER");
  }
  // Notices name standard input as such.
  const RunResult empty = d88test::RunShell(dir, "printf '' | \"$D88MUSIC\" -");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "d88music: standard input: no disk image: empty\n");
}

// A pipe is read to its end however far its disk's images end before it: a game disk followed
// by 70,000,000 zero bytes is listed at its whole size, with the CRC-32 of every byte of it.
TEST(CommandLine, APipeIsReadToItsEnd) {
  ScratchDir dir;
  Bytes whole = d88test::BuildImage(d88test::SampleDisk());
  dir.Write("game.d88", whole);
  whole.resize(whole.size() + 70000000, 0);
  const RunResult listed =
      d88test::RunShell(dir, "{ cat game.d88; head -c 70000000 /dev/zero; } | \"$D88MUSIC\" -l -");
  EXPECT_EQ(listed.status, 0) << listed.err;
  const std::string first = "disk: -, " + std::to_string(whole.size()) + " bytes; crc32 " +
                            d88test::Crc32Of(whole) + "\n";
  EXPECT_EQ(listed.out.compare(0, first.size(), first), 0) << listed.out.substr(0, 200);
  EXPECT_NE(listed.out.find("\n-: good dump\n"), std::string::npos) << listed.out;
}

TEST(CommandLine, InputThatCannotBeBufferedIsAnError) {
  ScratchDir dir;
  // Longer than the tool holds in memory: only such input is copied.
  const RunResult result = d88test::RunShell(
      dir, "cat /dev/zero | head -c 2000000 | TMPDIR=/nonexistent-d88music \"$D88MUSIC\" -");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "d88music: standard input: cannot buffer the input in /nonexistent-d88music: No such "
            "file or directory\n");
  // A copy the system stops part way (here a file size limit of 16 blocks) gives the system's
  // reason for the stop, and how far the copy got.
  ScratchDir tmp;
  const RunResult limited = d88test::RunShell(
      dir, "cat /dev/zero | head -c 2000000 | (trap '' XFSZ; ulimit -f 16; TMPDIR='" +
               tmp.path().string() + "' \"$D88MUSIC\" -)");
  EXPECT_EQ(limited.status, 1);
  const std::string start =
      "d88music: standard input: cannot buffer the input in " + tmp.path().string() + " after ";
  const std::string end = std::string(" bytes: ") + std::strerror(EFBIG) + "\n";
  ASSERT_EQ(limited.err.compare(0, start.size(), start), 0) << limited.err;
  ASSERT_GT(limited.err.size(), start.size() + end.size()) << limited.err;
  ASSERT_EQ(limited.err.compare(limited.err.size() - end.size(), end.size(), end), 0)
      << limited.err;
  const long long copied = std::stoll(limited.err.substr(start.size()));
  EXPECT_GT(copied, 0);
  EXPECT_LT(copied, 2000000);
}
#endif

#ifdef __linux__
// Standard output that cannot be written is a failure named by the output lost: a cut's
// progress lines, or the listing in any of its forms.
TEST(CommandLine, UnwritableStandardOutputIsAFailure) {
  const struct {
    std::vector<std::string> arguments;
    const char* lost;
  } cases[] = {
      {{"game.d88"}, "the progress lines"},
      {{"-l", "game.d88"}, "the listing"},
      {{"--json", "game.d88"}, "the listing"},
      {{"--json-lines", "game.d88"}, "the listing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    ScratchDir dir;
    dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
    const RunResult result = RunTool(dir, c.arguments, "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("d88music: standard output: cannot write ") + c.lost + "\n");
  }
  // The files themselves are cut all the same.
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  (void)RunTool(dir, {"game.d88"}, "/dev/full");
  EXPECT_EQ(dir.Read("MUS11"), d88test::SampleRun(50, 1, 3072));
}
#endif

#ifndef _WIN32
// Starts the tool with `argv` (no environment) and gives its exit status; standard output and
// standard error go to the given descriptors.
int Spawn(char* const* argv, int out, int err, const std::string& folder = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
  std::filesystem::path previous = std::filesystem::current_path();
  if (!folder.empty()) std::filesystem::current_path(folder);
  pid_t pid = 0;
  char* environment[] = {nullptr};
  const int spawned = posix_spawn(&pid, D88MUSIC_BINARY, &actions, nullptr, argv, environment);
  std::filesystem::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A reader that has gone before the first line: the tool still cuts every file.
TEST(CommandLine, ClosedPipeOnStandardOutputStillCutsEverything) {
  ScratchDir dir;
  dir.Write("two.d88", d88test::BuildFile({d88test::SampleDisk(), d88test::SampleDisk()}));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  close(pipeEnds[0]);
  const int err = open(dir.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char name[] = "d88music";
  char disk[] = "two.d88";
  char* argv[] = {name, disk, nullptr};
  EXPECT_EQ(Spawn(argv, pipeEnds[1], err, dir.path().string()), 1);
  close(pipeEnds[1]);
  close(err);
  const Bytes text = dir.Read("err");
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "d88music: standard output: cannot write the progress lines\n");
  EXPECT_EQ(dir.Read("MUS23"), d88test::SampleRun(50, 1, 3072));
}

// A standard stream the tool was started without is taken by the null device, never by a file
// the tool opens: the copy of a piped disk stays intact, and the run says what it could not do.
TEST(CommandLine, ClosedStandardStreamsNeverTakeTheToolsFiles) {
  ScratchDir dir;
  // Tracks in reading order: the copy's bytes past the first lines are the ones to lose.
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  Image warn = d88test::SampleDisk();
  warn.tracks[39].resize(11);  // MUS03 ends early: a warning
  // Two images: the first one's warnings come before the second is read.
  dir.Write("warn.d88", d88test::BuildFile({warn, d88test::SampleDisk()}));
  const std::string badDescriptor = std::string(d88test::kCannotOpenLine) +
                                    "d88music: standard input: " + std::strerror(EBADF) + "\n";
  const std::string lostOutput = "d88music: standard output: cannot write the progress lines\n";
  const std::string lostListing = "d88music: standard output: cannot write the listing\n";
  const struct {
    const char* command;
    int status;
    std::string err;
    bool cuts;
  } cases[] = {
      {"cat game.d88 | \"$D88MUSIC\" -d out - >&-", 1, lostOutput, true},
      {"cat game.d88 | \"$D88MUSIC\" -d out - 2>&-", 0, "", true},
      {"cat game.d88 | \"$D88MUSIC\" -l - >&-", 1, lostListing, false},
      {"\"$D88MUSIC\" -d out - <&-", 1, badDescriptor, false},
      // Warnings to give and no standard error, and no -d folder to take descriptor 2 first:
      // the copy of the input must not take it either.
      {"cd out && cat ../warn.d88 | \"$D88MUSIC\" - 2>&-", 1, "", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
    const RunResult result = d88test::RunShell(dir, c.command);
    EXPECT_EQ(result.status, c.status) << c.command;
    EXPECT_EQ(result.err, c.err) << c.command;
    if (!c.cuts) {
      EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out")) << c.command;
      continue;
    }
    EXPECT_EQ(dir.Read("out/DRIVER"), d88test::SampleRun(55, 9, 10240)) << c.command;
    EXPECT_EQ(dir.Read("out/MUS10"), d88test::SampleRun(47, 1, 3072)) << c.command;
    if (dir.Exists("out/MUS22")) {
      EXPECT_EQ(dir.Read("out/MUS22"), d88test::SampleRun(47, 1, 3072)) << c.command;
    }
  }
}

#ifdef __linux__
// Without standard error, descriptor 2 is the null device before anything is opened: the copy
// of the input, which a pipe longer than the tool holds in memory makes the first file the tool
// opens, must never take it, or the warnings would be written into the disk being read.
TEST(CommandLine, ClosedStandardErrorIsNeverTheInputsCopy) {
  ScratchDir dir;
  const RunResult result = d88test::RunShell(
      dir,
      // Waits until the copy, a deleted file, is open; then looks at descriptor 2.
      "mkfifo in && { \"$D88MUSIC\" -l - <in 2>&- & echo $! >pid; } && exec 3>in && "
      "head -c 2000000 /dev/zero >&3 && "
      "until ls -l /proc/$(cat pid)/fd | grep -q deleted; do :; done; "
      "readlink /proc/$(cat pid)/fd/2; exec 3>&-; wait");
  EXPECT_EQ(result.out.rfind("/dev/null\n", 0), 0u) << result.out;
}
#endif

#ifndef _WIN32
// Japanese users read the tool's own texts in Japanese, in the encoding of their locale; the
// C locale and any other language read English. The listing stays English for scripts.
TEST(CommandLine, MessagesComeInTheUsersLanguage) {
  ScratchDir dir;
  dir.Write("plain.d88", d88test::BuildImage(d88test::SampleDisk(false)));
  const std::string commands =
      "\"$D88MUSIC\" 2>&1; \"$D88MUSIC\" plain.d88 2>&1; \"$D88MUSIC\" -d plain.d88 plain.d88 "
      "2>&1; "
      "\"$D88MUSIC\" --help | head -1; \"$D88MUSIC\" -l plain.d88 2>/dev/null | head -1";
  const RunResult japanese = d88test::RunShell(dir, "export LC_ALL=ja_JP.UTF-8; " + commands);
  const std::string expected =
      u8"使い方: " + std::string(D88MUSIC_BINARY) +
      u8" [オプション]... ディスクイメージ...\n"
      u8"d88music: ディスクイメージが指定されていません\n"
      u8"詳しくは「d88music --help」を実行してください。\n"
      u8"d88music: plain.d88: ゲームディスクが見つかりませんでした (イメージ 1 個)\n"
      u8"d88music: plain.d88: 出力先のフォルダーとして使えません: " +
      std::string(std::strerror(ENOTDIR)) + "\n" + u8"使い方: " + std::string(D88MUSIC_BINARY) +
      u8" [オプション]... ディスクイメージ...\n" + "disk: plain.d88, 348848 bytes; crc32 ";
  EXPECT_EQ(japanese.out.rfind(expected, 0), 0u) << japanese.out;
  // LC_ALL comes first, then LC_MESSAGES, then LANG.
  for (const char* environment :
       {"export LC_ALL=C.UTF-8 LANG=ja_JP.UTF-8; ",
        "unset LC_ALL; export LC_MESSAGES=ja_JP.UTF-8 LC_CTYPE=C.UTF-8 LANG=C; ",
        "unset LC_ALL LC_MESSAGES; export LANG=ja_JP.UTF-8; "}) {
    const RunResult run = d88test::RunShell(dir, std::string(environment) + "\"$D88MUSIC\" 2>&1");
    const bool inJapanese =
        run.out.find(u8"ディスクイメージが指定されていません") != std::string::npos;
    EXPECT_EQ(inJapanese, std::string(environment).find("LC_ALL=C") == std::string::npos)
        << environment << run.out;
  }
  // A Shift_JIS locale gets the same texts in Shift_JIS.
  const RunResult shiftJis =
      d88test::RunShell(dir,
                        "locale -a | grep -qix 'ja_JP.sjis' || exit 77; export LC_ALL=ja_JP.SJIS; "
                        "{ " +
                            commands + "; } | iconv -f CP932 -t UTF-8");
  if (shiftJis.status == 77) GTEST_SKIP() << "no Shift_JIS locale on this system";
  EXPECT_EQ(shiftJis.out.rfind(expected, 0), 0u) << shiftJis.out;
}
#endif

#ifndef _WIN32
// The catalog's texts are converted into a Shift_JIS console's encoding once each and kept: a
// run of a thousand disks says the thousandth disk's line in Shift_JIS Japanese as it said the
// first, never falling back to English when the room for converted texts would have run out.
TEST(CommandLine, AShiftJisRunOfAThousandDisksStaysJapaneseToItsLastLine) {
  ScratchDir dir;
  Image plain;
  plain.name = "PLAIN";
  const Bytes header = d88test::BuildImage(plain);
  for (int k = 0; k < 1000; ++k) {
    char name[16];
    (void)std::snprintf(name, sizeof name, "d%04d.d88", k);
    dir.Write(name, header);
  }
  const RunResult run =
      d88test::RunShell(dir,
                        "locale -a | grep -qix 'ja_JP.sjis' || exit 77; export LC_ALL=ja_JP.SJIS; "
                        "\"$D88MUSIC\" d*.d88 2>&1 | iconv -f CP932 -t UTF-8");
  if (run.status == 77) GTEST_SKIP() << "no Shift_JIS locale on this system";
  std::string expected;
  for (int k = 0; k < 1000; ++k) {
    char name[16];
    (void)std::snprintf(name, sizeof name, "d%04d.d88", k);
    expected += std::string("d88music: ") + name +
                u8": ゲームディスクが見つかりませんでした (イメージ 1 個)\n";
  }
  ASSERT_EQ(run.out.size(), expected.size()) << run.out.substr(run.out.size() - 200);
  EXPECT_TRUE(run.out == expected) << run.out.substr(run.out.size() - 200);
}
#endif

// Started with no argument vector at all, the tool must not crash nor print an empty name.
TEST(CommandLine, EmptyArgumentVectorUsesTheFallbackName) {
  ScratchDir dir;
  for (bool emptyName : {false, true}) {
    const int err = open(dir.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char emptyArg[] = "";
    char* argvEmptyName[] = {emptyArg, nullptr};
    char* argvNone[] = {nullptr};
    EXPECT_EQ(Spawn(emptyName ? argvEmptyName : argvNone, -1, err), 1);
    close(err);
    const Bytes text = dir.Read("err");
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "Usage: d88music [OPTION]... DISK...\nd88music: no disk image given\n" + kTryHelp);
  }
}
#endif

}  // namespace
