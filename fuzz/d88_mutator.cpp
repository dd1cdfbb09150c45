// The format-keeping mutator for the disk target (see d88_mutator.h): a view of the file's
// images, tracks and records over the input's own bytes, and changes made to those bytes.
#include "d88_mutator.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>

#include "d88/d88_format.h"

namespace d88fuzz {

namespace {

using d88music::kImageHeaderSize;
using d88music::kSectorHeaderSize;
using d88music::kTrackCount;

constexpr size_t kHeader = kImageHeaderSize;
constexpr size_t kRecordHeader = kSectorHeaderSize;
// Parse stops here because start has room for this many images and one end mark. Bytes of further
// images then count as the tail after the last one.
constexpr size_t kMaxImages = 16;
constexpr size_t kMaxRecords = 64;
// A track of the game's layout: sixteen sectors of 256 bytes, size code 1.
constexpr size_t kLayoutSectors = 16;
constexpr size_t kLayoutSectorSize = 256;
constexpr uint8_t kLayoutSizeCode = 1;
constexpr uint8_t kFormatFill = 0xE5;

// The top byte is widened before its shift: as a plain int, a value of 0x80 or more shifted by 24
// would not fit. The lower three bytes always fit.
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutLe32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutLe16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// A sector record of the file: where its header stands and how many data bytes follow it.
struct Record {
  // Counted from the start of the file, not of the image as the track table does.
  size_t at = 0;
  // Cut off at the image's end, so it can be less than the record's size field says.
  size_t held = 0;
};

// Edits a buffer it does not own, and allocates nothing. Parse must have succeeded before Change
// is called, since each change picks one of the images found. The boundaries in start are the
// shared state: every change that moves bytes must bring them up to date, because the next change
// relies on them.
class Mutator {
 public:
  Mutator(uint8_t* data, size_t size, size_t room, unsigned int seed)
      : data(data), size(size), room(room), random(seed) {}

  // Finds the images; false when not even one header fits.
  bool Parse() {
    images = 0;
    size_t at = 0;
    while (at + kHeader <= size && images < kMaxImages) {
      // Read as signed, so 0xFFFFFFFF is -1 and counts as too small. A field below the header size
      // gives a bare header and ends the search, as nothing says where a next image would be. A
      // field past the file's end is cut to what is left: 9999 with 2000 bytes left gives 2000.
      // Every image thus holds a whole header, and its fields can be written without further
      // checks.
      const int32_t field = static_cast<int32_t>(Le32(data + at + d88music::kImageSizeOffset));
      const size_t left = size - at;
      const size_t extent = field < static_cast<int32_t>(kHeader)
                                ? kHeader
                                : std::min<size_t>(static_cast<size_t>(field), left);
      start[images++] = at;
      at += extent;
      if (field < static_cast<int32_t>(kHeader)) break;
    }
    // The end mark: Extent takes the next start away from this one, so the last image needs it as
    // well. Whatever lies beyond is the tail.
    start[images] = at;
    return images > 0;
  }

  size_t Size() const { return size; }

  void Change() {
    const size_t image = Pick(images);
    // Values 6 to 15 all fall to the default, so about ten changes in sixteen go to a sector
    // record.
    switch (Pick(16)) {
      case 0:
        CopyOrDropImage(image);
        return;
      case 1:
        data[start[image] + d88music::kMediaTypeOffset] =
            Choose<uint8_t>({0x00, 0x10, 0x20, 0x30, 0x40, 0x01, 0xFF});
        return;
      case 2:
        // The values stand around the header size and at the extremes, with the true extent among
        // them. Only the field changes; start keeps the boundaries, so later changes of this run
        // still work on the images as found.
        PutLe32(SizeField(image),
                static_cast<uint32_t>(Choose<int32_t>({0, 687, 688, 689, 327680, 0x7FFFFFFF, -1,
                                                       static_cast<int32_t>(Extent(image)),
                                                       static_cast<int32_t>(random())})));
        return;
      case 3:
        ChangeTrackOffset(image);
        return;
      case 4:
        AddTrack(image);
        return;
      case 5:
        ChangeName(image);
        return;
      default:
        ChangeRecord(image);
        return;
    }
  }

 private:
  size_t Pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); }
  // The whole list is evaluated before one value is picked, so a random() in it advances the
  // generator even when another value is chosen.
  template <typename T>
  T Choose(std::initializer_list<T> values) {
    return *(values.begin() + Pick(values.size()));
  }

  size_t Extent(size_t image) const { return start[image + 1] - start[image]; }
  uint8_t* SizeField(size_t image) { return data + start[image] + d88music::kImageSizeOffset; }
  uint8_t* OffsetField(size_t image, int track) {
    return data + start[image] + d88music::kTrackTableOffset +
           d88music::kTrackEntrySize * static_cast<size_t>(track);
  }
  // The track's offset within its image when it points at a record's room, else 0.
  size_t TrackOffset(size_t image, int track) {
    // In an image of 1000 bytes the offsets from 688 to 984 pass, as the 16 bytes of a record
    // header must still fit.
    const uint32_t offset = Le32(OffsetField(image, track));
    return offset >= kHeader && offset + kRecordHeader <= Extent(image) ? offset : 0;
  }

  // A track of the image that holds records, or -1.
  int PickTrack(size_t image) {
    int found = 0;
    for (int track = 0; track < kTrackCount; ++track) {
      if (TrackOffset(image, track) != 0) tracks[found++] = track;
    }
    return found == 0 ? -1 : tracks[Pick(static_cast<size_t>(found))];
  }

  // The records of the track at `offset` of the image, as the reader walks them; gives how many.
  size_t Walk(size_t image, size_t offset) {
    const size_t limit = start[image + 1];
    size_t at = start[image] + offset;
    // One record is tried until the first header has been read; its count then sets how many to
    // look for, and the counts in later headers are not consulted. A count of 0 still gives one
    // record.
    size_t wanted = 1;
    size_t found = 0;
    while (found < wanted && found < kMaxRecords && at + kRecordHeader <= limit) {
      if (found == 0) {
        const uint16_t count = Le16(data + at + d88music::kSectorCountOffset);
        wanted = count == 0 ? 1 : count;
      }
      const size_t length = Le16(data + at + d88music::kSectorDataSizeOffset);
      // Keeps the walk inside the image: a record at 4900 that claims 256 bytes in an image ending
      // at 5000 holds 84, and the walk ends there.
      const size_t held = std::min(length, limit - at - kRecordHeader);
      records[found++] = Record{at, held};
      at += kRecordHeader + held;
    }
    return found;
  }

  // Room for `count` bytes at `at` within the image (moving the rest of the file), or `count`
  // bytes there dropped when negative; the image's size and track offsets follow when they were
  // true. False when the file would grow past its room.
  bool Resize(size_t image, size_t at, long count) {
    // Checked before anything moves, so a refusal leaves the file, the offsets and the boundaries
    // as they were.
    if (count > 0 && size + static_cast<size_t>(count) > room) return false;
    const size_t extent = Extent(image);
    // Must be asked before the bytes move; afterwards the old field could no longer be compared
    // with the old extent.
    const bool sizeTrue = Le32(SizeField(image)) == extent;
    const size_t relative = at - start[image];
    if (count > 0) {
      std::memmove(data + at + count, data + at, size - at);
      size += static_cast<size_t>(count);
    } else {
      const size_t dropped = static_cast<size_t>(-count);
      std::memmove(data + at, data + at + dropped, size - at - dropped);
      size -= dropped;
    }
    for (int track = 0; track < kTrackCount; ++track) {
      uint8_t* field = OffsetField(image, track);
      const uint32_t offset = Le32(field);
      if (offset < kHeader || offset > extent || offset <= relative) continue;
      // An offset into the dropped bytes is held at the start of the gap. With 272 bytes dropped
      // at 1000, offset 2000 becomes 1728, while 1100 would become 828 and is set to 1000.
      const long moved =
          std::max<long>(static_cast<long>(offset) + count, static_cast<long>(relative));
      PutLe32(field, static_cast<uint32_t>(moved));
    }
    // Reaches the end mark too, so Extent gives the new length from here on; the size field below
    // depends on that.
    for (size_t later = image + 1; later <= images; ++later) {
      start[later] = static_cast<size_t>(static_cast<long>(start[later]) + count);
    }
    if (sizeTrue) PutLe32(SizeField(image), static_cast<uint32_t>(Extent(image)));
    return true;
  }

  void CopyOrDropImage(size_t image) {
    const size_t extent = Extent(image);
    // The only image is never dropped; when the draw asks for that, a copy is tried instead.
    if (Pick(2) == 0 && images > 1) {
      // One image fewer; its successors move down.
      const size_t at = start[image];
      std::memmove(data + at, data + at + extent, size - at - extent);
      size -= extent;
      // With starts 0, 1000, 3000 and end 4500, dropping the middle image (2000 bytes) gives 0,
      // 1000 and end 2500.
      for (size_t later = image + 1; later <= images; ++later)
        start[later - 1] = start[later] - extent;
      --images;
      return;
    }
    if (images >= kMaxImages || size + extent > room) return;
    // One image more, a copy of this one right after it: offsets are within an image.
    const size_t at = start[image + 1];
    std::memmove(data + at + extent, data + at, size - at);
    std::memcpy(data + at, data + start[image], extent);
    size += extent;
    // Goes downwards so that each start is read before it is overwritten. Copying the first image
    // of starts 0, 1000 and end 3000 gives 0, 1000, 2000 and end 4000.
    for (size_t later = images + 1; later > image + 1; --later)
      start[later] = start[later - 1] + extent;
    ++images;
  }

  void ChangeTrackOffset(size_t image) {
    const int track = static_cast<int>(Pick(kTrackCount));
    const int other = PickTrack(image);
    // Giving one track the offset of another makes two table entries share the same records; 0
    // stands in when no track has any.
    const uint32_t shared = other < 0 ? 0 : Le32(OffsetField(image, other));
    PutLe32(OffsetField(image, track),
            static_cast<uint32_t>(
                Choose<int32_t>({0, 1, 687, 688, 0x7FFFFFFF, -1, static_cast<int32_t>(shared),
                                 static_cast<int32_t>(random() & 0xFFFF)})));
  }

  // A track of the game's layout at the image's end, under a track index of its own.
  void AddTrack(size_t image) {
    // The index may be in use already; its entry then points at the new track, and the old records
    // stay in the image.
    const int track = static_cast<int>(Pick(kTrackCount));
    const size_t record = kRecordHeader + kLayoutSectorSize;
    const size_t at = start[image + 1];
    // Needs 16 * 272 = 4352 bytes of room, else nothing changes. The new track's offset is the
    // image's old extent, 688 for a bare header.
    if (!Resize(image, at, static_cast<long>(kLayoutSectors * record))) return;
    PutLe32(OffsetField(image, track), static_cast<uint32_t>(at - start[image]));
    const bool game = Pick(2) == 0;
    for (size_t r = 0; r < kLayoutSectors; ++r) {
      uint8_t* h = data + at + r * record;
      std::memset(h, 0, kRecordHeader);
      // Track 83 becomes C 1, H 1: 83 % 80 is 3, and 3 / 2 is 1. As 80 is even, the side stays the
      // track's own parity.
      h[0] = static_cast<uint8_t>((track % 80) / 2);
      h[1] = static_cast<uint8_t>(track % 2);
      h[2] = static_cast<uint8_t>(r + 1);
      h[3] = kLayoutSizeCode;
      PutLe16(h + d88music::kSectorCountOffset, kLayoutSectors);
      PutLe16(h + d88music::kSectorDataSizeOffset, kLayoutSectorSize);
      std::memset(h + kRecordHeader, kFormatFill, kLayoutSectorSize);
      if (game && r + 1 == 15) std::memcpy(h + kRecordHeader, "ASHEA", 5);
    }
  }

  void ChangeName(size_t image) {
    static constexpr const char* kNames[] = {
        "", "A", "GAME DISK 1234567", "\x83\x51\x81\x5B\x83\x80",
        "\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1"};
    const char* name = kNames[Pick(std::size(kNames))];
    uint8_t* field = data + start[image] + d88music::kDiskNameOffset;
    // Clears one byte more than a name may take. The copy below stops at kDiskNameSize, so that
    // last byte stays zero even after a name that is too long.
    std::memset(field, 0, d88music::kDiskNameSize + 1);
    std::memcpy(field, name, std::min<size_t>(std::strlen(name), d88music::kDiskNameSize));
  }

  void ChangeRecord(size_t image) {
    const int track = PickTrack(image);
    if (track < 0) {
      AddTrack(image);
      return;
    }
    // PickTrack only gives tracks whose first header fits, so the walk finds at least one record
    // and the index is valid.
    const size_t count = Walk(image, TrackOffset(image, track));
    const size_t index = Pick(count);
    const Record record = records[index];
    uint8_t* h = data + record.at;
    switch (Pick(10)) {
      case 0:
        h[0] = Choose<uint8_t>({0, 1, 2, 39, 40, 0xFF, static_cast<uint8_t>(h[0] + 1)});
        return;
      case 1:
        h[1] = Choose<uint8_t>({0, 1, 2, 0xFF});
        return;
      case 2:
        h[2] = Choose<uint8_t>({0, 1, 15, 16, 17, 0xFF, static_cast<uint8_t>(h[2] + 1)});
        return;
      case 3:
        h[3] = Choose<uint8_t>({0, 1, 2, 3, 7, 8, 0xFF});
        return;
      case 4:
        h[d88music::kSectorStatusOffset] =
            Choose<uint8_t>({0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0xA0, 0xB0, 0xC0,
                             0xE0, 0xF0, 0x01});
        h[d88music::kSectorDeletedOffset] = Choose<uint8_t>({0x00, 0x10, 0x00, 0x01});
        return;
      case 5:
        ResizeData(image, record);
        return;
      case 6:
        // Only the field changes and no bytes move, so the records after it are looked for in the
        // wrong place: 255 for a sector holding 256 puts the next header one byte early.
        // ResizeData is the change that keeps the two in step.
        PutLe16(h + d88music::kSectorDataSizeOffset,
                Choose<uint16_t>({0, 1, 128, 255, 256, 257, 0x1000, 0xFFFF}));
        return;
      case 7:
        PutLe16(h + d88music::kSectorCountOffset, Choose<uint16_t>({0, 1, 15, 16, 17, 0xFFFF}));
        return;
      case 8:
        CopyOrDropRecord(image, count, index);
        return;
      default:  // the game disk's signature, or one of the sector's bytes
        // The signature needs five held bytes, or it would run past the image's end. A shorter
        // sector gets one random byte, and an empty one is left alone.
        if (record.held >= 5 && Pick(2) == 0) {
          std::memcpy(h + kRecordHeader, "ASHEA", 5);
        } else if (record.held > 0) {
          h[kRecordHeader + Pick(record.held)] = static_cast<uint8_t>(random());
        }
        return;
    }
  }

  // The data resized to a size code's length, or a few bytes off it, the size field with it.
  void ResizeData(size_t image, const Record& record) {
    const size_t length = Choose<size_t>({0, 1, 127, 128, 255, 256, 257, 512, 1024});
    const size_t end = record.at + kRecordHeader + record.held;
    const long change = static_cast<long>(length) - static_cast<long>(record.held);
    // Shrinking cuts from the tail: 256 to 128 drops the 128 bytes before the end. With no change
    // in length no bytes move, but the size field is still written, as it may have claimed more
    // than the image held.
    if (change != 0 && !Resize(image, end - (change < 0 ? -change : 0), change)) return;
    if (change > 0) std::memset(data + end, kFormatFill, static_cast<size_t>(change));
    PutLe16(data + record.at + d88music::kSectorDataSizeOffset, static_cast<uint16_t>(length));
  }

  // One record more (a copy after it) or one fewer; the track's count fields follow when true.
  void CopyOrDropRecord(size_t image, size_t count, size_t index) {
    const Record record = records[index];
    const size_t bytes = kRecordHeader + record.held;
    // At kMaxRecords a copy is ruled out and the draw becomes a drop. A track's only record is
    // kept.
    const bool drop = Pick(2) == 0 || count >= kMaxRecords;
    if (drop && count == 1) return;
    if (drop) {
      if (!Resize(image, record.at, -static_cast<long>(bytes))) return;
    } else {
      if (!Resize(image, record.at + bytes, static_cast<long>(bytes))) return;
      std::memcpy(data + record.at + bytes, data + record.at, bytes);
    }
    const size_t now = drop ? count - 1 : count + 1;
    const size_t limit = start[image + 1];
    // Still the track's first record: a copy goes in after it, and if it was itself dropped, the
    // next one has moved into its place.
    size_t at = records[0].at;
    for (size_t i = 0; i < now && at + kRecordHeader <= limit; ++i) {
      uint8_t* h = data + at;
      // Only fields that gave the walked count are changed, 16 to 15 after a drop, so a count that
      // was already wrong stays wrong.
      if (Le16(h + d88music::kSectorCountOffset) == count)
        PutLe16(h + d88music::kSectorCountOffset, static_cast<uint16_t>(now));
      const size_t length = Le16(h + d88music::kSectorDataSizeOffset);
      at += kRecordHeader + std::min(length, limit - at - kRecordHeader);
    }
  }

  uint8_t* data;
  size_t size;
  size_t room;
  // Gives values from 1 to 2147483646, and the same seed gives the same changes again, so a run
  // can be repeated.
  std::minstd_rand random;
  size_t images = 0;
  size_t start[kMaxImages + 1] = {};
  int tracks[kTrackCount] = {};
  // Filled by Walk and good only until bytes move; callers take a copy of the record they need
  // before resizing.
  Record records[kMaxRecords];
};

}  // namespace

size_t MutateD88(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  if (size > kMaxMutatedSize) return 0;
  Mutator mutator(data, size, std::min(maxSize, kMaxMutatedSize), seed);
  if (!mutator.Parse()) return 0;
  // The seed sets both the number of changes and the generator: seed 7 makes 1 + 7 % 3 = 2
  // changes.
  const unsigned int changes = 1 + seed % 3;
  for (unsigned int i = 0; i < changes; ++i) mutator.Change();
  return mutator.Size();
}

}  // namespace d88fuzz
