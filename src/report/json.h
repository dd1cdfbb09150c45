// A small JSON writer (RFC 8259) for the listing: values written in order into a buffer that
// goes to standard output as UTF-8, whatever the console's encoding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88music {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next value in an object.
  void Key(const char* key);
  // A string of UTF-8; a byte that starts no valid character is written as U+FFFD.
  void String(const char* text);
  void Number(int64_t value);
  // The string, or null for a null pointer; the number, or null when it is not `known`.
  void StringOrNull(const char* text);
  void NumberOrNull(bool known, int64_t value);
  void Bool(bool value);
  void Null();
  // `length` bytes as lowercase hex digits, as a string.
  void HexString(const unsigned char* bytes, size_t length);
  // Writes what the buffer holds, then a line end when the document is complete.
  void Flush();

 private:
  void BeforeValue();
  void Quoted(const char* text);
  void Put(const char* text, size_t length);
  void Put(const char* text);

  static constexpr int kMaxDepth = 16;
  bool first[kMaxDepth] = {};  // no value yet at this depth
  int depth = 0;
  bool afterKey = false;
  char buffer[1 << 15];
  size_t used = 0;
  char last = '\0';  // the last byte written, to end a complete document's line
};

}  // namespace d88music
