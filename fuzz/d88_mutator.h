// A mutator for D88 files that keeps the format: the images, tracks and sector records of the
// input are found where they lie, and one to three changes are made to them in place (counts,
// sizes, C/H/R/N, status and deleted marks, track offsets, size fields, media bytes, images,
// tracks and records added or dropped, the signature written into a sector); bytes added or
// dropped move the rest of the file, and the offsets and sizes that were true stay true. Bytes
// after the last image (the target's sector address) stay as they were.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88fuzz {

// The largest file the mutator takes or makes: a few tracks of the game's layout, enough for
// every change while each run stays small.
inline constexpr size_t kMaxMutatedSize = 32 * 1024;

// The mutated file in `data` (of `size` bytes, room for `maxSize`); gives its new size, or 0
// when the input does not parse as a D88 file or is larger than kMaxMutatedSize. The result
// never exceeds kMaxMutatedSize, and nothing is allocated.
size_t MutateD88(uint8_t* data, size_t size, size_t maxSize, unsigned int seed);

}  // namespace d88fuzz
