// A disk name as the listing shows it: the header's bytes decoded as code page 932, the
// character set of the PCs that wrote these disks, with every byte that shows no visible
// character written as \xNN.
#pragma once

#include <cstddef>

#include "d88/d88_format.h"
#include "text/characters.h"

namespace d88music {

// Room for the longest shown name: every byte of the 16 as "\xNN", and the terminator.
inline constexpr size_t kMaxShownDiskName = kDiskNameSize * 4 + 1;

// Writes the shown form of `name` (NUL-terminated, at most kDiskNameSize bytes are read) into
// `out`, in the console's character set `charset`: Shift_JIS, UTF-8, or the locale's codeset
// (converted into it as the console converts, see platform::Utf8ToConsole):
// - a character shows as itself, unless it is a control, a format character, a private-use
//   character (the user-defined area 0xF040..0xF9FC among them), unassigned, or not in the
//   locale's codeset; such a character shows as \xNN for each of its bytes;
// - a byte that starts no character shows as \xNN, and the next byte starts afresh;
// - '"' and '\' keep a backslash before them.
// The output is always terminated; it is cut short only when `outSize` is below
// kMaxShownDiskName.
void DiskNameText(const char* name, Charset charset, char* out, size_t outSize);

// Room for the longest name decoded: 16 characters of at most 3 bytes each, and the terminator.
inline constexpr size_t kMaxDecodedDiskName = kDiskNameSize * 3 + 1;

// The disk name decoded from code page 932 into UTF-8 for the JSON listing, every character as
// it is (JSON escapes the controls) and U+FFFD for each byte that decodes to none.
void DiskNameUtf8(const char* name, char* out, size_t outSize);

}  // namespace d88music
