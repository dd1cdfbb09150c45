// The names of the folders each disk of a run, or each disk dropped on the exe, is cut into.
#include <gtest/gtest.h>

#include <string>

#include "extract/output_file.h"

namespace d88music {
namespace {

struct NameCase {
  const char* disk;
  int32_t suffix;
  const char* folder;
};

void ExpectNames(const NameCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const NameCase& c = cases[i];
    char folder[64];
    ASSERT_TRUE(DiskFolderName(c.disk, c.suffix, folder, sizeof folder)) << c.disk;
    EXPECT_EQ(std::string(folder), c.folder) << c.disk << " " << c.suffix;
  }
}

TEST(DiskFolderName, TheDisksNameWithoutItsExtension) {
  const NameCase cases[] = {
      {"games/game.d88", 1, "game"},
      {"games/set.of.disks.D88", 1, "set.of.disks"},
      {"/abs/ゲーム.d88", 1, "ゲーム"},
      {"game.d88", 1, "game"},
      // A name an earlier disk took.
      {"game.d88", 2, "game-2"},
      {"game.d88", 12, "game-12"},
      // No extension: the folder cannot take the file's own name.
      {"games/game", 1, "game-music"},
      {"games.old/game", 1, "game-music"},
      {"games/.d88", 1, ".d88-music"},
      {"games/game", 3, "game-music-3"},
      {"-", 1, "stdin"},
      {"-", 2, "stdin-2"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

#ifdef _WIN32
TEST(DiskFolderName, WindowsPathsSplitAtEitherSlashAndTheDrive) {
  const NameCase cases[] = {
      {"D:\\games\\game.d88", 1, "game"},
      {"D:/games/game.d88", 1, "game"},
      {"\\\\server\\share\\ゲーム.d88", 1, "ゲーム"},
      {"C:game.d88", 1, "game"},
      {"D:\\games.old\\game", 1, "game-music"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}
#endif

TEST(DiskFolderName, NoNameOrNoRoomGivesNone) {
  char folder[8];
  EXPECT_FALSE(DiskFolderName("games/", 1, folder, sizeof folder));
  EXPECT_FALSE(DiskFolderName("", 1, folder, sizeof folder));
  EXPECT_TRUE(DiskFolderName("abcdefg.d88", 1, folder, sizeof folder));
  EXPECT_FALSE(DiskFolderName("abcdefgh.d88", 1, folder, sizeof folder));
  EXPECT_FALSE(DiskFolderName("abcdef.d88", 2, folder, sizeof folder));
}

TEST(DiskParentFolder, ThePathUpToItsLastSeparator) {
  const struct {
    const char* disk;
    const char* parent;
  } cases[] = {
      {"games/game.d88", "games/"},
      {"/game.d88", "/"},
      {"a/b/c.d88", "a/b/"},
      {"game.d88", ""},
#ifdef _WIN32
      {"D:\\games\\game.d88", "D:\\games\\"},
      {"C:game.d88", "C:"},
#endif
  };
  for (const auto& c : cases) {
    char parent[64];
    ASSERT_TRUE(DiskParentFolder(c.disk, parent, sizeof parent)) << c.disk;
    EXPECT_EQ(std::string(parent), c.parent) << c.disk;
  }
}

}  // namespace
}  // namespace d88music
