// The folders a run writes into, end to end: a -d that is missing is made at the first file, a
// disk's folder that ends up empty is removed again, a name held by something other than a
// folder takes the next number, and the lines that say which disk a folder is for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "d88_writer.h"
#include "tool_runner.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using d88test::RunResult;
using d88test::ScratchDir;

#ifndef _WIN32

// Two game disks of one name in two folders, and a disk image that holds no game disk.
void WriteDisks(const ScratchDir& dir) {
  std::filesystem::create_directories(dir.path() / "a");
  std::filesystem::create_directories(dir.path() / "b");
  dir.Write("a/game.d88", d88test::BuildImage(d88test::SampleDisk()));
  dir.Write("b/game.d88", d88test::BuildImage(d88test::SampleDisk()));
  dir.Write("plain.d88", d88test::BuildImage(d88test::SampleDisk(false)));
}

bool IsCutFile(const std::string& name) { return name == "DRIVER" || name.rfind("MUS", 0) == 0; }

// Every entry below the scratch folder but the disks' folders "a" and "b" and the cut files, as
// "path/" for a folder, "path@" for a symbolic link and "path" for anything else, sorted.
std::vector<std::string> Tree(const ScratchDir& dir) {
  std::vector<std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string path = entry.path().lexically_relative(dir.path()).generic_u8string();
    if (path == "a" || path == "b" || path.rfind("a/", 0) == 0 || path.rfind("b/", 0) == 0 ||
        path == "plain.d88" || IsCutFile(entry.path().filename().u8string())) {
      continue;
    }
    tree.push_back(entry.is_symlink() ? path + "@" : entry.is_directory() ? path + "/" : path);
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

// 0 for a folder that is not there.
size_t CutFilesIn(const std::filesystem::path& folder) {
  size_t count = 0;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    if (IsCutFile(entry.path().filename().u8string())) ++count;
  }
  return count;
}

size_t CountLine(const std::string& text, const std::string& line) {
  size_t count = 0;
  for (size_t at = text.find(line + "\n"); at != std::string::npos;
       at = text.find(line + "\n", at + 1)) {
    if (at == 0 || text[at - 1] == '\n') ++count;
  }
  return count;
}

// A run of several disks names the disk of every file's warning.
const char kTooLargeA[] = "d88music: a/game.d88: MUS00: cannot write: File too large";
const char kTooLargeB[] = "d88music: b/game.d88: MUS00: cannot write: File too large";

TEST(OutputFolders, EachFolderARunWritesIntoIsMadeOnlyForFilesAndNamedForItsDisk) {
  const struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> setUp;
    std::string limit;      // shell commands before the run: "ulimit -f 0" refuses every byte
    std::string arguments;  // as the shell takes them
    int status;
    // Lines standard output and error hold together, each as many times as it stands here.
    std::vector<std::string> lines;
    std::vector<std::string> tree;     // see Tree
    std::vector<std::string> cutInto;  // the folders that hold the thirteen files
  } cases[] = {
      {"a disk whose every write is refused leaves no folder",
       [](const ScratchDir& dir) { std::filesystem::create_directory(dir.path() / "out"); },
       "ulimit -f 0",
       "-d out a/game.d88 b/game.d88",
       1,
       // The name the first disk gave back is the second disk's again.
       {"writing a/game.d88 into out/game", "writing b/game.d88 into out/game", kTooLargeA,
        kTooLargeB},
       {"out/"},
       {}},
      {"a folder that was there is kept, empty",
       [](const ScratchDir& dir) { std::filesystem::create_directories(dir.path() / "out/game"); },
       "ulimit -f 0",
       "-d out a/game.d88 b/game.d88",
       1,
       {"writing a/game.d88 into out/game", "writing b/game.d88 into out/game-2", kTooLargeA,
        kTooLargeB},
       {"out/", "out/game/"},
       {}},
      {"a plain file at out/game makes two disks take game-2 and game-3",
       [](const ScratchDir& dir) {
         std::filesystem::create_directory(dir.path() / "out");
         dir.Write("out/game", d88test::Bytes{'x'});
       },
       "",
       "-d out a/game.d88 b/game.d88",
       0,
       {"writing a/game.d88 into out/game-2", "writing b/game.d88 into out/game-3"},
       {"out/", "out/game", "out/game-2/", "out/game-3/"},
       {"out/game-2", "out/game-3"}},
      {"a link at out/game, even one that leads nowhere, is left as it is",
       [](const ScratchDir& dir) {
         std::filesystem::create_directory(dir.path() / "out");
         std::filesystem::create_directory_symlink("../nowhere", dir.path() / "out/game");
       },
       "",
       "-d out a/game.d88 b/game.d88",
       0,
       {"writing a/game.d88 into out/game-2", "writing b/game.d88 into out/game-3"},
       {"out/", "out/game-2/", "out/game-3/", "out/game@"},
       {"out/game-2", "out/game-3"}},
      {"a missing -d is made with its parents",
       [](const ScratchDir&) {},
       "",
       "-d new/deeper/out a/game.d88",
       0,
       {},
       {"new/", "new/deeper/", "new/deeper/out/"},
       {"new/deeper/out"}},
      {"a missing -d holds the disks' folders",
       [](const ScratchDir&) {},
       "",
       "-d new/out/ a/game.d88 b/game.d88",
       0,
       {"writing a/game.d88 into new/out/game", "writing b/game.d88 into new/out/game-2"},
       {"new/", "new/out/", "new/out/game-2/", "new/out/game/"},
       {"new/out/game", "new/out/game-2"}},
      {"a run that writes nothing makes no -d",
       [](const ScratchDir&) {},
       "",
       "-d new/out plain.d88",
       0,
       {"d88music: plain.d88: no game disk found in 1 image"},
       {},
       {}},
      {"a -d that is a plain file stops the run before any disk is read",
       [](const ScratchDir& dir) { dir.Write("nosuch", d88test::Bytes{'x'}); },
       "",
       "-d nosuch a/game.d88 b/game.d88",
       1,
       {"d88music: nosuch: cannot be used as the output folder: Not a directory"},
       {"nosuch"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteDisks(dir);
    c.setUp(dir);
    // Both streams through a pipe, which no file size limit reaches.
    const RunResult result = d88test::RunShell(
        dir, "(" + c.limit + "\n\"$D88MUSIC\" " + c.arguments + " 2>&1; echo \"status $?\") | cat");
    EXPECT_EQ(CountLine(result.out, "status " + std::to_string(c.status)), 1u) << result.out;
    for (const std::string& line : c.lines) {
      EXPECT_EQ(CountLine(result.out, line),
                static_cast<size_t>(std::count(c.lines.begin(), c.lines.end(), line)))
          << line << "\n"
          << result.out;
    }
    EXPECT_EQ(Tree(dir), c.tree);
    for (const std::string& folder : c.cutInto) {
      EXPECT_EQ(CutFilesIn(dir.Path(folder)), 13u) << folder;
    }
  }
}

// A missing -d that cannot be made is named as the output folder once for each disk that had
// files to write, at its first file; nothing is made or written. Root may write anywhere.
TEST(OutputFolders, AMissingDirectoryThatCannotBeMadeIsTheOutputFoldersFailure) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  ScratchDir dir;
  WriteDisks(dir);
  std::filesystem::create_directory(dir.path() / "locked");
  std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
  const RunResult result =
      d88test::RunTool(dir, {"-d", "locked/new", "a/game.d88", "plain.d88", "b/game.d88"});
  std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_all);
  EXPECT_EQ(result.status, 1);
  const std::string line =
      "d88music: locked/new: cannot be used as the output folder: Permission denied\n";
  EXPECT_EQ(result.err, line + "d88music: plain.d88: no game disk found in 1 image\n" + line);
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"locked/"}));
}

// A disk's folder that cannot be made names the disk it was for, and the earlier disk keeps its
// files.
TEST(OutputFolders, AFolderThatCannotBeMadeNamesItsDisk) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  ScratchDir dir;
  WriteDisks(dir);
  std::filesystem::create_directories(dir.path() / "out/game");
  std::filesystem::permissions(
      dir.path() / "out", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const RunResult result = d88test::RunTool(dir, {"-d", "out", "a/game.d88", "b/game.d88"});
  std::filesystem::permissions(dir.path() / "out", std::filesystem::perms::owner_all);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "d88music: out/game-2: cannot hold the files of b/game.d88: Permission denied\n");
  EXPECT_EQ(CutFilesIn(dir.Path("out/game")), 13u);
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"out/", "out/game/"}));
}

#ifdef __linux__
// /proc makes no folder for anyone, root included: the failures as each run meets them, at the
// first file to be written.
TEST(OutputFolders, FoldersThatCannotBeMadeAreNamedForWhatTheyWereFor) {
  const std::string missing = std::strerror(ENOENT);
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"-d", "/proc", "a/game.d88", "b/game.d88"},
       "d88music: /proc/game: cannot hold the files of a/game.d88: " + missing +
           "\nd88music: /proc/game: cannot hold the files of b/game.d88: " + missing + "\n"},
      {{"-d", "/proc/d88music-new", "a/game.d88", "plain.d88", "b/game.d88"},
       "d88music: /proc/d88music-new: cannot be used as the output folder: " + missing +
           "\nd88music: plain.d88: no game disk found in 1 image\n"
           "d88music: /proc/d88music-new: cannot be used as the output folder: " +
           missing + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    ScratchDir dir;
    WriteDisks(dir);
    const RunResult result = d88test::RunTool(dir, c.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.find("writing"), std::string::npos) << result.out;
    EXPECT_EQ(Tree(dir), std::vector<std::string>{});
  }
}
#endif

#endif

}  // namespace
