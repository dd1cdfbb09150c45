// The recognise-and-cut action over one selected image, and the cut of one file.
#include "extract/music_extract.h"

#include <cstdio>
#include <cstring>

#include "platform/crc32.h"

namespace d88music {

unsigned char transferBuffer[kTransferBufferSize];

namespace {

bool IsGameDisk(D88Reader& reader) {
  const int32_t got = reader.ReadSector(kGameDisk.probe, transferBuffer, kGameDisk.probeBytes);
  return got >= static_cast<int32_t>(sizeof kDiskSignature) &&
         std::memcmp(transferBuffer, kDiskSignature, sizeof kDiskSignature) == 0;
}

// The bytes of the run the file takes: the whole steps and what the short sector held (less
// than its step, so never past the length asked for). Nothing when no whole step arrived: no
// file is written then.
int32_t BytesFromDisk(const SectorRun& run) {
  if (run.delivered == 0) return 0;
  return run.delivered + (run.end == RunEnd::kShort ? run.stopHeld : 0);
}

uint32_t Crc32(const unsigned char* data, int32_t length) {
  return platform::Crc32(platform::kCrc32Start, data, static_cast<size_t>(length));
}

void WriteFile(const Extraction& run, FileReport& file) {
  file.outcome = run.output->Write(file.name, transferBuffer, file.size, file.failure);
}

// The file's hashes, which only a listing shows: a cut writes the bytes and takes none.
void TakeHashes(const Extraction& run, FileReport& file) {
  file.crc32 = Crc32(transferBuffer, file.size);
  if (run.sha1) {
    static platform::Sha1 hash;
    hash.Start();
    hash.Update(transferBuffer, static_cast<size_t>(file.size));
    file.sha1Known = hash.Finish(file.sha1);
  }
  if (run.md5) {
    static platform::Md5 hash;
    hash.Start();
    hash.Update(transferBuffer, static_cast<size_t>(file.size));
    file.md5Known = hash.Finish(file.md5);
  }
}

FileReport& NextFile(ImageReport& report) { return report.files[report.fileCount++]; }

// Every marked sector of every file of the game disk is kept by name; checked while compiling.
static_assert(
    [] {
      constexpr int32_t kSectorBytes = 128 << kGameDiskSizeCode;
      if (kGameDisk.driver.size / kSectorBytes > kMaxRunMarks) return false;
      for (int row = 0; row < kMusicFileRows; ++row) {
        if (kMusicFiles[row].size / kSectorBytes > kMaxRunMarks) return false;
      }
      return true;
    }(),
    "a file has more sectors than a run keeps marks");

}  // namespace

void RecognizeAndExtract(D88Reader& reader, int32_t& musicCounter, const Extraction& run,
                         ImageReport& report) {
  report.gameDisk = false;
  report.fileCount = 0;
  if (!IsGameDisk(reader)) return;
  report.gameDisk = true;

  (void)CutFile(reader, run, kGameDisk.driverName, kGameDisk.driver, NextFile(report));
  for (const MusicFile* row = kMusicFiles; row->r != 0 && !reader.HasReadFailed(); ++row) {
    char name[sizeof FileReport::name];
    (void)std::snprintf(name, sizeof name, "MUS%02d", static_cast<int>(musicCounter));
    // A failed cut still uses up its number.
    ++musicCounter;
    (void)CutFile(reader, run, name, *row, NextFile(report));
  }
}

bool CutFile(D88Reader& reader, const Extraction& run, const char* name, const MusicFile& row,
             FileReport& file) {
  file = FileReport{};
  (void)std::snprintf(file.name, sizeof file.name, "%s", name);
  file.size = row.size;
  file.start = SectorAddress{row.track, row.track >> 1, row.track & 1, row.r, kGameDiskSizeCode};
  (void)reader.ReadRun(file.start, kGameDisk.sectors, transferBuffer, row.size, file.run);
  // What a failed read left in the buffer is not the disk's: nothing is written from it.
  if (reader.HasReadFailed()) {
    file.outcome = FileOutcome::kReadFailed;
    return false;
  }
  file.fromDisk = BytesFromDisk(file.run);
  if (file.run.delivered == 0) {
    file.outcome = FileOutcome::kNotWritten;
    return false;
  }
  // The short sector's bytes stay; never let data of an earlier read stand in for the rest.
  std::memset(transferBuffer + file.fromDisk, 0, static_cast<size_t>(file.size - file.fromDisk));
  if (run.action == Action::kList) {
    TakeHashes(run, file);
    file.outcome = FileOutcome::kListed;
  } else {
    WriteFile(run, file);
  }
  return IsComplete(file) &&
         (file.outcome == FileOutcome::kWritten || file.outcome == FileOutcome::kListed);
}

}  // namespace d88music
