// What every archive reader tells of a member, and how reading the archive or extracting a
// member ended: results as data, for the run to word.
#pragma once

#include <cstdint>

#include "failure/failure.h"

namespace d88music::archive {

// Raw name bytes kept of a member: more than any system takes in a path. A longer name is
// shortened to it (and `nameCut` says so), keeping its extension, as its bytes are read only for
// messages and folder names.
inline constexpr int32_t kMaxRawName = 1024;
// The longest extension a shortened name keeps: its last dot and what follows it.
inline constexpr int32_t kMaxKeptExtension = 32;
// Every raw byte gives at most three UTF-8 bytes (a lone byte becomes U+FFFD), plus the end.
inline constexpr int32_t kMaxName = 3 * kMaxRawName + 1;
// The longest method name written: "method 65535" and the like.
inline constexpr int32_t kMaxMethodName = 16;

// What one archive may give, all its members together: kBoundTimes its own size, and
// kBoundExtra more. Deflate itself cannot pass 1032:1, so no zip or gzip an archiver made meets
// it; the extra holds a large disk image of zeros in a small LZH archive, whose 256-byte
// matches cost a bit or less. A member past it is refused before its copy grows past it.
inline constexpr int64_t kBoundTimes = 1032;
inline constexpr int64_t kBoundExtra = int64_t{64} << 20;

// The bound of an archive of `size` bytes.
constexpr int64_t BoundOf(int64_t size) {
  return size > (INT64_MAX - kBoundExtra) / kBoundTimes ? INT64_MAX
                                                        : size * kBoundTimes + kBoundExtra;
}

struct Member {
  char name[kMaxName] = "";  // UTF-8, terminated
  unsigned char rawName[kMaxRawName] = {};
  int32_t rawNameLength = 0;
  bool nameCut = false;
  char method[kMaxMethodName] = "";  // as the archive names it: "stored", "deflated", "-lh5-"
  int64_t packedSize = 0;
  int64_t size = -1;  // -1: the archive does not say (gzip)
  bool folder = false;
  bool encrypted = false;
  bool methodRead = false;  // the method is one this tool decodes
  bool overlaps = false;    // its data lies over another member's (see ZipReader::Overlaps)
};

// Where a damaged archive is broken, for tests and for a finer message.
enum class Damage {
  kNone,
  kLayout,  // a header, directory or offset that cannot be (cut, past the end, wrong signature)
  kSizes,   // sizes that disagree with each other or with the data
  kStream,  // compressed data that does not decode
  kCrc,     // the data decodes, but its check value differs
  kCheckValues,  // two headers of the member give two check values (zip's local and central)
  kOverlap,      // a member's data lies over another's: one packed stream given out again and again
};

// How reading the archive or extracting a member ended: no failure for a member written whole
// (or a folder, which holds no bytes), else its kind, what was being done (kWalking for the
// layout, kExtracting for a member's data, kCopying for the output) and the system's reason.
struct Result {
  Failure failure;
  Damage damage = Damage::kNone;  // where it is broken, for kDamagedArchive
  int64_t written = 0;            // bytes of the member given to the output
  // A member written whole whose check is a CRC-32 (zip's): the CRC-32 of every byte written,
  // taken on the way.
  bool crc32Known = false;
  uint32_t crc32 = 0;
};

// A failure of `kind` while `doing`, with no reason from the system.
inline void SetFailure(FailureKind kind, Doing doing, Result& result) {
  result.failure = FailureOf(kind, doing);
}

// The archive or the member broken at `damage`.
inline void SetDamaged(Damage damage, Doing doing, Result& result) {
  SetFailure(FailureKind::kDamagedArchive, doing, result);
  result.damage = damage;
}

// Where a walk of the members stands after each step.
enum class Step {
  kMember,  // the next member is current
  kEnd,     // no member is left
  kFailed,  // the archive cannot be read on: the step's Result says why
};

}  // namespace d88music::archive
