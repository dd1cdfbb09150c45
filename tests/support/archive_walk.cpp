// The archive walk over anonymous files, for the archive tests.
#include "archive_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace d88test {

using d88music::archive::ArchiveReader;
using d88music::archive::Step;

namespace {

// Returns null when no anonymous file can be made. Otherwise the stream stands at its first byte,
// and the caller closes it. With no bytes it gives the empty output file that WalkFile extracts
// into.
std::FILE* FileHolding(const Bytes& bytes) {
  d88music::platform::SystemError error;
  std::FILE* file = d88music::platform::CreateAnonymousFile(error);
  if (file == nullptr) return nullptr;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  std::rewind(file);
  return file;
}

// The rewind is needed because the stream was last written to: C asks for a repositioning between
// writing and reading the same stream, and the data starts at byte 0.
Bytes ReadBack(std::FILE* file) {
  Bytes bytes;
  std::rewind(file);
  unsigned char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

#ifdef __GLIBC__
// The bytes of a failing medium, and the stream's place in them.
struct FailingMedium {
  // Borrowed, not copied: the bytes must outlive the stream that reads them.
  const Bytes* bytes = nullptr;
  int64_t at = 0;
  int64_t failFrom = INT64_MAX;
};

// Gives a short read up to the bad spot, then fails: with failFrom 100 and the place at 90, a
// request for 64 bytes returns 10, and the next one returns -1 with EIO.
ssize_t ReadFailing(void* cookie, char* buffer, size_t size) {
  FailingMedium& medium = *static_cast<FailingMedium*>(cookie);
  if (medium.at >= medium.failFrom) {
    errno = EIO;
    return -1;
  }
  const auto length = static_cast<int64_t>(medium.bytes->size());
  int64_t count = std::min<int64_t>(static_cast<int64_t>(size), medium.failFrom - medium.at);
  // A place beyond the last byte makes the difference negative; the clamp to 0 turns that into an
  // end of file.
  count = std::max<int64_t>(0, std::min(count, length - medium.at));
  std::memcpy(buffer, medium.bytes->data() + medium.at, static_cast<size_t>(count));
  medium.at += count;
  return static_cast<ssize_t>(count);
}

int SeekFailing(void* cookie, off64_t* offset, int whence) {
  FailingMedium& medium = *static_cast<FailingMedium*>(cookie);
  const int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? medium.at
                                            : static_cast<int64_t>(medium.bytes->size());
  // Only a target before byte 0 is refused, and the place then stays where it was.
  if (base + *offset < 0) {
    errno = EINVAL;
    return -1;
  }
  medium.at = base + *offset;
  *offset = medium.at;
  return 0;
}
#endif

// The walk over `file`, every member extracted into an anonymous file of its own.
Walk WalkFile(std::FILE* file, d88music::ForeignFormat format, const char* fileName, int64_t limit);

}  // namespace

bool CanFailReads() {
#ifdef __GLIBC__
  return true;
#else
  return false;
#endif
}

Walk WalkFailingArchive(const Bytes& archive, d88music::ForeignFormat format, int64_t failFrom) {
#ifdef __GLIBC__
  // The medium lives on this stack frame, so the stream must be closed before the function
  // returns.
  FailingMedium medium{&archive, 0, failFrom};
  // The null entries are write and close: the stream is only read, and closing it has nothing to
  // release.
  const cookie_io_functions_t functions = {ReadFailing, nullptr, SeekFailing, nullptr};
  std::FILE* file = fopencookie(&medium, "rb", functions);
  // An untouched Walk already reads as a failure, since both `open` and `end` start as kFailed.
  if (file == nullptr) return Walk{};
  Walk walk = WalkFile(file, format, nullptr, int64_t{1} << 24);
  std::fclose(file);
  return walk;
#else
  (void)archive;
  (void)format;
  (void)failFrom;
  return Walk{};
#endif
}

Walk WalkArchive(const Bytes& archive, d88music::ForeignFormat format, const char* fileName,
                 int64_t limit) {
  std::FILE* file = FileHolding(archive);
  if (file == nullptr) return Walk{};
  Walk walk = WalkFile(file, format, fileName, limit);
  std::fclose(file);
  return walk;
}

namespace {

Walk WalkFile(std::FILE* file, d88music::ForeignFormat format, const char* fileName,
              int64_t limit) {
  // The reader holds its buffers and dictionary: one for the whole test program.
  static const std::unique_ptr<ArchiveReader> reader = std::make_unique<ArchiveReader>();
  Walk walk;
  walk.open = reader->Open(file, format, fileName);
  if (walk.open != Step::kMember) {
    walk.failure = reader->Failure();
    return walk;
  }
  // Far more steps than any test archive has members: a walk that never ends fails here.
  for (int steps = 0; steps < 10000; ++steps) {
    // If the step limit runs out, `end` keeps its initial kFailed.
    const Step step = reader->Next();
    if (step != Step::kMember) {
      walk.end = step;
      walk.failure = reader->Failure();
      break;
    }
    WalkedMember walked;
    walked.member = reader->Current();
    // A fresh file for each member, so `data` holds that member's output alone. A failed
    // extraction is recorded in `result` and the walk goes on to the next member.
    std::FILE* output = FileHolding({});
    walked.result = reader->Extract(output, limit);
    walked.data = ReadBack(output);
    std::fclose(output);
    walk.members.push_back(walked);
  }
  reader->Close();
  return walk;
}

}  // namespace

bool HaveProgram(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string TemporaryFolder() {
  static int made = 0;
  const char* base = std::getenv("TMPDIR");
  // The random part separates runs of the program; the counter separates calls within one run.
  std::string folder =
      std::string(base != nullptr ? base : "/tmp") + "/d88music-archive-" +
      std::to_string(static_cast<long long>(d88music::platform::RandomBits() % 1000000000)) + "-" +
      std::to_string(made++);
  // Removing first means that a leftover folder of the same name can't lend its files to the test.
  // Nothing here deletes the folder afterwards.
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
  return folder;
}

}  // namespace d88test
