// The escaping of paths and arguments in messages.
#include "text/message_text.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "text/characters.h"

namespace d88music {

namespace {

// The length of the valid UTF-8 character at `p`, 0 when none starts there or it is a C1
// control.
size_t Utf8Length(const unsigned char* p) {
  uint32_t c = 0;
  const size_t length = Utf8CharacterLength(p, c);
  return c >= 0x80 && c <= 0x9F ? 0 : length;
}

// The length of the valid Shift_JIS character at `p`, 0 when none starts there.
size_t ShiftJisLength(const unsigned char* p) {
  const unsigned char lead = p[0];
  if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF)) return 1;
  return IsShiftJisLead(lead) && IsShiftJisTrail(p[1]) ? 2 : 0;
}

// The length of the valid character of the locale's codeset at `p`, 0 when none starts there or
// it is a control (EUC-JP's C1 bytes among them).
size_t LocaleLength(const unsigned char* p) {
  // Never past the terminator: a character cut short there is none.
  size_t available = 0;
  while (available < MB_LEN_MAX && p[available] != '\0') ++available;
  std::mbstate_t state{};
  wchar_t c = 0;
  const size_t length = std::mbrtowc(&c, reinterpret_cast<const char*>(p), available, &state);
  if (length == 0 || length > available) return 0;
  return std::iswcntrl(static_cast<std::wint_t>(c)) != 0 ? 0 : length;
}

size_t CharacterLength(const unsigned char* p, Charset charset) {
  switch (charset) {
    case Charset::kShiftJis:
      return ShiftJisLength(p);
    case Charset::kLocale:
      return LocaleLength(p);
    case Charset::kUtf8:
      break;
  }
  return Utf8Length(p);
}

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

void MessageText(const char* text, Charset charset, char* out, size_t outSize) {
  if (outSize == 0) return;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t used = 0;
  while (*p != '\0') {
    const size_t length = IsControlByte(*p) ? 0 : CharacterLength(p, charset);
    if (length == 0) {
      if (used + kEscapedByteSize >= outSize) break;
      EscapeByte(*p, out + used);
      used += kEscapedByteSize;
      ++p;
      continue;
    }
    if (used + length >= outSize) break;
    for (size_t i = 0; i < length; ++i) out[used++] = static_cast<char>(p[i]);
    p += length;
  }
  out[used] = '\0';
}

void WithoutClosingStop(const char* text, char* out, size_t outSize) {
  if (outSize == 0) return;
  size_t length = std::strlen(text);
  static constexpr char kJapaneseStop[] = u8"。";
  constexpr size_t kStopLength = sizeof kJapaneseStop - 1;
  if (length >= kStopLength &&
      std::memcmp(text + length - kStopLength, kJapaneseStop, kStopLength) == 0) {
    length -= kStopLength;
  } else if (length > 0 && text[length - 1] == '.') {
    --length;
  }
  if (length >= outSize) {
    length = outSize - 1;
    // Never half a character.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(out, text, length);
  out[length] = '\0';
}

}  // namespace d88music
