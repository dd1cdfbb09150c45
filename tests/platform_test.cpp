// The platform layer: the console's character set, the output folder and its temporary files,
// file identity, and the walk's listing and opening of entries relative to their folder.
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/platform_posix.h"
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_internal.h"
#include "tool_runner.h"

namespace d88music::platform {
namespace {

using d88test::Bytes;
using d88test::ScratchDir;

#ifndef _WIN32
// The copy of a stream, made unnamed where the system can and by a name unlinked at once where
// it cannot: either way it holds what is written, leaves no name in the folder, and refuses a
// folder that is missing or whose path leaves no room for the name.
TEST(AnonymousFile, BothWaysHoldTheBytesAndLeaveNoName) {
  const char* previous = std::getenv("TMPDIR");
  const std::string kept = previous != nullptr ? previous : "";
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named, unlinked at once" : "unnamed");
    UseNamedAnonymousFiles(named);
    ScratchDir dir;
    ASSERT_EQ(setenv("TMPDIR", dir.path().c_str(), 1), 0);
    SystemError error;
    std::FILE* file = CreateAnonymousFile(error);
    ASSERT_NE(file, nullptr) << error.text;
    EXPECT_STREQ(AnonymousFileFolder(), dir.path().c_str());
    EXPECT_TRUE(dir.Names().empty()) << "the copy has no name";
    ASSERT_EQ(std::fputs("held bytes", file), 1);
    ASSERT_EQ(std::fflush(file), 0);
    ASSERT_TRUE(SeekTo(file, 0));
    char back[16] = {};
    EXPECT_EQ(std::fread(back, 1, 10, file), 10u);
    EXPECT_STREQ(back, "held bytes");
    (void)std::fclose(file);
    EXPECT_TRUE(dir.Names().empty());

    // A folder path that leaves no room for the name: refused, never written past its buffer.
    const std::string deep = dir.path().string() + "/" + std::string(4090, 'x');
    ASSERT_EQ(setenv("TMPDIR", deep.c_str(), 1), 0);
    EXPECT_EQ(CreateAnonymousFile(error), nullptr);
    EXPECT_NE(error.text[0], '\0');
    ASSERT_EQ(setenv("TMPDIR", (dir.path() / "missing").c_str(), 1), 0);
    EXPECT_EQ(CreateAnonymousFile(error), nullptr);
    EXPECT_STREQ(error.text, std::strerror(ENOENT));
    // The scratch folders of the tests live in TMPDIR too.
    if (previous != nullptr) {
      (void)setenv("TMPDIR", kept.c_str(), 1);
    } else {
      (void)unsetenv("TMPDIR");
    }
  }
  UseNamedAnonymousFiles(false);
}

TEST(EncodingForCodeset, ShiftJisAndUtf8NamesInAnyCaseElseConverted) {
  struct Case {
    const char* codeset;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"SJIS", TextEncoding::kShiftJis},        {"sjis", TextEncoding::kShiftJis},
      {"SHIFT_JIS", TextEncoding::kShiftJis},   {"Shift_JIS", TextEncoding::kShiftJis},
      {"SHIFT-JIS", TextEncoding::kShiftJis},   {"shift-jis", TextEncoding::kShiftJis},
      {"CP932", TextEncoding::kShiftJis},       {"cp932", TextEncoding::kShiftJis},
      {"WINDOWS-31J", TextEncoding::kShiftJis}, {"Windows-31J", TextEncoding::kShiftJis},
      {"MS_KANJI", TextEncoding::kShiftJis},    {"ms_kanji", TextEncoding::kShiftJis},
      {"UTF-8", TextEncoding::kUtf8},           {"utf8", TextEncoding::kUtf8},
      {"Utf-8", TextEncoding::kUtf8},           {"ANSI_X3.4-1968", TextEncoding::kConverted},
      {"EUC-JP", TextEncoding::kConverted},     {"ISO-8859-1", TextEncoding::kConverted},
      {"", TextEncoding::kConverted},           {"SJIS2", TextEncoding::kConverted},
      {"SJI", TextEncoding::kConverted},        {"CP9320", TextEncoding::kConverted},
      {"UTF-16", TextEncoding::kConverted},     {nullptr, TextEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodingForCodeset(c.codeset), c.encoding) << (c.codeset ? c.codeset : "(null)");
  }
}
#endif

void OpenFolder(OutputFolder& folder, const ScratchDir& dir) {
  SystemError error;
  ASSERT_EQ(folder.Open(dir.path().u8string().c_str(), error), FolderOpened::kOpened) << error.text;
}

TEST(OutputFolder, WritesWholeFilesByNameAndLeavesNothingElse) {
  ScratchDir dir;
  OutputFolder folder;
  OpenFolder(folder, dir);
  const Bytes data(5000, 0x42);
  WriteFailure failure;
  ASSERT_TRUE(folder.WriteFile("MUS00", data.data(), data.size(), failure))
      << failure.cause.error.text;
  ASSERT_TRUE(folder.WriteFile("MUS00", data.data(), 10, failure)) << failure.cause.error.text;
  EXPECT_EQ(dir.Read("MUS00"), Bytes(10, 0x42));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS00"});
}

// The temporary file is ".NAME.XXXXXX", made new and hidden; it becomes the pending file an
// interrupt removes, and a taken name is passed over.
TEST(OutputFolder, TemporaryIsANewHiddenFileAndRemovedWhenDiscarded) {
  ScratchDir dir;
  OutputFolder folder;
  OpenFolder(folder, dir);
  dir.Write(".MUS01.AAAAAA", Bytes{'u'});
  SystemError error;
  NativeFile file;
  ASSERT_EQ(CreateNewInFolder(folder.Hold(), ".MUS01.AAAAAA", file, error), Created::kNameTaken);
  ASSERT_EQ(CreateNewInFolder(folder.Hold(), ".MUS01.BBBBBB", file, error), Created::kCreated)
      << error.text;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW((dir.path() / ".MUS01.BBBBBB").wstring().c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
#endif
  const unsigned char byte = 'x';
  ASSERT_TRUE(WriteNative(file, &byte, 1, error)) << error.text;
  ASSERT_TRUE(CloseNative(file, error)) << error.text;
  ASSERT_TRUE(RenameInFolder(folder.Hold(), ".MUS01.BBBBBB", "MUS01", error)) << error.text;
#ifdef _WIN32
  // The rename keeps attributes; the finished file must be shown.
  EXPECT_EQ(GetFileAttributesW((dir.path() / "MUS01").wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN,
            0u);
#endif
  RemoveInFolder(folder.Hold(), ".MUS01.AAAAAA");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS01"});
}

// A missing folder is told apart from one that can never be a folder: it can still be made.
TEST(OutputFolder, IsOpenedOnlyWhenItIsAFolder) {
  ScratchDir dir;
  dir.Write("file", Bytes{'f'});
  SystemError error;
  OutputFolder folder;
  EXPECT_EQ(folder.Open(dir.File("file").c_str(), error), FolderOpened::kFailed);
  EXPECT_NE(error.text[0], '\0');
  EXPECT_EQ(folder.Open(dir.File("missing").c_str(), error), FolderOpened::kMissing);
  EXPECT_EQ(folder.Open(dir.File("file/sub").c_str(), error), FolderOpened::kFailed);
  EXPECT_EQ(folder.Open(dir.path().u8string().c_str(), error), FolderOpened::kOpened);
}

#ifndef _WIN32
// The folder, a separator and ".NAME.XXXXXX" for the longest name (23 bytes) must fit a path of
// PATH_MAX bytes with its terminator; one byte more is refused before anything is opened.
TEST(OutputFolder, FolderLeavingNoRoomForTheNamesIsTooLong) {
  std::string fits = "/nonexistent-d88music";
  while (fits.size() < 4096 - 1 - 1 - 23) fits += fits.size() % 200 == 0 ? "/" : "a";
  SystemError error;
  OutputFolder folder;
  EXPECT_EQ(folder.Open(fits.c_str(), error), FolderOpened::kMissing);
  EXPECT_STREQ(error.text, std::strerror(ENOENT));
  EXPECT_EQ(folder.Open((fits + "a").c_str(), error), FolderOpened::kTooLong);
  ASSERT_EQ(folder.Open(nullptr, error), FolderOpened::kOpened);
}

TEST(FileIdentity, FollowsHardAndSymbolicLinks) {
  ScratchDir dir;
  dir.Write("game.d88", Bytes(700, 1));
  dir.Write("other.d88", Bytes(700, 1));
  std::filesystem::create_hard_link(dir.path() / "game.d88", dir.path() / "DRIVER");
  std::filesystem::create_symlink(dir.path() / "game.d88", dir.path() / "MUS00");
  OutputFolder folder;
  OpenFolder(folder, dir);
  SystemError error;
  std::FILE* image = OpenForReading(dir.File("game.d88").c_str(), error);
  ASSERT_NE(image, nullptr) << error.text;
  const FileIdentity identity = IdentifyStream(image);
  EXPECT_TRUE(SameFile(identity, folder.Identify("DRIVER")));
  EXPECT_TRUE(SameFile(identity, folder.Identify("MUS00")));
  EXPECT_FALSE(SameFile(identity, folder.Identify("other.d88")));
  EXPECT_FALSE(SameFile(identity, folder.Identify("missing")));
  (void)std::fclose(image);
}

// Makes ".MUS01.CCCCCC" the pending file, as a write does, and holds interrupts `depth` deep;
// `signal` comes while they are held. Says "held" before each release while the file is still
// there, and "released" if the process outlives the last release.
void SignalWhileHeld(const ScratchDir& dir, int signal, int depth) {
  InstallInterruptHandlers();
  OutputFolder folder;
  OpenFolder(folder, dir);
  SystemError error;
  NativeFile file;
  for (int i = 0; i < depth; ++i) HoldInterrupts();
  if (CreateNewInFolder(folder.Hold(), ".MUS01.CCCCCC", file, error) != Created::kCreated) return;
  (void)std::snprintf(pendingName, sizeof pendingName, "%s", ".MUS01.CCCCCC");
  pendingFolder = &folder.Hold();
  pendingExists = 1;
  (void)raise(signal);
  for (int i = 0; i < depth; ++i) {
    if (dir.Names() == std::vector<std::string>{".MUS01.CCCCCC"}) std::fputs("held\n", stderr);
    ReleaseInterrupts();
  }
  std::fputs("released\n", stderr);
  std::_Exit(0);
}

// An interrupt that comes while the pending file changes waits for the last release, then
// removes that file and ends the process as the signal would.
TEST(InterruptDeathTest, OneThatComesWhileHeldActsAtTheLastRelease) {
  struct Case {
    int signal;
    int depth;
    const char* said;
  };
  for (const Case c : {Case{SIGTERM, 1, "^held\n$"}, Case{SIGINT, 2, "^held\nheld\n$"},
                       Case{SIGRTMIN + 1, 1, "^held\n$"}}) {
    SCOPED_TRACE("signal " + std::to_string(c.signal) + ", held " + std::to_string(c.depth));
    ScratchDir dir;
    EXPECT_EXIT(SignalWhileHeld(dir, c.signal, c.depth), testing::KilledBySignal(c.signal), c.said);
    EXPECT_TRUE(dir.Names().empty());
  }
}
#endif

// Keeps each entry a listing gives, as the walk takes them.
class Listed final : public FolderEntries {
 public:
  bool Wants(const char* /*name*/) override { return true; }
  void Take(const char* name, const EntryFacts& facts) override {
    entries.emplace_back(name, facts);
  }
  std::vector<std::pair<std::string, EntryFacts>> entries;
};

// A walk lists a folder by its handle, with what each entry is (where the listing does not say,
// DescribeEntry does), and opens an entry relative to it only while it is what was listed: a
// file replaced by another, or a folder by a file, is changed, and nothing of it is opened.
TEST(WalkFolder, OpensOnlyWhatTheListingSaw) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path("shelf/sub"));
  dir.Write("shelf/game.d88", Bytes(700, 1));
  dir.Write("shelf/sub/inner.d88", Bytes(10, 2));
  dir.Write("other.d88", Bytes(5, 3));
  WalkFolder shelf;
  SystemError error;
  ASSERT_TRUE(OpenWalkFolder(dir.File("shelf").c_str(), shelf, error)) << error.text;
  Listed listed;
  ASSERT_TRUE(ListWalkFolder(shelf, listed, error)) << error.text;
  ASSERT_EQ(listed.entries.size(), 2u);
  FileIdentity file;
  FileIdentity folder;
  for (auto& [name, facts] : listed.entries) {
    if (!facts.known) DescribeEntry(shelf, name.c_str(), facts);
    (name == "game.d88" ? file : folder) = facts.identity;
    EXPECT_EQ(facts.kind, name == "game.d88" ? EntryKind::kFile : EntryKind::kFolder) << name;
  }
  EXPECT_TRUE(SameFile(file, IdentifyPath(dir.File("shelf/game.d88").c_str())));

  std::FILE* stream = nullptr;
  ASSERT_EQ(OpenWalkFile(shelf, "game.d88", file, stream, error), Reached::kOpened) << error.text;
  EXPECT_EQ(std::fgetc(stream), 1);
  (void)std::fclose(stream);
  WalkFolder sub;
  ASSERT_EQ(OpenWalkSubfolder(shelf, "sub", folder, sub, error), Reached::kOpened) << error.text;
  EXPECT_TRUE(SameFile(sub.identity, folder));
  CloseWalkFolder(sub);
  // The folder listed is not the file, nor the file the folder.
  EXPECT_EQ(OpenWalkFile(shelf, "sub", folder, stream, error), Reached::kChanged);
  EXPECT_EQ(OpenWalkSubfolder(shelf, "game.d88", file, sub, error), Reached::kChanged);

  std::filesystem::rename(dir.Path("other.d88"), dir.Path("shelf/game.d88"));
  EXPECT_EQ(OpenWalkFile(shelf, "game.d88", file, stream, error), Reached::kChanged);
  EXPECT_EQ(stream, nullptr);
  std::filesystem::remove(dir.Path("shelf/game.d88"));
  EXPECT_EQ(OpenWalkFile(shelf, "game.d88", file, stream, error), Reached::kFailed);
  CloseWalkFolder(shelf);
}

}  // namespace
}  // namespace d88music::platform
