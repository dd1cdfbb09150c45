// The index of the entries: one stable sort by size and CRC-32, then binary searches.
#include "dat/dat_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace d88music::dat {

namespace {

bool Keyed(const Entry& entry) { return Has(entry, kHasSize) && Has(entry, kHasCrc32); }

bool KeyBefore(const Entry& a, const Entry& b) {
  return a.size != b.size ? a.size < b.size : a.crc32 < b.crc32;
}

}  // namespace

const char* MatchedByName(MatchedBy by) { return by == MatchedBy::kSha1 ? "sha1" : "crc32"; }

Index::Index(Set&& set)
    : entries_(set.TakeEntries()), pool_(set.TakePool()), lists_(set.TakeLists()) {
  const auto keyedEnd = std::stable_partition(entries_.begin(), entries_.end(), Keyed);
  std::stable_sort(entries_.begin(), keyedEnd, KeyBefore);
  keyed_ = static_cast<size_t>(keyedEnd - entries_.begin());
}

Index::Range Index::Find(uint64_t size, uint32_t crc32) const {
  Entry key;
  key.size = size;
  key.crc32 = crc32;
  const Entry* begin = entries_.data();
  const auto found = std::equal_range(begin, begin + keyed_, key, KeyBefore);
  return Range{found.first, found.second};
}

std::vector<Match> Index::Matches(uint64_t size, uint32_t crc32, const uint8_t* sha1) const {
  std::vector<Match> matches;
  const Range found = Find(size, crc32);
  for (const Entry* entry = found.begin; entry != found.end; ++entry) {
    if (sha1 != nullptr && Has(*entry, kHasSha1)) {
      if (std::memcmp(entry->sha1, sha1, platform::kSha1Size) == 0) {
        matches.push_back(Match{entry, MatchedBy::kSha1});
      }
    } else {
      matches.push_back(Match{entry, MatchedBy::kCrc32});
    }
  }
  return matches;
}

}  // namespace d88music::dat
