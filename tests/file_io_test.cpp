// Reads at absolute offsets through the stretch and the blocks of the image file held in memory,
// and walks in order through it.
#include "d88/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tool_runner.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <filesystem>
#endif

namespace d88music {
namespace {

using d88test::Bytes;

constexpr int64_t kWindow = 64 * 1024;  // the bytes of the blocks held in memory
// A file larger than the stretch held: read through the blocks.
constexpr int64_t kPastHeld = ImageFile::kHeldBytes + 200000;

Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) % 256);
  return bytes;
}

// A file held whole from its opening, and one too large for that, read through the blocks.
TEST(ImageFile, ReadsAnyRangeWhereverTheWindowStands) {
  for (const int64_t size : {int64_t{200000}, kPastHeld}) {
    SCOPED_TRACE(size);
    d88test::ScratchDir dir;
    const Bytes content = Pattern(static_cast<size_t>(size));
    ImageFile file;
    ASSERT_TRUE(file.Open(dir.Write("data.bin", content).c_str()));

    struct Case {
      const char* what;
      int64_t offset;
      int32_t count;
      int64_t got;
    };
    // In this order: each case starts from the window the one before left.
    const Case cases[] = {
        {"start of file", 0, 16, 16},
        {"inside the same window", 1000, 500, 500},
        {"straddling the window's end", kWindow - 10, 20, 20},
        {"back before the window", 5, 100, 100},
        {"more than a window at once", 3, 150000, 150000},
        {"up to the last byte", size - 10, 10, 10},
        {"running past the end", size - 10, 100, 10},
        {"at the end", size, 16, 0},
        {"far past the end", int64_t{1} << 40, 16, 0},
        {"back to the start after the end", 0, 688, 688},
        {"negative offset", -1, 16, 0},
        {"count 0", 10, 0, 0},
        {"negative count", 10, -4, 0},
    };
    for (const Case& c : cases) {
      Bytes buffer(200000, 0xEE);
      const int32_t got = file.ReadAt(c.offset, buffer.data(), c.count);
      ASSERT_EQ(got, c.got) << c.what;
      for (int32_t i = 0; i < got; ++i) {
        ASSERT_EQ(buffer[static_cast<size_t>(i)], content[static_cast<size_t>(c.offset + i)])
            << c.what << ", byte " << i;
      }
      EXPECT_EQ(buffer[static_cast<size_t>(got)], 0xEE) << c.what;
    }
  }
}

// A file no larger than a disk may be is read whole: its first block at its opening, from where
// it stands, and the rest in one system read at the first read past it, backward or forward,
// and every read after costs none. One larger is read only as it is asked for.
TEST(ImageFile, AFileThatFitsIsReadInTwoSystemReadsFromItsOpening) {
  struct Case {
    int64_t size;
    int64_t fillsAtOpening;
    int64_t fills;  // once read whole
  };
  const Case cases[] = {{0, 0, 0},        {1, 1, 1},      {4096, 1, 1},
                        {4097, 1, 2},     {348848, 1, 2}, {ImageFile::kHeldBytes, 1, 2},
                        {kPastHeld, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    d88test::ScratchDir dir;
    const Bytes content = Pattern(static_cast<size_t>(c.size));
    const std::string path = dir.Write("disk.d88", content);
    for (const bool backward : {true, false}) {
      ImageFile file;
      ASSERT_TRUE(file.Open(path.c_str()));
      EXPECT_EQ(file.GetFillCount(), c.fillsAtOpening);
      EXPECT_EQ(file.GetFillBytes(), std::min<int64_t>(c.size, c.fillsAtOpening * 4096));
      if (c.fills == 0) continue;
      Bytes back(static_cast<size_t>(c.size));
      if (backward) {
        for (int64_t at = c.size; at > 0;) {
          const int64_t from = std::max<int64_t>(at - 272, 0);
          ASSERT_EQ(file.ReadAt(from, back.data() + from, static_cast<int32_t>(at - from)),
                    at - from);
          at = from;
        }
      } else {
        for (int64_t at = 0; at < c.size; at += 16) {
          const int32_t count = static_cast<int32_t>(std::min<int64_t>(16, c.size - at));
          ASSERT_EQ(file.ReadAt(at, back.data() + at, count), count);
        }
      }
      EXPECT_EQ(back, content);
      const unsigned char* bytes = nullptr;
      ASSERT_EQ(file.View(0, static_cast<int32_t>(c.size), bytes), c.size);
      EXPECT_TRUE(std::equal(bytes, bytes + c.size, content.begin()));
      EXPECT_EQ(file.GetFillCount(), c.fills);
      EXPECT_EQ(file.GetFillBytes(), c.size);
    }
  }
}

// A walk in order through a file larger than the stretch held, from memory and from a file,
// moves the stretch on: each byte is read once, in reads of the stretch's size, and what it
// points at is the file's bytes. Reads of single sectors between the steps do not disturb it.
TEST(ImageFile, AWalkInOrderReadsEachByteOnceHoweverLargeTheFile) {
  const int64_t size = 3 * ImageFile::kHeldBytes + 12345;
  const Bytes content = Pattern(static_cast<size_t>(size));
  d88test::ScratchDir dir;
  const std::string path = dir.Write("big.d88", content);
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "memory" : "file");
    ImageFile file;
    ASSERT_TRUE(inMemory ? file.OpenMemory(content.data(), size) : file.Open(path.c_str()));
    int64_t at = 0;
    int64_t steps = 0;
    while (at < size) {
      const unsigned char* bytes = nullptr;
      const int32_t got =
          file.View(at, static_cast<int32_t>(std::min<int64_t>(size - at, INT32_MAX)), bytes);
      ASSERT_GT(got, 0) << at;
      ASSERT_TRUE(std::equal(bytes, bytes + got, content.begin() + at)) << at;
      at += got;
      ++steps;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(file.GetFillCount(), 4);
    EXPECT_EQ(file.GetFillBytes(), size);
    // A view that starts inside the stretch keeps what it holds and reads only what follows.
    const unsigned char* bytes = nullptr;
    const int64_t from = size - 1000;
    ASSERT_EQ(file.View(from, 1000, bytes), 1000);
    EXPECT_EQ(file.GetFillBytes(), size);
    const int64_t back = ImageFile::kHeldBytes / 2;
    ASSERT_GT(file.View(back, 1 << 20, bytes), 0);
    EXPECT_TRUE(std::equal(bytes, bytes + 100, content.begin() + back));
    EXPECT_EQ(file.GetFillBytes(), size + (1 << 20));
  }
}

// Each block of a file too large to be held whole is read once, in whatever order the reads
// come, as long as they stay near one another; a walk on through it costs one system read per
// 64 KiB.
TEST(ImageFile, EveryOrderOfNearbyReadsTakesEachByteOnce) {
  constexpr int32_t kSize = static_cast<int32_t>(ImageFile::kHeldBytes) + (1 << 20);
  const Bytes content = Pattern(kSize);
  struct Case {
    const char* what;
    int64_t first;  // offset of the first read
    int64_t step;   // from one read to the next
    int32_t count;
    int64_t fills;  // at most this many system reads
  };
  const Case cases[] = {
      {"forward, 4 KiB at odd offsets", 100, 4096, 4096, kSize / kWindow + 5},
      {"forward, 16-byte headers every 272 bytes", 0, 272, 16, kSize / kWindow + 5},
      {"backward, 256-byte sectors", kSize - 256, -256, 256, kSize / 4096},
      {"backward, 256-byte sectors every 272 bytes", kSize - 272, -272, 256, kSize / 4096},
  };
  for (const Case& c : cases) {
    ImageFile file;
    ASSERT_TRUE(file.OpenMemory(content.data(), kSize));
    Bytes buffer(static_cast<size_t>(c.count));
    for (int64_t at = c.first; at >= 0 && at < kSize; at += c.step) {
      const int32_t got = file.ReadAt(at, buffer.data(), c.count);
      ASSERT_EQ(got, std::min<int64_t>(c.count, kSize - at)) << c.what << " at " << at;
      ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + got, content.begin() + at))
          << c.what << " at " << at;
    }
    EXPECT_LE(file.GetFillBytes(), kSize) << c.what;
    EXPECT_LE(file.GetFillCount(), c.fills) << c.what;
  }
}

// A walk reads ahead of what it asks for: a bad spot there fails only the read that takes it.
TEST(ImageFile, BadSpotReadAheadFailsOnlyTheReadThatTakesIt) {
  const Bytes content = Pattern(200000);
  const int64_t bad = 2 * 4096 + 10;  // in the second block the walk reads ahead
  ImageFile file;
  file.FailReadsFrom(bad);
  ASSERT_TRUE(file.OpenMemory(content.data(), static_cast<int64_t>(content.size())));
  unsigned char buffer[256];
  int64_t at = 0;
  for (; at + 256 <= bad; at += 256) {
    ASSERT_EQ(file.ReadAt(at, buffer, 256), 256) << at;
    ASSERT_FALSE(file.HasReadFailed()) << at;
  }
  EXPECT_EQ(file.ReadAt(at, buffer, 256), 0);
  EXPECT_EQ(file.GetFailure().kind, FailureKind::kCannotRead);
  EXPECT_EQ(file.ReadAt(0, buffer, 256), 0);
}

// The budget: four times the file and 64 MiB more, each block read counted. Seventeen blocks
// far apart in a file too large to be held whole, read in turn, never stay among the sixteen
// held: each read costs a block, and the read that would pass the budget by its one block is
// the first one refused.
TEST(ImageFile, GivenUpAtTheFirstReadPastFourTimesTheFileAnd64MiB) {
  constexpr int64_t kBlock = 4096;
  const Bytes content = Pattern(static_cast<size_t>(ImageFile::kHeldBytes + 34 * kBlock));
  const int64_t budget =
      kReadBudgetTimes * static_cast<int64_t>(content.size()) + (int64_t{64} << 20);
  ASSERT_EQ(budget % kBlock, 0);
  ImageFile file;
  ASSERT_TRUE(file.OpenMemory(content.data(), static_cast<int64_t>(content.size())));
  unsigned char byte = 0;
  int64_t reads = 0;
  for (; reads < budget / kBlock; ++reads) {
    const int64_t at = (reads % 17) * 2 * kBlock + 5;
    ASSERT_EQ(file.ReadAt(at, &byte, 1), 1) << reads;
    ASSERT_EQ(byte, content[static_cast<size_t>(at)]);
  }
  EXPECT_EQ(file.GetFillBytes(), budget);
  EXPECT_FALSE(file.HasReadFailed());
  EXPECT_EQ(file.ReadAt((reads % 17) * 2 * kBlock + 5, &byte, 1), 0);
  EXPECT_EQ(file.GetFailure().kind, FailureKind::kTooCostly);
  EXPECT_EQ(file.GetFillBytes(), budget);
}

#ifdef __linux__
// A seek that fails (the file's descriptor made a pipe, as a file system gone away leaves it)
// is a failed read with the system's reason, not the end of the file.
TEST(ImageFile, AFailedSeekIsAFailedReadNotTheEnd) {
  d88test::ScratchDir dir;
  const Bytes content = Pattern(static_cast<size_t>(kPastHeld));
  const std::string path = dir.Write("disk.d88", content);
  ImageFile file;
  ASSERT_TRUE(file.Open(path.c_str()));
  unsigned char buffer[256];
  ASSERT_EQ(file.ReadAt(0, buffer, 256), 256);
  int descriptor = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == std::filesystem::path(path)) {
      descriptor = std::stoi(entry.path().filename().string());
    }
  }
  ASSERT_GE(descriptor, 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[1]);
  ASSERT_EQ(dup2(ends[0], descriptor), descriptor);
  close(ends[0]);
  EXPECT_EQ(file.ReadAt(150000, buffer, 256), 0);
  EXPECT_TRUE(file.HasReadFailed());
  EXPECT_EQ(file.GetFailure().kind, FailureKind::kCannotRead);
  EXPECT_STREQ(file.GetFailure().error.text, std::strerror(ESPIPE));
}
#endif

TEST(ImageFile, ClosedOrUnopenableFileReadsNothing) {
  d88test::ScratchDir dir;
  ImageFile file;
  unsigned char buffer[16];
  EXPECT_EQ(file.ReadAt(0, buffer, 16), 0);
  EXPECT_FALSE(file.Open(dir.File("missing").c_str()));
  EXPECT_FALSE(file.Open(dir.path().u8string().c_str()));
  EXPECT_FALSE(file.IsOpen());

  ASSERT_TRUE(file.Open(dir.Write("data.bin", Pattern(100)).c_str()));
  EXPECT_EQ(file.ReadAt(0, buffer, 16), 16);
  file.Close();
  EXPECT_EQ(file.ReadAt(0, buffer, 16), 0);
}

TEST(ImageFile, ReopeningForgetsTheOldWindow) {
  d88test::ScratchDir dir;
  ImageFile file;
  unsigned char buffer[16];
  ASSERT_TRUE(file.Open(dir.Write("a.bin", Bytes(100, 'a')).c_str()));
  ASSERT_EQ(file.ReadAt(0, buffer, 16), 16);
  ASSERT_TRUE(file.Open(dir.Write("b.bin", Bytes(100, 'b')).c_str()));
  ASSERT_EQ(file.ReadAt(0, buffer, 16), 16);
  EXPECT_EQ(buffer[0], 'b');
}

#ifdef __linux__
size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Opening an open file, or closing it, frees the stream the file owns, and only that: standard
// input stays open. The file's identity goes with it.
TEST(ImageFile, ReopeningOrClosingFreesOnlyItsOwnStream) {
  d88test::ScratchDir dir;
  const std::string a = dir.Write("a.bin", Bytes(100, 'a'));
  const std::string b = dir.Write("b.bin", Bytes(100, 'b'));
  const size_t before = OpenDescriptors();
  ImageFile file;
  ASSERT_TRUE(file.Open(a.c_str()));
  EXPECT_EQ(OpenDescriptors(), before + 1);
  ASSERT_TRUE(file.Open(b.c_str()));
  EXPECT_EQ(OpenDescriptors(), before + 1);
  EXPECT_TRUE(file.GetIdentity().known);
  file.Close();
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_FALSE(file.GetIdentity().known);

  // Standard input on a file is read as it is, and left open by a reopening.
  const int savedInput = dup(0);
  const int input = open(a.c_str(), O_RDONLY);
  ASSERT_GE(input, 0);
  ASSERT_EQ(dup2(input, 0), 0);
  (void)close(input);
  const size_t withInput = OpenDescriptors();
  ASSERT_TRUE(file.Open(nullptr));
  ASSERT_TRUE(file.Open(b.c_str()));
  file.Close();
  const bool inputOpen = fcntl(0, F_GETFD) != -1;
  EXPECT_EQ(OpenDescriptors(), withInput);
  (void)dup2(savedInput, 0);
  (void)close(savedInput);
  EXPECT_TRUE(inputOpen);
}
#endif

#ifndef _WIN32
// Standard input on a file is read from where it stands, whole in one read when the rest fits,
// and through the blocks when it does not: offset 0 is where it stood.
TEST(ImageFile, StandardInputOnAFileIsReadFromWhereItStands) {
  d88test::ScratchDir dir;
  const Bytes content = Pattern(static_cast<size_t>(kPastHeld));
  const std::string path = dir.Write("two.d88", content);
  for (const int64_t at : {kPastHeld - 348848, int64_t{100}}) {
    SCOPED_TRACE(at);
    const int savedInput = dup(0);
    const int input = open(path.c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    ASSERT_EQ(lseek(input, static_cast<off_t>(at), SEEK_SET), at);
    ASSERT_EQ(dup2(input, 0), 0);
    (void)close(input);
    ImageFile file;
    const bool opened = file.Open(nullptr);
    const int64_t size = file.GetSize();
    const int64_t fills = file.GetFillCount();
    Bytes back(static_cast<size_t>(kPastHeld - at));
    const int32_t got = file.ReadAt(0, back.data(), static_cast<int32_t>(back.size()));
    file.Close();
    (void)dup2(savedInput, 0);
    (void)close(savedInput);
    ASSERT_TRUE(opened);
    EXPECT_EQ(size, kPastHeld - at);
    EXPECT_EQ(fills, size <= ImageFile::kHeldBytes ? 1 : 0);
    ASSERT_EQ(got, size);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), content.begin() + at));
  }
}

// The bytes of `content` through a FIFO, as the file opens them; gives whether it opened.
bool OpenThroughFifo(const d88test::ScratchDir& dir, const Bytes& content, ImageFile& file,
                     int64_t limit = INT64_MAX) {
  const std::string fifo = dir.File("pipe");
  (void)std::remove(fifo.c_str());
  if (mkfifo(fifo.c_str(), 0600) != 0) return false;
  // The writer may meet a reader that stops early: it must not die of SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out == nullptr) return;
    (void)std::fwrite(content.data(), 1, content.size(), out);
    (void)std::fclose(out);
  });
  const bool opened = file.Open(fifo.c_str(), limit);
  writer.join();
  return opened;
}

// A pipe that ends within what the reader holds is read once as it comes, in one read, and
// needs no temporary folder; an archive in it, walked from a stream, gets its bytes from an
// anonymous copy made then, or no stream when none can be made.
TEST(ImageFile, APipeThatFitsIsHeldWholeWithNoCopy) {
  d88test::ScratchDir dir;
  const Bytes content = Pattern(348848);
  const char* previous = std::getenv("TMPDIR");
  const std::string kept = previous != nullptr ? previous : "";
  ASSERT_EQ(setenv("TMPDIR", dir.File("missing").c_str(), 1), 0);
  ImageFile file;
  const bool opened = OpenThroughFifo(dir, content, file);
  Bytes back(content.size());
  const int32_t got = file.ReadAt(0, back.data(), static_cast<int32_t>(back.size()));
  const int64_t fills = file.GetFillCount();
  const int64_t fillBytes = file.GetFillBytes();
  bool owned = false;
  std::FILE* none = file.TakeStream(owned);
  ImageFile again;
  const bool reopened = OpenThroughFifo(dir, content, again);
  if (previous != nullptr) {
    (void)setenv("TMPDIR", kept.c_str(), 1);
  } else {
    (void)unsetenv("TMPDIR");
  }
  ASSERT_TRUE(opened) << file.GetFailure().error.text;
  EXPECT_EQ(got, static_cast<int32_t>(content.size()));
  EXPECT_EQ(back, content);
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(fillBytes, static_cast<int64_t>(content.size()));
  EXPECT_EQ(none, nullptr);
  ASSERT_TRUE(reopened);
  std::FILE* stream = again.TakeStream(owned);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(owned);
  Bytes walked(content.size() + 10);
  EXPECT_EQ(std::fread(walked.data(), 1, walked.size(), stream), content.size());
  walked.resize(content.size());
  EXPECT_EQ(walked, content);
  (void)std::fclose(stream);
}

// A stream is copied only as far as its limit: what follows is never read, and the file says
// that it went on.
TEST(ImageFile, CopyOfAStreamStopsAtItsLimit) {
  struct Case {
    size_t written;
    int64_t limit;
    int64_t size;
    bool truncated;
  };
  const Case cases[] = {
      {5000, 4096, 4096, true},
      {4096, 4096, 4096, false},
      {100, 4096, 100, false},
      {200000, 150000, 150000, true},  // the limit falls inside a window's worth
      // Longer than the reader holds in memory: copied, what is held first.
      {kPastHeld, kPastHeld - 100000, kPastHeld - 100000, true},
      {kPastHeld, INT64_MAX, kPastHeld, false},
      {ImageFile::kHeldBytes, INT64_MAX, ImageFile::kHeldBytes, false},
  };
  for (const Case& c : cases) {
    d88test::ScratchDir dir;
    const Bytes content = Pattern(c.written);
    ImageFile file;
    const bool opened = OpenThroughFifo(dir, content, file, c.limit);
    ASSERT_TRUE(opened) << c.written;
    EXPECT_EQ(file.GetSize(), c.size) << c.written;
    EXPECT_EQ(file.IsTruncated(), c.truncated) << c.written;
    Bytes copy(static_cast<size_t>(c.size) + 10);
    ASSERT_EQ(file.ReadAt(0, copy.data(), static_cast<int32_t>(copy.size())), c.size);
    copy.resize(static_cast<size_t>(c.size));
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), content.begin())) << c.written;
  }
}
#endif

}  // namespace
}  // namespace d88music
