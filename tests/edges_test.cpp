// Edges the other tests pass by: what a file is taken for at its signatures' and header's
// bounds, a pipe whose length passes whole copy buffers by one byte, the named copy when the
// system answers EINVAL for unnamed files, paths in Shift_JIS and beyond the Basic
// Multilingual Plane in messages, the folders of several disks, and a DAT read through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "d88/file_io.h"
#include "d88/file_kind.h"
#include "d88_writer.h"
#include "dat/dat_file.h"
#include "dat/dat_index.h"
#include "platform/platform.h"
#include "platform/platform_posix.h"
#include "tool_runner.h"

namespace d88music {
namespace {

using d88test::Bytes;
using d88test::RunResult;
using d88test::RunTool;
using d88test::ScratchDir;

// A file of `size` zero bytes that starts with `start`, with a D88 header's media byte and
// size field.
Bytes HeaderFile(const std::string& start, size_t size, uint8_t media, int32_t sizeField) {
  Bytes bytes(size, 0);
  std::copy(start.begin(), start.end(), bytes.begin());
  bytes[0x1B] = media;
  for (int i = 0; i < 4; ++i) bytes[0x1C + i] = static_cast<uint8_t>(sizeField >> (8 * i));
  return bytes;
}

TEST(WhatAFileIsTakenFor, AnLz5ArchiveAndASizeFieldOfExactlyOneHeader) {
  struct Case {
    const char* what;
    Bytes file;
    FileKind kind;
    ForeignFormat format;
  };
  // An LZH header's method sits at byte 2; its size field and media byte are an archive's.
  const std::string lz5("\x2A\x5C-lz5-", 7);
  const std::string lh5("\x2A\x5C-lh5-", 7);
  const Case cases[] = {
      {"-lz5- archive", HeaderFile(lz5, 1000, 0x66, 0x41414141), FileKind::kForeign,
       ForeignFormat::kLzh},
      {"-lh5- archive", HeaderFile(lh5, 1000, 0x66, 0x41414141), FileKind::kForeign,
       ForeignFormat::kLzh},
      // A program's signature before a header of exactly one header's size: a D88 image.
      {"MZ with a 688-byte image", HeaderFile("MZ", 688, 0x00, 688), FileKind::kD88,
       ForeignFormat::kNone},
      {"MZ with a 687-byte image", HeaderFile("MZ", 688, 0x00, 687), FileKind::kForeign,
       ForeignFormat::kWindowsProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForeignFormat format = ForeignFormat::kNone;
    EXPECT_EQ(KindOfFile(c.file.data(), static_cast<int32_t>(c.file.size()),
                         static_cast<int64_t>(c.file.size()), false, format),
              c.kind);
    EXPECT_EQ(format, c.format);
  }
  // A header of exactly 688 bytes chains on to the next image; one byte less does not.
  EXPECT_EQ(ChainedImageSize(HeaderFile("", 688, 0x00, 688).data()), 688);
  EXPECT_EQ(ChainedImageSize(HeaderFile("", 688, 0x00, 687).data()), -1);
}

// Writes `bytes` into a pipe from a thread of its own, past the pipe's buffer.
class PipeFeeder {
 public:
  explicit PipeFeeder(const Bytes& bytes) {
    EXPECT_EQ(pipe(ends), 0);
    writer = std::thread([this, &bytes] {
      size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t put = write(ends[1], bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
      }
      (void)close(ends[1]);
    });
  }
  ~PipeFeeder() {
    (void)close(ends[0]);
    writer.join();
  }
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;
  std::string Path() const { return "/proc/self/fd/" + std::to_string(ends[0]); }

 private:
  int ends[2] = {-1, -1};
  std::thread writer;
};

// The copy of a pipe goes through a buffer of 64 KiB at a time: a pipe of whole buffers and one
// byte more keeps that byte, whatever the number of whole ones.
TEST(StreamCopy, APipeOfWholeBuffersAndOneByteKeepsItsLastByte) {
  for (size_t whole : {size_t{1}, size_t{2}, size_t{5}}) {
    SCOPED_TRACE(whole);
    Bytes bytes((size_t{64} << 10) * whole + 1);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    bytes.back() = 0xA5;
    const PipeFeeder feeder(bytes);
    ImageFile file;
    ASSERT_TRUE(file.Open(feeder.Path().c_str()));
    EXPECT_EQ(file.GetSize(), static_cast<int64_t>(bytes.size()));
    EXPECT_FALSE(file.IsTruncated());
    unsigned char last[2] = {0, 0};
    EXPECT_EQ(file.ReadAt(static_cast<int64_t>(bytes.size()) - 1, last, 2), 1);
    EXPECT_EQ(last[0], 0xA5);
    file.Close();
  }
}

// A clrmamepro DAT through a pipe, which cannot be read again from its start: the bytes taken to
// tell whether it is an archive stay its first.
TEST(DatThroughAPipe, KeepsTheBytesReadToTellItsFormat) {
  const std::string text = "game ( name g rom ( name r size 5 crc 611E83F ) )\n";
  const Bytes bytes(text.begin(), text.end());
  const PipeFeeder feeder(bytes);
  dat::Set set;
  dat::Error error;
  ASSERT_TRUE(dat::ReadDatFile(feeder.Path(), set, error)) << error.line << ": " << error.detail;
  EXPECT_TRUE(set.TakeWarnings().empty());
  const dat::Index index(std::move(set));
  EXPECT_EQ(index.Find(5, 0x0611e83f).end - index.Find(5, 0x0611e83f).begin, 1);
}

// Where unnamed files are refused, the system answers EOPNOTSUPP, EISDIR or EINVAL: each leads
// to the named copy, which holds the stream's bytes as the unnamed one would.
TEST(AnonymousFile, EachRefusalOfUnnamedFilesLeadsToTheNamedCopy) {
  const char* previous = std::getenv("TMPDIR");
  const std::string kept = previous != nullptr ? previous : "";
  ScratchDir dir;
  ASSERT_EQ(setenv("TMPDIR", dir.path().c_str(), 1), 0);
  for (int refusal : {EOPNOTSUPP, EISDIR, EINVAL}) {
    SCOPED_TRACE(refusal);
    platform::UseNamedAnonymousFiles(true, refusal);
    // Longer than the reader holds in memory: only such a stream is copied.
    Bytes bytes(static_cast<size_t>(ImageFile::kHeldBytes) + 5000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 253);
    const PipeFeeder feeder(bytes);
    ImageFile file;
    ASSERT_TRUE(file.Open(feeder.Path().c_str())) << file.GetFailure().error.text;
    EXPECT_EQ(file.GetSize(), static_cast<int64_t>(bytes.size()));
    Bytes back(bytes.size());
    const int32_t length = static_cast<int32_t>(back.size());
    ASSERT_EQ(file.ReadAt(0, back.data(), length), length);
    EXPECT_EQ(back, bytes);
    file.Close();
    EXPECT_TRUE(dir.Names().empty()) << "the named copy was unlinked at once";
  }
  platform::UseNamedAnonymousFiles(false);
  if (previous != nullptr) {
    (void)setenv("TMPDIR", kept.c_str(), 1);
  } else {
    (void)unsetenv("TMPDIR");
  }
}

// A path the tool cannot open, as its message shows it: a character of four UTF-8 bytes as it
// is, bytes past U+10FFFF escaped; in a Shift_JIS locale, a half-width katakana (0xA1..0xDF)
// as its one byte.
TEST(MessagePaths, FourByteCharactersAndHalfWidthKatakanaAreShownAsTheyAre) {
  struct Case {
    const char* environment;
    std::string path;
    std::string shown;
  };
  const Case cases[] = {
      {"LC_ALL=C.UTF-8", "\xF4\x80\x80\x80.d88", "\xF4\x80\x80\x80.d88"},
      {"LC_ALL=C.UTF-8", "\xF4\x8F\xBF\xBF.d88", "\xF4\x8F\xBF\xBF.d88"},
      {"LC_ALL=C.UTF-8", "\xF4\x90\x80\x80.d88", "\\xf4\\x90\\x80\\x80.d88"},
      {"LC_ALL=ja_JP.SJIS", "\xA1\xB1\xDF.d88", "\xA1\xB1\xDF.d88"},
      {"LC_ALL=ja_JP.SJIS", "\xA0.d88", "\\xa0.d88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ScratchDir dir;
    const RunResult result = d88test::RunToolWith(c.environment, dir, {c.path});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("d88music: " + c.shown + ": "), std::string::npos) << result.err;
  }
}

// Several disks cut into "-d o/": each into its folder in o, joined with one separator; a disk
// of a one-letter name is a disk like any other, not standard input.
TEST(SeveralDisks, FoldersInAnOutputFolderGivenWithItsSeparator) {
  ScratchDir dir;
  const Bytes game = d88test::BuildFile({d88test::SampleDisk()});
  dir.Write("g", game);
  dir.Write("h.d88", game);
  std::filesystem::create_directory(dir.Path("o"));
  const RunResult result = RunTool(dir, {"-d", "o/", "g", "h.d88"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(dir.Exists("o/g-music/DRIVER"));
  EXPECT_TRUE(dir.Exists("o/g-music/MUS11"));
  EXPECT_TRUE(dir.Exists("o/h/DRIVER"));
  EXPECT_NE(result.out.find("o/g-music"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("o/h"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("o//"), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find("o//"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace d88music
