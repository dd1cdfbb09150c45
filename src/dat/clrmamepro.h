// clrmamepro's text DATs: a tokenizer and parser of their own, from bytes in memory.
#pragma once

#include <cstddef>
#include <string>

#include "dat/dat_set.h"

namespace d88music::dat {

// Reads the clrmamepro DAT `text` (`length` bytes of the file `file`, as its path was given)
// into `set`. False, with the fault and its line, when it is not one or holds a malformed field.
bool ReadClrMamePro(const char* text, size_t length, const std::string& file, Set& set,
                    Error& error);

}  // namespace d88music::dat
