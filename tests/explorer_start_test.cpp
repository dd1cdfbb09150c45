// The folder a disk image dropped on the exe is cut into.
#include "cli/explorer_start.h"

#include <gtest/gtest.h>

#include <string>

namespace d88music {
namespace {

TEST(FolderBesideDisk, TheDisksNameWithoutItsExtension) {
  const struct {
    const char* disk;
    const char* folder;
  } cases[] = {
      {"D:\\games\\game.d88", "D:\\games\\game"},
      {"D:\\games\\set.of.disks.D88", "D:\\games\\set.of.disks"},
      {"D:/games/game.d88", "D:/games/game"},
      {"\\\\server\\share\\ゲーム.d88", "\\\\server\\share\\ゲーム"},
      {"C:game.d88", "C:game"},
      {"game.d88", "game"},
      // No extension: the folder cannot take the file's own name.
      {"D:\\games\\game", "D:\\games\\game-music"},
      {"D:\\games.old\\game", "D:\\games.old\\game-music"},
      {"D:\\games\\.d88", "D:\\games\\.d88-music"},
  };
  for (const auto& c : cases) {
    char folder[64];
    ASSERT_TRUE(FolderBesideDisk(c.disk, folder, sizeof folder)) << c.disk;
    EXPECT_EQ(std::string(folder), c.folder) << c.disk;
  }
}

TEST(FolderBesideDisk, NoNameOrNoRoomGivesNone) {
  char folder[8];
  EXPECT_FALSE(FolderBesideDisk("D:\\games\\", folder, sizeof folder));
  EXPECT_FALSE(FolderBesideDisk("", folder, sizeof folder));
  EXPECT_TRUE(FolderBesideDisk("abcdefg.d88", folder, sizeof folder));
  EXPECT_FALSE(FolderBesideDisk("abcdefgh.d88", folder, sizeof folder));
}

}  // namespace
}  // namespace d88music
