// libFuzzer target: the disk name as the listing shows it, and a path as a message shows it.
// The first input byte picks the console's encoding and the size of the output buffer; the
// rest is the header's name field, in an allocation of exactly its size, and then, whole, the
// path. The shown text must stay inside its buffer, be terminated, and in UTF-8 be valid UTF-8
// whatever the bytes; a shown path holds no control byte, so a message stays one line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "text/disk_name.h"
#include "text/message_text.h"

namespace {

using d88fuzz::Check;

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool IsValidUtf8(const unsigned char* text, size_t length) {
  for (size_t i = 0; i < length;) {
    const unsigned char lead = text[i];
    size_t width = 0;
    uint32_t c = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      width = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      width = 4;
      c = lead & 0x07;
    } else {
      return false;
    }
    if (i + width > length) return false;
    for (size_t k = 1; k < width; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (text[i + k] & 0x3F);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[width] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i += width;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool shiftJis = (data[0] & 0x80) != 0;
  const d88music::Charset charset =
      shiftJis ? d88music::Charset::kShiftJis : d88music::Charset::kUtf8;
  // Mostly the full size; sometimes a smaller one, which cuts the text short.
  const size_t outSize = (data[0] & 0x40) != 0 ? 1 + (data[0] & 0x3F) % d88music::kMaxShownDiskName
                                               : d88music::kMaxShownDiskName;
  // The name field: 16 bytes read at most, terminated earlier when shorter.
  const size_t nameLength = size - 1 < d88music::kDiskNameSize ? size - 1 : d88music::kDiskNameSize;
  const bool whole = nameLength == d88music::kDiskNameSize;
  std::unique_ptr<char[]> name(new char[whole ? nameLength : nameLength + 1]);
  std::memcpy(name.get(), data + 1, nameLength);
  if (!whole) name[nameLength] = '\0';
  std::unique_ptr<char[]> out(new char[outSize]);

  d88music::DiskNameText(name.get(), charset, out.get(), outSize);
  const size_t shown = strnlen(out.get(), outSize);
  Check(shown < outSize);
  if (!shiftJis) Check(IsValidUtf8(reinterpret_cast<const unsigned char*>(out.get()), shown));

  std::unique_ptr<char[]> path(new char[size]);
  std::memcpy(path.get(), data + 1, size - 1);
  path[size - 1] = '\0';
  const size_t pathSize = 4 * size + 1;
  std::unique_ptr<char[]> message(new char[pathSize]);
  d88music::MessageText(path.get(), charset, message.get(), pathSize);
  const auto* text = reinterpret_cast<const unsigned char*>(message.get());
  const size_t length = strnlen(message.get(), pathSize);
  Check(length < pathSize);
  for (size_t i = 0; i < length; ++i) Check(text[i] >= 0x20 && text[i] != 0x7F);
  if (!shiftJis) {
    Check(IsValidUtf8(text, length));
    // No C1 control either: U+0080..U+009F is C2 80..C2 9F.
    for (size_t i = 0; i + 1 < length; ++i) Check(!(text[i] == 0xC2 && text[i + 1] <= 0x9F));
  }
  return 0;
}
