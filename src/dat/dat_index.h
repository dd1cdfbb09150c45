// The entries of every DAT read, sorted once by size and CRC-32, by SHA-1 and by MD5 for
// lookups, and the matching of a file's hashes against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dat/dat_set.h"
#include "platform/platform.h"

namespace d88music::dat {

// Which hash decided a match: the strongest the entry and the file both have, the SHA-1, then the
// MD5, then the CRC-32 (with the size).
enum class MatchedBy { kSha1, kMd5, kCrc32 };

const char* MatchedByName(MatchedBy by);  // "sha1", "md5", "crc32"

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

  // The entries a file of this size and these hashes is (`sha1`, `md5`: its digests, or null
  // when the caller has none), in the order of entries(). The strongest hash the entry and the
  // file both have decides, and only it: an entry with a SHA-1 matches a given SHA-1 only by
  // being equal to it, never by a weaker hash; else its MD5 a given MD5; else its size and
  // CRC-32, both needed. Where the entry states a size, the file's must be it: an entry with a
  // SHA-1 or an MD5 and nothing else matches by that hash alone.
  std::vector<Match> Matches(uint64_t size, uint32_t crc32, const uint8_t* sha1,
                             const uint8_t* md5) const;

  // True when some entry states an MD5: only then is a file's MD5 worth taking.
  bool AnyMd5() const { return !byMd5_.empty(); }

  const std::vector<Entry>& entries() const { return entries_; }
  const char* Text(uint32_t offset) const { return pool_.data() + offset; }
  // Each list file read, in the order read (an entry's `file` is its place here).
  const std::vector<ListSummary>& lists() const { return lists_; }

 private:
  std::vector<Entry> entries_;  // those with a size and a CRC-32 first, sorted by both
  size_t keyed_ = 0;            // how many have both
  // The places in entries_ of those with a SHA-1, sorted by it, and of those with an MD5.
  std::vector<uint32_t> bySha1_;
  std::vector<uint32_t> byMd5_;
  std::vector<char> pool_;
  std::vector<ListSummary> lists_;
};

}  // namespace d88music::dat
