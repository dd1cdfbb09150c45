// The game disk's layout for fixtures and checks, written out here from the disk itself rather
// than read off the tool's table, so that a fault in that table shows in every test.
#pragma once

#include <string>
#include <vector>

namespace d88test {

// One file of the game disk, in cut order: DRIVER first, then the music files. Each run starts at
// R `r` of `track` (C = track / 2, H = track % 2) and goes on R by R, R16 being followed by R1 of
// the next track.
struct GameFile {
  std::string name;
  int track;
  int r;
  int size;
};
std::vector<GameFile> GameFiles();

// The probe sector, whose data starts "ASHEA" on the game disk.
inline constexpr int kProbeTrack = 3;
inline constexpr int kProbeR = 15;

// The tracks the probe and the files are read from, in increasing order.
std::vector<int> GameTracks();

}  // namespace d88test
