// Disk names for the listing: code page 932 decoded one character at a time, the characters no
// terminal shows escaped.
#include "text/disk_name.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "text/characters.h"

namespace d88music {

namespace {

bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The format characters (Unicode category Cf) of the Basic Multilingual Plane, as Unicode 15.1
// lists them; code page 932 decodes to none past the BMP.
bool IsFormat(uint32_t c) {
  return c == 0x00AD || (c >= 0x0600 && c <= 0x0605) || c == 0x061C || c == 0x06DD || c == 0x070F ||
         c == 0x0890 || c == 0x0891 || c == 0x08E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// Windows maps the user-defined area, and the single bytes 0xA0 and 0xFD..0xFF, here.
bool IsPrivateUse(uint32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

bool IsShown(uint32_t c) {
  return !IsControl(c) && !IsFormat(c) && !IsPrivateUse(c) && c != 0xFFFD;
}

// The output so far, never written past its end.
class BoundedText {
 public:
  BoundedText(char* out, size_t size) : out_(out), size_(size) {}
  // Appends `length` bytes whole, or nothing when they do not fit.
  void Put(const char* bytes, size_t length) {
    if (size_ == 0 || used_ + length >= size_) return;
    std::memcpy(out_ + used_, bytes, length);
    used_ += length;
  }
  void Escape(unsigned char byte) {
    char escaped[kEscapedByteSize];
    EscapeByte(byte, escaped);
    Put(escaped, kEscapedByteSize);
  }
  void End() {
    if (size_ > 0) out_[used_] = '\0';
  }

 private:
  char* out_;
  size_t size_;
  size_t used_ = 0;
};

// Puts the character `c`, whose code page 932 bytes are `bytes`, in the console's character set;
// false when that set has no such character.
bool PutCharacter(BoundedText& text, uint32_t c, const unsigned char* bytes, size_t width,
                  Charset charset) {
  char utf8[4];
  const size_t utf8Length = EncodeUtf8(c, utf8);
  switch (charset) {
    case Charset::kShiftJis:
      text.Put(reinterpret_cast<const char*>(bytes), width);
      return true;
    case Charset::kLocale: {
      char character[5] = {};
      std::memcpy(character, utf8, utf8Length);
      char converted[16];
      size_t length = 0;
      if (!platform::Utf8ToConsole(character, converted, sizeof converted, length)) return false;
      text.Put(converted, length);
      return true;
    }
    case Charset::kUtf8:
      break;
  }
  text.Put(utf8, utf8Length);
  return true;
}

}  // namespace

void DiskNameUtf8(const char* name, char* out, size_t outSize) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name);
  size_t length = 0;
  while (length < kDiskNameSize && bytes[length] != 0) ++length;
  BoundedText text(out, outSize);
  for (size_t i = 0; i < length;) {
    const bool pair = IsShiftJisLead(bytes[i]) && i + 1 < length && IsShiftJisTrail(bytes[i + 1]);
    const size_t width = pair ? 2 : 1;
    uint32_t c = 0;
    char utf8[4];
    if (platform::DecodeCp932(bytes + i, width, c)) {
      text.Put(utf8, EncodeUtf8(c, utf8));
    } else {
      for (size_t k = 0; k < width; ++k) text.Put("\xEF\xBF\xBD", 3);
    }
    i += width;
  }
  text.End();
}

void DiskNameText(const char* name, Charset charset, char* out, size_t outSize) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name);
  size_t length = 0;
  while (length < kDiskNameSize && bytes[length] != 0) ++length;
  BoundedText text(out, outSize);
  for (size_t i = 0; i < length;) {
    const unsigned char byte = bytes[i];
    if (byte == '"' || byte == '\\') {
      const char quoted[2] = {'\\', static_cast<char>(byte)};
      text.Put(quoted, 2);
      ++i;
      continue;
    }
    // A lead byte at the end, or before a byte that cannot follow it, starts no character.
    const bool pair = IsShiftJisLead(byte);
    if (pair && (i + 1 == length || !IsShiftJisTrail(bytes[i + 1]))) {
      text.Escape(byte);
      ++i;
      continue;
    }
    const size_t width = pair ? 2 : 1;
    uint32_t c = 0;
    if (!platform::DecodeCp932(bytes + i, width, c) || !IsShown(c) ||
        !PutCharacter(text, c, bytes + i, width, charset)) {
      for (size_t k = 0; k < width; ++k) text.Escape(bytes[i + k]);
    }
    i += width;
  }
  text.End();
}

}  // namespace d88music
