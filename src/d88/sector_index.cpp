// The index of sector headers by file position: a fixed table with open addressing, hashed
// with a key drawn afresh each time it is cleared.
#include "d88/sector_index.h"

#include <cstring>

#include "platform/platform.h"

namespace d88music {

void SectorIndex::Clear() {
  // Multiply-shift with a random odd multiplier: positions that collide under one key are
  // spread under the next, so a crafted file cannot make every probe walk the whole table.
  key = platform::RandomBits() | 1U;
  if (used == 0) return;
  std::memset(slots, 0, sizeof slots);
  used = 0;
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
  slots[slot] = node + 1;
  return node;
}

}  // namespace d88music
