// What both sides of the platform layer share: error texts from C library numbers, the random
// names, the life of a temporary output file and the path of nested output folders, written
// once over each system's primitives.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace d88music::platform {

void DescribeErrno(int error, SystemError& out) {
  (void)std::snprintf(out.text, sizeof out.text, "%s", std::strerror(error));
}

bool LanguageFromEnvironment(bool& japanese) {
  static const char* const kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : kNames) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') continue;
    japanese = value[0] == 'j' && value[1] == 'a';
    return true;
  }
  return false;
}

namespace {

// Seeded at the first draw; a plain variable, so no start-up code and no guard stand before it.
uint64_t randomState = 0;
bool seeded = false;

}  // namespace

uint64_t RandomBits() {
  if (!seeded) {
    randomState = SystemSeed();
    seeded = true;
  }
  uint64_t& state = randomState;
  // splitmix64: cheap, and every draw differs from the last.
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void DrawNameCharacters(char* out) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < kRandomCharacters; ++i) {
    out[i] = kAlphabet[RandomBits() % (sizeof kAlphabet - 1)];
  }
}

// --- The temporary output file ------------------------------------------------------------------

char pendingName[kMaxTemporaryName];
volatile std::sig_atomic_t pendingExists = 0;
FolderHold* pendingFolder = nullptr;

namespace {

// Creates ".NAME.XXXXXX" in `folder` and makes it the pending file in one step, as far as an
// interrupt can tell.
bool CreateTemporary(FolderHold& folder, const char* name, NativeFile& file, SystemError& error,
                     bool& refused) {
  // ".NAME." and the random characters, put together by hand: it is done for every file.
  const size_t nameLength = std::strlen(name);
  const size_t length = 1 + nameLength + 1 + kRandomCharacters;
  if (length >= sizeof pendingName) {
    DescribeErrno(ENAMETOOLONG, error);
    return false;
  }
  pendingName[0] = '.';
  std::memcpy(pendingName + 1, name, nameLength);
  pendingName[1 + nameLength] = '.';
  pendingName[length] = '\0';
  char* random = pendingName + length - kRandomCharacters;
  HoldInterrupts();
  Created created = Created::kNameTaken;
  for (int attempt = 0; attempt < kNameAttempts && created == Created::kNameTaken; ++attempt) {
    DrawNameCharacters(random);
    created = CreateNewInFolder(folder, pendingName, file, error);
  }
  pendingFolder = &folder;
  pendingExists = created == Created::kCreated ? 1 : 0;
  ReleaseInterrupts();
  refused = created == Created::kRefused;
  return created == Created::kCreated;
}

// Removes the pending file; when it stays, its name goes into `leftBehind`.
void DiscardTemporary(FolderHold& folder, char* leftBehind) {
  HoldInterrupts();
  if (pendingExists != 0 && !RemoveInFolder(folder, pendingName)) {
    (void)std::snprintf(leftBehind, kMaxTemporaryName, "%s", pendingName);
  }
  pendingExists = 0;
  ReleaseInterrupts();
}

bool CommitTemporary(FolderHold& folder, const char* name, SystemError& error) {
  HoldInterrupts();
  const bool renamed = RenameInFolder(folder, pendingName, name, error);
  if (renamed) pendingExists = 0;
  ReleaseInterrupts();
  return renamed;
}

void Fails(WriteFailure& failure, Doing doing) {
  failure.cause.kind = FailureKind::kCannotWrite;
  failure.cause.doing = doing;
}

}  // namespace

bool OutputFolder::WriteFile(const char* name, const unsigned char* data, size_t length,
                             WriteFailure& failure) {
  FolderHold& folder = Hold();
  NativeFile file;
  failure = WriteFailure{};
  if (!CreateTemporary(folder, name, file, failure.cause.error, failure.wholeFolder)) {
    Fails(failure, Doing::kCreating);
    return false;
  }
  // The close is checked even after a failed write, but the first error is the one to report.
  const bool written = WriteNative(file, data, length, failure.cause.error);
  SystemError closeError;
  const bool closed = CloseNative(file, closeError);
  if (!written || !closed) {
    if (written) failure.cause.error = closeError;
    Fails(failure, Doing::kWriting);
    DiscardTemporary(folder, failure.leftBehind);
    return false;
  }
  if (!CommitTemporary(folder, name, failure.cause.error)) {
    Fails(failure, Doing::kReplacing);
    DiscardTemporary(folder, failure.leftBehind);
    // A folder that lets its files be neither renamed nor removed takes no file at all.
    failure.wholeFolder = failure.leftBehind[0] != '\0';
    return false;
  }
  return true;
}

// --- The output folder ---------------------------------------------------------------------------

Entered OutputFolder::EnterNested(const char* name, SystemError& error) {
  if (nested_ >= kMaxNestedFolders) {
    LeaveSubfolder();
    DescribeTooDeep(error);
    return Entered::kFailed;
  }
  FileIdentity identity;
  const Entered entered = EnterSubfolder(name, identity, error);
  if (entered != Entered::kMade && entered != Entered::kEntered) return entered;
  // The folder entered becomes the one every later name is made in.
  NestSubfolder(Hold(), nested_);
  ++nested_;
  return entered;
}

}  // namespace d88music::platform
