// Inside the platform layer: the primitives each system's source gives the shared source, the
// state the interrupt handlers read, and the making of unique temporary file names.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace d88music::platform {

// How many tries a unique name gets before the creation is given up.
inline constexpr int kNameAttempts = 100;
// The random characters at the end of a temporary file's name.
inline constexpr int kRandomCharacters = 6;
static_assert(kMaxTemporaryName == 1 + kMaxOutputName + 1 + kRandomCharacters + 1,
              "the longest temporary name holds its random characters");

// The system's own randomness, or at least the process and the clock: what seeds RandomBits,
// so two runs started together draw different names and different keys.
uint64_t SystemSeed();

// Fills the kRandomCharacters characters at `out` with letters and digits, drawn as mkstemp
// draws them: the random part of a temporary file's name.
void DrawNameCharacters(char* out);

// The temporary output file that exists now, by its name in the folder `pendingFolder` writes
// into: what an interrupt removes. Changed only while interrupts are held.
extern char pendingName[kMaxTemporaryName];
extern volatile std::sig_atomic_t pendingExists;
extern FolderHold* pendingFolder;

// The language the environment asks for (LC_ALL, then LC_MESSAGES, then LANG): false when none
// of them is set.
bool LanguageFromEnvironment(bool& japanese);

// --- What each system gives ---------------------------------------------------------------------

// Keeps interrupts from removing the pending file while it and its name change together.
void HoldInterrupts();
void ReleaseInterrupts();

// A file the system has open for writing: a descriptor on POSIX, a HANDLE on Windows.
struct NativeFile {
  intptr_t value = -1;
};

// kRefused: the folder takes no new file at all (permission, a read-only file system, a folder
// that is gone), so no other name would do better.
enum class Created { kCreated, kNameTaken, kFailed, kRefused };

// Creates the hidden file NAME in the folder the files go to for writing, only if nothing by that
// name is there (a symbolic link included).
Created CreateNewInFolder(FolderHold& folder, const char* name, NativeFile& file,
                          SystemError& error);

// Writes all `length` bytes; false with the system's reason.
bool WriteNative(NativeFile file, const unsigned char* data, size_t length, SystemError& error);

// Closes the file, reporting a failure the system gives only then. Windows also clears the
// hidden attribute first, as the rename keeps it.
bool CloseNative(NativeFile file, SystemError& error);

// Renames FROM over TO in the folder the files go to, replacing a file there.
bool RenameInFolder(FolderHold& folder, const char* from, const char* to, SystemError& error);

// Removes NAME from the folder the files go to; safe in the interrupt handler. False when it
// stays.
bool RemoveInFolder(FolderHold& folder, const char* name);

// Makes the folder the files go to now (entered by EnterSubfolder) the one every later name is
// made in, held as the `depth`th nested folder (from 0) until LeaveNested.
void NestSubfolder(FolderHold& folder, int32_t depth);

// The system's reason for a path of folders deeper than kMaxNestedFolders.
void DescribeTooDeep(SystemError& error);

}  // namespace d88music::platform
