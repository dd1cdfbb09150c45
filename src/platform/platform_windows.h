// What only the Windows side of the platform layer has: the wide command line.
#pragma once

namespace d88music::platform {

// Calls `run` with the UTF-16 command line converted to UTF-8, so paths in any script reach the
// tool whatever the ANSI code page.
int RunWithWideArguments(int argc, wchar_t** argv, int (*run)(int, const char* const*));

}  // namespace d88music::platform
