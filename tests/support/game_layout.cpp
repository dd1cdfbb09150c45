// The game disk's layout, as the disk holds it.
#include "game_layout.h"

#include <algorithm>

namespace d88test {

std::vector<GameFile> GameFiles() {
  //  name      track  R   bytes   sectors
  return {
      {"DRIVER", 55, 9, 10240},  // R9..R16 of 55, all of 56 and 57
      {"MUS00", 48, 1, 6656},    // R1..R16 of 48, R1..R10 of 49
      {"MUS01", 36, 1, 6656},    // R1..R16 of 36, R1..R10 of 37
      {"MUS02", 38, 1, 3072},    // R1..R12, as every file below
      {"MUS03", 39, 1, 3072},   {"MUS04", 40, 1, 3072}, {"MUS05", 41, 1, 3072},
      {"MUS06", 42, 1, 3072},   {"MUS07", 43, 1, 3072}, {"MUS08", 44, 1, 3072},
      {"MUS09", 46, 1, 3072},   {"MUS10", 47, 1, 3072}, {"MUS11", 50, 1, 3072},
  };
}

std::vector<int> GameTracks() {
  constexpr int kSectorsPerTrack = 16;
  constexpr int kSectorBytes = 256;
  std::vector<int> tracks = {kProbeTrack};
  for (const GameFile& file : GameFiles()) {
    // The run's sectors from R on, track by track.
    const int sectors = (file.r - 1) + file.size / kSectorBytes;
    for (int t = 0; t * kSectorsPerTrack < sectors; ++t) tracks.push_back(file.track + t);
  }
  std::sort(tracks.begin(), tracks.end());
  tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
  return tracks;
}

}  // namespace d88test
