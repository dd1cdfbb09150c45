// Complete-or-nothing writing of cut files, and the disk image that is never an output.
#include "extract/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tool_runner.h"

#ifdef __linux__
#include <sys/resource.h>

#include <csignal>
#endif

namespace d88music {
namespace {

using d88test::Bytes;
using d88test::ScratchDir;

FileOutcome Write(const ScratchDir& dir, const std::string& name, const Bytes& data,
                  WriteFailure& failure, const platform::FileIdentity& image = {}) {
  platform::SystemError error;
  FolderSink sink;
  if (sink.Open(dir.path().u8string().c_str(), FolderPlan::kOutputFolder, error) !=
      platform::FolderOpened::kOpened) {
    ADD_FAILURE() << error.text;
  }
  sink.StartDisk("game.d88", image);
  return sink.Write(name.c_str(), data.data(), static_cast<int32_t>(data.size()), failure);
}

TEST(OutputFile, WritesAndReplacesWholeFiles) {
  ScratchDir dir;
  const Bytes first(3072, 0x11);
  const Bytes second(100, 0x22);
  WriteFailure failure;
  ASSERT_EQ(Write(dir, "MUS00", first, failure), FileOutcome::kWritten) << failure.cause.error.text;
  EXPECT_EQ(dir.Read("MUS00"), first);
  ASSERT_EQ(Write(dir, "MUS00", second, failure), FileOutcome::kWritten)
      << failure.cause.error.text;
  EXPECT_EQ(dir.Read("MUS00"), second);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS00"});
}

TEST(OutputFile, FailedReplaceNamesTheCauseAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "MUS05");
  WriteFailure failure;
  EXPECT_EQ(Write(dir, "MUS05", Bytes(3072, 0x33), failure), FileOutcome::kWriteFailed);
  EXPECT_EQ(failure.cause.kind, FailureKind::kCannotWrite);
  EXPECT_EQ(failure.cause.doing, Doing::kReplacing);
  EXPECT_NE(failure.cause.error.text[0], '\0');
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS05"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "MUS05"));
}

TEST(OutputFile, TheDiskImageIsNeverReplaced) {
  ScratchDir dir;
  const Bytes image = d88test::BareHeader(688);
  dir.Write("game.d88", image);
  std::filesystem::create_hard_link(dir.path() / "game.d88", dir.path() / "DRIVER");
  platform::SystemError error;
  std::FILE* stream = platform::OpenForReading(dir.File("game.d88").c_str(), error);
  ASSERT_NE(stream, nullptr) << error.text;
  const platform::FileIdentity identity = platform::IdentifyStream(stream);
  (void)std::fclose(stream);
  ASSERT_TRUE(identity.known);
  WriteFailure failure;
  EXPECT_EQ(Write(dir, "DRIVER", Bytes(10240, 0x55), failure, identity), FileOutcome::kIsDiskImage);
  EXPECT_EQ(dir.Read("DRIVER"), image);
  EXPECT_EQ(dir.Read("game.d88"), image);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DRIVER", "game.d88"}));
}

#ifdef __linux__
// A file size limit makes the system refuse the bytes past it, as a full disk would, whether the
// file is one write or many.
TEST(OutputFile, FailedWriteOrFlushKeepsTheOldFile) {
  ScratchDir dir;
  const Bytes old(50, 'x');
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  for (size_t size : {size_t{100000}, size_t{3072}}) {
    d88test::WriteBytes(dir.Path("MUS07"), old);
    rlimit limit = previous;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    WriteFailure failure;
    const FileOutcome outcome = Write(dir, "MUS07", Bytes(size, 0x66), failure);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    EXPECT_EQ(outcome, FileOutcome::kWriteFailed) << size;
    EXPECT_EQ(failure.cause.doing, Doing::kWriting) << size;
    EXPECT_STREQ(failure.cause.error.text, std::strerror(EFBIG)) << size;
    EXPECT_EQ(dir.Read("MUS07"), old) << size;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS07"}) << size;
  }
  (void)std::signal(SIGXFSZ, previousHandler);
}
#endif

#ifndef _WIN32
// A drop of standard input's disk, of a disk whose folder cannot be named (255 bytes that are no
// whole character leave nothing before "-music"), and of a disk in a folder below: each folder
// goes beside its disk, the one that cannot be named writes nothing, and the disk after it is
// cut beside itself again.
TEST(FolderSink, BesideEachDiskAfterStandardInputAndAFolderThatCannotBeNamed) {
  ScratchDir dir;
  const d88test::WorkingDirectory here(dir);
  std::filesystem::create_directories("sub");
  static FolderSink sink;
  platform::SystemError error;
  ASSERT_EQ(sink.Open(nullptr, FolderPlan::kBesideDisk, error), platform::FolderOpened::kOpened);
  const Bytes data(100, 0x5A);
  const std::string nameless(255, '\x80');
  const struct {
    const char* disk;
    FileOutcome outcome;
    FolderState state;
    const char* folder;
  } disks[] = {
      {"-", FileOutcome::kWritten, FolderState::kEntered, "stdin"},
      {nameless.c_str(), FileOutcome::kNoFolder, FolderState::kFailed, nullptr},
      {"sub/a.d88", FileOutcome::kWritten, FolderState::kEntered, "sub/a"},
  };
  for (const auto& disk : disks) {
    SCOPED_TRACE(std::string(disk.disk).substr(0, 10));
    sink.StartDisk(disk.disk, platform::FileIdentity{});
    WriteFailure failure;
    EXPECT_EQ(sink.Write("MUS00", data.data(), static_cast<int32_t>(data.size()), failure),
              disk.outcome)
        << failure.cause.error.text;
    EXPECT_EQ(sink.Folder().state, disk.state);
    if (disk.folder != nullptr) {
      EXPECT_STREQ(sink.Folder().path, disk.folder);
    }
  }
  sink.EndRun();
  EXPECT_EQ(dir.Read("stdin/MUS00"), data);
  EXPECT_EQ(dir.Read("sub/a/MUS00"), data);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"stdin", "sub"}));
}
#endif

#ifndef _WIN32
// What a drop's note says comes from the sink: the files that took the place of others of their
// name, and why a folder took a numbered name: a file in the way, or an earlier disk's folder.
TEST(FolderSink, CountsReplacedFilesAndSaysWhyANameWasTaken) {
  ScratchDir dir;
  const d88test::WorkingDirectory here(dir);
  std::filesystem::create_directories("again");
  dir.Write("again/MUS00", Bytes(3, 1));
  dir.Write("blocked", Bytes(1, 'x'));
  std::filesystem::create_directories("x");
  static FolderSink sink;
  platform::SystemError error;
  ASSERT_EQ(sink.Open(nullptr, FolderPlan::kBesideDisk, error), platform::FolderOpened::kOpened);
  const Bytes data(100, 0x5A);
  const struct {
    const char* disk;
    const char* folder;
    NameTaken taken;
    int32_t replaced;
  } disks[] = {
      {"again.d88", "again", NameTaken::kNone, 1},
      {"blocked.d88", "blocked-2", NameTaken::kByFile, 0},
      {"x/game.d88", "x/game", NameTaken::kNone, 0},
      {"x/game.d77", "x/game-2", NameTaken::kByEarlierDisk, 0},
  };
  for (const auto& disk : disks) {
    SCOPED_TRACE(disk.disk);
    sink.StartDisk(disk.disk, platform::FileIdentity{});
    WriteFailure failure;
    for (const char* name : {"MUS00", "MUS01"}) {
      EXPECT_EQ(sink.Write(name, data.data(), static_cast<int32_t>(data.size()), failure),
                FileOutcome::kWritten)
          << failure.cause.error.text;
    }
    EXPECT_STREQ(sink.Folder().path, disk.folder);
    EXPECT_EQ(sink.Folder().taken, disk.taken);
    EXPECT_EQ(sink.Folder().replaced, disk.replaced);
  }
  sink.EndRun();
  EXPECT_EQ(dir.Read("again/MUS00"), data);
  EXPECT_EQ(dir.Read("blocked"), Bytes(1, 'x'));
}
#endif

}  // namespace
}  // namespace d88music
