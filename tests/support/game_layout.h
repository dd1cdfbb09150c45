// The game disk's layout for fixtures and checks, taken from the tool's own table
// (src/extract/game_disk.h) so that no test holds a copy of it.
#pragma once

#include <vector>

namespace d88test {

// One file of the game disk, in cut order: DRIVER first, then the music table's rows.
struct GameFile {
  bool driver;
  int track;
  int r;
  int size;
};
std::vector<GameFile> GameFiles();

// The tracks the probe and the files are read from, in increasing order.
std::vector<int> GameTracks();

}  // namespace d88test
