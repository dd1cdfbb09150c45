// The walk over a folder given: entries swapped between the listing and their turn, the run's
// own output beneath the folder walked, the names a walk mirrors, folders in pieces of names,
// and trees deeper and wider than the descriptors a run may hold.
#include "run/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "d88_writer.h"
#include "run/disk_run.h"
#include "tool_runner.h"

namespace {

using d88music::DiskReport;
using d88music::FailureKind;
using d88test::Bytes;
using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

Bytes GameDisk() { return d88test::BuildImage(d88test::SampleDisk()); }

// A D88 image with no tracks: a disk image, quick to read, that holds no game disk.
Bytes PlainDisk() { return d88test::BuildImage(d88test::Image{}); }

// A path as the tool joins it on this system.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', d88music::platform::PathSeparator());
  return path;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The disks a listing names, in its order.
std::vector<std::string> ListedDisks(const std::string& listing) {
  std::vector<std::string> disks;
  size_t at = 0;
  while ((at = listing.find("disk: ", at)) != std::string::npos) {
    if (at == 0 || listing[at - 1] == '\n') {
      const size_t end = listing.find(", ", at);
      disks.push_back(listing.substr(at + 6, end - at - 6));
    }
    at += 6;
  }
  return disks;
}

// Keeps each disk as it is finished, and makes `swap` happen once the first one is: the walk has
// listed the folder by then, and the entries after it are still to come.
class SwapAfterFirst final : public d88music::RunObserver {
 public:
  explicit SwapAfterFirst(std::function<void()> change) : swap(std::move(change)) {}
  void Finished(const DiskReport& disk) override {
    paths.emplace_back(disk.path);
    failures.push_back(disk.failure.kind);
    if (paths.size() == 1) swap();
  }
  std::vector<std::string> paths;
  std::vector<FailureKind> failures;

 private:
  std::function<void()> swap;
};

// shelf/a.d88, shelf/b.d88 and shelf/c/y.d88, with outside/secret.d88 beside shelf: after a.d88
// is read, b.d88 or c is swapped for something else. The entry swapped is named as changed during
// the run, nothing of it is read, nothing outside the tree is reached, and the run goes on.
TEST(FolderWalk, AnEntrySwappedAfterTheListingIsNamedAndNotRead) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* swapped;  // the entry, below shelf
    std::function<void(const ScratchDir&)> swap;
  };
  const std::vector<Case> cases = {
      {"a file replaced by another", "b.d88",
       [](const ScratchDir& dir) {
         fs::rename(dir.Path("outside/secret.d88"), dir.Path("shelf/b.d88"));
       }},
#ifndef _WIN32
      {"a file swapped for a FIFO", "b.d88",
       [](const ScratchDir& dir) {
         fs::remove(dir.Path("shelf/b.d88"));
         ASSERT_EQ(d88test::RunShell(dir, "mkfifo shelf/b.d88").status, 0);
       }},
      {"a file swapped for a link out of the tree", "b.d88",
       [](const ScratchDir& dir) {
         fs::remove(dir.Path("shelf/b.d88"));
         fs::create_symlink("../outside/secret.d88", dir.Path("shelf/b.d88"));
       }},
      {"a file swapped for a link to an endless device", "b.d88",
       [](const ScratchDir& dir) {
         fs::remove(dir.Path("shelf/b.d88"));
         fs::create_symlink("/dev/zero", dir.Path("shelf/b.d88"));
       }},
      {"a folder swapped for a link", "c",
       [](const ScratchDir& dir) {
         fs::remove_all(dir.Path("shelf/c"));
         fs::create_directory_symlink("../outside", dir.Path("shelf/c"));
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    fs::create_directories(dir.Path("shelf/c"));
    fs::create_directories(dir.Path("outside"));
    dir.Write("shelf/a.d88", GameDisk());
    dir.Write("shelf/b.d88", GameDisk());
    dir.Write("shelf/c/y.d88", GameDisk());
    dir.Write("outside/secret.d88", PlainDisk());
    const std::string shelf = dir.File("shelf");
    const fs::path swapped = dir.Path(std::string("shelf/") + c.swapped);
    SwapAfterFirst told([&] { c.swap(dir); });
    d88music::RunSettings settings;
    settings.extraction.action = d88music::Action::kList;
    settings.fileFacts = true;
    d88music::DiskInput input;
    input.path = shelf.c_str();
    d88music::D88Reader reader;
    const d88music::RunTotals totals = d88music::RunDisks(reader, &input, 1, settings, told);
    EXPECT_EQ(totals.notRead, 1);
    EXPECT_FALSE(totals.allClean);
    std::vector<std::string> names;
    for (const std::string& path : told.paths)
      names.push_back(fs::u8path(path).filename().u8string());
    const std::vector<std::string> afterB =
        std::string(c.swapped) == "c" ? std::vector<std::string>{"a.d88", "b.d88", "c"}
                                      : std::vector<std::string>{"a.d88", "b.d88", "y.d88"};
    EXPECT_EQ(names, afterB);
    for (size_t i = 0; i < told.paths.size(); ++i) {
      const bool isSwapped = fs::u8path(told.paths[i]) == swapped;
      EXPECT_EQ(told.failures[i], isSwapped ? FailureKind::kChangedMidRun : FailureKind::kNone)
          << told.paths[i];
    }
  }
}

// A cut into a folder inside the one walked never reads what it wrote: run again, it writes the
// same files with status 0 and the same lines.
TEST(FolderWalk, ARerunIntoAnOutputFolderInsideTheWalkWritesTheSameFiles) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path("shelf/sub"));
  dir.Write("shelf/game.d88", GameDisk());
  dir.Write("shelf/sub/more.d88", GameDisk());
  dir.Write("shelf/cover.png", Bytes{0x89, 'P', 'N', 'G'});
  const RunResult first = RunTool(dir, {"-d", "shelf/out", "shelf"});
  EXPECT_EQ(first.status, 0) << first.err;
  const Bytes music = dir.Read("shelf/out/sub/more/MUS11");
  EXPECT_EQ(music, d88test::SampleRun(50, 1, 3072));
  const RunResult again = RunTool(dir, {"-d", "shelf/out", "shelf"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(again.err, first.err);
  EXPECT_TRUE(Contains(again.err, "shelf: disk images read from it: 2;")) << again.err;
  EXPECT_EQ(dir.Read("shelf/out/sub/more/MUS11"), music);
}

// Only what the run read as a disk image is kept from being replaced: a file of another kind
// that a cut's file lands on is replaced as any file is.
TEST(FolderWalk, OnlyTheDiskImagesReadAreKeptFromBeingReplaced) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path("shelf/game"));
  dir.Write("shelf/game/DRIVER", Bytes{'t', 'e', 'x', 't'});
  dir.Write("shelf/game/MUS00", PlainDisk());
  dir.Write("game.d88", GameDisk());
  const RunResult result = RunTool(dir, {"-d", "shelf", "shelf", "game.d88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.Read("shelf/game/DRIVER").size(), 10240u);
  EXPECT_EQ(dir.Read("shelf/game/MUS00"), PlainDisk());
  EXPECT_TRUE(Contains(result.err, "MUS00: is a disk image of this run; not written"))
      << result.err;
  EXPECT_FALSE(Contains(result.err, "DRIVER")) << result.err;
}

// A disk's own folder is never one the walk mirrors beside it, whichever of the two the walk
// comes to first: it takes the next free name.
TEST(FolderWalk, ADisksFolderNeverTakesANameTheWalkMirrors) {
  const struct {
    const char* disk;
    const char* folder;  // beside the disk, with a game disk in it
    const char* diskFolder;
    const char* mirrored;
  } cases[] = {
      {"a.d88", "a", "out/a-2", "out/a/x"},                // the folder comes first
      {"a", "a-music", "out/a-music-2", "out/a-music/x"},  // the disk comes first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disk);
    ScratchDir dir;
    std::filesystem::create_directories(dir.Path(std::string("shelf/") + c.folder));
    dir.Write(std::string("shelf/") + c.disk, GameDisk());
    dir.Write(std::string("shelf/") + c.folder + "/x.d88", GameDisk());
    const RunResult result = RunTool(dir, {"-d", "out", "shelf"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Read(std::string(c.diskFolder) + "/MUS11"), d88test::SampleRun(50, 1, 3072));
    EXPECT_EQ(dir.Read(std::string(c.mirrored) + "/MUS11"), d88test::SampleRun(50, 1, 3072));
    EXPECT_FALSE(dir.Exists(std::string("out/") + c.folder + "/DRIVER"));
  }
}

// A folder of more names than one piece holds is walked in name order all the same, every name
// once, whatever order the folder keeps them in.
TEST(FolderWalk, AFolderOfManyPiecesIsWalkedInNameOrder) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path("shelf"));
  const size_t count = d88music::FolderWalk::kPieceNames + 7;
  std::vector<std::string> expected;
  for (size_t i = 0; i < count; ++i) {
    // Made in an order far from the names': the step is prime to the count.
    const size_t n = (i * 7919) % count;
    const std::string name = "d" + std::to_string(n) + ".d88";
    dir.Write("shelf/" + name, PlainDisk());
    expected.push_back(Native("shelf/" + name));
  }
  std::sort(expected.begin(), expected.end());
  const RunResult result = RunTool(dir, {"-l", "shelf"});
  EXPECT_EQ(ListedDisks(result.out), expected);
  EXPECT_TRUE(Contains(result.out, "shelf: folder: " + std::to_string(count) +
                                       " disk images, 0 "
                                       "other files"))
      << result.err;
}

#ifndef _WIN32
// 130 folders one inside the other, and 130 side by side, each with a game disk, under a limit on
// open files far below 130: every disk is read and cut.
TEST(FolderWalk, DeepAndWideTreesNeedFewDescriptors) {
  ScratchDir dir;
  std::string deep = "deep";
  for (int i = 0; i < 130; ++i) {
    deep += "/d";
    std::filesystem::create_directories(dir.Path(deep));
    dir.Write(deep + "/game.d88", GameDisk());
    const std::string wide = "wide/w" + std::to_string(i);
    std::filesystem::create_directories(dir.Path(wide));
    dir.Write(wide + "/game.d88", GameDisk());
  }
  const RunResult listed = d88test::RunShell(dir, "ulimit -n 20 && \"$D88MUSIC\" -lq deep");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(Contains(listed.out, "disks: 130, good dumps: 130,")) << listed.out;
  const RunResult cut = d88test::RunShell(dir, "ulimit -n 20 && \"$D88MUSIC\" -d out wide");
  EXPECT_EQ(cut.status, 0) << cut.err;
  for (int i = 0; i < 130; ++i) {
    EXPECT_TRUE(dir.Exists("out/w" + std::to_string(i) + "/game/MUS11")) << i;
  }
}
#endif

}  // namespace
