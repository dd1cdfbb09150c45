// The index of sector headers by file position: a fixed table with open addressing.
#include "d88/sector_index.h"

#include <cstring>

namespace d88music {

void SectorIndex::Clear() {
  if (used == 0) return;
  std::memset(slots, 0, sizeof slots);
  used = 0;
}

// Fibonacci hashing: headers 16 bytes apart, or a sector's length apart, spread evenly.
size_t SectorIndex::SlotOf(int64_t position) {
  constexpr int kSlotBits = 15;
  static_assert(kSlots == size_t{1} << kSlotBits, "the slot count is a power of two");
  return static_cast<size_t>((static_cast<uint64_t>(position) * 0x9E3779B97F4A7C15ULL) >>
                             (64 - kSlotBits));
}

int32_t SectorIndex::Find(int64_t position) const {
  for (size_t slot = SlotOf(position);; slot = (slot + 1) % kSlots) {
    const int32_t entry = slots[slot];
    if (entry == 0) return kNone;
    if (records[entry - 1].position == position) return entry - 1;
  }
}

int32_t SectorIndex::Add(const Record& record) {
  if (IsFull()) return kNone;
  size_t slot = SlotOf(record.position);
  while (slots[slot] != 0) slot = (slot + 1) % kSlots;
  const int32_t node = used++;
  records[node] = record;
  records[node].next = kNone;
  slots[slot] = node + 1;
  return node;
}

}  // namespace d88music
