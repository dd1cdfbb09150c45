// The JSON writer: structure, numbers and strings escaped as RFC 8259 asks.
#include "report/json.h"

#include <cstdio>
#include <cstring>

#include "text/characters.h"
#include "text/console.h"

namespace d88music {

// Builds JSON text piece by piece in a fixed buffer and sends it to standard output as the buffer
// fills. Each value first passes through BeforeValue, which settles from the depth and the pending
// key whether a comma is due. Objects and arrays raise the depth on opening and lower it on
// closing, so callers must pair them and give a key before each value in an object. The last byte
// outlives a flush, which lets Flush see whether a finished document still lacks its line end.
void JsonWriter::Put(const char* text, size_t length) {
  while (length > 0) {
    if (used == sizeof buffer) Flush();
    const size_t room = sizeof buffer - used;
    const size_t take = length < room ? length : room;
    std::memcpy(buffer + used, text, take);
    used += take;
    last = text[take - 1];
    text += take;
    length -= take;
  }
}

void JsonWriter::Put(const char* text) { Put(text, std::strlen(text)); }

void JsonWriter::BeforeValue() {
  // The comma went out before the key, so the value after it takes none.
  if (afterKey) {
    afterKey = false;
    return;
  }
  // Depth 0 takes no comma: several documents written one after another are parted only by the
  // line end from Flush.
  if (depth > 0 && !first[depth]) Put(",");
  if (depth > 0) first[depth] = false;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  Put("{");
  if (depth + 1 < kMaxDepth) first[++depth] = true;
}

void JsonWriter::EndObject() {
  // The bracket goes out before the depth drops, so a flush set off inside Put still sees an open
  // document and adds no line end in the middle.
  Put("}");
  if (depth > 0) --depth;
}

void JsonWriter::BeginArray() {
  BeforeValue();
  Put("[");
  if (depth + 1 < kMaxDepth) first[++depth] = true;
}

void JsonWriter::EndArray() {
  Put("]");
  if (depth > 0) --depth;
}

void JsonWriter::Key(const char* key) {
  BeforeValue();
  Quoted(key);
  Put(":");
  afterKey = true;
}

void JsonWriter::String(const char* text) {
  BeforeValue();
  Quoted(text);
}

void JsonWriter::Quoted(const char* text) {
  Put("\"");
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != '\0') {
    const unsigned char c = *p;
    if (c == '"' || c == '\\') {
      const char escaped[2] = {'\\', static_cast<char>(c)};
      Put(escaped, 2);
      ++p;
      continue;
    }
    if (c < 0x20) {
      char escaped[8];
      switch (c) {
        case '\b':
          Put("\\b");
          break;
        case '\f':
          Put("\\f");
          break;
        case '\n':
          Put("\\n");
          break;
        case '\r':
          Put("\\r");
          break;
        case '\t':
          Put("\\t");
          break;
        default:
          (void)std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          Put(escaped);
          break;
      }
      ++p;
      continue;
    }
    uint32_t codePoint = 0;
    const size_t length = Utf8CharacterLength(p, codePoint);
    if (length == 0) {
      Put("\xEF\xBF\xBD");  // U+FFFD
      ++p;
      continue;
    }
    Put(reinterpret_cast<const char*>(p), length);
    p += length;
  }
  Put("\"");
}

void JsonWriter::Number(int64_t value) {
  BeforeValue();
  // The longest value, the lowest int64_t, takes 20 characters and a null.
  char text[24];
  (void)std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  Put(text);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  Put(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  Put("null");
}

void JsonWriter::HexString(const unsigned char* bytes, size_t length) {
  BeforeValue();
  Put("\"");
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < length; ++i) {
    // High half first: 0xA5 gives "a5".
    const char pair[2] = {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 0x0F]};
    Put(pair, 2);
  }
  Put("\"");
}

void JsonWriter::StringOrNull(const char* text) {
  if (text != nullptr) {
    String(text);
  } else {
    Null();
  }
}

void JsonWriter::NumberOrNull(bool known, int64_t value) {
  if (known) {
    Number(value);
  } else {
    Null();
  }
}

void JsonWriter::Flush() {
  // A complete document ends its line, also when its last byte filled the buffer.
  if (depth == 0 && last != '\0' && last != '\n') {
    // A full buffer is emptied first to make room for the line end.
    if (used == sizeof buffer) {
      PrintUtf8(buffer, used);
      used = 0;
    }
    buffer[used++] = '\n';
    last = '\n';
  }
  PrintUtf8(buffer, used);
  used = 0;
}

}  // namespace d88music
