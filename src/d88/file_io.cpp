// Reads of the image file through the stretch of it and the blocks held in memory, and the copy
// of unseekable input to a temporary file.
#include "d88/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace d88music {

bool ImageFile::Open(const char* path, int64_t copyLimit) {
  Close();
  failure = Failure{};
  platform::ClearStreamError();
  std::FILE* opened =
      path != nullptr ? platform::OpenForReading(path, failure.error) : platform::StandardInput();
  if (opened == nullptr) return Fail(FailureKind::kCannotOpen, Doing::kOpening, nullptr);
  return Adopt(opened, path != nullptr, copyLimit);
}

bool ImageFile::OpenStream(std::FILE* opened, int64_t copyLimit) {
  Close();
  failure = Failure{};
  platform::ClearStreamError();
  return Adopt(opened, true, copyLimit);
}

// The stream just opened becomes the file's, or is closed (when `owned`) on failure.
bool ImageFile::Adopt(std::FILE* opened, bool owned, int64_t copyLimit) {
  ownsStream = owned;
  // The blocks are the only buffer; the stream reads straight into them.
  (void)std::setvbuf(opened, nullptr, _IONBF, 0);

  // The identity is the opened file's, also when its bytes are read from a copy.
  platform::StreamFacts facts;
  const bool extentKnown = platform::ExamineStream(opened, facts);
  identity = facts.identity;
  switch (facts.kind) {
    case platform::StreamKind::kDirectory:
      platform::DescribeErrno(EISDIR, failure.error);
      return Fail(FailureKind::kCannotOpen, Doing::kOpening, opened);
    case platform::StreamKind::kSequential:
      if (!ReadSequential(opened, copyLimit)) return Fail(failure.kind, Doing::kCopying, opened);
      if (ownsStream) (void)std::fclose(opened);
      ownsStream = stream != nullptr;
      return true;
    case platform::StreamKind::kSeekable:
      break;
  }
  // Standard input is read from where it stands, as a pipe of the same bytes would be.
  if (!extentKnown) {
    platform::DescribeStreamError(failure.error);
    return Fail(FailureKind::kCannotOpen, Doing::kOpening, opened);
  }
  base = facts.start;
  size = facts.end > base ? facts.end - base : 0;
  stream = opened;
  streamAt = 0;
  HoldFirstBlock();
  return true;
}

bool ImageFile::OpenCopy(std::FILE* copy, const platform::FileIdentity& from) {
  Close();
  failure = Failure{};
  ownsStream = true;
  // The copy was written through its stream's buffer: it keeps it (a buffer can only be set
  // before the first write).
  platform::ClearStreamError();
  int64_t end = 0;
  if (!platform::SeekTo(copy, 0) || !platform::ExtentOfStream(copy, base, end)) {
    platform::DescribeStreamError(failure.error);
    return Fail(FailureKind::kCannotBuffer, Doing::kOpening, copy);
  }
  identity = from;
  size = end > base ? end - base : 0;
  stream = copy;
  streamAt = 0;
  HoldFirstBlock();
  return true;
}

std::FILE* ImageFile::TakeStream(bool& owned) {
  if (heldOnly) CopyHeld();
  std::FILE* taken = stream;
  owned = ownsStream;
  if (taken != nullptr && !platform::SeekTo(taken, base)) {
    if (ownsStream) (void)std::fclose(taken);
    taken = nullptr;
  }
  stream = nullptr;
  ownsStream = false;
  Close();
  return taken;
}

bool ImageFile::OpenMemory(const unsigned char* bytes, int64_t length) {
  Close();
  failure = Failure{};
  if (length < 0) {
    platform::DescribeErrno(EINVAL, failure.error);
    return Fail(FailureKind::kCannotOpen, Doing::kOpening, nullptr);
  }
  // Any non-null pointer marks the file open, also for no bytes at all.
  static const unsigned char kNothing = 0;
  memory = bytes != nullptr ? bytes : &kNothing;
  size = bytes != nullptr ? length : 0;
  HoldFirstBlock();
  return true;
}

bool ImageFile::Fail(FailureKind why, Doing doing, std::FILE* opened) {
  if (opened != nullptr && ownsStream) (void)std::fclose(opened);
  ownsStream = false;
  failure.kind = why;
  failure.doing = doing;
  return false;
}

// A pipe can be read only once, from its start, as its bytes come; the reader needs to go back
// and forth. A pipe that ends within the stretch is held whole, and read from memory as a file
// that fits would be. One that goes on is copied to an anonymous file, what is held first.
bool ImageFile::ReadSequential(std::FILE* input, int64_t limit) {
  if (held == nullptr) TakeHeldMemory();
  const int64_t first = std::min(limit, kHeldBytes);
  platform::ClearStreamError();
  const size_t got = std::fread(held, 1, static_cast<size_t>(first), input);
  if (std::ferror(input) != 0) {
    platform::DescribeStreamError(failure.error);
    failure.kind = FailureKind::kCannotRead;
    return false;
  }
  ++fillCount;
  fillBytes += static_cast<int64_t>(got);
  heldStart = 0;
  heldLength = static_cast<int64_t>(got);
  size = heldLength;
  const bool ended = heldLength < first;
  if (!ended && heldLength < limit) return CopyToAnonymousFile(input, limit);
  // One byte more tells whether the input goes on past the limit.
  if (!ended) truncated = std::fread(cache, 1, 1, input) == 1;
  heldOnly = true;
  wholeTried = true;
  return true;
}

// An archive in a pipe held whole is walked from a file: the bytes held go to an anonymous one.
void ImageFile::CopyHeld() {
  std::FILE* copy = platform::CreateAnonymousFile(failure.error);
  if (copy == nullptr) return;
  const size_t length = static_cast<size_t>(heldLength);
  platform::ClearStreamError();
  if (std::fwrite(held, 1, length, copy) != length || std::fflush(copy) != 0) {
    (void)std::fclose(copy);
    return;
  }
  stream = copy;
  ownsStream = true;
  base = 0;
  heldOnly = false;
}

// The blocks' memory serves as the copy's buffer after what is held, so memory stays the same
// whatever the input's size. The copy ends at `limit`, past which no read can ever reach:
// endless input (a device of zeros, `yes`) cannot fill the temporary folder.
bool ImageFile::CopyToAnonymousFile(std::FILE* input, int64_t limit) {
  // Only what the copy took counts: one that cannot be made took nothing.
  size = 0;
  std::FILE* copy = platform::CreateAnonymousFile(failure.error);
  if (copy == nullptr) {
    failure.kind = FailureKind::kCannotBuffer;
    return false;
  }
  // A copy that runs out of room says how far it got.
  const size_t first = static_cast<size_t>(heldLength);
  size = static_cast<int64_t>(std::fwrite(held, 1, first, copy));
  bool copied = size == heldLength;
  while (copied && size < limit) {
    const int64_t left = limit - size;
    const size_t wanted =
        left < static_cast<int64_t>(kCacheSize) ? static_cast<size_t>(left) : kCacheSize;
    platform::ClearStreamError();
    const size_t got = std::fread(cache, 1, wanted, input);
    if (std::ferror(input) != 0) {
      // The input failed: that is no end of it, and no copy's fault.
      platform::DescribeStreamError(failure.error);
      failure.kind = FailureKind::kCannotRead;
      (void)std::fclose(copy);
      return false;
    }
    // Only what the copy took counts: a copy that runs out of room says how far it got.
    const size_t put = got == 0 ? 0 : std::fwrite(cache, 1, got, copy);
    copied = put == got;
    size += static_cast<int64_t>(put);
    if (got < wanted) break;  // the end of the input
  }
  // One byte more tells whether the input goes on past the limit.
  if (copied && size >= limit) truncated = std::fread(cache, 1, 1, input) == 1;
  // Every byte must be in the copy before it is read back.
  if (copied) {
    platform::ClearStreamError();
    copied = std::fflush(copy) == 0 && std::ferror(copy) == 0;
  }
  if (!copied) {
    platform::DescribeStreamError(failure.error);
    failure.kind = FailureKind::kCannotBuffer;
    (void)std::fclose(copy);
    return false;
  }
  stream = copy;
  return true;
}

void ImageFile::Close() {
  // Closing a stream that was only read cannot lose data.
  if (stream != nullptr && ownsStream) (void)std::fclose(stream);
  stream = nullptr;
  ownsStream = false;
  memory = nullptr;
  identity = platform::FileIdentity{};
  size = 0;
  base = 0;
  truncated = false;
  ForgetBlocks();
  fillCount = 0;
  fillBytes = 0;
  streamAt = -1;
  heldStart = 0;
  heldLength = 0;
  wholeTried = false;
  heldOnly = false;
}

// A failed read is not the end of the file: what the file holds past it is unknown, so nothing
// more is read, and the failure stays for the caller to see.
void ImageFile::ReadFailed(int errorNumber) {
  failure = FailureOf(FailureKind::kCannotRead, Doing::kReading);
  if (errorNumber != 0) {
    platform::DescribeErrno(errorNumber, failure.error);
  } else {
    platform::DescribeStreamError(failure.error);
  }
}

void ImageFile::ForgetBlocks() {
  for (Block& block : blocks) block = Block{};
  useClock = 0;
  lastSlot = 0;
  nextInWalk = -1;
  lastRun = 0;
}

int32_t ImageFile::SlotOf(int64_t number) {
  int32_t slot = blocks[lastSlot].number == number ? lastSlot : -1;
  for (int32_t i = 0; i < kBlockCount && slot < 0; ++i) {
    if (blocks[i].number == number) slot = i;
  }
  if (slot < 0) return -1;
  lastSlot = slot;
  blocks[slot].lastUse = ++useClock;
  return slot;
}

int32_t ImageFile::Load(int64_t number, int64_t spanned) {
  const int32_t count = RunLength(number, spanned);
  const int32_t slot = OldestSlots(count);
  if (!Charge(number, count)) return -1;
  int errorNumber = 0;
  bool read = ReadBlocks(number, count, slot, errorNumber);
  // A bad spot in the blocks read ahead is no fault of the bytes asked for: only a read of
  // those may give the file up.
  const int32_t asked = static_cast<int32_t>(std::min<int64_t>(spanned, count));
  if (!read && asked < count && Charge(number, asked)) {
    read = ReadBlocks(number, asked, slot, errorNumber);
  }
  if (!read) {
    if (!HasReadFailed()) ReadFailed(errorNumber);
    return -1;
  }
  lastSlot = slot;
  return slot;
}

// A load that starts where the last one ended is a walk through the file (a track after
// track, an image's CRC-32): it doubles, so a long walk costs one system read per 16 blocks
// while a lone header far from the last costs one block.
int32_t ImageFile::RunLength(int64_t number, int64_t spanned) const {
  int64_t count = number == nextInWalk ? std::min<int64_t>(2 * int64_t{lastRun}, kBlockCount) : 1;
  count = std::min<int64_t>(std::max(count, spanned), kBlockCount);
  const int64_t inFile = (size - number * kBlockSize + kBlockSize - 1) / kBlockSize;
  count = std::max<int64_t>(1, std::min(count, inFile));
  // A block already held is never read twice: the run stops before it.
  for (int64_t i = 1; i < count; ++i) {
    for (const Block& block : blocks) {
      if (block.number == number + i) return static_cast<int32_t>(i);
    }
  }
  return static_cast<int32_t>(count);
}

int32_t ImageFile::OldestSlots(int32_t count) const {
  int32_t best = 0;
  uint64_t bestUse = UINT64_MAX;
  for (int32_t first = 0; first + count <= kBlockCount; ++first) {
    uint64_t newest = 0;
    for (int32_t i = first; i < first + count; ++i) newest = std::max(newest, blocks[i].lastUse);
    if (newest < bestUse) {
      bestUse = newest;
      best = first;
    }
  }
  return best;
}

bool ImageFile::Charge(int64_t number, int32_t count) {
  const int64_t start = number * kBlockSize;
  return ChargeBytes(std::min<int64_t>(int64_t{count} * kBlockSize, size - start));
}

bool ImageFile::ChargeBytes(int64_t bytes) {
  // Counted for memory too, so the fuzz target meets the same bound.
  if (fillBytes + bytes > kReadBudgetTimes * size + kReadBudgetExtra) {
    failure = FailureOf(FailureKind::kTooCostly, Doing::kReading);
    return false;
  }
  ++fillCount;
  fillBytes += bytes;
  return true;
}

bool ImageFile::ReadBlocks(int64_t number, int32_t count, int32_t slot, int& errorNumber) {
  const int64_t start = number * kBlockSize;
  const int64_t wanted = std::min<int64_t>(int64_t{count} * kBlockSize, size - start);
  unsigned char* into = cache + static_cast<size_t>(slot) * kBlockSize;
  // The slots are overwritten from here on: until the read is done they hold nothing.
  for (int32_t i = slot; i < slot + count; ++i) blocks[i] = Block{};
  int64_t got = 0;
  if (memory != nullptr) {
    if (start <= failFrom && failFrom < start + wanted) {
      errorNumber = EIO;
      return false;
    }
    std::memcpy(into, memory + start, static_cast<size_t>(wanted));
    got = wanted;
  } else {
    bool failed = false;
    got = ReadStream(start, into, wanted, failed);
    if (failed) return false;
  }
  // A file that shrank since it was opened ends early: its blocks past the end hold nothing.
  for (int32_t i = 0; i < count; ++i) {
    const int64_t inBlock = std::min<int64_t>(got - int64_t{i} * kBlockSize, kBlockSize);
    blocks[slot + i] =
        Block{number + i, static_cast<int32_t>(std::max<int64_t>(inBlock, 0)), ++useClock};
  }
  nextInWalk = number + count;
  lastRun = count;
  return true;
}

int64_t ImageFile::ReadStream(int64_t start, unsigned char* into, int64_t count, bool& failed) {
  platform::ClearStreamError();
  failed = false;
  // A walk on through the file finds the stream where the last read left it: no seek.
  if (streamAt != start) {
    streamAt = -1;
    if (!platform::SeekTo(stream, base + start)) {
      failed = true;
      return 0;
    }
  }
  const size_t got = std::fread(into, 1, static_cast<size_t>(count), stream);
  failed = std::ferror(stream) != 0;
  std::clearerr(stream);
  streamAt = failed ? -1 : start + static_cast<int64_t>(got);
  return static_cast<int64_t>(got);
}

// Aligned to a page: the system copies the file's bytes into a page-aligned buffer several times
// faster than into one that starts a few bytes past a page, as the allocator's blocks do.
void ImageFile::TakeHeldMemory() {
  heldMemory.reset(new unsigned char[kHeldBytes + kPageSize]);
  void* start = heldMemory.get();
  size_t room = kHeldBytes + kPageSize;
  held = static_cast<unsigned char*>(std::align(kPageSize, kHeldBytes, start, room));
}

// A file that fits is held whole, but only once a read passes its first block: what it is and
// its first header are told from that block, so a file looked at only for that (an archive, a
// file of a folder that is no disk) costs no more.
void ImageFile::HoldFirstBlock() {
  if (size > 0 && size <= kHeldBytes) HoldStretch(0, std::min<int64_t>(size, kBlockSize));
}

void ImageFile::Hold(int64_t offset, int64_t length) {
  if (!IsOpen() || HasReadFailed() || offset < 0 || offset >= size || length <= 0) return;
  // A file that fits is held whole, and that is tried once: a read that failed part way leaves
  // the bytes past the bad spot to the blocks.
  if (size <= kHeldBytes) {
    if (!wholeTried) HoldStretch(0, size);
    wholeTried = true;
    return;
  }
  HoldStretch(offset, std::min(size - offset, length));
}

void ImageFile::HoldStretch(int64_t offset, int64_t length) {
  const int64_t end = offset + length;
  const int64_t heldEnd = heldStart + heldLength;
  if (length > kHeldBytes || (offset >= heldStart && end <= heldEnd)) return;
  if (held == nullptr) TakeHeldMemory();
  // Bytes held already at the front of the new stretch stay: a walk on reads only what follows.
  int64_t kept = 0;
  if (offset >= heldStart && offset < heldEnd) {
    kept = heldEnd - offset;
    std::memmove(held, held + (offset - heldStart), static_cast<size_t>(kept));
  }
  heldStart = offset;
  heldLength = kept;
  (void)ExtendHeld(offset + kept, end - offset - kept);
}

bool ImageFile::ExtendHeld(int64_t at, int64_t count) {
  if (!ChargeBytes(count)) return false;
  unsigned char* into = held + heldLength;
  int64_t got = count;
  bool failed = false;
  if (memory != nullptr) {
    failed = at <= failFrom && failFrom < at + count;
    if (failed) got = failFrom - at;
    std::memcpy(into, memory + at, static_cast<size_t>(got));
  } else {
    got = ReadStream(at, into, count, failed);
  }
  // What a failed read brought stays up to the block before the bad spot: the blocks then read
  // the rest, and a read that takes the bad spot fails there with the system's reason.
  if (failed) got = std::max<int64_t>((at + got) / kBlockSize * kBlockSize - at, 0);
  heldLength += got;
  return true;
}

int32_t ImageFile::Piece(int64_t at, int64_t count, const unsigned char*& bytes) {
  // The rest of a file that fits comes in one read, after its first block.
  if (!wholeTried && size <= kHeldBytes && at >= heldStart + heldLength) {
    Hold(at, count);
    if (HasReadFailed()) return 0;
  }
  if (at >= heldStart && at < heldStart + heldLength) {
    bytes = held + (at - heldStart);
    return static_cast<int32_t>(std::min(heldStart + heldLength - at, count));
  }
  if (heldOnly) return 0;
  const int64_t number = at / kBlockSize;
  int32_t slot = SlotOf(number);
  if (slot < 0) slot = Load(number, (at + count - 1) / kBlockSize - number + 1);
  if (slot < 0) return 0;
  const int64_t within = at - number * kBlockSize;
  // A block cut short: the file ended there when it was read.
  if (within >= blocks[slot].length) return 0;
  bytes = cache + static_cast<size_t>(slot) * kBlockSize + static_cast<size_t>(within);
  return static_cast<int32_t>(std::min(blocks[slot].length - within, count));
}

int32_t ImageFile::ReadAt(int64_t offset, unsigned char* buffer, int32_t count) {
  if (!IsOpen() || HasReadFailed() || offset < 0 || count <= 0 || offset >= size) return 0;
  const int64_t end = std::min(offset + count, size);
  int64_t at = offset;
  while (at < end) {
    const unsigned char* bytes = nullptr;
    const int32_t got = Piece(at, end - at, bytes);
    if (got <= 0) break;
    std::memcpy(buffer + (at - offset), bytes, static_cast<size_t>(got));
    at += got;
  }
  return static_cast<int32_t>(at - offset);
}

int32_t ImageFile::View(int64_t offset, int32_t count, const unsigned char*& bytes) {
  if (!IsOpen() || HasReadFailed() || offset < 0 || count <= 0 || offset >= size) return 0;
  const int64_t wanted = std::min<int64_t>(count, size - offset);
  Hold(offset, std::min(wanted, kHeldBytes));
  if (HasReadFailed()) return 0;
  return Piece(offset, wanted, bytes);
}

}  // namespace d88music
