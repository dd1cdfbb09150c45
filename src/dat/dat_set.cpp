// The entries of the DATs read, their pool of names, and the reading of the fields every format
// shares.
#include "dat/dat_set.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace d88music::dat {

// Turns the text of rom fields into fixed-size entries and keeps their names in one pool of
// NUL-ended strings, addressed by 32-bit offsets. A reader calls BeginFile, then AddGame or
// LeaveOut as it goes, then EndFile with the place BeginFile returned; the two counters in between
// belong to that one file. A malformed field costs its rom and leaves a warning, while a full pool
// makes the call fail. The size below has no padding: 32 bytes of integers, 20 of SHA-1, 16 of MD5
// and 4 for status, given and file.
static_assert(sizeof(Entry) == 72, "an entry costs what dat_set.h says");

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly two hexadecimal digits for each of the `size` bytes of `digest`, either case; the
// digest is left as it was when the text is not that.
bool ParseDigest(const std::string& text, uint8_t* digest, size_t size) {
  if (text.size() != 2 * size) return false;
  // Decoded here first, so that a bad digit halfway through leaves the caller's digest untouched.
  uint8_t value[platform::kSha1Size];
  static_assert(platform::kSha1Size >= platform::kMd5Size, "the longest digest fits");
  if (size > sizeof value) return false;
  for (size_t i = 0; i < size; ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    value[i] = static_cast<uint8_t>((high << 4) | low);
  }
  std::memcpy(digest, value, size);
  return true;
}

// Returns false in every case, so that a caller can report and leave in one statement.
bool Fail(Error& error, Fault fault, const std::string& file, const Field& field) {
  error.fault = fault;
  error.file = file;
  error.line = field.line;
  error.detail = field.text;
  return false;
}

// The rom's fields into `entry`, each checked against its grammar.
bool ReadFields(const RomText& rom, const std::string& file, Entry& entry, Error& error) {
  // The bit in `given` is set only once the field has parsed; a field left out keeps its zero,
  // which Has tells apart from a stated zero. The first bad field ends the reading, so a rom
  // yields one warning at most.
  if (rom.size.given) {
    if (!ParseSize(rom.size.text, entry.size)) return Fail(error, Fault::kBadSize, file, rom.size);
    entry.given |= kHasSize;
  }
  if (rom.crc32.given) {
    if (!ParseCrc32(rom.crc32.text, entry.crc32)) {
      return Fail(error, Fault::kBadCrc32, file, rom.crc32);
    }
    entry.given |= kHasCrc32;
  }
  if (rom.sha1.given) {
    if (!ParseSha1(rom.sha1.text, entry.sha1)) return Fail(error, Fault::kBadSha1, file, rom.sha1);
    entry.given |= kHasSha1;
  }
  if (rom.md5.given) {
    if (!ParseMd5(rom.md5.text, entry.md5)) return Fail(error, Fault::kBadMd5, file, rom.md5);
    entry.given |= kHasMd5;
  }
  // A status has no bit in `given`: kNone already says that it was not stated.
  if (rom.status.given && !ParseStatus(rom.status.text, entry.status)) {
    return Fail(error, Fault::kBadStatus, file, rom.status);
  }
  return true;
}

}  // namespace

const char* StatusName(Status status) {
  switch (status) {
    case Status::kGood:
      return "good";
    case Status::kBadDump:
      return "baddump";
    case Status::kNoDump:
      return "nodump";
    case Status::kVerified:
      return "verified";
    case Status::kNone:
      break;
  }
  return "";
}

bool ParseSize(const std::string& text, uint64_t& size) {
  unsigned base = 10;
  size_t at = 0;
  // "0x" alone is too short for this branch, falls to octal and fails there on the 'x'; a lone "0"
  // is read as decimal.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    at = 2;
  } else if (text.size() > 1 && text[0] == '0') {
    base = 8;
    at = 1;
  }
  if (at == text.size()) return false;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  for (; at < text.size(); ++at) {
    const int digit = HexValue(text[at]);
    // HexValue knows digits up to 15, so the base is checked here: "08" is refused as octal, and
    // "1a" as decimal.
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
    const auto next = static_cast<uint64_t>(digit);
    // Tests for overflow before multiplying. In decimal, 1844674407370955161 may still take a 5,
    // which gives 2^64 - 1, but not a 6, for which the bound drops to 1844674407370955160.
    if (value > (kMax - next) / base) return false;
    value = value * base + next;
  }
  size = value;
  return true;
}

bool ParseCrc32(const std::string& text, uint32_t& crc32) {
  // With at most 8 digits, the shifts below never push a set bit out of the 32.
  if (text.empty() || text.size() > 8) return false;
  uint32_t value = 0;
  for (const char c : text) {
    const int digit = HexValue(c);
    if (digit < 0) return false;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  crc32 = value;
  return true;
}

bool ParseSha1(const std::string& text, uint8_t (&sha1)[platform::kSha1Size]) {
  return ParseDigest(text, sha1, platform::kSha1Size);
}

bool ParseMd5(const std::string& text, uint8_t (&md5)[platform::kMd5Size]) {
  return ParseDigest(text, md5, platform::kMd5Size);
}

bool ParseStatus(const std::string& text, Status& status) {
  // Compares with StatusName, so each word is spelled in one place. The match is exact, case
  // included, and kNone is not tried, so an empty text is refused.
  for (const Status known : {Status::kGood, Status::kBadDump, Status::kNoDump, Status::kVerified}) {
    if (text == StatusName(known)) {
      status = known;
      return true;
    }
  }
  return false;
}

std::string NameFromPath(const std::string& path) {
  size_t start = path.size();
  while (start > 0 && !platform::IsPathSeparator(path[start - 1])) --start;
  std::string name = path.substr(start);
  // Only the last extension goes: "a/b.v2.dat" gives "b.v2". A dot that opens the name is kept, so
  // ".dat" stays whole.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Offset 0 is the empty text, for every field a DAT leaves out.
Set::Set() : pool_(1, '\0') {}

bool Set::Intern(const std::string& text, uint32_t& offset) {
  // Keeps every offset within 32 bits. Equal texts are not looked up: each call appends a new
  // copy, so sharing one is up to the caller, as AddGame does with a game's name.
  if (pool_.size() + text.size() + 1 > std::numeric_limits<uint32_t>::max()) return false;
  offset = static_cast<uint32_t>(pool_.size());
  pool_.insert(pool_.end(), text.begin(), text.end());
  pool_.push_back('\0');
  return true;
}

// Agrees with Decide in the index: a size or a CRC-32 without the other identifies nothing.
bool CanMatch(const Entry& entry) {
  return (Has(entry, kHasSize) && Has(entry, kHasCrc32)) || Has(entry, kHasSha1) ||
         Has(entry, kHasMd5);
}

size_t Set::BeginFile() {
  skipped_ = 0;
  neverMatch_ = 0;
  // The place where this file's entries will start; EndFile needs it to stamp and count them.
  return entries_.size();
}

bool Set::AddGame(const GameText& game, const std::string& file, Error& error) {
  Entry shared;
  bool interned = false;
  for (const RomText& rom : game.roms) {
    if (!rom.name.given) continue;
    // Starts from the game's shared offsets, which are 0 until its first usable rom has stored the
    // texts; a game with no usable rom therefore adds nothing to the pool.
    Entry entry = shared;
    Error malformed;
    if (!ReadFields(rom, file, entry, malformed)) {
      // The half-filled entry is dropped and the loop goes on: a malformed rom does not make the
      // call fail.
      warnings_.push_back(std::move(malformed));
      ++skipped_;
      continue;
    }
    if (!CanMatch(entry)) ++neverMatch_;
    // The game's texts go to the pool once, with its first rom.
    if (!interned) {
      if (!Intern(game.name, shared.software) || !Intern(game.description, shared.description)) {
        return Fail(error, Fault::kTooLarge, file, rom.name);
      }
      entry.software = shared.software;
      entry.description = shared.description;
      interned = true;
    }
    if (!Intern(rom.name.text, entry.rom)) return Fail(error, Fault::kTooLarge, file, rom.name);
    entry.line = static_cast<uint32_t>(
        std::min<uint64_t>(rom.name.line, std::numeric_limits<uint32_t>::max()));
    entries_.push_back(entry);
  }
  return true;
}

void Set::LeaveOut(Error why) {
  warnings_.push_back(std::move(why));
  ++skipped_;
}

bool Set::EndFile(size_t first, const std::string& listName, const std::string& file,
                  Error& error) {
  uint32_t list = 0;
  // Stored once for the whole file, and before the entries are stamped: on failure they keep list
  // 0 and no summary is added.
  if (!Intern(listName, list)) {
    error = Error{Fault::kTooLarge, file, 0, ""};
    return false;
  }
  // More list files than an entry can name: the last ones share the last number.
  const auto number =
      static_cast<uint16_t>(lists_.size() < UINT16_MAX ? lists_.size() : UINT16_MAX);
  // The name and number are filled in only now, since a list's name may be known only after its
  // games have been read.
  for (size_t i = first; i < entries_.size(); ++i) {
    entries_[i].list = list;
    entries_[i].file = number;
  }
  ListSummary summary;
  summary.name = listName;
  summary.file = file;
  summary.entries = static_cast<uint32_t>(entries_.size() - first);
  summary.skipped = skipped_;
  summary.neverMatch = neverMatch_;
  // A file without entries still gets its summary below, so later files keep their places in
  // lists_.
  if (summary.entries == 0) warnings_.push_back(Error{Fault::kNoEntries, file, 0, ""});
  lists_.push_back(summary);
  return true;
}

}  // namespace d88music::dat
