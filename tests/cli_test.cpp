// The command line end to end: the built binary in a scratch directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "d88_writer.h"
#include "tool_runner.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

namespace {

using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

TEST(CommandLine, WrongArgumentCountPrintsUsage) {
  ScratchDir dir;
  dir.Write("a.d88", d88test::BuildImage(d88test::SampleDisk()));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"a.d88", "a.d88"}}) {
    const RunResult result = RunTool(dir, arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // argv[0] is the binary's path as the runner gave it.
    EXPECT_EQ(result.err, std::string("Usage: ") + D88MUSIC_BINARY + " [d88file]\n");
    // The image is not touched: nothing is cut.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.d88"});
  }
}

TEST(CommandLine, UnopenableInputPrintsTheOpenFailure) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "folder.d88");
  for (const char* path : {"missing.d88", "folder.d88"}) {
    const RunResult result = RunTool(dir, {path});
    EXPECT_EQ(result.status, 1) << path;
    EXPECT_EQ(result.out, "") << path;
    EXPECT_EQ(result.err, d88test::kCannotOpenLine) << path;
  }
}

TEST(CommandLine, FilesWithoutTheGameDiskEndQuietlyWithZero) {
  ScratchDir dir;
  const struct {
    const char* name;
    d88test::Bytes bytes;
  } inputs[] = {
      {"empty.d88", {}},
      {"short.d88", d88test::Bytes(687, 0xFF)},
      {"other.d88", d88test::BuildImage(d88test::SampleDisk(false))},
      {"zero-size.d88", d88test::BareHeader(0)},
  };
  for (const auto& input : inputs) {
    dir.Write(input.name, input.bytes);
    const RunResult result = RunTool(dir, {input.name});
    EXPECT_EQ(result.status, 0) << input.name;
    EXPECT_EQ(result.out, "") << input.name;
    EXPECT_EQ(result.err, "") << input.name;
  }
  EXPECT_EQ(dir.Names().size(), std::size(inputs));
}

#ifdef __linux__
TEST(CommandLine, UnwritableStandardOutputIsAFailure) {
  ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  const RunResult result = RunTool(dir, {"game.d88"}, "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "d88music: standard output: cannot write the progress lines\n");
  // The files themselves are cut all the same.
  EXPECT_EQ(dir.Read("MUS11"), d88test::SampleRun(50, 1, 3072));
}
#endif

#ifndef _WIN32
// Started with no argument vector at all, the tool must not crash nor print an empty name.
TEST(CommandLine, EmptyArgumentVectorUsesTheFallbackName) {
  ScratchDir dir;
  const std::string err = dir.File("err");
  for (bool emptyName : {false, true}) {
    char emptyArg[] = "";
    char* argvEmptyName[] = {emptyArg, nullptr};
    char* argvNone[] = {nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    char* environment[] = {nullptr};
    ASSERT_EQ(posix_spawn(&pid, D88MUSIC_BINARY, &actions, nullptr,
                          emptyName ? argvEmptyName : argvNone, environment),
              0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const d88test::Bytes text = dir.Read("err");
    EXPECT_EQ(std::string(text.begin(), text.end()), "Usage: d88music [d88file]\n");
  }
}
#endif

}  // namespace
