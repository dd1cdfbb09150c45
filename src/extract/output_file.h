// Writing a cut file so that a file of the same name is replaced only by complete contents.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88music {

// Writes `length` bytes to the file `name` in the current directory. The data goes to a
// temporary file beside it, which is renamed over `name` only after a complete write and
// close; on any failure the temporary file is removed and an existing `name` is left as it was.
// On failure `reason` receives the step that failed and the system's error text.
bool WriteFileReplacing(const char* name, const unsigned char* data, int32_t length, char* reason,
                        size_t reasonSize);

}  // namespace d88music
