// The game disk's layout, in one place: the sector range of its tracks, the probe sector and
// its signature, and the sector runs of the driver and the music files.
#pragma once

#include <cstdint>

#include "d88/d88_reader.h"

namespace d88music {

// One file of the game disk: its run starts at R of `track` (C = track >> 1, H = track & 1,
// N = 1) and holds `size` bytes. The music table ends with a row whose R is 0.
struct MusicFile {
  int32_t track;
  int32_t r;
  int32_t size;
};

struct GameDiskLayout {
  // Every track holds R1 .. R16; a file's run moves on to the next track after R16.
  SectorRange sectors;
  // The sector whose first bytes are the signature, and how much of it is read.
  SectorAddress probe;
  int32_t probeBytes;
  // DRIVER: 40 sectors from R9 of track 55 (C 27, H 1), through tracks 56 and 57.
  const char* driverName;
  MusicFile driver;
};

//   what      track  C   H  R   bytes   sectors
//   probe       3    1   1  15    256   1, starting "ASHEA"
//   DRIVER     55   27   1   9  10240   40: R9..R16 of 55, all of 56 and 57
//   music      (kMusicFiles below, numbered on as MUS00, MUS01, ...)
inline constexpr GameDiskLayout kGameDisk = {
    SectorRange{1, 16}, SectorAddress{3, 1, 1, 15, 1}, 256, "DRIVER", MusicFile{55, 9, 10240},
};

// The size code of every sector the game disk's files are cut from: 256 bytes.
inline constexpr int32_t kGameDiskSizeCode = 1;

// The first bytes of the probe sector on the game disk; compared without a terminator.
inline constexpr unsigned char kDiskSignature[] = {'A', 'S', 'H', 'E', 'A'};

// Twelve music files, and the row that ends the table.
inline constexpr int kMusicFileCount = 12;
inline constexpr int kMusicFileRows = kMusicFileCount + 1;
inline constexpr MusicFile kMusicFiles[kMusicFileRows] = {
    // Taken in this order, not in track order: row 0 is track 48, row 1 track 36. The two long
    // files go on into the next track: R1..R16, then R1..R10.
    {48, 1, 6656}, {36, 1, 6656}, {38, 1, 3072}, {39, 1, 3072}, {40, 1, 3072},
    {41, 1, 3072}, {42, 1, 3072}, {43, 1, 3072}, {44, 1, 3072}, {46, 1, 3072},
    {47, 1, 3072}, {50, 1, 3072}, {0, 0, 0},
};

// DRIVER and the twelve music files: the files one game disk yields.
inline constexpr int kGameDiskFiles = 1 + kMusicFileCount;
static_assert(kMusicFiles[kMusicFileCount].r == 0, "the table ends with its end row");

// The length of the longest file the game disk yields: what a cut ever holds at once.
constexpr int32_t LargestGameDiskFile() {
  int32_t largest = kGameDisk.driver.size;
  for (const MusicFile& row : kMusicFiles) {
    if (row.size > largest) largest = row.size;
  }
  return largest;
}

}  // namespace d88music
