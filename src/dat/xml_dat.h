// Software lists and Logiqx XML DATs, mapped from the platform's XML events into entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "dat/dat_set.h"

namespace d88music::dat {

// Reads the XML in `file` (open; read from its first byte), a software list or a Logiqx DAT,
// `limit` bytes of it at the most, into `set`; `name` names it in messages and the caller closes
// it. False, with the fault and its line, when it cannot be read, is neither, holds a malformed
// field or passes the limit.
bool ReadXmlDatStream(std::FILE* file, const std::string& name, int64_t limit, Set& set,
                      Error& error);

}  // namespace d88music::dat
