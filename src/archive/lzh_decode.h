// The decoder of LHA's static Huffman methods -lh5-, -lh6- and -lh7-: LZ77 over a dictionary
// of 8, 32 or 64 KiB, coded in blocks that each carry their own Huffman trees.
#pragma once

#include <cstdint>

#include "archive/member.h"
#include "archive/source.h"

namespace d88music::archive {

// Literal and length codes: 256 bytes, then lengths 3 .. 256.
inline constexpr int32_t kLzhCodes = 510;
// The trees that code the code lengths: lengths 0 .. 16 and three kinds of run of zeros.
inline constexpr int32_t kLzhLengthCodes = 19;
// Position codes for the largest dictionary (-lh7-, 64 KiB): bit lengths 0 .. 16.
inline constexpr int32_t kLzhMostPositionCodes = 17;
inline constexpr int32_t kLzhLongestCode = 16;

// A canonical Huffman code, decoded one bit at a time: bounded work for any lengths.
struct HuffmanTable {
  uint16_t count[kLzhLongestCode + 1] = {};
  uint16_t symbol[kLzhCodes] = {};
  int32_t only = -1;  // a tree of one symbol, which takes no bits
};

// Builds the table for `lengths` of `n` symbols. False unless the lengths make a complete code
// (as LHA writes them): an incomplete or oversubscribed set could not be decoded.
bool BuildHuffmanTable(const uint8_t* lengths, int32_t n, HuffmanTable& table);

class LzhDecoder {
 public:
  // Decodes the `packedSize` bytes at `offset` into `size` bytes for the sink; `dictionaryBits`
  // is 13, 15 or 16. Any code that reads past the packed bytes, a tree that cannot be, or a
  // match that reaches before the start or past the end is damage.
  void Run(Source& packed, int64_t offset, int64_t packedSize, int64_t size, int32_t dictionaryBits,
           Sink& output, Result& result);

 private:
  uint32_t GetBits(int32_t count);
  uint32_t NextByte();
  int32_t Decode(const HuffmanTable& table);
  bool ReadLengthTree(int32_t symbols, int32_t countBits, int32_t zerosAfter, HuffmanTable& table);
  bool ReadCodeTree();
  bool ReadBlockTrees(int32_t dictionaryBits);
  bool CopyMatch(int32_t length, int64_t done, int64_t size);
  bool Put(unsigned char byte);
  bool FlushWindow();

  static constexpr int32_t kWindowSize = 65536;
  static constexpr int32_t kInputSize = 16384;

  Source* source = nullptr;
  Sink* sink = nullptr;
  int64_t at = 0;
  int64_t end = 0;
  int32_t inPos = 0;
  int32_t inLength = 0;
  uint32_t bitBuffer = 0;
  int32_t bitCount = 0;
  bool overrun = false;
  bool sinkFailed = false;
  int32_t windowPos = 0;
  HuffmanTable lengthTable;
  HuffmanTable codeTable;
  HuffmanTable positionTable;
  unsigned char input[kInputSize] = {};
  unsigned char window[kWindowSize] = {};
};

}  // namespace d88music::archive
