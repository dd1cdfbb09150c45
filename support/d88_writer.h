// A small D88 writer for fixtures and the demo: images with chosen headers, tracks and sectors,
// and the sample game disk with every sector filled with a pattern naming its track and sector.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace d88test {

using Bytes = std::vector<uint8_t>;

struct Sector {
  uint8_t c = 0;
  uint8_t h = 0;
  uint8_t r = 0;
  uint8_t n = 1;
  Bytes data;
  uint8_t deleted = 0;  // the deleted-data mark, header byte 7
  uint8_t status = 0;   // the controller's status, header byte 8
  // Header fields written instead of the true values, to build damaged tracks.
  std::optional<uint16_t> countField;
  std::optional<uint16_t> sizeField;
};

struct Image {
  std::string name;  // up to 16 bytes are written
  uint8_t mediaType = 0;
  std::map<int, std::vector<Sector>> tracks;  // by track index
  std::optional<int32_t> sizeField;           // instead of the true image size
  std::map<int, int32_t> trackOffsetFields;   // instead of the true track offsets
  // The tracks in the order their records are written, as some writers lay a disk out; the
  // tracks it leaves out follow in index order.
  std::vector<int> trackOrder;
};

// The image as D88 bytes: header, then the tracks in index order (or in `trackOrder`).
Bytes BuildImage(const Image& image);

// The images back to back.
Bytes BuildFile(const std::vector<Image>& images);

// A 688-byte header with the given size field and no tracks.
Bytes BareHeader(int32_t sizeField);

// The sample disk's layout: 80 tracks (C 0..39, H 0..1) of 16 sectors R1..R16 of 256 bytes.
inline constexpr int kSampleTracks = 80;
inline constexpr int kSampleSectors = 16;
inline constexpr int kSampleSectorSize = 256;

// Data of a sample sector: "track TT sector RR\n" repeated; the probe sector (track 3, R15)
// of a game disk starts with the signature "ASHEA".
Bytes SamplePattern(int track, int r, bool gameDisk = true);

// The sixteen sectors of one sample track, in recorded order `order` (R numbers; default 1..16).
std::vector<Sector> SampleTrack(int track, bool gameDisk = true, std::vector<int> order = {});

// A full sample disk; a game disk carries the signature.
Image SampleDisk(bool gameDisk = true);

// The bytes a run of `length` bytes from R `r` of `track` must deliver on a sample disk
// (R1..R16 per track, then the next track).
Bytes SampleRun(int track, int r, int length, bool gameDisk = true);

// The sectors of a sample-layout image as a raw 2D image: tracks 0..79 in order, R1..R16 of 256
// bytes each; a sector the image lacks, or the part of one it holds short, is zeros.
Bytes RawImage(const Image& image);

// A raw 2D image as a D88 image of the sample layout, named `name`.
Image FromRaw(const Bytes& raw, const std::string& name);

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace d88test
