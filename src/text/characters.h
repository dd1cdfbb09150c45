// The characters of the encodings the tool writes, as the messages, the disk names and the JSON
// tell them: UTF-8, code page 932 (Shift_JIS), and another multibyte codeset of the locale.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88music {

// How the bytes of a text for the console form characters: UTF-8; code page 932; or the
// locale's own codeset (EUC-JP), whose characters the C library tells once the locale is set.
enum class Charset { kUtf8, kShiftJis, kLocale };

// The length of the valid UTF-8 character that starts at `p` (1 to 4), or 0 when none does:
// an overlong form, a surrogate, a code point past U+10FFFF or a sequence cut short is none.
// `p` is NUL-terminated, so a cut sequence stops at its NUL.
inline size_t Utf8CharacterLength(const unsigned char* p, uint32_t& codePoint) {
  const unsigned char lead = p[0];
  codePoint = lead;
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  codePoint = c;
  return length;
}

// Writes the code point `c` of the Basic Multilingual Plane (what code page 932 decodes to) as
// UTF-8 at `out`, which has room for 3 bytes; gives the bytes written.
inline size_t EncodeUtf8(uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// The width of an escaped byte: a backslash, 'x' and two hex digits.
inline constexpr size_t kEscapedByteSize = 4;

// Writes `byte` as \xNN (lowercase hex) at `out`, which has room for kEscapedByteSize bytes:
// how every text the tool shows spells a byte that it cannot show as it is.
inline void EscapeByte(unsigned char byte, char* out) {
  constexpr char kHex[] = "0123456789abcdef";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = kHex[byte >> 4];
  out[3] = kHex[byte & 0x0F];
}

// Bytes that start a two-byte character of code page 932, and the bytes that may follow them.
inline bool IsShiftJisLead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
inline bool IsShiftJisTrail(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

}  // namespace d88music
