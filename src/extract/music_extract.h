// Recognition of the game disk by its signature and the cutting of its music driver and music
// files out of fixed sector runs.
#pragma once

#include <cstdint>

#include "d88/d88_reader.h"

namespace d88music {

// Shared by the probe and every cut; each read fills it from offset 0.
inline constexpr int32_t kTransferBufferSize = 0x50000;
extern unsigned char transferBuffer[kTransferBufferSize];

// The first bytes of the probe sector on the game disk; compared without a terminator.
inline constexpr unsigned char kDiskSignature[] = {'A', 'S', 'H', 'E', 'A'};

// One music file: its run starts at R of `track` (C = track >> 1, H = track & 1, N = 1) and
// holds `size` bytes. The table ends with a row whose R is 0.
struct MusicFile {
  int32_t track;
  int32_t r;
  int32_t size;
};
inline constexpr int kMusicFileRows = 13;
extern const MusicFile kMusicFiles[kMusicFileRows];

// The per-image action: when the selected image is the game disk, announces it and cuts DRIVER
// and the music files, numbering them on from `musicCounter` (updated in place). Gives false
// when any cut gave a warning or an error.
bool RecognizeAndExtract(D88Reader& reader, int32_t& musicCounter);

// Reads skip + length bytes as a run from the given sector address and writes bytes
// skip .. skip + length - 1 of it to the file `name`. Gives true when the whole run was read and
// the file written; false after any warning or error (a short run is still written, with zeros
// past the bytes read).
bool CutFile(D88Reader& reader, const char* name, int32_t track, int32_t c, int32_t h, int32_t r,
             int32_t n, int32_t skip, int32_t length);

}  // namespace d88music
