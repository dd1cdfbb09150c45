// The format-keeping mutator for the disk target (see d88_mutator.h).
#include "d88_mutator.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "d88_writer.h"

namespace d88fuzz {

namespace {

using d88test::Bytes;
using d88test::Image;
using d88test::Sector;

constexpr size_t kHeader = 688;
constexpr size_t kSectorHeader = 16;
constexpr int kTracks = 164;
constexpr size_t kMaxImages = 16;
constexpr size_t kMaxRecords = 64;

// The top byte is made unsigned first: as an int, a value of 0x80 or more shifted by 24 would not
// fit.
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The records of the track at `at` within an image of `extent` bytes from `image`.
std::vector<Sector> ParseTrack(const uint8_t* image, size_t extent, size_t at) {
  std::vector<Sector> sectors;
  // Starts at one so that the first header gets read; that record's count then sets how many are
  // wanted, with 0 taken as 1.
  size_t wanted = 1;
  while (sectors.size() < wanted && sectors.size() < kMaxRecords && at + kSectorHeader <= extent) {
    const uint8_t* h = image + at;
    Sector sector;
    sector.c = h[0];
    sector.h = h[1];
    sector.r = h[2];
    sector.n = h[3];
    const uint16_t count = Le16(h + 4);
    if (sectors.empty()) wanted = count == 0 ? 1 : count;
    sector.countField = count;
    sector.deleted = h[7];
    sector.status = h[8];
    const uint16_t length = Le16(h + 14);
    // The loop's condition keeps at + 16 within extent, so the subtraction cannot wrap. A record
    // that states 256 bytes with 100 left keeps 100 in data and 256 in sizeField.
    const size_t held = std::min<size_t>(length, extent - at - kSectorHeader);
    sector.data.assign(h + kSectorHeader, h + kSectorHeader + held);
    sector.sizeField = length;
    sectors.push_back(sector);
    at += kSectorHeader + held;
  }
  // Fields the writer would write anyway are left to it, so that changes keep them consistent.
  for (Sector& sector : sectors) {
    if (sector.countField == sectors.size()) sector.countField.reset();
    if (sector.sizeField == sector.data.size()) sector.sizeField.reset();
  }
  return sectors;
}

// The images of the file, and where the bytes after them start; false when none parses.
bool Parse(const uint8_t* data, size_t size, std::vector<Image>& images, size_t& end) {
  size_t at = 0;
  while (at + kHeader <= size && images.size() < kMaxImages) {
    const uint8_t* p = data + at;
    Image image;
    image.name.assign(reinterpret_cast<const char*>(p),
                      strnlen(reinterpret_cast<const char*>(p), 16));
    image.mediaType = p[0x1B];
    const int32_t field = static_cast<int32_t>(Le32(p + 0x1C));
    const size_t left = size - at;
    // The extent stays between 688 and the bytes left, so `at` never passes size: a field of 100
    // gives 688, and one of 500000 with 348848 left gives 348848. A field with the top bit set is
    // negative here and also gives 688.
    size_t extent = field < static_cast<int32_t>(kHeader)
                        ? kHeader
                        : std::min<size_t>(static_cast<size_t>(field), left);
    std::vector<std::pair<uint32_t, int>> offsets;
    for (int track = 0; track < kTracks; ++track) {
      const uint32_t offset = Le32(p + 0x20 + 4 * static_cast<size_t>(track));
      if (offset == 0) continue;
      // An offset into the header or past the image has no records to parse; its raw value is kept
      // so that the file can be written back with it.
      if (offset < kHeader || offset >= extent) {
        image.trackOffsetFields[track] = static_cast<int32_t>(offset);
        continue;
      }
      offsets.emplace_back(offset, track);
      image.tracks[track] = ParseTrack(p, extent, offset);
    }
    // Sorted by offset, and by index where offsets are equal, so trackOrder lists the tracks as
    // they lie in the file.
    std::sort(offsets.begin(), offsets.end());
    for (const auto& entry : offsets) image.trackOrder.push_back(entry.second);
    // The stated size is kept only when it differs from the extent used, as in a file cut short.
    // One that agrees is left unset, so that it can follow later changes in length.
    if (static_cast<size_t>(static_cast<uint32_t>(field)) != extent ||
        field < static_cast<int32_t>(kHeader)) {
      image.sizeField = field;
    }
    images.push_back(image);
    at += extent;
    // A size below the header does not tell where the next image starts, so everything after this
    // header is left as the tail.
    if (field < static_cast<int32_t>(kHeader)) break;
  }
  end = at;
  return !images.empty();
}

// Works in place on the caller's images and draws each choice from one generator, so the same
// input and seed repeat the same changes.
class Changer {
 public:
  Changer(std::vector<Image>& images, unsigned int seed) : images(images), random(seed) {}

  void Change() {
    Image& image = images[Pick(images.size())];
    // The nine numbered kinds have one chance in fourteen each; the other five go to ChangeRecord.
    switch (Pick(14)) {
      case 0:  // one image more, a copy of another
        // `image` refers into this same vector. insert copes with that, but the reference must not
        // be used once the vector has changed, hence the return.
        if (images.size() < kMaxImages)
          images.insert(images.begin() + Pick(images.size() + 1), image);
        return;
      case 1:  // one image fewer
        if (images.size() > 1)
          images.erase(images.begin() + static_cast<long>(Pick(images.size())));
        return;
      case 2:
        image.mediaType = Choose<uint8_t>({0x00, 0x10, 0x20, 0x30, 0x40, 0x01, 0xFF});
        return;
      case 3:
        image.sizeField = Choose<int32_t>(
            {0, 687, 688, 689, 327680, 0x7FFFFFFF, -1, static_cast<int32_t>(random())});
        return;
      case 4:
        // Takes back one earlier override, the size field before a track offset, so that the
        // writer's own value returns.
        if (image.sizeField) {
          image.sizeField.reset();
        } else if (!image.trackOffsetFields.empty()) {
          image.trackOffsetFields.erase(image.trackOffsetFields.begin());
        }
        return;
      case 5:  // a track's offset field
        image.trackOffsetFields[static_cast<int>(Pick(kTracks))] = Choose<int32_t>(
            {0, 1, 687, 688, 0x7FFFFFFF, -1, static_cast<int32_t>(random() & 0xFFFF)});
        return;
      case 6:  // the tracks in another order
        if (!image.tracks.empty()) {
          std::vector<int> order;
          for (const auto& entry : image.tracks) order.push_back(entry.first);
          std::shuffle(order.begin(), order.end(), random);
          image.trackOrder = order;
        }
        return;
      case 7:  // a track moved to another index, added, or dropped
        MoveTrack(image);
        return;
      case 8:
        image.name = Choose<std::string>(
            {"", "A", "GAME DISK 1234567", "\x83\x51\x81\x5B\x83\x80", std::string(16, '\xA1')});
        return;
      default:
        ChangeRecord(image);
        return;
    }
  }

 private:
  size_t Pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); }
  template <typename T>
  T Choose(std::initializer_list<T> values) {
    // The whole list is evaluated before the pick, so a random() in it advances the generator even
    // when its value is not chosen. The list must not be empty.
    return *(values.begin() + Pick(values.size()));
  }

  void MoveTrack(Image& image) {
    const int to = static_cast<int>(Pick(kTracks));
    if (image.tracks.empty() || Pick(3) == 0) {
      // A track of the game's layout: sixteen sectors of 256 bytes.
      image.tracks[to] = d88test::SampleTrack(to % 80, Pick(2) == 0);
      return;
    }
    auto from = std::next(image.tracks.begin(), static_cast<long>(Pick(image.tracks.size())));
    // Copied before the erase, which would destroy the records along with their map entry.
    std::vector<Sector> sectors = from->second;
    const bool keep = Pick(2) == 0;
    if (!keep) image.tracks.erase(from);
    // With the two draws, on average three of eight calls that get here copy the track, three move
    // it, one drops it and one changes nothing. A track already at `to` is replaced.
    if (Pick(4) != 0) image.tracks[to] = sectors;
  }

  void ChangeRecord(Image& image) {
    if (image.tracks.empty()) {
      MoveTrack(image);
      return;
    }
    auto& sectors =
        std::next(image.tracks.begin(), static_cast<long>(Pick(image.tracks.size())))->second;
    // Dropping records, as one of the changes below does, can leave a track with none; it gets a
    // default record, since there is nothing to pick from.
    if (sectors.empty()) {
      sectors.push_back(Sector{});
      return;
    }
    Sector& sector = sectors[Pick(sectors.size())];
    switch (Pick(10)) {
      case 0:
        sector.c = Choose<uint8_t>({0, 1, 2, 39, 40, 0xFF, static_cast<uint8_t>(sector.c + 1)});
        return;
      case 1:
        sector.h = Choose<uint8_t>({0, 1, 2, 0xFF});
        return;
      case 2:
        sector.r = Choose<uint8_t>({0, 1, 15, 16, 17, 0xFF, static_cast<uint8_t>(sector.r + 1)});
        return;
      case 3:
        sector.n = Choose<uint8_t>({0, 1, 2, 3, 7, 8, 0xFF});
        return;
      case 4:
        sector.status = Choose<uint8_t>({0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0xA0,
                                         0xB0, 0xC0, 0xE0, 0xF0, 0x01});
        sector.deleted = Choose<uint8_t>({0x00, 0x10, 0x00, 0x01});
        return;
      case 5:  // the data resized to a size code's length, or a few bytes off it
        // Growth is filled with 0xE5. A sizeField that is set keeps its old value, so it can now
        // disagree with the data.
        sector.data.resize(Choose<size_t>({0, 1, 127, 128, 255, 256, 257, 512, 1024}), 0xE5);
        return;
      case 6:
        sector.sizeField = Choose<uint16_t>({0, 1, 128, 255, 256, 257, 0x1000, 0xFFFF});
        return;
      case 7:
        sector.countField = Choose<uint16_t>({0, 1, 15, 16, 17, 0xFFFF});
        return;
      case 8:  // one record more, or one fewer
        // A track already at 64 records can only lose one here. The check above ensures there is
        // at least one to erase.
        if (Pick(2) == 0 && sectors.size() < kMaxRecords) {
          sectors.insert(sectors.begin() + static_cast<long>(Pick(sectors.size() + 1)), sector);
        } else {
          sectors.erase(sectors.begin() + static_cast<long>(Pick(sectors.size())));
        }
        return;
      default:  // the game disk's signature, or the sector's bytes
        // The signature needs five bytes of room; shorter data gets the single-byte change
        // instead, and empty data stays as it is.
        if (sector.data.size() >= 5 && Pick(2) == 0) {
          std::memcpy(sector.data.data(), "ASHEA", 5);
        } else if (!sector.data.empty()) {
          sector.data[Pick(sector.data.size())] = static_cast<uint8_t>(random());
        }
        return;
    }
  }

  std::vector<Image>& images;
  std::minstd_rand random;
};

}  // namespace

size_t MutateD88(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::vector<Image> images;
  size_t end = 0;
  if (!Parse(data, size, images, end)) return 0;
  Changer changer(images, seed);
  const unsigned int changes = 1 + seed % 3;
  for (unsigned int i = 0; i < changes && !images.empty(); ++i) changer.Change();
  Bytes out = d88test::BuildFile(images);
  out.insert(out.end(), data + end, data + size);
  // `data` is untouched up to here, so after a 0 the custom mutator can still hand the original
  // input to libFuzzer's own. The tail, too, had to be read from it before the copy below
  // overwrites it.
  if (out.empty() || out.size() > maxSize) return 0;
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

}  // namespace d88fuzz
