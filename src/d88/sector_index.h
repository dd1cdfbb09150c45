// The sector headers a run has read, kept by their place in the file. A track is a chain of
// sector records, each header leading to the next; walks of other tracks, or of other images,
// that reach a header already read follow the same chain from there, so each header is read
// from the file once however many walks pass it. The index holds a fixed number of headers: a
// file cannot buy memory, and walks beyond the budget read the file as they go.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88music {

class SectorIndex {
 public:
  // One sector header as the walks use it.
  struct Record {
    int64_t position = 0;  // of the 16-byte header in the file
    unsigned char id[4] = {};
    uint16_t count = 0;  // sectors in the track, as this header says
    uint16_t size = 0;   // data bytes after the header
    int32_t next = -1;   // node of the header that follows, kNone until known
    bool whole = false;  // false: the file ends before the 16 bytes
  };

  static constexpr int32_t kNone = -1;
  static constexpr int32_t kCapacity = 16384;

  // Forgets every header.
  void Clear();
  bool IsFull() const { return used == kCapacity; }

  // The node of the header at `position`, kNone when it is not kept.
  int32_t Find(int64_t position) const;
  // Keeps `record`; gives its node, or kNone when the index is full.
  int32_t Add(const Record& record);

  Record& At(int32_t node) { return records[node]; }
  const Record& At(int32_t node) const { return records[node]; }

 private:
  // Open addressing at most half full, so a probe always meets an empty slot.
  static constexpr size_t kSlots = size_t{2} * kCapacity;
  static size_t SlotOf(int64_t position);

  Record records[kCapacity];
  int32_t slots[kSlots] = {};  // node + 1; 0 marks an empty slot
  int32_t used = 0;
};

}  // namespace d88music
