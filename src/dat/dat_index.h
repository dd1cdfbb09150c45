// The entries of every DAT read, sorted once by size and CRC-32 for lookups, and the matching
// of a file's hashes against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dat/dat_set.h"
#include "platform/platform.h"

namespace d88music::dat {

// Which hash decided a match: the SHA-1 where both the entry and the file have one, else the
// CRC-32 (with the size).
enum class MatchedBy { kSha1, kCrc32 };

const char* MatchedByName(MatchedBy by);  // "sha1", "crc32"

struct Match {
  const Entry* entry = nullptr;
  MatchedBy by = MatchedBy::kCrc32;
};

class Index {
 public:
  // Takes the set's entries, once every DAT has been read.
  explicit Index(Set&& set);

  // Every entry with this size and CRC-32, in the order the DATs were read; a binary search.
  // Entries that state no size or no CRC-32 are never found.
  struct Range {
    const Entry* begin = nullptr;
    const Entry* end = nullptr;
  };
  Range Find(uint64_t size, uint32_t crc32) const;

  // The entries a file of this size and these hashes is (`sha1`: its 20 bytes, or null when
  // the caller has none). Among those Find gives, an entry with a SHA-1 matches a given SHA-1
  // only by being equal to it, never by its CRC-32 alone; an entry without one, or any entry
  // when no SHA-1 is given, matches by its CRC-32.
  std::vector<Match> Matches(uint64_t size, uint32_t crc32, const uint8_t* sha1) const;

  const std::vector<Entry>& entries() const { return entries_; }
  const char* Text(uint32_t offset) const { return pool_.data() + offset; }
  // Each list file read, in the order read (an entry's `file` is its place here).
  const std::vector<ListSummary>& lists() const { return lists_; }

 private:
  std::vector<Entry> entries_;  // those with a size and a CRC-32 first, sorted by both
  size_t keyed_ = 0;            // how many have both
  std::vector<char> pool_;
  std::vector<ListSummary> lists_;
};

}  // namespace d88music::dat
