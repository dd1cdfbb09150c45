// The game disk's fixed positions and the recognise-and-cut action over one selected image.
#include "extract/music_extract.h"

#include <cstdio>
#include <cstring>

#include "cli/console.h"
#include "extract/output_file.h"

namespace d88music {

unsigned char transferBuffer[kTransferBufferSize];

const MusicFile kMusicFiles[kMusicFileRows] = {
    // Taken in this order, not in track order: row 0 is track 48, row 1 track 36.
    {48, 1, 6656}, {36, 1, 6656}, {38, 1, 3072}, {39, 1, 3072}, {40, 1, 3072},
    {41, 1, 3072}, {42, 1, 3072}, {43, 1, 3072}, {44, 1, 3072}, {46, 1, 3072},
    {47, 1, 3072}, {50, 1, 3072}, {0, 0, 0},
};

namespace {

// The probe sector: track 3, C 1, H 1, R 15, N 1.
constexpr int32_t kProbeTrack = 3;
constexpr int32_t kProbeC = 1;
constexpr int32_t kProbeH = 1;
constexpr int32_t kProbeR = 15;
constexpr int32_t kSizeCode = 1;
constexpr int32_t kProbeBytes = 256;

// DRIVER: 40 sectors from R9 of track 55 (C 27, H 1), through tracks 56 and 57.
constexpr char kDriverName[] = "DRIVER";
constexpr int32_t kDriverTrack = 55;
constexpr int32_t kDriverC = 27;
constexpr int32_t kDriverH = 1;
constexpr int32_t kDriverR = 9;
constexpr int32_t kDriverBytes = 10240;

const LocalText kRecognised = {
    u8"Game Disk を認識しました. \n",
    "Game Disk \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd. \n",
};

bool IsGameDisk(D88Reader& reader) {
  const int32_t got = reader.ReadSector(kProbeTrack, kProbeC, kProbeH, kProbeR, kSizeCode,
                                        transferBuffer, kProbeBytes);
  return got >= static_cast<int32_t>(sizeof kDiskSignature) &&
         std::memcmp(transferBuffer, kDiskSignature, sizeof kDiskSignature) == 0;
}

}  // namespace

bool RecognizeAndExtract(D88Reader& reader, int32_t& musicCounter) {
  if (!IsGameDisk(reader)) return true;
  WriteText(stdout, kRecognised);

  bool clean = CutFile(reader, kDriverName, kDriverTrack, kDriverC, kDriverH, kDriverR, kSizeCode,
                       0, kDriverBytes);
  for (const MusicFile* row = kMusicFiles; row->r != 0; ++row) {
    char name[16];  // "MUS" and at most 11 characters of an int32
    (void)std::snprintf(name, sizeof name, "MUS%02d", static_cast<int>(musicCounter));
    // A failed cut still uses up its number.
    ++musicCounter;
    clean &= CutFile(reader, name, row->track, row->track >> 1, row->track & 1, row->r, kSizeCode,
                     0, row->size);
  }
  return clean;
}

bool CutFile(D88Reader& reader, const char* name, int32_t track, int32_t c, int32_t h, int32_t r,
             int32_t n, int32_t skip, int32_t length) {
  if (skip < 0 || length < 0 || skip > kTransferBufferSize - length) {
    Report(name, "the run of %lld bytes does not fit the transfer buffer",
           static_cast<long long>(skip) + length);
    return false;
  }
  const int32_t wanted = skip + length;
  const int32_t got = reader.ReadSectors(track, c, h, r, n, transferBuffer, wanted);
  if (got == 0) {
    Report(name, "its first sector (track %d, C %d, H %d, R %d) cannot be read; not written",
           static_cast<int>(track), static_cast<int>(c), static_cast<int>(h), static_cast<int>(r));
    return false;
  }

  PrintProgress("cutting ... %s\n", name);
  bool complete = true;
  if (got < wanted) {
    // Never let data of an earlier read stand in for the part of the run that is missing.
    std::memset(transferBuffer + got, 0, static_cast<size_t>(wanted - got));
    Report(name, "only %d of %d bytes could be read; the rest is written as zeros",
           static_cast<int>(got), static_cast<int>(wanted));
    complete = false;
  }

  char reason[256];
  if (!WriteFileReplacing(name, transferBuffer + skip, length, reason, sizeof reason)) {
    Report(name, "%s", reason);
    return false;
  }
  return complete;
}

}  // namespace d88music
