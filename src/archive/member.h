// What every archive reader tells of a member, and how reading the archive or extracting a
// member ended: results as data, for the run to word.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace d88music::archive {

// Raw name bytes kept of a member: more than any system takes in a path. A longer name is cut
// there (and `nameCut` says so), as its bytes are read only for messages and folder names.
inline constexpr int32_t kMaxRawName = 1024;
// Every raw byte gives at most three UTF-8 bytes (a lone byte becomes U+FFFD), plus the end.
inline constexpr int32_t kMaxName = 3 * kMaxRawName + 1;
// The longest method name written: "method 65535" and the like.
inline constexpr int32_t kMaxMethodName = 16;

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
};

enum class Outcome {
  kWritten,      // every byte of the member went to the output, its check value matched
  kDamaged,      // the archive's layout or the member's data is broken, or its CRC differs
  kEncrypted,    // the member is encrypted
  kUnsupported,  // a method the tool does not read: the member's `method` names it
  kTooLarge,     // the member holds more than the caller's limit
  kFolder,       // a folder holds no bytes to extract
  kReadError,    // the archive could not be read: `error` holds the system's text
  kWriteError,   // the output could not be written: `error` holds the system's text
};

// Where a damaged archive is broken, for tests and for a finer message.
enum class Damage {
  kNone,
  kLayout,  // a header, directory or offset that cannot be (cut, past the end, wrong signature)
  kSizes,   // sizes that disagree with each other or with the data
  kStream,  // compressed data that does not decode
  kCrc,     // the data decodes, but its check value differs
};

struct Result {
  Outcome outcome = Outcome::kWritten;
  Damage damage = Damage::kNone;
  int64_t written = 0;  // bytes of the member given to the output
  platform::SystemError error;
};

// Where a walk of the members stands after each step.
enum class Step {
  kMember,  // the next member is current
  kEnd,     // no member is left
  kFailed,  // the archive cannot be read on: the step's Result says why
};

}  // namespace d88music::archive
