// What only the POSIX side of the platform layer has, for its tests.
#pragma once

#include "platform/platform.h"

namespace d88music::platform {

// Shift_JIS for the names a Shift_JIS character set of the locale goes by (any case), UTF-8 for
// every other name, null included.
TextEncoding EncodingForCodeset(const char* codeset);

}  // namespace d88music::platform
