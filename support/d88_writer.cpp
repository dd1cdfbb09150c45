// D88 writer for fixtures and the demo sample disk.
#include "d88_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace d88test {

namespace {

// Builds D88 disk images in memory and saves bytes to disk. BuildImage lays out a header, then
// sector records grouped by track, and fills in offsets and the size once the positions are known;
// optional fields in Image and Sector replace computed values. The sample functions share one
// geometry and SamplePattern's text, so SampleRun can predict what a read of SampleDisk should
// return. RawImage and FromRaw convert between Image and a headerless sector dump.
constexpr int kHeaderSize = 688;
constexpr int kSectorHeaderSize = 16;

void PutLe16(Bytes& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Low byte first, into bytes that must already exist: 348848 (0x552B0) is stored as B0 52 05 00.
void PutLe32(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void AppendTrack(Bytes& out, const std::vector<Sector>& sectors) {
  for (const Sector& sector : sectors) {
    const size_t at = out.size();
    // The new header bytes are zeroed, so those not assigned below stay 0. Positions are kept as
    // indexes because growing the vector can move its storage.
    out.resize(at + kSectorHeaderSize);
    out[at + 0] = sector.c;
    out[at + 1] = sector.h;
    out[at + 2] = sector.r;
    out[at + 3] = sector.n;
    PutLe16(out, at + 4, sector.countField.value_or(static_cast<uint16_t>(sectors.size())));
    out[at + 7] = sector.deleted;
    out[at + 8] = sector.status;
    PutLe16(out, at + 14, sector.sizeField.value_or(static_cast<uint16_t>(sector.data.size())));
    out.insert(out.end(), sector.data.begin(), sector.data.end());
  }
}

}  // namespace

Bytes BuildImage(const Image& image) {
  Bytes out(kHeaderSize, 0);
  for (size_t i = 0; i < image.name.size() && i < 16; ++i) {
    out[i] = static_cast<uint8_t>(image.name[i]);
  }
  out[0x1B] = image.mediaType;
  std::vector<int> order;
  // Tracks the image lacks and repeated entries are dropped, so no track is written twice.
  for (int track : image.trackOrder) {
    if (image.tracks.count(track) != 0 && std::count(order.begin(), order.end(), track) == 0) {
      order.push_back(track);
    }
  }
  for (const auto& entry : image.tracks) {
    if (std::count(order.begin(), order.end(), entry.first) == 0) order.push_back(entry.first);
  }
  for (int track : order) {
    // The offset is taken before the track is appended, so it points at the first sector header.
    // On the sample disk track 0 starts at 688 and track 1 at 688 + 16 * (16 + 256) = 5040. The
    // table ends where the header does, 0x20 + 4 * 164 = 688, so a track index must be 0..163.
    PutLe32(out, 0x20 + 4 * static_cast<size_t>(track), static_cast<uint32_t>(out.size()));
    AppendTrack(out, image.tracks.at(track));
  }
  // Runs after the true offsets are stored, so these values win; they may also name tracks the
  // image lacks.
  for (const auto& [track, offset] : image.trackOffsetFields) {
    PutLe32(out, 0x20 + 4 * static_cast<size_t>(track), static_cast<uint32_t>(offset));
  }
  PutLe32(out, 0x1C,
          static_cast<uint32_t>(image.sizeField.value_or(static_cast<int32_t>(out.size()))));
  return out;
}

Bytes BuildFile(const std::vector<Image>& images) {
  Bytes out;
  for (const Image& image : images) {
    // Each image is built in its own buffer, so its track offsets count from its own header, not
    // from the start of the file.
    const Bytes bytes = BuildImage(image);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

Bytes BareHeader(int32_t sizeField) {
  Bytes out(kHeaderSize, 0);
  PutLe32(out, 0x1C, static_cast<uint32_t>(sizeField));
  return out;
}

Bytes SamplePattern(int track, int r, bool gameDisk) {
  char line[32];
  std::snprintf(line, sizeof line, "track %02d sector %02d\n", track, r);
  std::string text;
  if (gameDisk && track == 3 && r == 15) text = "ASHEA";
  while (text.size() < kSampleSectorSize) text += line;
  // Cuts the last line short: 256 bytes hold 13 lines of 19 bytes and 9 bytes of a fourteenth.
  text.resize(kSampleSectorSize);
  return Bytes(text.begin(), text.end());
}

std::vector<Sector> SampleTrack(int track, bool gameDisk, std::vector<int> order) {
  // An empty order means the default, so this cannot produce a track without sectors.
  if (order.empty()) {
    for (int r = 1; r <= kSampleSectors; ++r) order.push_back(r);
  }
  std::vector<Sector> sectors;
  for (int r : order) {
    Sector sector;
    sector.c = static_cast<uint8_t>(track >> 1);
    sector.h = static_cast<uint8_t>(track & 1);
    sector.r = static_cast<uint8_t>(r);
    sector.n = 1;
    sector.data = SamplePattern(track, r, gameDisk);
    sectors.push_back(sector);
  }
  return sectors;
}

Image SampleDisk(bool gameDisk) {
  Image image;
  image.name = gameDisk ? "SAMPLE GAME" : "SAMPLE DATA";
  image.mediaType = 0x00;  // 2D
  for (int track = 0; track < kSampleTracks; ++track) {
    image.tracks[track] = SampleTrack(track, gameDisk);
  }
  return image;
}

Bytes SampleRun(int track, int r, int length, bool gameDisk) {
  Bytes out;
  while (static_cast<int>(out.size()) < length) {
    const Bytes sector = SamplePattern(track, r, gameDisk);
    // The last sector may be taken in part; 3072 bytes from R1 are exactly R1..R12.
    const size_t take = std::min(sector.size(), static_cast<size_t>(length) - out.size());
    out.insert(out.end(), sector.begin(), sector.begin() + static_cast<long>(take));
    if (r == kSampleSectors) {
      ++track;
      r = 1;
    } else {
      ++r;
    }
  }
  return out;
}

Bytes RawImage(const Image& image) {
  Bytes raw(static_cast<size_t>(kSampleTracks) * kSampleSectors * kSampleSectorSize, 0);
  for (const auto& [track, sectors] : image.tracks) {
    if (track < 0 || track >= kSampleTracks) continue;
    for (const Sector& sector : sectors) {
      // A sector is placed by its own header, which must agree with the track holding it; others
      // are skipped. If two share an R, the later one overwrites the earlier.
      if (sector.c != track / 2 || sector.h != track % 2 || sector.n != 1 || sector.r < 1 ||
          sector.r > kSampleSectors) {
        continue;
      }
      // Track 3, R15 lands at (3 * 16 + 14) * 256 = 15872.
      const size_t at =
          (static_cast<size_t>(track) * kSampleSectors + (sector.r - 1u)) * kSampleSectorSize;
      const size_t take = std::min(sector.data.size(), static_cast<size_t>(kSampleSectorSize));
      std::copy(sector.data.begin(), sector.data.begin() + static_cast<long>(take),
                raw.begin() + static_cast<long>(at));
    }
  }
  return raw;
}

Image FromRaw(const Bytes& raw, const std::string& name) {
  Image image;
  image.name = name;
  image.mediaType = 0x00;
  for (int track = 0; track < kSampleTracks; ++track) {
    for (int r = 1; r <= kSampleSectors; ++r) {
      Sector sector;
      sector.c = static_cast<uint8_t>(track / 2);
      sector.h = static_cast<uint8_t>(track % 2);
      sector.r = static_cast<uint8_t>(r);
      const size_t at =
          (static_cast<size_t>(track) * kSampleSectors + (r - 1u)) * kSampleSectorSize;
      // No length check is made: `raw` must hold at least 80 * 16 * 256 = 327680 bytes.
      sector.data.assign(raw.begin() + static_cast<long>(at),
                         raw.begin() + static_cast<long>(at + kSampleSectorSize));
      image.tracks[track].push_back(sector);
    }
  }
  return image;
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  // Through the wide API on Windows, so that names in any script work.
#ifdef _WIN32
  std::FILE* out = _wfopen(path.c_str(), L"wb");
#else
  std::FILE* out = std::fopen(path.c_str(), "wb");
#endif
  bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Closing flushes buffered bytes, so a write can still fail here. An empty `bytes` succeeds and
  // leaves an empty file.
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) throw std::runtime_error("cannot write " + path.u8string());
}

}  // namespace d88test
