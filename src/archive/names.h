// Member names as archives store them, turned into UTF-8 for the run: UTF-8 where the archive
// says so, else code page 932 (Shift_JIS as the Japanese archivers of the time wrote it).
#pragma once

#include <cstdint>

#include "archive/member.h"

namespace d88music::archive {

enum class NameEncoding { kUtf8, kCp932 };

// A member's name as a reader has it: its first `held` bytes, and when the archive stores more
// than were read (`length` in all), its last `endLength` bytes too (kMaxKeptExtension of them,
// or all there are past `held`), where its extension stands.
struct RawName {
  const unsigned char* bytes = nullptr;
  int32_t held = 0;
  int32_t length = 0;
  const unsigned char* end = nullptr;
  int32_t endLength = 0;
};

// Keeps the name in the member's `rawName` and decodes it into its `name`. A name of more than
// kMaxRawName bytes is shortened on a whole character of its encoding, keeping its extension
// (its last dot and what follows, when no '/' follows it and it fits kMaxKeptExtension), as a
// long folder name is; `nameCut` says so. A byte that is no character of the encoding (and a
// character cut by the end) becomes U+FFFD, so the name is always valid UTF-8; `rawName` keeps
// the bytes themselves for anyone who needs them exact. Code page 932 decodes only after
// platform::PrepareCp932Decoder; without it every byte above 0x7F becomes U+FFFD.
void SetMemberName(const RawName& raw, NameEncoding encoding, Member& member);
// The same for a name whose `length` bytes are all at `raw`.
void SetMemberName(const unsigned char* raw, int32_t length, NameEncoding encoding, Member& member);

// True when the member's `name` is its `rawName` byte for byte: a UTF-8 name read whole, with no
// NUL in it, no byte replaced and nothing cut. A name decoded from code page 932, or replaced,
// cut or shortened in part, does not show the bytes that tell it from another.
bool ShowsNameWhole(const Member& member);

// True when `length` bytes at `text` are well-formed UTF-8 (shortest forms, no surrogates).
bool IsUtf8(const unsigned char* text, int32_t length);

}  // namespace d88music::archive
