// Console widths of UTF-8 text.
#include "columns.h"

#include <cstdint>

namespace d88test {

// Decodes UTF-8 by hand and counts console cells, two for a wide character; Rows cuts a text at
// its newlines and turns each line's count into rows of 80.
size_t Columns(const std::string& line) {
  size_t columns = 0;
  for (size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the lead byte's payload bits: a 3-byte lead keeps 0x0F, so E3 81 82 decodes
    // to 0x3042, which counts as wide.
    uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length && i + k < line.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    columns += wide ? 2 : 1;
    i += length;
  }
  return columns;
}

size_t Rows(const std::string& text) {
  size_t rows = 0;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    const size_t columns = Columns(text.substr(start, end - start));
    // Rounds up: 80 columns take one row, 81 take two. An empty line still takes one.
    rows += columns == 0 ? 1 : (columns + 79) / 80;
    start = end + 1;
  }
  return rows;
}

}  // namespace d88test
