// The index of sector headers by file position: a fixed table with open addressing, hashed
// with a key drawn afresh each time it is cleared.
#include "d88/sector_index.h"

#include <cstring>

#include "platform/platform.h"

namespace d88music {

void SectorIndex::Clear() {
  // A few records (one plain disk holds some hundreds) are unmarked one by one under the key
  // they were placed with; wiping all 256 KiB of slots would cost more than the walks did.
  if (used < static_cast<int32_t>(kSlots / 64)) {
    for (int32_t node = 0; node < used; ++node) {
      size_t slot = SlotOf(records[node].position);
      while (slots[slot] != node + 1) slot = (slot + 1) % kSlots;
      slots[slot] = 0;
    }
  } else {
    std::memset(slots, 0, sizeof slots);
  }
  used = 0;
  // Multiply-shift with a random odd multiplier: positions that collide under one key are
  // spread under the next, so a crafted file cannot make every probe walk the whole table.
  key = platform::RandomBits() | 1U;
}

int32_t SectorIndex::CountOccupiedSlots() const {
  int32_t occupied = 0;
  for (const int32_t entry : slots) occupied += entry != 0 ? 1 : 0;
  return occupied;
}

size_t SectorIndex::SlotOf(int64_t position) const {
  return static_cast<size_t>((static_cast<uint64_t>(position) * key) >> (64 - kSlotBits));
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
  slots[slot] = static_cast<uint16_t>(node + 1);
  return node;
}

}  // namespace d88music
