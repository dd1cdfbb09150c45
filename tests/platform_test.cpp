// The platform layer: the console's character set, output paths, exclusive temporary files and
// file identity.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tool_runner.h"

namespace d88music::platform {
namespace {

using d88test::Bytes;
using d88test::ScratchDir;

#ifndef _WIN32
TEST(EncodingForCodeset, ShiftJisNamesInAnyCaseElseUtf8) {
  struct Case {
    const char* codeset;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"SJIS", TextEncoding::kShiftJis},
      {"sjis", TextEncoding::kShiftJis},
      {"SHIFT_JIS", TextEncoding::kShiftJis},
      {"Shift_JIS", TextEncoding::kShiftJis},
      {"SHIFT-JIS", TextEncoding::kShiftJis},
      {"shift-jis", TextEncoding::kShiftJis},
      {"CP932", TextEncoding::kShiftJis},
      {"cp932", TextEncoding::kShiftJis},
      {"WINDOWS-31J", TextEncoding::kShiftJis},
      {"Windows-31J", TextEncoding::kShiftJis},
      {"MS_KANJI", TextEncoding::kShiftJis},
      {"ms_kanji", TextEncoding::kShiftJis},
      {"UTF-8", TextEncoding::kUtf8},
      {"utf8", TextEncoding::kUtf8},
      {"ANSI_X3.4-1968", TextEncoding::kUtf8},
      {"EUC-JP", TextEncoding::kUtf8},
      {"", TextEncoding::kUtf8},
      {"SJIS2", TextEncoding::kUtf8},
      {"SJI", TextEncoding::kUtf8},
      {"CP9320", TextEncoding::kUtf8},
      {nullptr, TextEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodingForCodeset(c.codeset), c.encoding) << (c.codeset ? c.codeset : "(null)");
  }
}
#endif

// The hidden temporary file beside `dir/name`, if one is there.
std::vector<std::string> Temporaries(const ScratchDir& dir, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& entry : dir.Names()) {
    if (entry.rfind("." + name + ".", 0) == 0 && entry.size() == name.size() + 8) {
      found.push_back(entry);
    }
  }
  return found;
}

TEST(OutputTemporary, IsANewHiddenFileBesideItsTargetUntilCommitted) {
  ScratchDir dir;
  const std::string target = dir.File("MUS00");
  SystemError error;
  std::FILE* stream = CreateOutputTemporary(target.c_str(), error);
  ASSERT_NE(stream, nullptr) << error.text;
  ASSERT_EQ(Temporaries(dir, "MUS00").size(), 1u);
  EXPECT_EQ(std::filesystem::path(OutputTemporaryPath()).filename().u8string(),
            Temporaries(dir, "MUS00")[0]);
  ASSERT_GE(std::fputs("data", stream), 0);
  ASSERT_EQ(std::fclose(stream), 0);
  ASSERT_TRUE(CommitOutputTemporary(target.c_str(), error)) << error.text;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS00"});
}

TEST(OutputTemporary, DiscardRemovesOnlyItsOwnFile) {
  ScratchDir dir;
  dir.Write("MUS01.tmp", Bytes{'u', 's', 'e', 'r'});
  SystemError error;
  std::FILE* stream = CreateOutputTemporary(dir.File("MUS01").c_str(), error);
  ASSERT_NE(stream, nullptr) << error.text;
  ASSERT_EQ(std::fclose(stream), 0);
  DiscardOutputTemporary();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS01.tmp"});
  // A second discard has nothing left to remove.
  DiscardOutputTemporary();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS01.tmp"});
}

TEST(OutputTemporary, TwoInARowGetDifferentNames) {
  ScratchDir dir;
  SystemError error;
  std::FILE* first = CreateOutputTemporary(dir.File("DRIVER").c_str(), error);
  ASSERT_NE(first, nullptr) << error.text;
  const std::string firstPath = OutputTemporaryPath();
  ASSERT_EQ(std::fclose(first), 0);
  // Not discarded: the next file must not reuse the name of one that is still there.
  std::FILE* second = CreateOutputTemporary(dir.File("DRIVER").c_str(), error);
  ASSERT_NE(second, nullptr) << error.text;
  EXPECT_NE(firstPath, OutputTemporaryPath());
  ASSERT_EQ(std::fclose(second), 0);
  DiscardOutputTemporary();
  EXPECT_EQ(Temporaries(dir, "DRIVER").size(), 1u);
}

#ifndef _WIN32
// The longest path the temporary file may have is one short of the buffer: the terminator needs
// the last byte. One more character is refused, not cut short.
TEST(OutputTemporary, NameOneCharacterTooLongIsRefused) {
  // ".NAME.XXXXXX" adds 8 characters to "DIR/NAME"; the folders do not exist.
  std::string fits = "/nonexistent-d88music";
  while (fits.size() < kMaxOutputPath - 1 - 8) fits += fits.size() % 200 == 0 ? "/" : "a";
  fits.back() = 'N';
  const std::string tooLong = fits + "X";
  SystemError error;
  EXPECT_EQ(CreateOutputTemporary(fits.c_str(), error), nullptr);
  EXPECT_STREQ(error.text, std::strerror(ENOENT));
  EXPECT_EQ(CreateOutputTemporary(tooLong.c_str(), error), nullptr);
  EXPECT_STREQ(error.text, "its path would be longer than 4095 bytes");
}

TEST(FileIdentity, FollowsHardAndSymbolicLinks) {
  ScratchDir dir;
  dir.Write("game.d88", Bytes(700, 1));
  dir.Write("other.d88", Bytes(700, 1));
  std::filesystem::create_hard_link(dir.path() / "game.d88", dir.path() / "DRIVER");
  std::filesystem::create_symlink(dir.path() / "game.d88", dir.path() / "MUS00");
  SystemError error;
  std::FILE* image = OpenForReading(dir.File("game.d88").c_str(), error);
  ASSERT_NE(image, nullptr) << error.text;
  const FileIdentity identity = IdentifyStream(image);
  EXPECT_TRUE(SameFile(identity, IdentifyPath(dir.File("DRIVER").c_str())));
  EXPECT_TRUE(SameFile(identity, IdentifyPath(dir.File("MUS00").c_str())));
  EXPECT_FALSE(SameFile(identity, IdentifyPath(dir.File("other.d88").c_str())));
  EXPECT_FALSE(SameFile(identity, IdentifyPath(dir.File("missing").c_str())));
  (void)std::fclose(image);
}
#endif

TEST(JoinPath, BareNameOrFolderAndName) {
  char path[32];
  ASSERT_TRUE(JoinPath(nullptr, "MUS00", path, sizeof path));
  EXPECT_STREQ(path, "MUS00");
  ASSERT_TRUE(JoinPath("out/", "MUS00", path, sizeof path));
  EXPECT_STREQ(path, "out/MUS00");
  ASSERT_TRUE(JoinPath("out", "MUS00", path, sizeof path));
#ifdef _WIN32
  EXPECT_STREQ(path, "out\\MUS00");
#else
  EXPECT_STREQ(path, "out/MUS00");
#endif
  EXPECT_FALSE(JoinPath("a-folder-name-that-is-too-long", "MUS00", path, sizeof path));
}

}  // namespace
}  // namespace d88music::platform
