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
  // One sector header as the walks use it. No member has an initializer of its own: the table
  // of them is static storage's zeros until a record is added (`Record{}` where one is made),
  // so that no start-up code writes all its pages.
  struct Record {
    int64_t position;  // of the 16-byte header in the file
    unsigned char id[4];
    uint16_t count;   // sectors in the track, as this header says
    uint16_t size;    // data bytes after the header
    int32_t next;     // node of the header that follows, kNone until known (Add sets it)
    uint8_t deleted;  // the deleted-data mark
    uint8_t status;   // the controller's status when the disk was dumped
    bool whole;       // false: the file ends before the 16 bytes
  };

  static constexpr int32_t kNone = -1;
  // Forty walks of the longest a walk may be (1,024 headers).
  static constexpr int32_t kCapacity = 40960;

  // Forgets every header, and draws a new key for the hash, so that no file can choose
  // positions that all fall on one slot.
  void Clear();
  int32_t Room() const { return kCapacity - used; }
  bool IsFull() const { return used == kCapacity; }

  // The node of the header at `position`, kNone when it is not kept.
  int32_t Find(int64_t position) const;
  // Keeps `record`; gives its node, or kNone when the index is full.
  int32_t Add(const Record& record);

  // The slots that point at a record: as many as the records kept, for the tests to check that
  // a clear leaves none behind.
  int32_t CountOccupiedSlots() const;

  Record& At(int32_t node) { return records[node]; }
  const Record& At(int32_t node) const { return records[node]; }

 private:
  // Open addressing at most five eighths full, so a probe always meets an empty slot soon.
  static constexpr int kSlotBits = 16;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  static_assert(kSlots * 5 >= size_t{8} * kCapacity, "the slots keep the table 5/8 full");
  static_assert(kCapacity < 0xFFFF, "a slot holds any node + 1");
  size_t SlotOf(int64_t position) const;

  Record records[kCapacity];
  // node + 1; 0 marks an empty slot. Two bytes a slot: a disk's few hundred headers fall on
  // every page of the table, so its size is what a run keeps resident.
  uint16_t slots[kSlots] = {};
  int32_t used = 0;
  uint64_t key = 0x9E3779B97F4A7C15ULL;  // odd: a multiplier for multiply-shift hashing
};

}  // namespace d88music
