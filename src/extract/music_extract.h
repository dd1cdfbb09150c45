// Recognition of the game disk by its signature and the cutting of its music driver and music
// files out of fixed sector runs. What happens is reported as events; the front end words them.
#pragma once

#include <cstdint>

#include "d88/d88_reader.h"
#include "extract/output_file.h"
#include "platform/platform.h"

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

// What the extraction tells the front end.
enum class EventKind {
  kRecognised,          // the selected image is the game disk
  kCutting,             // `name` is about to be written
  kFirstSectorMissing,  // `name` is not written: the run's first sector, `missing`, is absent
  kShortRun,            // `name` is written, but only `got` of `size` bytes could be read
  kRunTooLarge,         // `name` is not written: its run of `size` bytes does not fit
  kCannotWrite,         // `name` could not be written; `failure` says why
  kIsDiskImage,         // `name` is the disk image being read: not written
  kListed,              // a listing row: `name`, `size`, from `start`; `got` bytes readable
};

struct Event {
  EventKind kind;
  const char* name = "";
  int64_t size = 0;  // the file's length (for kRunTooLarge: skip + length)
  int32_t got = 0;   // bytes the run delivered
  SectorAddress start{};
  SectorAddress missing{};  // the first sector the run could not read, when got < size
  const WriteFailure* failure = nullptr;  // for kCannotWrite
};

// Where the events go. A plain function and its context: the front end holds the state.
struct Reporter {
  void (*report)(const Event& event, void* context);
  void* context;
};

// What a run does with the game disk's files.
enum class Action { kCut, kList };

struct Extraction {
  Action action = Action::kCut;
  const char* outputDirectory = nullptr;  // null: the current directory
  platform::FileIdentity diskImage;       // never replaced by an output file
  Reporter reporter{nullptr, nullptr};
};

// The per-image action: when the selected image is the game disk, announces it and cuts DRIVER
// and the music files (or lists them), numbering them on from `musicCounter` (updated in place).
// Gives false when any file gave a warning or an error, or is listed as incomplete.
bool RecognizeAndExtract(D88Reader& reader, int32_t& musicCounter, const Extraction& run);

// Reads skip + length bytes as a run from the given sector address and writes bytes
// skip .. skip + length - 1 of it to the file `name` (or lists what a cut would read). Gives true
// when the whole run was read and the file written; false after any warning or error (a short
// run is still written, with zeros past the bytes read).
bool CutFile(D88Reader& reader, const Extraction& run, const char* name, int32_t track, int32_t c,
             int32_t h, int32_t r, int32_t n, int32_t skip, int32_t length);

}  // namespace d88music
