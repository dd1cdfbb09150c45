// How the listing and the warnings name a sector, the marked sectors of a run and where a run
// stopped: the listing's fixed English words, or a warning's in the chosen language.
#pragma once

#include <cstddef>

#include "d88/d88_reader.h"

namespace d88music {

// Texts of a fixed size: a sector's address or a short clause, and the longer texts around one.
template <size_t kSize>
struct FixedText {
  char text[kSize];
};
using SectorText = FixedText<64>;
using RunText = FixedText<192>;

// Whose words: the listing's, which stay English for scripts, or a warning's.
enum class Words { kListing, kWarning };

// A sector address as the listing names it, "track 39 C19 H1 R12", or a warning in the chosen
// language.
SectorText Where(const SectorAddress& at, Words words = Words::kListing);

// "track 41 C20 H1 R7 data CRC error and 2 more".
RunText Marks(const SectorRun& run, Words words);

// "holds only G of B bytes": what a short sector gave, as warnings word it.
SectorText HoldsOnly(const SectorRun& run);

// Where a run that did not complete stopped: "missing track ...", "short track ... (G of B
// bytes)" in the listing; "track ... is missing", "track ... holds only G of B bytes" in a
// warning.
RunText Stop(const SectorRun& run, Words words);

// What a sector's mark means, in the listing's words ("data CRC error", "status 0x42") or a
// warning's.
const char* MarkName(const SectorMark& mark, char* buffer, size_t size,
                     Words words = Words::kListing);

}  // namespace d88music
