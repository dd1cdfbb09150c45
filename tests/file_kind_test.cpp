// What a file holds, from its first bytes: D88 images, a raw 2D image, another format's file,
// or bytes no D88 writer wrote.
#include "d88/file_kind.h"

#include <gtest/gtest.h>

#include <string>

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
  };
  for (const auto& c : cases) {
    ForeignFormat format = ForeignFormat::kPdf;
    const int32_t length =
        static_cast<int32_t>(std::min(c.file.size(), static_cast<size_t>(kKindProbeBytes)));
    EXPECT_EQ(KindOfFile(c.file.data(), length, static_cast<int64_t>(c.file.size()), format),
              c.kind)
        << c.what;
    EXPECT_EQ(format, c.format) << c.what;
  }
}

}  // namespace
}  // namespace d88music
