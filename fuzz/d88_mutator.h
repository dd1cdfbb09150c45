// A mutator for D88 files that keeps the format: the input is parsed into images, tracks and
// sector records, one to three changes are made to them (counts, sizes, C/H/R/N, status and
// deleted marks, track offsets, size fields, media bytes, images and records added or dropped,
// the signature written into a sector), and the file is written back by the fixture writer with
// consistent offsets. Bytes after the last image (the target's sector address) stay as they were.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88fuzz {

// The mutated file in `data` (of `size` bytes, room for `maxSize`); gives its new size, or 0
// when the input does not parse as a D88 file or the result does not fit.
size_t MutateD88(uint8_t* data, size_t size, size_t maxSize, unsigned int seed);

}  // namespace d88fuzz
