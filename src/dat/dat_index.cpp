// The index of the entries: one stable sort by size and CRC-32, one sort of places by SHA-1 and
// one by MD5, then binary searches.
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

// The places of the entries that state `field`, sorted by the digest `digest` gives of each.
template <size_t kSize>
std::vector<uint32_t> PlacesByDigest(const std::vector<Entry>& entries, uint8_t field,
                                     const uint8_t* (*digest)(const Entry&)) {
  std::vector<uint32_t> places;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (Has(entries[i], field)) places.push_back(static_cast<uint32_t>(i));
  }
  std::sort(places.begin(), places.end(), [&](uint32_t a, uint32_t b) {
    return std::memcmp(digest(entries[a]), digest(entries[b]), kSize) < 0;
  });
  return places;
}

const uint8_t* Sha1Of(const Entry& entry) { return entry.sha1; }
const uint8_t* Md5Of(const Entry& entry) { return entry.md5; }

// Adds to `found` the places in `places` whose entry's digest is `wanted`.
template <size_t kSize>
void FindDigest(const std::vector<Entry>& entries, const std::vector<uint32_t>& places,
                const uint8_t* (*digest)(const Entry&), const uint8_t* wanted,
                std::vector<uint32_t>& found) {
  const auto below = [&](uint32_t place, const uint8_t* value) {
    return std::memcmp(digest(entries[place]), value, kSize) < 0;
  };
  for (auto at = std::lower_bound(places.begin(), places.end(), wanted, below);
       at != places.end() && std::memcmp(digest(entries[*at]), wanted, kSize) == 0; ++at) {
    found.push_back(*at);
  }
}

// What decides between the entry and a file of these hashes: the strongest hash both have, and
// the size wherever the entry states one. False when the entry is not the file.
bool Decide(const Entry& entry, uint64_t size, uint32_t crc32, const uint8_t* sha1,
            const uint8_t* md5, MatchedBy& by) {
  if (Has(entry, kHasSize) && entry.size != size) return false;
  if (sha1 != nullptr && Has(entry, kHasSha1)) {
    by = MatchedBy::kSha1;
    return std::memcmp(entry.sha1, sha1, platform::kSha1Size) == 0;
  }
  if (md5 != nullptr && Has(entry, kHasMd5)) {
    by = MatchedBy::kMd5;
    return std::memcmp(entry.md5, md5, platform::kMd5Size) == 0;
  }
  by = MatchedBy::kCrc32;
  return Keyed(entry) && entry.crc32 == crc32;
}

}  // namespace

const char* MatchedByName(MatchedBy by) {
  switch (by) {
    case MatchedBy::kSha1:
      return "sha1";
    case MatchedBy::kMd5:
      return "md5";
    case MatchedBy::kCrc32:
      break;
  }
  return "crc32";
}

Index::Index(Set&& set)
    : entries_(set.TakeEntries()), pool_(set.TakePool()), lists_(set.TakeLists()) {
  const auto keyedEnd = std::stable_partition(entries_.begin(), entries_.end(), Keyed);
  std::stable_sort(entries_.begin(), keyedEnd, KeyBefore);
  keyed_ = static_cast<size_t>(keyedEnd - entries_.begin());
  bySha1_ = PlacesByDigest<platform::kSha1Size>(entries_, kHasSha1, Sha1Of);
  byMd5_ = PlacesByDigest<platform::kMd5Size>(entries_, kHasMd5, Md5Of);
}

Index::Range Index::Find(uint64_t size, uint32_t crc32) const {
  Entry key;
  key.size = size;
  key.crc32 = crc32;
  const Entry* begin = entries_.data();
  // The search must use the same KeyBefore as the sort. With no match both pointers are equal, so
  // the loop in Matches does not run.
  const auto found = std::equal_range(begin, begin + keyed_, key, KeyBefore);
  return Range{found.first, found.second};
}

// The candidates come from the three lookups, each entry once, then each is decided.
std::vector<Match> Index::Matches(uint64_t size, uint32_t crc32, const uint8_t* sha1,
                                  const uint8_t* md5) const {
  std::vector<uint32_t> places;
  const Range keyed = Find(size, crc32);
  for (const Entry* entry = keyed.begin; entry != keyed.end; ++entry) {
    places.push_back(static_cast<uint32_t>(entry - entries_.data()));
  }
  if (sha1 != nullptr) FindDigest<platform::kSha1Size>(entries_, bySha1_, Sha1Of, sha1, places);
  if (md5 != nullptr) FindDigest<platform::kMd5Size>(entries_, byMd5_, Md5Of, md5, places);
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  std::vector<Match> matches;
  for (const uint32_t place : places) {
    Match match{&entries_[place], MatchedBy::kCrc32};
    if (Decide(*match.entry, size, crc32, sha1, md5, match.by)) matches.push_back(match);
  }
  return matches;
}

}  // namespace d88music::dat
