// libFuzzer target: the opening of a disk by its path and as standard input, over a pipe, a
// memory FILE, and a real file (read from where standard input stands), through the image file's
// copy of a stream and its block reads. Every byte read back must be the stream's own.
//
// The input: a control block of 8 bytes, then the payload.
//   byte 0: bits 0-2 the source (below), bit 3 the named temporary file instead of O_TMPFILE,
//           bit 4 a temporary folder that is missing, bit 5 the tool's run over the disk
//           (listed with its file facts) instead of the reads checked here, bit 6 a run
//           started without standard input, bit 7 a failing file: for a real file by its path,
//           its descriptor made a folder's once it is open (every read then fails); for a
//           stream, no file may grow past byte 7 times 256 bytes (the copy fails as on a full
//           disk)
//   bytes 1-3: the copy's limit, LE24 (0xFFFFFF: none)
//   bytes 4-6: the stream's length, LE24 masked to 2 MiB (0: the payload's); the payload repeats
//   byte 7: where standard input stands in a real file, and where the reads checked start
// Sources: 0 a pipe as standard input, 1 a pipe by its path, 2 a memory FILE as standard input,
// 3 a real file by its path, 4 a real file as standard input, 5 standard input that fails to be
// read after byte 7 times 256 bytes, as a failing medium does, 6 a folder's path (for the run,
// an empty folder, which it walks), 7 a path that names nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/file_io.h"
#include "extract/output_file.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "platform/platform_posix.h"
#include "run/disk_run.h"

namespace {

using d88fuzz::Check;
using d88fuzz::Feeder;

constexpr size_t kControl = 8;

uint32_t Le24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

// Stands `stream` in for standard input while it lives.
class StandardInputAs {
 public:
  explicit StandardInputAs(std::FILE* stream) : saved(stdin) {
    Check(stream != nullptr);
    stdin = stream;
  }
  ~StandardInputAs() {
    (void)std::fclose(stdin);
    stdin = saved;
  }
  StandardInputAs(const StandardInputAs&) = delete;
  StandardInputAs& operator=(const StandardInputAs&) = delete;

 private:
  std::FILE* saved;
};

// A stream that gives `bytes` until `failFrom`, then fails.
struct Failing {
  const std::vector<unsigned char>* bytes = nullptr;
  size_t at = 0;
  size_t failFrom = 0;
};

ssize_t ReadFailing(void* cookie, char* buffer, size_t size) {
  Failing& failing = *static_cast<Failing*>(cookie);
  if (failing.at >= failing.failFrom) {
    errno = EIO;
    return -1;
  }
  const size_t left = std::min(failing.bytes->size(), failing.failFrom) - failing.at;
  const size_t count = std::min(size, left);
  if (count == 0) {
    errno = EIO;
    return -1;
  }
  std::memcpy(buffer, failing.bytes->data() + failing.at, count);
  failing.at += count;
  return static_cast<ssize_t>(count);
}

// A folder that holds nothing, made once for the process.
const char* EmptyFolder() {
  static char path[] = "/tmp/d88music-fuzz-XXXXXX";
  static const char* made = mkdtemp(path);
  Check(made != nullptr);
  return made;
}

struct Plan {
  bool failingFile = false;
  size_t fileLimit = 0;
  int source = 0;
  bool run = false;
  bool inputClosed = false;
  int64_t limit = INT64_MAX;
  size_t start = 0;
};

// Opens the stream the plan names, then either runs the tool over it or checks its bytes.
void Exercise(const Plan& plan, const std::vector<unsigned char>& stream, const char* path,
              bool standardInput) {
  if (plan.run) {
    static d88music::D88Reader reader;
    d88music::MemorySink memory;
    d88music::RunSettings settings;
    settings.extraction.output = &memory;
    settings.extraction.action = d88music::Action::kList;
    settings.fileFacts = true;
    settings.inputClosed = plan.inputClosed;
    d88music::DiskInput input;
    input.path = standardInput ? "-" : path;
    // What the run read of the stream, as its one disk finished.
    struct Read final : d88music::RunObserver {
      void Finished(const d88music::DiskReport& finished) override { disk = finished; }
      d88music::DiskReport disk;
    };
    static Read read;
    read.disk = d88music::DiskReport{};
    (void)d88music::RunDisks(reader, &input, 1, settings, read);
    const d88music::DiskReport& disk = read.disk;
    if (!d88music::Failed(disk.failure) && plan.source != 4) {
      Check(disk.fileSize == static_cast<int64_t>(stream.size()) || disk.inputTruncated);
    }
    return;
  }
  static d88music::ImageFile file;
  // The descriptor the opening takes: the lowest one free.
  const int next = dup(0);
  if (next >= 0) (void)close(next);
  const bool broken = plan.failingFile && plan.source == 3;
  const bool limited = plan.failingFile && plan.source != 3 && plan.source != 4;
  bool opened = false;
  {
    std::optional<d88fuzz::FileSizeLimit> files;
    if (limited) files.emplace(plan.fileLimit);
    opened = file.Open(standardInput ? nullptr : path, plan.limit);
  }
  if (!opened) {
    Check(file.GetFailure().kind != d88music::FailureKind::kNone);
    return;
  }
  if (broken) {
    const int folder = open("/", O_RDONLY | O_DIRECTORY);
    if (folder >= 0 && next >= 0) (void)dup2(folder, next);
    if (folder >= 0) (void)close(folder);
    unsigned char byte = 0;
    const int32_t got = file.ReadAt(0, &byte, 1);
    // A file read whole as it was opened needs its descriptor no more: its bytes stay its own.
    // Any other read fails.
    if (got == 1) {
      Check(!stream.empty() && byte == stream[0]);
    } else {
      Check(got == 0);
      Check(file.GetFailure().kind == d88music::FailureKind::kCannotRead || file.GetSize() == 0);
    }
    file.Close();
    return;
  }
  // A medium that fails before its end is never read whole.
  if (plan.source == 5) {
    Check(file.GetSize() < static_cast<int64_t>(stream.size()) || plan.limit < INT64_MAX);
    file.Close();
    return;
  }
  // Standard input in a real file is read from where it stands.
  const size_t from = plan.source == 4 ? plan.start : 0;
  const bool copied = plan.source != 3 && plan.source != 4;
  const int64_t whole = static_cast<int64_t>(stream.size() - from);
  const int64_t expected = copied && whole > plan.limit ? plan.limit : whole;
  Check(file.GetSize() == expected);
  Check(file.IsTruncated() == (copied && whole > plan.limit));
  // Reads across the file, its last byte and past its end included.
  static unsigned char buffer[70000];
  const int64_t steps[] = {0,
                           static_cast<int64_t>(plan.start) * 97,
                           expected - 1,
                           expected - 300,
                           expected,
                           65535,
                           65536,
                           expected / 2};
  for (const int64_t offset : steps) {
    const int32_t count = static_cast<int32_t>(sizeof buffer);
    const int32_t got = file.ReadAt(offset, buffer, count);
    const int64_t left = offset < 0 ? 0 : expected > offset ? expected - offset : 0;
    Check(got == (offset < 0 ? 0 : static_cast<int32_t>(left < count ? left : count)));
    if (got > 0) {
      Check(std::memcmp(buffer, stream.data() + from + static_cast<size_t>(offset),
                        static_cast<size_t>(got)) == 0);
    }
  }
  file.Close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  (void)signal(SIGPIPE, SIG_IGN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kControl) return 0;
  d88fuzz::RestartReadsAfterTheTimer();
  Plan plan;
  plan.source = data[0] & 7;
  plan.failingFile = (data[0] & 0x80) != 0;
  plan.fileLimit = size_t{data[7]} * 256;
  plan.run = (data[0] & 0x20) != 0;
  plan.inputClosed = (data[0] & 0x40) != 0;
  const uint32_t limit = Le24(data + 1);
  plan.limit = limit == 0xFFFFFF ? INT64_MAX : limit;
  const uint8_t* payload = data + kControl;
  const size_t payloadSize = size - kControl;
  size_t length = Le24(data + 4) & 0x1FFFFF;
  if (length == 0 || payloadSize == 0) length = payloadSize;
  std::vector<unsigned char> stream(length);
  for (size_t i = 0; i < length; ++i) stream[i] = payload[i % payloadSize];
  plan.start = length == 0 ? 0 : data[7] % (length + 1);

  d88music::platform::UseNamedAnonymousFiles((data[0] & 8) != 0);
  const char* savedTemporary = std::getenv("TMPDIR");
  const std::string temporary = savedTemporary != nullptr ? savedTemporary : "";
  if ((data[0] & 0x10) != 0) (void)setenv("TMPDIR", "/nonexistent/d88music-fuzz", 1);

  switch (plan.source) {
    case 0: {
      Feeder feeder(stream);
      const StandardInputAs input(fdopen(feeder.Release(), "rb"));
      Exercise(plan, stream, nullptr, true);
      break;
    }
    case 1: {
      Feeder feeder(stream);
      const std::string path = "/proc/self/fd/" + std::to_string(feeder.ReadEnd());
      Exercise(plan, stream, path.c_str(), false);
      break;
    }
    case 2: {
      // fmemopen refuses a buffer of no bytes: one spare byte it is never let read.
      stream.push_back(0);
      std::FILE* memory = fmemopen(stream.data(), length == 0 ? 1 : length, "rb");
      stream.pop_back();
      if (stream.empty() && memory != nullptr) (void)std::fgetc(memory);
      const StandardInputAs input(memory);
      Exercise(plan, stream, nullptr, true);
      break;
    }
    case 3:
    case 4: {
      const int fd = memfd_create("d88music-fuzz", MFD_CLOEXEC);
      Check(fd >= 0);
      Check(write(fd, stream.data(), stream.size()) == static_cast<ssize_t>(stream.size()));
      const std::string path = "/proc/self/fd/" + std::to_string(fd);
      if (plan.source == 3) {
        Exercise(plan, stream, path.c_str(), false);
        (void)close(fd);
      } else {
        Check(lseek(fd, static_cast<off_t>(plan.start), SEEK_SET) >= 0);
        const StandardInputAs input(fdopen(fd, "rb"));
        Exercise(plan, stream, nullptr, true);
      }
      break;
    }
    case 5: {
      static Failing failing;
      failing = Failing{&stream, 0, size_t{data[7]} * 256};
      const StandardInputAs input(
          fopencookie(&failing, "rb", {ReadFailing, nullptr, nullptr, nullptr}));
      Exercise(plan, stream, nullptr, true);
      break;
    }
    case 6:
      // A run walks a folder given: an empty one of its own, not the whole file system.
      Exercise(plan, stream, plan.run ? EmptyFolder() : "/", false);
      break;
    default:
      Exercise(plan, stream, "/nonexistent/d88music-fuzz.d88", false);
      break;
  }
  d88music::platform::UseNamedAnonymousFiles(false);
  if (savedTemporary != nullptr) {
    (void)setenv("TMPDIR", temporary.c_str(), 1);
  } else {
    (void)unsetenv("TMPDIR");
  }
  return 0;
}
