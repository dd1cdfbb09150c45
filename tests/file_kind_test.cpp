// What a file holds, from its first bytes and, at a raw image's size, its chain of headers:
// D88 images, a raw 2D image, another format's file, or bytes no D88 writer wrote.
#include "d88/file_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "d88/d88_reader.h"
#include "d88_writer.h"

namespace d88music {
namespace {

using d88test::Bytes;

// `start` at the file's start, then zeros, `size` bytes in all; with a header whose media byte
// and size field are set when `media` is not negative.
Bytes FileOf(const std::string& start, size_t size, int media = -1, int64_t sizeField = 0) {
  Bytes bytes(size, 0);
  std::copy(start.begin(), start.begin() + static_cast<long>(std::min(start.size(), size)),
            bytes.begin());
  if (media >= 0 && size >= 0x20) {
    bytes[0x1B] = static_cast<uint8_t>(media);
    for (int i = 0; i < 4; ++i) bytes[0x1C + i] = static_cast<uint8_t>(sizeField >> (8 * i));
  }
  return bytes;
}

// Text through the whole header: its media byte and size field are letters.
Bytes Text(size_t size) {
  std::string text;
  while (text.size() < size) text += "Readme for the game disk. ";
  return FileOf(text, size);
}

// A game disk as a D88 writer made it, named `name`, its dump cut short at `size` bytes: the
// size field passes the end of the file.
Bytes CutShort(const std::string& name, size_t size) {
  d88test::Image image = d88test::SampleDisk();
  image.name = name;
  Bytes bytes = d88test::BuildImage(image);
  bytes.resize(size);
  return bytes;
}

// `bytes` with byte `at` set to `value`.
Bytes With(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// An image of the sample disk's first `tracks` tracks, named `name`, padded with zeros to
// `size` bytes and saying so in its size field (or not, when `sayPadding` is false).
Bytes PaddedImage(const std::string& name, int tracks, size_t size, bool sayPadding = true) {
  d88test::Image image;
  image.name = name;
  for (int t = 0; t < tracks; ++t) image.tracks[t] = d88test::SampleTrack(t);
  if (sayPadding) image.sizeField = static_cast<int32_t>(size);
  Bytes bytes = d88test::BuildImage(image);
  bytes.resize(size, 0);
  return bytes;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Bytes with no order a header could show.
Bytes Scrambled(size_t size) {
  Bytes bytes(size);
  uint32_t state = 12345;
  for (uint8_t& byte : bytes) {
    state = state * 1103515245U + 12345U;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// The first bytes of other formats as their writers fill them: the fields after the signature
// hold sizes, dimensions and versions, never nine zeros where a D88 header keeps them.
const std::string kZipStart(
    "PK\x03\x04\x14\x00\x00\x00\x08\x00\x4B\x5A\x3C\x58\x9E\x21\x37\x0C\x10\x27\x00\x00"
    "\xB0\x52\x05\x00\x08\x00\x00\x00GAME.D88",
    38);
const std::string kPngStart(
    "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x02\x80\x00\x00\x01\xE0"
    "\x08\x06\x00\x00\x00\x35\xD1\xDC\xE4",
    33);
const std::string kElfStart(
    "\x7F"
    "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x3E\x00\x01\x00\x00\x00"
    "\x40\x10\x00\x00\x00\x00\x00\x00",
    32);

// Each case through the reader, as a run opens a disk: its first bytes, and the chain walk the
// reader makes for a file of a raw image's size.
TEST(KindOfFile, TellsEachKindApart) {
  const std::string zip("PK\x03\x04\x14\x00\x00\x00", 8);
  const struct {
    const char* what;
    Bytes file;
    FileKind kind;
    ForeignFormat format;
  } cases[] = {
      {"a D88 image", d88test::BuildImage(d88test::SampleDisk()), FileKind::kD88,
       ForeignFormat::kNone},
      {"an image cut short: the size field passes the end, the media type is known",
       FileOf("GAME", 4000, 0x00, 348848), FileKind::kD88, ForeignFormat::kNone},
      {"an unknown media type with a size field that fits", FileOf("GAME", 4000, 0x7F, 4000),
       FileKind::kD88, ForeignFormat::kNone},
      {"zero padding", Bytes(2000, 0), FileKind::kD88, ForeignFormat::kNone},
      {"shorter than a header", FileOf("hello", 5), FileKind::kD88, ForeignFormat::kNone},
      {"empty", Bytes{}, FileKind::kD88, ForeignFormat::kNone},
      {"text", Text(5000), FileKind::kNotD88, ForeignFormat::kNone},
      {"an unknown media type, a size below the header", FileOf("X", 4000, 0x55, 100),
       FileKind::kNotD88, ForeignFormat::kNone},
      {"a zip archive", FileOf(zip + "game.d88", 5000), FileKind::kForeign, ForeignFormat::kZip},
      {"an empty zip archive", FileOf(std::string("PK\x05\x06", 4), 22), FileKind::kForeign,
       ForeignFormat::kZip},
      {"gzip", FileOf("\x1F\x8B\x08", 3000), FileKind::kForeign, ForeignFormat::kGzip},
      {"bzip2", FileOf("BZh91AY", 3000), FileKind::kForeign, ForeignFormat::kBzip2},
      {"xz",
       FileOf(std::string("\xFD"
                          "7zXZ\x00",
                          6),
              3000),
       FileKind::kForeign, ForeignFormat::kXz},
      {"7z", FileOf("7z\xBC\xAF\x27\x1C", 3000), FileKind::kForeign, ForeignFormat::k7z},
      {"rar", FileOf("Rar!\x1A\x07\x01", 3000), FileKind::kForeign, ForeignFormat::kRar},
      {"lzh, -lh5-", FileOf(std::string("\x20\x00-lh5-", 7), 3000), FileKind::kForeign,
       ForeignFormat::kLzh},
      {"lzh, -lzs-", FileOf(std::string("\x20\x00-lzs-", 7), 3000), FileKind::kForeign,
       ForeignFormat::kLzh},
      {"png", FileOf("\x89PNG\r\n\x1A\n", 3000), FileKind::kForeign, ForeignFormat::kPng},
      {"jpeg", FileOf("\xFF\xD8\xFF\xE0", 3000), FileKind::kForeign, ForeignFormat::kJpeg},
      {"gif", FileOf("GIF89a", 3000), FileKind::kForeign, ForeignFormat::kGif},
      {"pdf", FileOf("%PDF-1.4", 3000), FileKind::kForeign, ForeignFormat::kPdf},
      {"a Windows program", FileOf("MZ\x90", 3000), FileKind::kForeign,
       ForeignFormat::kWindowsProgram},
      {"an ELF program",
       FileOf("\x7F"
              "ELF\x02",
              3000),
       FileKind::kForeign, ForeignFormat::kElf},
      {"a signature too short to hold", FileOf("P", 1), FileKind::kD88, ForeignFormat::kNone},
      // A disk named after its machine: its header is a D88 writer's all the same.
      {"a D88 image named MZ-2500", FileOf("MZ-2500 SYSTEM", 3000, 0x00, 3000), FileKind::kD88,
       ForeignFormat::kNone},
      {"a raw 2D image", Text(327680), FileKind::kRaw2D, ForeignFormat::kNone},
      {"a raw 2D image whose first sector looks like a program", FileOf("MZ", 327680),
       FileKind::kRaw2D, ForeignFormat::kNone},
      {"a D88 image of exactly the raw size says so in its size field",
       FileOf("GAME", 327680, 0x00, 327680), FileKind::kD88, ForeignFormat::kNone},
      {"one byte more than a raw image", Text(327681), FileKind::kNotD88, ForeignFormat::kNone},
      // A dump cut short keeps its verdict whatever its name starts with: its header is a
      // writer's, though its size field passes the end of the file.
      {"a cut-short game disk named MZ-2500 GAME", CutShort("MZ-2500 GAME", 300000), FileKind::kD88,
       ForeignFormat::kNone},
      {"a cut-short disk named PK..", CutShort("PK\x03\x04 DISK", 300000), FileKind::kD88,
       ForeignFormat::kNone},
      {"a cut-short disk named GIF89a..", CutShort("GIF89a DISK", 4000), FileKind::kD88,
       ForeignFormat::kNone},
      {"a cut-short disk named %PDF-..", CutShort("%PDF-1.4 DISK", 4000), FileKind::kD88,
       ForeignFormat::kNone},
      {"a cut-short disk named \\x7fELF..",
       CutShort("\x7F"
                "ELF DISK",
                4000),
       FileKind::kD88, ForeignFormat::kNone},
      {"a write-protected cut-short disk named MZ",
       With(CutShort("MZ-2500 GAME", 4000), 0x1A, 0x10), FileKind::kD88, ForeignFormat::kNone},
      {"a real zip archive's start", FileOf(kZipStart, 4000), FileKind::kForeign,
       ForeignFormat::kZip},
      {"a real PNG picture's start", FileOf(kPngStart, 4000), FileKind::kForeign,
       ForeignFormat::kPng},
      {"a real ELF program's start", FileOf(kElfStart, 4000), FileKind::kForeign,
       ForeignFormat::kElf},
      // One field no writer fills so, and the signature decides.
      {"a nonzero reserved byte, the size past the end",
       With(CutShort("MZ-2500 GAME", 4000), 0x15, 0x01), FileKind::kForeign,
       ForeignFormat::kWindowsProgram},
      {"an unknown write-protect flag, the size past the end",
       With(CutShort("PK\x03\x04 DISK", 4000), 0x1A, 0x01), FileKind::kForeign,
       ForeignFormat::kZip},
      {"an unknown media type, the size past the end",
       With(CutShort("GIF89a DISK", 4000), 0x1B, 0x05), FileKind::kForeign, ForeignFormat::kGif},
      {"a track inside the header, the size past the end",
       With(CutShort("%PDF-1.4 DISK", 4000), 0x21, 0x01), FileKind::kForeign, ForeignFormat::kPdf},
      {"a track past the size field", With(CutShort("MZ-2500 GAME", 4000), 0x20 + 4 * 79 + 3, 0x10),
       FileKind::kForeign, ForeignFormat::kWindowsProgram},
      // At a raw image's size the headers' chain decides.
      {"two images chained to exactly a raw image's size",
       Concat(PaddedImage("FIRST", 37, 163840), PaddedImage("SECOND", 37, 163840)), FileKind::kD88,
       ForeignFormat::kNone},
      {"two chained images, the first named MZ-2500",
       Concat(PaddedImage("MZ-2500 GAME", 37, 200000), PaddedImage("SECOND", 20, 127680)),
       FileKind::kD88, ForeignFormat::kNone},
      {"one image padded with zeros to a raw image's size", PaddedImage("ONLY", 37, 327680, false),
       FileKind::kRaw2D, ForeignFormat::kNone},
      {"chained headers that pass the end of a raw image's size",
       Concat(PaddedImage("FIRST", 37, 163840), PaddedImage("SECOND", 1, 163840, false)),
       FileKind::kRaw2D, ForeignFormat::kNone},
      {"scrambled bytes of a raw image's size", Scrambled(327680), FileKind::kRaw2D,
       ForeignFormat::kNone},
  };
  for (const auto& c : cases) {
    D88Reader reader;
    ASSERT_TRUE(reader.OpenMemory(c.file.data(), static_cast<int64_t>(c.file.size()))) << c.what;
    EXPECT_EQ(reader.GetFileKind(), c.kind) << c.what;
    EXPECT_EQ(reader.GetForeignFormat(), c.format) << c.what;
  }
}

// The header alone tells what it can: a chain the reader did not find is no chain, and the
// format found before is never left behind.
TEST(KindOfFile, FirstBytesAloneLeaveARawImageSizeRaw) {
  const Bytes chained = Concat(PaddedImage("FIRST", 37, 163840), PaddedImage("SECOND", 37, 163840));
  for (const bool chainsToTheEnd : {false, true}) {
    ForeignFormat format = ForeignFormat::kPdf;
    EXPECT_EQ(KindOfFile(chained.data(), kKindProbeBytes, 327680, chainsToTheEnd, format),
              chainsToTheEnd ? FileKind::kD88 : FileKind::kRaw2D);
    EXPECT_EQ(format, ForeignFormat::kNone);
  }
}

}  // namespace
}  // namespace d88music
