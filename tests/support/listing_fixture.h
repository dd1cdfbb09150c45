// The listing's fixture: a D88 file whose images show every case the listing words (complete,
// missing, short, marked with known and unknown statuses, a first sector too short to give a
// file, names that need escaping, an unknown media type, an image cut short), and what the
// listing must say of each, as data the JSON test checks against.
#pragma once

#include <string>
#include <vector>

#include "d88_writer.h"

namespace d88test {

struct ExpectedMark {
  int track, c, h, r;
  int status;
  bool deleted;
  std::string what;
};

struct ExpectedFile {
  std::string name;
  int size, track, r;
  int bytes;          // taken from the disk
  std::string crc32;  // empty when a cut writes no file
  std::string stop;   // "", "missing" or "short"
  int stopTrack = 0, stopC = 0, stopH = 0, stopR = 0, stopHeld = 0, stopOf = 0;
  std::vector<ExpectedMark> marks;
};

struct ExpectedImage {
  int index;
  std::string nameBytes;  // hex
  std::string shownName;  // as the text listing shows it, in UTF-8
  std::string name;       // decoded, as the JSON gives it
  std::string media;      // empty: unknown
  int mediaByte;
  int size, offset;
  bool cutShort;
  std::string crc32;
  bool gameDisk;
  std::vector<ExpectedFile> files;
};

struct ListingFixture {
  Bytes file;
  std::vector<ExpectedImage> images;
};

ListingFixture MakeListingFixture();

// The CRC-32 of `bytes` as zlib computes it, as 8 lowercase hex digits.
std::string Crc32Of(const Bytes& bytes);

}  // namespace d88test
