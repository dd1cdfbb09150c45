// The escaping of paths and arguments in messages.
#include "cli/message_text.h"

#include <cstdint>
#include <cstdio>

namespace d88music {

namespace {

// The length of the valid UTF-8 character at `p`, 0 when none starts there.
size_t Utf8Length(const unsigned char* p) {
  const unsigned char lead = p[0];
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
  // Overlong forms, surrogates and code points past Unicode's are no characters.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  // C1 controls.
  if (c >= 0x80 && c <= 0x9F) return 0;
  return length;
}

// The length of the valid Shift_JIS character at `p`, 0 when none starts there.
size_t ShiftJisLength(const unsigned char* p) {
  const unsigned char lead = p[0];
  if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF)) return 1;
  const bool twoBytes = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  const unsigned char trail = p[1];
  if (twoBytes && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) {
    return 2;
  }
  return 0;
}

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

void MessageText(const char* text, bool shiftJis, char* out, size_t outSize) {
  if (outSize == 0) return;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t used = 0;
  while (*p != '\0') {
    const size_t length = IsControlByte(*p) ? 0 : shiftJis ? ShiftJisLength(p) : Utf8Length(p);
    if (length == 0) {
      if (used + 4 >= outSize) break;
      (void)std::snprintf(out + used, outSize - used, "\\x%02x", static_cast<unsigned>(*p));
      used += 4;
      ++p;
      continue;
    }
    if (used + length >= outSize) break;
    for (size_t i = 0; i < length; ++i) out[used++] = static_cast<char>(p[i]);
    p += length;
  }
  out[used] = '\0';
}

}  // namespace d88music
