// libFuzzer target: arbitrary bytes as a D88 file, mutated mostly with the format kept, driven
// through everything the tool does with one: the tool's own run over the file (open and scan,
// every image selected, recognised and cut into memory or listed), then sector reads at
// addresses taken from the input; and the index of sector headers on its own, over positions
// taken from the input. The file is read from memory and the cut files go to memory, so the
// target touches no file system and leaves libFuzzer's own files where they are.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "d88/d88_format.h"
#include "d88/d88_reader.h"
#include "d88/sector_index.h"
#include "d88_mutator.h"
#include "extract/game_disk.h"
#include "extract/output_file.h"
#include "fuzz_support.h"
#include "run/disk_run.h"

namespace {

using d88music::D88Reader;

// Sector addresses from the last bytes of the input: every combination the mutator can reach,
// negative and out-of-range values included.
struct Address {
  int32_t track, c, h, r, n, length;
  bool list;  // the listing instead of the cut: they make the same reads
  bool raw;   // the input, zero-filled to the size, read as a raw 2D image too
  // With the raw image, the index's whole table walked too: a walk costs more than the rest of
  // a run, so one input in four of those asks for it.
  bool walkSlots;
};

// A field taken as signed, so the addresses reach below zero too.
int16_t Signed16(const uint8_t* p) { return static_cast<int16_t>(d88music::ReadLe16(p)); }

Address AddressFrom(const uint8_t* data, size_t size) {
  Address address{3, 1, 1, 15, 1, 256, false, false, false};
  if (size < 12) return address;
  const uint8_t* p = data + size - 12;
  address.track = Signed16(p);
  address.c = Signed16(p + 2);
  address.h = Signed16(p + 4);
  address.r = Signed16(p + 6);
  address.n = static_cast<int8_t>(p[8]);
  address.list = (p[9] & 1) != 0;
  address.raw = (p[9] & 2) != 0;
  address.walkSlots = (p[9] & 0x0C) == 0x0C;
  address.length = Signed16(p + 10);
  return address;
}

unsigned char readBuffer[0x8000];

void TrySectorOperations(D88Reader& reader, const Address& a) {
  const d88music::SectorAddress at{a.track, a.c, a.h, a.r, a.n};
  reader.ReadSector(at, readBuffer, a.length);
  static d88music::SectorRun run;
  reader.ReadRun(at, d88music::kGameDisk.sectors, readBuffer, a.length, run);
}

using d88fuzz::Check;

// The index of sector headers on its own, keyed by positions taken from the input: every record
// kept is found again, and after a clear none is, whatever positions collide.
void TryIndex(const uint8_t* data, size_t size, bool walkSlots) {
  static d88music::SectorIndex index;
  index.Clear();
  int32_t kept = 0;
  for (size_t at = 0; at + 8 <= size && at < 8 * 512; at += 8) {
    int64_t position = 0;
    std::memcpy(&position, data + at, sizeof position);
    if (index.Find(position) != d88music::SectorIndex::kNone) continue;
    d88music::SectorIndex::Record record{};
    record.position = position;
    const int32_t node = index.Add(record);
    Check(node == kept && index.Find(position) == node);
    ++kept;
  }
  Check(index.Room() == d88music::SectorIndex::kCapacity - kept);
  Check(!walkSlots || index.CountOccupiedSlots() == kept);
  index.Clear();
  // Every key found before is gone: a walk of the whole table again would cost most of the run.
  for (size_t at = 0; at + 8 <= size && at < 8 * 512; at += 8) {
    int64_t position = 0;
    std::memcpy(&position, data + at, sizeof position);
    Check(index.Find(position) == d88music::SectorIndex::kNone);
  }
  Check(index.Room() == d88music::SectorIndex::kCapacity && !index.IsFull());
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Three times in four the format-keeping mutator (d88_mutator.h) on files small enough for it,
// libFuzzer's own otherwise and for input that does not parse as a D88 file: a large file stays
// with libFuzzer's cheap changes, and each run stays fast.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  if (seed % 4 != 0 && size <= d88fuzz::kMaxMutatedSize) {
    const size_t mutated = d88fuzz::MutateD88(data, size, maxSize, seed / 4);
    Check(mutated <= d88fuzz::kMaxMutatedSize && mutated <= maxSize);
    if (mutated != 0) return mutated;
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static D88Reader reader;
  const Address address = AddressFrom(data, size);
  // The tool's own run over the file's images: the cut into memory, or the listing.
  static d88music::MemorySink memory;
  d88music::RunSettings settings;
  settings.extraction.output = &memory;
  settings.extraction.action = address.list ? d88music::Action::kList : d88music::Action::kCut;
  d88music::DiskInput input;
  input.path = "fuzz";
  input.bytes = data;
  input.length = static_cast<int64_t>(size);
  d88music::RunObserver quiet;
  if (address.raw) {
    // A raw image is told by its size alone: the input is its first sectors.
    static unsigned char raw[d88music::kRaw2DSize];
    const size_t taken = size < sizeof raw ? size : sizeof raw;
    std::memcpy(raw, data, taken);
    std::memset(raw + taken, 0, sizeof raw - taken);
    d88music::DiskInput rawInput;
    rawInput.path = "fuzz.2d";
    rawInput.bytes = raw;
    rawInput.length = d88music::kRaw2DSize;
    (void)d88music::RunDisks(reader, &rawInput, 1, settings, quiet);
    if (reader.OpenMemory(raw, d88music::kRaw2DSize)) TrySectorOperations(reader, address);
  }
  const d88music::RunTotals totals = d88music::RunDisks(reader, &input, 1, settings, quiet);
  if (address.raw) TryIndex(data, size, address.walkSlots);
  if (totals.notRead > 0) return 0;
  // The run closes the disk at its end: open again for the reader's own operations.
  if (!reader.OpenMemory(data, static_cast<int64_t>(size))) return 0;
  // Every sector operation at the address the input gives, on each image.
  for (int32_t i = 0; i < reader.GetImageCount(); ++i) {
    reader.SelectImage(i);
    TrySectorOperations(reader, address);
  }
  // Selections that must fail, then reads on the cleared selection.
  reader.SelectImage(-1);
  reader.SelectImage(reader.GetImageCount());
  TrySectorOperations(reader, address);
  // No file has a negative length.
  Check(!reader.OpenMemory(data, -1));
  // Closed before libFuzzer frees the input.
  reader.Close();
  return 0;
}
