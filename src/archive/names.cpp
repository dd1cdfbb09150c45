// Decoding of member names into UTF-8, one character at a time.
#include "archive/names.h"

#include <cstring>

#include "platform/platform.h"

namespace d88music::archive {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The length of the UTF-8 sequence at `text` (at most `left` bytes), or 0 when it is none.
int32_t Utf8SequenceLength(const unsigned char* text, int32_t left) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  int32_t length = 0;
  uint32_t least = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    code = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    code = lead & 0x07U;
  } else {
    return 0;
  }
  if (length > left) return 0;
  for (int32_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (text[i] & 0x3FU);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

int32_t PutUtf8(uint32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (code >> 12));
  out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

// One character of code page 932 at `text`: its code point and how many bytes it takes. A
// byte that starts no character is taken alone, as U+FFFD.
int32_t DecodeCp932At(const unsigned char* text, int32_t left, uint32_t& code) {
  if (text[0] < 0x80) {
    code = text[0];
    return 1;
  }
  // Trying one byte, then two, leaves the lead bytes to the code page's own table.
  if (platform::DecodeCp932(text, 1, code)) return 1;
  if (left >= 2 && platform::DecodeCp932(text, 2, code)) return 2;
  code = kReplacement;
  return 1;
}

// How many bytes the character at `text` (of `left` bytes) takes in `encoding`: a byte that
// starts no character is one of its own.
int32_t CharacterLength(const unsigned char* text, int32_t left, NameEncoding encoding) {
  if (encoding == NameEncoding::kUtf8) {
    const int32_t step = Utf8SequenceLength(text, left);
    return step > 0 ? step : 1;
  }
  uint32_t code = 0;
  return DecodeCp932At(text, left, code);
}

// The most of the first `held` bytes at `text` that fit `most` bytes and end on a whole
// character.
int32_t WholeCharactersWithin(const unsigned char* text, int32_t held, int32_t most,
                              NameEncoding encoding) {
  int32_t at = 0;
  while (at < held) {
    const int32_t step = CharacterLength(text + at, held - at, encoding);
    if (at + step > most) break;
    at += step;
  }
  return at;
}

// The length of the extension that ends `text`: from its last dot, with no '/' after it, within
// kMaxKeptExtension bytes; 0 for none.
int32_t ExtensionLength(const unsigned char* text, int32_t length) {
  for (int32_t i = length - 1; i >= 0 && length - i <= kMaxKeptExtension; --i) {
    if (text[i] == '/') return 0;
    if (text[i] == '.') return length - i;
  }
  return 0;
}

// The name's bytes into the member's `rawName`: all of them, or, past kMaxRawName, its head on a
// whole character and its extension.
void KeepRawName(const RawName& raw, NameEncoding encoding, Member& member) {
  const int32_t held = raw.held > 0 ? raw.held : 0;
  const int32_t length = raw.length > held ? raw.length : held;
  member.nameCut = length > kMaxRawName;
  if (!member.nameCut) {
    member.rawNameLength = held;
    if (held > 0) std::memcpy(member.rawName, raw.bytes, static_cast<size_t>(held));
    return;
  }
  // The extension is looked for only where the name's end is at hand: held, or given apart.
  const unsigned char* end = raw.end;
  int32_t endLength = raw.end != nullptr ? raw.endLength : 0;
  if (held == length) {
    end = raw.bytes + held - kMaxKeptExtension;
    endLength = kMaxKeptExtension;
  }
  const int32_t extension = ExtensionLength(end, endLength);
  const int32_t head = WholeCharactersWithin(raw.bytes, held < kMaxRawName ? held : kMaxRawName,
                                             kMaxRawName - extension, encoding);
  std::memcpy(member.rawName, raw.bytes, static_cast<size_t>(head));
  if (extension > 0) {
    std::memcpy(member.rawName + head, end + endLength - extension, static_cast<size_t>(extension));
  }
  member.rawNameLength = head + extension;
}

}  // namespace

bool ShowsNameWhole(const Member& member) {
  const auto length = static_cast<size_t>(member.rawNameLength);
  return !member.nameCut && std::strlen(member.name) == length &&
         std::memcmp(member.name, member.rawName, length) == 0;
}

bool IsUtf8(const unsigned char* text, int32_t length) {
  for (int32_t i = 0; i < length;) {
    const int32_t step = Utf8SequenceLength(text + i, length - i);
    if (step == 0) return false;
    i += step;
  }
  return true;
}

void SetMemberName(const unsigned char* raw, int32_t length, NameEncoding encoding,
                   Member& member) {
  RawName whole;
  whole.bytes = raw;
  whole.held = length;
  whole.length = length;
  SetMemberName(whole, encoding, member);
}

void SetMemberName(const RawName& raw, NameEncoding encoding, Member& member) {
  KeepRawName(raw, encoding, member);
  const unsigned char* text = member.rawName;
  const int32_t count = member.rawNameLength;
  int32_t out = 0;
  for (int32_t i = 0; i < count;) {
    if (encoding == NameEncoding::kUtf8) {
      const int32_t step = Utf8SequenceLength(text + i, count - i);
      if (step > 0) {
        std::memcpy(member.name + out, text + i, static_cast<size_t>(step));
        out += step;
        i += step;
        continue;
      }
      out += PutUtf8(kReplacement, member.name + out);
      ++i;
      continue;
    }
    uint32_t code = 0;
    i += DecodeCp932At(text + i, count - i, code);
    // Code page 932 holds no character beyond the Basic Multilingual Plane.
    out += PutUtf8(code > 0xFFFF ? kReplacement : code, member.name + out);
  }
  member.name[out] = '\0';
}

}  // namespace d88music::archive
