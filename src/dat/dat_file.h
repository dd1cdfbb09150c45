// One DAT file by its path, whichever format it is in: the entry point of the readers.
#pragma once

#include <cstdint>
#include <string>

#include "dat/dat_set.h"

namespace d88music::dat {

// The most bytes of one list that are read: of a file, or of a DAT member once unpacked. The
// largest real software lists and DATs hold tens of MiB; a list past this, or a source that
// never ends, is refused when the limit is reached, and no buffer grows past it.
inline constexpr int64_t kLargestList = int64_t{256} << 20;

// Reads the DAT or software list at `path` (UTF-8) into `set`: XML (a software list or a Logiqx
// DAT) when its first character past a byte-order mark and white space is '<', a clrmamepro
// DAT otherwise. A zip or LZH archive is read for its members named *.dat or *.xml, each a list
// of its own named "PATH/MEMBER"; a gzip file for its one member, named PATH. False, with the file,
// the line and the fault, when it cannot be used; the entries it gave before the fault stay in
// `set`, and the caller is to stop. `limit` is kLargestList but where a smaller one is wanted
// (to reach it cheaply).
bool ReadDatFile(const std::string& path, Set& set, Error& error, int64_t limit = kLargestList);

}  // namespace d88music::dat
