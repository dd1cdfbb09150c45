// The floor for the tool's speed: the same reads and the same file writes as a run of d88music
// over files of sample disks, but at fixed, precomputed offsets with no searching at all.
// Usage: bench_baseline [-l] FILE.d88... (run in the output directory); -l reads as the listing
// does, which also reads each whole image for its CRC-32, and writes nothing.
#include <cstdint>
#include <cstdio>

#include "extract/game_disk.h"
#include "platform/crc32.h"

namespace {

// Layout of the sample disk: header, then 80 tracks of 16 records of 16 + 256 bytes.
constexpr int64_t kHeader = 688;
constexpr int64_t kRecord = 16 + 256;
constexpr int64_t kTrackBytes = 16 * kRecord;
constexpr int64_t kImageBytes = kHeader + 80 * kTrackBytes;

// Room for a whole sample image, which the listing reads for its CRC-32.
unsigned char buffer[0x60000];
static_assert(sizeof buffer >= kImageBytes, "a whole image fits");

struct Cut {
  int track, r, length;
};
// The tool's own table: DRIVER, then the music files in cut order.
constexpr Cut CutOf(const d88music::MusicFile& file) { return {file.track, file.r, file.size}; }
constexpr Cut kCuts[] = {CutOf(d88music::kGameDisk.driver), CutOf(d88music::kMusicFiles[0]),
                         CutOf(d88music::kMusicFiles[1]),   CutOf(d88music::kMusicFiles[2]),
                         CutOf(d88music::kMusicFiles[3]),   CutOf(d88music::kMusicFiles[4]),
                         CutOf(d88music::kMusicFiles[5]),   CutOf(d88music::kMusicFiles[6]),
                         CutOf(d88music::kMusicFiles[7]),   CutOf(d88music::kMusicFiles[8]),
                         CutOf(d88music::kMusicFiles[9]),   CutOf(d88music::kMusicFiles[10]),
                         CutOf(d88music::kMusicFiles[11])};
static_assert(d88music::kMusicFiles[12].r == 0, "twelve music files");

bool ReadAt(std::FILE* in, int64_t offset, unsigned char* to, size_t count) {
  return fseeko(in, offset, SEEK_SET) == 0 && std::fread(to, 1, count, in) == count;
}

bool WriteReplacing(const char* name, int length) {
  char temporary[64];
  std::snprintf(temporary, sizeof temporary, "%s.tmp", name);
  std::FILE* out = std::fopen(temporary, "wb");
  if (out == nullptr) return false;
  const bool written =
      std::fwrite(buffer, 1, static_cast<size_t>(length), out) == static_cast<size_t>(length);
  return std::fclose(out) == 0 && written && std::rename(temporary, name) == 0;
}

// Reads every image of one file as a cut does, and writes its files unless only listing.
bool ReadFile(const char* path, bool list) {
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return false;
  fseeko(in, 0, SEEK_END);
  const int64_t images = ftello(in) / kImageBytes;
  int music = 0;
  for (int64_t image = 0; image < images; ++image) {
    const int64_t base = image * kImageBytes;
    if (!ReadAt(in, base, buffer, kHeader)) return false;  // scan
    if (!ReadAt(in, base, buffer, kHeader)) return false;  // selection
    if (list) {
      if (!ReadAt(in, base, buffer, kImageBytes)) return false;
      (void)d88music::platform::Crc32(d88music::platform::kCrc32Start, buffer, kImageBytes);
    }
    if (!ReadAt(in, base + kHeader + 3 * kTrackBytes + 14 * kRecord + 16, buffer, 256)) {
      return false;
    }
    for (const Cut& cut : kCuts) {
      int track = cut.track;
      int r = cut.r;
      for (int done = 0; done < cut.length; done += 256) {
        const int64_t at = base + kHeader + track * kTrackBytes + (r - 1) * kRecord + 16;
        if (!ReadAt(in, at, buffer + done, 256)) return false;
        if (r == 16) {
          ++track;
          r = 1;
        } else {
          ++r;
        }
      }
      char name[16];
      if (&cut == &kCuts[0]) {
        std::snprintf(name, sizeof name, "DRIVER");
      } else {
        std::snprintf(name, sizeof name, "MUS%02d", music++);
      }
      if (!list && !WriteReplacing(name, cut.length)) return false;
    }
  }
  std::fclose(in);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool list = argc > 1 && argv[1][0] == '-' && argv[1][1] == 'l';
  if (list) ++first;
  if (first >= argc) return 2;
  for (int i = first; i < argc; ++i) {
    if (!ReadFile(argv[i], list)) return 1;
  }
  return 0;
}
