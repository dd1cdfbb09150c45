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
      // Names that would leave the output folder or stand for it take "-music" whole.
      {"...d88", 1, "...d88-music"},
      {"..d88", 1, "..d88-music"},
      {"dir/..", 1, "..-music"},
      {"dir/.", 1, ".-music"},
      {"...", 2, "...-music-2"},
      {"game.", 1, "game"},
      {".hidden.d88", 1, ".hidden"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

// The longest name one folder may take: 255 bytes on POSIX systems, 255 UTF-16 units on
// Windows; a longer one loses whole characters at the end of the disk's part.
TEST(DiskFolderName, ANameTooLongForTheFileSystemIsShortenedOnAWholeCharacter) {
  std::string kana;
  for (int i = 0; i < 85; ++i) kana += "ゲ";  // 255 bytes, 85 UTF-16 units
  const struct {
    std::string disk;
    int32_t suffix;
    std::string folder;
  } cases[] = {
      {std::string(251, 'a') + ".d88", 1, std::string(251, 'a')},
      {std::string(251, 'a') + ".d88", 12, std::string(251, 'a') + "-12"},
#ifdef _WIN32
      // Counted in UTF-16 units: three bytes of UTF-8 are one unit.
      {kana + ".d88", 2, kana + "-2"},
      {kana + kana + kana, 1, kana + kana + kana.substr(0, 3 * 79) + "-music"},
#else
      {std::string(255, 'b'), 1, std::string(249, 'b') + "-music"},
      {std::string(255, 'b'), 7, std::string(247, 'b') + "-music-7"},
      {kana + ".d88", 1, kana},
      {kana + ".d88", 2, kana.substr(0, 3 * 84) + "-2"},
      {kana, 1, kana.substr(0, 3 * 83) + "-music"},
      // Bytes that are no whole character go first, down to the name's leading dots.
      {"..." + std::string(300, '\xA1') + ".d88", 1, "..-music"},
      {"...." + std::string(300, '\xA1') + ".d88", 3, "...-3"},
#endif
  };
  for (const auto& c : cases) {
    char folder[kMaxFolderName + 1];
    ASSERT_TRUE(DiskFolderName(c.disk.c_str(), c.suffix, folder, sizeof folder)) << c.disk;
    EXPECT_EQ(std::string(folder), c.folder) << c.disk << " " << c.suffix;
  }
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
