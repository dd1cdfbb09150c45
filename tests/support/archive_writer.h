// Archives written for the tests and the fuzz seeds: zip (through zlib's deflate), gzip, and
// LZH with a stored (-lh0-) writer and a small encoder for -lh5-, -lh6- and -lh7-. Every knob
// that breaks an archive is one field, so a test shows the fault it makes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace d88test {

using Bytes = std::vector<uint8_t>;

struct ZipMember {
  ZipMember() = default;
  ZipMember(std::string rawName, Bytes bytes, uint16_t packing = 8, uint16_t flagBits = 0)
      : name(std::move(rawName)), data(std::move(bytes)), method(packing), flags(flagBits) {}

  std::string name;  // the raw bytes of the name
  Bytes data;
  uint16_t method = 8;          // 0 and 8 are written as such; any other stores `data` as it is
  uint16_t flags = 0;           // 0x0800: the name is UTF-8; 0x0001: encrypted
  bool descriptor = false;      // CRC and sizes in a data descriptor after the data (flag 0x0008)
  bool zip64 = false;           // sizes and offset in zip64 extra fields
  int64_t sizeLie = 0;          // added to the central directory's uncompressed size
  uint32_t crcFlip = 0;         // xored into both CRC fields
  uint32_t centralCrcFlip = 0;  // xored into the central directory's CRC field alone
  std::string localName;        // when not empty, the local header's name instead
};

struct ZipOptions {
  bool zip64End = false;  // a zip64 end record and locator before the end record
  std::string comment;
};

Bytes BuildZip(const std::vector<ZipMember>& members, const ZipOptions& options = {});

// Raw deflate (no zlib or gzip framing), as zip stores it.
Bytes RawDeflate(const Bytes& data);

// One gzip member; `storedName` goes into FNAME when not empty.
Bytes Gzip(const Bytes& data, const std::string& storedName = "");

struct LzhMember {
  LzhMember() = default;
  LzhMember(std::string rawName, Bytes bytes, std::string packing = "-lh0-", int headerLevel = 0,
            std::string inFolder = "")
      : name(std::move(rawName)),
        data(std::move(bytes)),
        method(std::move(packing)),
        level(headerLevel),
        folder(std::move(inFolder)) {}

  std::string name;  // raw bytes (Shift_JIS for Japanese names)
  Bytes data;
  std::string method = "-lh0-";  // -lh0-, -lh5-, -lh6-, -lh7- are packed; others store `data`
  int level = 0;
  std::string folder;      // levels 1 and 2: a folder extension ('/' written as 0xFF)
  uint16_t crcFlip = 0;    // xored into the CRC field
  int64_t sizeLie = 0;     // added to the original size field
  int blockCodes = 16384;  // the most codes the encoder puts in one block
  Bytes packed;            // when not empty, the packed data written in place of the encoder's
};

Bytes BuildLzh(const std::vector<LzhMember>& members);

// The -lh5- (13), -lh6- (15) or -lh7- (16) packed form of `data`, in blocks of at most
// `blockCodes` codes.
Bytes EncodeLzh(const Bytes& data, int dictionaryBits, int blockCodes = 16384);

// The -lh5- packed form of `size` zero bytes whose blocks' three trees each hold one symbol,
// so that every code takes no bits: a block of literal zeros, then blocks of 65,535 matches of
// 256 bytes at distance 1, then the literals left. About 6.5 bytes give 16 MiB.
Bytes OneSymbolTreesLzh(int64_t size);

// The zip `zip` (as BuildZip writes it, with no comment) with its central directory made of
// its own entries in the order `entries` gives, repeats allowed: entries that all point at one
// local member, or that list the members out of their order.
Bytes WithCentralEntries(const Bytes& zip, const std::vector<int>& entries);

// LHA's CRC-16, written out again here so the tests do not take it from the reader.
uint16_t Crc16(const Bytes& data);

// Bytes that compress some but not all the way: text with repeats near and far, and noise.
Bytes SampleData(size_t size, uint32_t seed);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace d88test
