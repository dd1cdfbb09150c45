// What the lists hold against what the run's disks matched: each list's count of matched
// entries, the entries no disk matched in the order their files give them, and those entries as
// a Logiqx XML DAT (a "fixdat") that any DAT manager takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dat/dat_index.h"
#include "run/run_report.h"

namespace d88music {

// For each list of `lists`, in the order read, how many of its entries some disk matched.
std::vector<uint32_t> MatchedPerList(const dat::Index& lists, const RunTotals& totals);

// The entries no disk matched, list by list in the order read, each list's in its file's order.
std::vector<const dat::Entry*> MissingEntries(const dat::Index& lists, const RunTotals& totals);

// A hash of an entry as the listings write it: 8 or 40 lowercase hex digits.
std::string Crc32Hex(uint32_t crc32);
std::string Sha1Hex(const uint8_t (&sha1)[platform::kSha1Size]);
std::string Md5Hex(const uint8_t (&md5)[platform::kMd5Size]);

// The missing entries as a Logiqx XML DAT: a header naming the lists they come from, a game per
// software with a rom per entry, every text escaped and any byte that starts no UTF-8 character
// written as U+FFFD, so that the file is well-formed whatever the lists held.
std::string FixDat(const dat::Index& lists, const std::vector<const dat::Entry*>& missing);

// Writes the fixdat of the run's missing entries to PATH, complete or not at all (a file there
// is replaced only once every byte is written). False, said on standard error, when it fails.
bool WriteFixDat(const char* path, const dat::Index& lists, const RunTotals& totals);

}  // namespace d88music
