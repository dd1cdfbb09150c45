// The game disk's layout, read off the tool's own table.
#include "game_layout.h"

#include <algorithm>

#include "extract/game_disk.h"

namespace d88test {

std::vector<GameFile> GameFiles() {
  const d88music::MusicFile& driver = d88music::kGameDisk.driver;
  std::vector<GameFile> files = {{true, driver.track, driver.r, driver.size}};
  for (const d88music::MusicFile* row = d88music::kMusicFiles; row->r != 0; ++row) {
    files.push_back({false, row->track, row->r, row->size});
  }
  return files;
}

std::vector<int> GameTracks() {
  const d88music::SectorRange& range = d88music::kGameDisk.sectors;
  const int perTrack = range.last - range.first + 1;
  const int sectorBytes = 128 << d88music::kGameDiskSizeCode;
  std::vector<int> tracks = {d88music::kGameDisk.probe.track};
  for (const GameFile& file : GameFiles()) {
    // The run's sectors from R on, track by track.
    const int sectors = (file.r - range.first) + file.size / sectorBytes;
    for (int t = 0; t * perTrack < sectors; ++t) tracks.push_back(file.track + t);
  }
  std::sort(tracks.begin(), tracks.end());
  tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
  return tracks;
}

}  // namespace d88test
