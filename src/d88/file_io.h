// The image file as the reader sees it: reads at absolute 64-bit offsets, served from the file
// held whole in memory when it is no larger than a disk may be, else from a stretch of it held
// (an image) and from blocks of it, so walking a track costs no system call per sector, in
// whatever order its records or the tracks stand. Input that cannot be read at any offset (a
// pipe, standard input) is first copied to an anonymous temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "failure/failure.h"
#include "platform/platform.h"

namespace d88music {

// True for the disk argument "-": standard input, which the image file reads for a null path.
inline bool IsStandardInput(const char* disk) { return disk[0] == '-' && disk[1] == '\0'; }

// No file may make the tool read more than kReadBudgetTimes its own bytes, and
// kReadBudgetExtra more. Four, because a disk a D88 writer made reads its blocks about once
// whatever the order of its records within their tracks and of its tracks in the file: a cut
// takes less than twice the file, a listing with its CRC-32 of each image less than three
// times. Only records placed to need a block each, far from one another, cost more (fifty
// times and up): no writer places them so, and such a disk is given up at the bound. The
// extra 64 MiB, read in a fraction of a second, spares a small file whose few blocks are read
// again after they were pushed out: a bound of four times a few kilobytes would give it up.
inline constexpr int64_t kReadBudgetTimes = 4;
inline constexpr int64_t kReadBudgetExtra = int64_t{64} << 20;

class ImageFile {
 public:
  ImageFile() = default;
  ~ImageFile() { Close(); }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // Opens a file for binary reading; a null path reads standard input. The path is UTF-8 on
  // Windows (so a name in any script opens, whatever the ANSI code page) and the system's own
  // bytes elsewhere. A stream is copied up to `copyLimit` bytes; what follows is not read.
  // False, with the failure and the system's reason kept, when it cannot be opened or is a
  // folder, or when a stream cannot be copied.
  bool Open(const char* path, int64_t copyLimit = INT64_MAX);
  // Reads `opened`, a stream the caller opened for binary reading, as Open does the stream it
  // opens; it is closed with the file, or at once when it cannot be read.
  bool OpenStream(std::FILE* opened, int64_t copyLimit = INT64_MAX);
  // Reads `copy`, an anonymous file of the caller's (a member taken out of an archive), from its
  // start as the copy of a stream is read; it is closed with the file. `identity` is the file the
  // bytes came from, the archive. False, with the reason, when its extent cannot be had.
  bool OpenCopy(std::FILE* copy, const platform::FileIdentity& from);
  // Hands the open stream to the caller, standing where the file's bytes start, and closes the
  // file without it: `owned` says whether the caller must close it (not standard input). Null
  // when no stream is open.
  std::FILE* TakeStream(bool& owned);
  // Serves `length` bytes in memory as the file's contents (they must outlive the opening);
  // false for a negative length.
  bool OpenMemory(const unsigned char* bytes, int64_t length);
  // For tests: a read of memory that takes the byte at `offset` fails, as on a bad spot of a
  // failing medium; it holds for the files opened after, until set again (INT64_MAX: never).
  void FailReadsFrom(int64_t offset) { failFrom = offset; }
  void Close();
  bool IsOpen() const { return stream != nullptr || memory != nullptr || heldOnly; }

  // Why the file could not be opened, or why a read failed after it was.
  const Failure& GetFailure() const { return failure; }
  // True once a read has failed, or would have passed the read budget: every read after it
  // gives nothing.
  bool HasReadFailed() const {
    return failure.kind == FailureKind::kCannotRead || failure.kind == FailureKind::kTooCostly;
  }
  // The file that was opened, so that no output can ever replace it.
  const platform::FileIdentity& GetIdentity() const { return identity; }
  // The bytes the file holds from where it was opened on (standard input is read from where it
  // stands); for a copied stream, the bytes copied.
  int64_t GetSize() const { return size; }
  // True when a copied stream went on past its limit.
  bool IsTruncated() const { return truncated; }

  // The most bytes held in one stretch: a file up to this size is read whole, its first block as
  // it is opened and the rest in one system read when a read first passes that block; a larger one
  // is held an image (or, walked in order, a stretch) at a time. Room for the largest disk a D88
  // writer makes (a 2HD disk of 80 tracks of 18 sectors of 512 bytes, 1.5 MB); memory is taken as
  // the bytes come, so a run of 2D disks uses 350 KB.
  static constexpr int64_t kHeldBytes = int64_t{3} << 19;

  // Copies up to `count` bytes from `offset` on; gives the number that exist there (fewer at the
  // end of the file, 0 for a negative offset or count), or that arrived before a read failed.
  int32_t ReadAt(int64_t offset, unsigned char* buffer, int32_t count);
  // Points `bytes` at up to `count` of the file's bytes from `offset` on, held in memory until
  // the next read, and gives how many: for a walk through the file in order (its hashes), which
  // moves the stretch held on rather than reading the file again. 0 where ReadAt would give 0.
  int32_t View(int64_t offset, int32_t count, const unsigned char*& bytes);
  // The `length` bytes from `offset` on where they stand in the stretch held, until the next
  // read; null when they are not all there.
  const unsigned char* HeldAt(int64_t offset, int64_t length) const {
    const bool there = !HasReadFailed() && offset >= heldStart && length >= 0 &&
                       offset + length <= heldStart + heldLength;
    return there ? held + (offset - heldStart) : nullptr;
  }
  // Holds the `length` bytes from `offset` on in memory, when they fit the stretch, in one
  // system read of those not held already: the image about to be read.
  void Hold(int64_t offset, int64_t length);

  // System reads made since the file was opened (copies out of memory for a memory file), and
  // the bytes they asked for: the work a run costs.
  int64_t GetFillCount() const { return fillCount; }
  int64_t GetFillBytes() const { return fillBytes; }

 private:
  // A block of the file held in memory: block `number` covers the file's bytes from
  // number * kBlockSize on, `length` of them (fewer only at the end of the file).
  struct Block {
    int64_t number = -1;  // -1: the slot holds nothing
    int32_t length = 0;
    uint64_t lastUse = 0;
  };

  bool Fail(FailureKind why, Doing doing, std::FILE* opened);
  bool Adopt(std::FILE* opened, bool owned, int64_t copyLimit);
  bool ReadSequential(std::FILE* input, int64_t limit);
  bool CopyToAnonymousFile(std::FILE* input, int64_t limit);
  void CopyHeld();
  void ReadFailed(int errorNumber);
  void ForgetBlocks();
  // Reads the `count` bytes from `at` on to the end of the stretch held, in one system read; a
  // bad spot ends the stretch at the block before it, which the blocks then meet as a read of
  // their own does. False when the read would pass the budget.
  bool ExtendHeld(int64_t at, int64_t count);
  void TakeHeldMemory();
  void HoldFirstBlock();
  // Holds the `length` bytes from `offset` on (no more than kHeldBytes), keeping those held
  // already at their front.
  void HoldStretch(int64_t offset, int64_t length);
  // Up to `count` bytes from `at` on, from the stretch held or from a block: `bytes` points at
  // them. 0 when a read failed or the file ends there.
  int32_t Piece(int64_t at, int64_t count, const unsigned char*& bytes);
  // Reads `count` bytes from `start` on into `into`, moving the stream only when it does not
  // stand there already; gives the bytes that arrived, `failed` when the read failed before the
  // end of them (the stream's error says why).
  int64_t ReadStream(int64_t start, unsigned char* into, int64_t count, bool& failed);
  // Charges a read of `bytes` to the budget; false once it would pass.
  bool ChargeBytes(int64_t bytes);
  // The slot that holds block `number`, or -1.
  int32_t SlotOf(int64_t number);
  // Loads block `number` and, when it pays, the ones after it (`spanned` of them are asked for
  // by the read under way); gives its slot, or -1 when the read failed or passed the budget.
  int32_t Load(int64_t number, int64_t spanned);
  // The blocks to load from `number` on: `spanned`, or more for a walk through the file, and
  // never a block that is already held or lies past the end of the file.
  int32_t RunLength(int64_t number, int64_t spanned) const;
  // The first of `count` neighbouring slots whose most recent use is the oldest.
  int32_t OldestSlots(int32_t count) const;
  // Charges a read of `count` blocks from `number` on to the budget; false once it would pass.
  bool Charge(int64_t number, int32_t count);
  // Reads `count` blocks from `number` on into the slots from `slot` on, in one system read;
  // false, with the reason in `errorNumber` (0: the stream's), when the read failed.
  bool ReadBlocks(int64_t number, int32_t count, int32_t slot, int& errorNumber);

  std::FILE* stream = nullptr;
  bool ownsStream = false;                // standard input is left open
  const unsigned char* memory = nullptr;  // the contents, when they are held in memory
  Failure failure;
  platform::FileIdentity identity;
  int64_t size = 0;
  int64_t base = 0;  // where offset 0 lies in the stream
  bool truncated = false;
  int64_t failFrom = INT64_MAX;
  int64_t fillCount = 0;
  int64_t fillBytes = 0;
  int64_t streamAt = -1;  // where the stream stands, from its start; -1: not known

  // The stretch of the file held: `heldLength` bytes from `heldStart` on, at `held`, a page
  // boundary within `heldMemory`. Taken at the first file that needs it and kept for the run,
  // so no file allocates.
  static constexpr size_t kPageSize = 4096;
  std::unique_ptr<unsigned char[]> heldMemory;
  unsigned char* held = nullptr;
  int64_t heldStart = 0;
  int64_t heldLength = 0;
  bool wholeTried = false;  // the file fits, and a read has passed its first block
  bool heldOnly = false;    // a pipe held whole: no stream behind it

  // Blocks aligned to 4 KiB: a track of 16 sectors of 256 bytes (4352 bytes) lies on two or
  // three of them, so a track walked in any order reads each once, and the 16 blocks hold the
  // tracks a file of the game disk runs over. A walk on through the file loads runs of 1, 2,
  // 4, ... 16 blocks in one system read each.
  static constexpr int32_t kBlockSize = 4096;
  static constexpr int32_t kBlockCount = 16;
  static constexpr size_t kCacheSize = size_t{kBlockSize} * kBlockCount;
  unsigned char cache[kCacheSize];  // slot i holds its block at i * kBlockSize
  Block blocks[kBlockCount];
  uint64_t useClock = 0;
  int32_t lastSlot = 0;     // the slot the last read was served from: looked at first
  int64_t nextInWalk = -1;  // the block right after the last load
  int32_t lastRun = 0;      // the blocks the last load brought in
};

}  // namespace d88music
