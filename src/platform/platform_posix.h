// What only the POSIX side of the platform layer has, for its tests.
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/platform.h"

namespace d88music::platform {

// Shift_JIS for the names a Shift_JIS character set of the locale goes by (any case), UTF-8 for
// UTF-8's names and for null, and a converted codeset for every other name.
TextEncoding EncodingForCodeset(const char* codeset);

// For tests: CreateAnonymousFile makes its file as where the system refuses unnamed files
// (older kernels, some file systems): by a new name, unlinked at once. `refusal` is the error
// the refused unnamed file answers with: EOPNOTSUPP, EISDIR or EINVAL, as systems differ.
void UseNamedAnonymousFiles(bool named, int refusal = EOPNOTSUPP);

// For tests, where the system lists a process's open files (/proc/self/fd): while `on`, each
// CreateAnonymousFile counts the anonymous files of its folder still open in the process as it
// makes a new one, and AnonymousFilesHeldAtMost gives the most it met since counting began
// (-1 when the system cannot tell).
void CountAnonymousFilesHeld(bool on);
int32_t AnonymousFilesHeldAtMost();

}  // namespace d88music::platform
