// The listing's fixture and the text it must give.
#include "listing_fixture.h"

#include <zlib.h>

#include <cstdio>

#include "game_layout.h"

namespace d88test {

namespace {

// The files of a game disk in cut order: DRIVER, then the music table's rows.
using Row = GameFile;
// MakeListingFixture picks rows by index: 4 is MUS03 on track 39 and 5 is MUS04 on track 40.
const std::vector<Row> kRows = GameFiles();

std::string Hex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  // The unsigned type keeps bytes from 0x80 up from being sign-extended into more than two digits.
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

// A cut of a file whose run gives only its first `taken` bytes: zeros follow.
std::string CutCrc(const Row& row, int taken) {
  Bytes bytes = SampleRun(row.track, row.r, taken);
  // The CRC is taken over the full file size however little was read, so a shortened cut still has
  // one CRC to expect.
  bytes.resize(static_cast<size_t>(row.size), 0);
  return Crc32Of(bytes);
}

// Music files are numbered in row order from `firstNumber`, while DRIVER keeps its name and uses
// no number. From 12, the row MUS03 becomes MUS15. The entries describe whole files with no stop
// and no marks; the caller changes those that its damage touches.
std::vector<ExpectedFile> CompleteFiles(int firstNumber) {
  std::vector<ExpectedFile> files;
  int number = firstNumber;
  for (const Row& row : kRows) {
    char name[16];
    if (row.name == "DRIVER") {
      std::snprintf(name, sizeof name, "DRIVER");
    } else {
      std::snprintf(name, sizeof name, "MUS%02d", number++);
    }
    files.push_back(ExpectedFile{name,
                                 row.size,
                                 row.track,
                                 row.r,
                                 row.size,
                                 CutCrc(row, row.size),
                                 "",
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 {}});
  }
  return files;
}

// Finds a file by the track it starts on and gives a reference into `files`, valid as long as the
// vector does not reallocate. A track on which no file starts gives the first file.
ExpectedFile& FileOn(std::vector<ExpectedFile>& files, int track) {
  for (ExpectedFile& file : files) {
    if (file.track == track) return file;
  }
  return files.front();
}

}  // namespace

// Eight lowercase digits with leading zeros kept. The inner call with Z_NULL gives zlib's starting
// value.
std::string Crc32Of(const Bytes& bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x",
                static_cast<unsigned>(
                    crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()))));
  return text;
}

// Builds four images, joins them into one file and spells out what the listing must say of each. A
// change to an image's damage needs the matching change in the expectations further down.
ListingFixture MakeListingFixture() {
  Image first = SampleDisk();
  first.name = "\x83\x51\x81\x5B\x83\x80 \"A\"\\\xF0\x40";  // ゲーム "A"\ and a user glyph
  Image plain = SampleDisk(false);
  // The widest name there is: all 16 bytes escaped.
  plain.name = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x7F";
  plain.mediaType = 0x10;
  Image damaged = SampleDisk();
  damaged.name = "DISK B\x81";  // a lead byte with nothing after it
  damaged.mediaType = 0x77;
  auto& tracks = damaged.tracks;
  tracks[39].erase(tracks[39].begin() + 8);  // MUS15: R9 missing
  tracks[40][4].data.resize(100);            // MUS16: R5 holds 100 bytes
  tracks[41][6].status = 0xB0;               // MUS17: R7, R9 and R11 marked
  tracks[41][8].deleted = 0x10;
  tracks[41][10].status = 0xE0;
  tracks[42][2].deleted = 0x10;   // MUS18: R3 deleted data
  tracks[43][1].status = 0x42;    // MUS19: R2 a status no controller names
  tracks[44][0].data.resize(26);  // MUS20: R1 holds 26 bytes: no file
  Image last = SampleDisk(false);
  last.name = "CUT";

  const Bytes firstBytes = BuildImage(first);
  const Bytes plainBytes = BuildImage(plain);
  const Bytes damagedBytes = BuildImage(damaged);
  Bytes lastBytes = BuildImage(last);
  // The file ends 1000 bytes into the last image.
  lastBytes.resize(1000);

  ListingFixture fixture;
  fixture.file = firstBytes;
  fixture.file.insert(fixture.file.end(), plainBytes.begin(), plainBytes.end());
  fixture.file.insert(fixture.file.end(), damagedBytes.begin(), damagedBytes.end());
  fixture.file.insert(fixture.file.end(), lastBytes.begin(), lastBytes.end());

  // Used as the length of the first, second and last images, so those three must build to the same
  // size. The damaged one has its own, having lost sectors and data. The offsets add up from
  // these: 0, size, 2 * size and 2 * size + damagedSize.
  const int size = static_cast<int>(firstBytes.size());
  const int damagedSize = static_cast<int>(damagedBytes.size());
  ExpectedImage one{1,
                    Hex(first.name),
                    u8"ゲーム \\\"A\\\"\\\\\\xf0\\x40",
                    u8"ゲーム \"A\"\\\uE000",
                    "2D",
                    0x00,
                    size,
                    0,
                    false,
                    Crc32Of(firstBytes),
                    true,
                    CompleteFiles(0)};
  ExpectedImage two{
      2,
      Hex(plain.name),
      "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x09\\x0a\\x0b\\x0c\\x0d\\x0e\\x0f\\x7f",
      plain.name,
      "2DD",
      0x10,
      size,
      size,
      false,
      Crc32Of(plainBytes),
      false,
      {}};
  // Numbering goes on from the first image, whose twelve music files took MUS00 to MUS11; the
  // second image has no files and uses no numbers.
  ExpectedImage three{3,
                      Hex(damaged.name),
                      "DISK B\\x81",
                      "DISK B\xEF\xBF\xBD",
                      "",
                      0x77,
                      damagedSize,
                      2 * size,
                      false,
                      Crc32Of(damagedBytes),
                      true,
                      CompleteFiles(12)};
  // The expected size is that of the whole image, although the file holds 1000 bytes of it.
  ExpectedImage four{
      4,    Hex(last.name),     "CUT", "CUT", "2D", 0x00, size, 2 * size + damagedSize,
      true, Crc32Of(lastBytes), false, {}};
  // These edits change `three` itself and must come before it is copied into `fixture.images`.
  auto& files = three.files;
  ExpectedFile& mus15 = FileOn(files, 39);
  // Eight whole sectors of 256 bytes come before the missing R9.
  mus15.bytes = 2048;
  mus15.crc32 = CutCrc(kRows[4], 2048);
  mus15.stop = "missing";
  mus15.stopTrack = 39, mus15.stopC = 19, mus15.stopH = 1, mus15.stopR = 9, mus15.stopOf = 256;
  ExpectedFile& mus16 = FileOn(files, 40);
  // Four whole sectors and the 100 bytes that R5 holds: 4 * 256 + 100 = 1124.
  mus16.bytes = 1124;
  mus16.crc32 = CutCrc(kRows[5], 1124);
  mus16.stop = "short";
  mus16.stopTrack = 40, mus16.stopC = 20, mus16.stopH = 0, mus16.stopR = 5;
  mus16.stopHeld = 100, mus16.stopOf = 256;
  // Marked sectors still give their data, so the size and CRC stay those of the whole file and
  // just the marks are added.
  FileOn(files, 41).marks = {{41, 20, 1, 7, 0xB0, false, "data CRC error"},
                             {41, 20, 1, 9, 0x00, true, "deleted data"},
                             {41, 20, 1, 11, 0xE0, false, "no address mark"}};
  FileOn(files, 42).marks = {{42, 21, 0, 3, 0x00, true, "deleted data"}};
  FileOn(files, 43).marks = {{43, 21, 1, 2, 0x42, false, "status 0x42"}};
  ExpectedFile& mus20 = FileOn(files, 44);
  // The 26 bytes of R1 do not count here, unlike the 100 of R5 above: a file that stops in its
  // first sector has no bytes and no CRC.
  mus20.bytes = 0;
  mus20.crc32 = "";
  mus20.stop = "short";
  mus20.stopTrack = 44, mus20.stopC = 22, mus20.stopH = 0, mus20.stopR = 1;
  mus20.stopHeld = 26, mus20.stopOf = 256;
  fixture.images = {one, two, three, four};
  return fixture;
}

}  // namespace d88test
