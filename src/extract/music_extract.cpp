// The game disk's fixed positions and the recognise-and-cut action over one selected image.
#include "extract/music_extract.h"

#include <cstdio>
#include <cstring>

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

void Tell(const Extraction& run, const Event& event) {
  if (run.reporter.report != nullptr) run.reporter.report(event, run.reporter.context);
}

Event FileEvent(EventKind kind, const char* name, const SectorAddress& start) {
  Event event{kind};
  event.name = name;
  event.start = start;
  return event;
}

bool IsGameDisk(D88Reader& reader) {
  const int32_t got = reader.ReadSector(kProbeTrack, kProbeC, kProbeH, kProbeR, kSizeCode,
                                        transferBuffer, kProbeBytes);
  return got >= static_cast<int32_t>(sizeof kDiskSignature) &&
         std::memcmp(transferBuffer, kDiskSignature, sizeof kDiskSignature) == 0;
}

// Written so that no sum can overflow, whatever the caller passes.
bool FitsTransferBuffer(int32_t skip, int32_t length) {
  return skip >= 0 && length >= 0 && skip <= kTransferBufferSize - length;
}

// Listing: the same reads as a cut, reported instead of written.
bool ListFile(D88Reader& reader, const Extraction& run, Event event, int32_t skip, int32_t got) {
  event.kind = EventKind::kListed;
  event.got = got > skip ? got - skip : 0;
  event.missing = reader.FirstUnread(event.start, got);
  Tell(run, event);
  return event.got == event.size;
}

bool WriteFile(const Extraction& run, const Event& cut, int32_t skip, int32_t length) {
  static char path[platform::kMaxOutputPath];
  WriteFailure failure;
  Event event = cut;
  event.failure = &failure;
  if (!platform::JoinPath(run.outputDirectory, cut.name, path, sizeof path)) {
    failure.file = cut.name;
    platform::DescribeTooLong(failure.error);
    event.kind = EventKind::kCannotWrite;
    Tell(run, event);
    return false;
  }
  switch (WriteFileReplacing(path, transferBuffer + skip, length, run.diskImage, failure)) {
    case WriteOutcome::kWritten:
      return true;
    case WriteOutcome::kIsDiskImage:
      event.kind = EventKind::kIsDiskImage;
      break;
    case WriteOutcome::kFailed:
      event.kind = EventKind::kCannotWrite;
      break;
  }
  Tell(run, event);
  return false;
}

}  // namespace

bool RecognizeAndExtract(D88Reader& reader, int32_t& musicCounter, const Extraction& run) {
  if (!IsGameDisk(reader)) return true;
  Tell(run, Event{EventKind::kRecognised});

  bool clean = CutFile(reader, run, kDriverName, kDriverTrack, kDriverC, kDriverH, kDriverR,
                       kSizeCode, 0, kDriverBytes);
  for (const MusicFile* row = kMusicFiles; row->r != 0; ++row) {
    char name[16];  // "MUS" and at most 11 characters of an int32
    (void)std::snprintf(name, sizeof name, "MUS%02d", static_cast<int>(musicCounter));
    // A failed cut still uses up its number.
    ++musicCounter;
    clean &= CutFile(reader, run, name, row->track, row->track >> 1, row->track & 1, row->r,
                     kSizeCode, 0, row->size);
  }
  return clean;
}

bool CutFile(D88Reader& reader, const Extraction& run, const char* name, int32_t track, int32_t c,
             int32_t h, int32_t r, int32_t n, int32_t skip, int32_t length) {
  Event event = FileEvent(EventKind::kCutting, name, SectorAddress{track, c, h, r, n});
  event.size = length;
  if (!FitsTransferBuffer(skip, length)) {
    event.kind = EventKind::kRunTooLarge;
    event.size = static_cast<int64_t>(skip) + length;
    Tell(run, event);
    return false;
  }
  const int32_t wanted = skip + length;
  const int32_t got = reader.ReadSectors(track, c, h, r, n, transferBuffer, wanted);
  if (run.action == Action::kList) return ListFile(reader, run, event, skip, got);

  if (got == 0) {
    event.kind = EventKind::kFirstSectorMissing;
    event.missing = event.start;
    Tell(run, event);
    return false;
  }
  Tell(run, event);
  bool complete = true;
  if (got < wanted) {
    // Never let data of an earlier read stand in for the part of the run that is missing.
    std::memset(transferBuffer + got, 0, static_cast<size_t>(wanted - got));
    Event shortRun = event;
    shortRun.kind = EventKind::kShortRun;
    shortRun.got = got;
    shortRun.size = wanted;
    shortRun.missing = reader.FirstUnread(event.start, got);
    Tell(run, shortRun);
    complete = false;
  }
  return WriteFile(run, event, skip, length) && complete;
}

}  // namespace d88music
