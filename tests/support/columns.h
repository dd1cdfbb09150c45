// The width of a line in a console, for the checks that what the tool shows fits its window.
#pragma once

#include <cstddef>
#include <string>

namespace d88test {

// Columns a line takes in a console: two for an East Asian wide character, one for any other.
size_t Columns(const std::string& line);

// The rows a text takes in a console of 80 columns, a line that fills them wrapping onto the
// next.
size_t Rows(const std::string& text);

}  // namespace d88test
