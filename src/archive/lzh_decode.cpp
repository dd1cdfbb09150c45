// LHA's -lh5-/-lh6-/-lh7- decoding. Each block starts with the count of codes it holds (16
// bits), then three trees, then the codes:
//   the length tree   19 symbols; a 5-bit count, then each length in 3 bits (7 and more as
//                     7 followed by a one for each further step and a closing zero); after the
//                     third length a 2-bit count of zero lengths that follow
//   the code tree     510 symbols; a 9-bit count, then lengths through the length tree: 0 is
//                     one zero length, 1 is 3 + 4 bits of them, 2 is 20 + 9 bits; n is n - 2
//   the position tree 14, 16 or 17 symbols; a 4-bit (-lh5-) or 5-bit count, lengths as in
//                     the length tree, with no run of zeros
// A count of 0 gives a tree of one symbol (in the next 5, 9 or 4/5 bits) coded in no bits.
// Codes below 256 are bytes; code c above is a match of c - 253 bytes, at the distance the
// position code gives: position p is p itself for p < 2, else 2^(p-1) plus p-1 more bits;
// the match starts p + 1 bytes back. Bits are read from each byte's top down.
#include "archive/lzh_decode.h"

namespace d88music::archive {

namespace {

constexpr int32_t kBlockCountBits = 16;
constexpr int32_t kLengthCountBits = 5;
constexpr int32_t kLengthZerosAfter = 3;
constexpr int32_t kCodeCountBits = 9;
constexpr int32_t kShortLengthBits = 3;
constexpr uint32_t kLongLength = 7;
constexpr int32_t kZerosAfterBits = 2;
constexpr int32_t kShortZeroRunBits = 4;
constexpr int32_t kShortZeroRunBase = 3;
constexpr int32_t kLongZeroRunBase = 20;
constexpr int32_t kCodeLengthBase = 2;
constexpr int32_t kLiterals = 256;
constexpr int32_t kMatchBase = kLiterals - 3;

}  // namespace

bool BuildHuffmanTable(const uint8_t* lengths, int32_t n, HuffmanTable& table) {
  table = HuffmanTable{};
  for (int32_t i = 0; i < n; ++i) {
    if (lengths[i] > kLzhLongestCode) return false;
    ++table.count[lengths[i]];
  }
  int32_t left = 1;
  for (int32_t length = 1; length <= kLzhLongestCode; ++length) {
    left = (left << 1) - table.count[length];
    if (left < 0) return false;
  }
  if (left != 0) return false;
  uint16_t offsets[kLzhLongestCode + 2] = {};
  for (int32_t length = 1; length <= kLzhLongestCode; ++length) {
    offsets[length + 1] = static_cast<uint16_t>(offsets[length] + table.count[length]);
  }
  for (int32_t i = 0; i < n; ++i) {
    if (lengths[i] != 0) table.symbol[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
  }
  return true;
}

uint32_t LzhDecoder::NextByte() {
  if (inPos == inLength) {
    const int64_t left = end - at;
    const int32_t wanted = left < kInputSize ? static_cast<int32_t>(left) : kInputSize;
    inLength = wanted > 0 ? source->ReadAt(at, input, wanted) : 0;
    at += inLength;
    inPos = 0;
    if (inLength == 0) {
      // Past the packed bytes (or a failed read): zeros, and the stream counts as broken.
      overrun = true;
      return 0;
    }
  }
  return input[inPos++];
}

uint32_t LzhDecoder::GetBits(int32_t count) {
  while (bitCount < count) {
    bitBuffer = (bitBuffer << 8) | NextByte();
    bitCount += 8;
  }
  bitCount -= count;
  return (bitBuffer >> bitCount) & ((1U << count) - 1);
}

int32_t LzhDecoder::Decode(const HuffmanTable& table) {
  if (table.only >= 0) return table.only;
  int32_t code = 0;
  int32_t first = 0;
  int32_t index = 0;
  for (int32_t length = 1; length <= kLzhLongestCode; ++length) {
    code |= static_cast<int32_t>(GetBits(1));
    const int32_t count = table.count[length];
    if (code - first < count) return table.symbol[index + code - first];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

bool LzhDecoder::ReadLengthTree(int32_t symbols, int32_t countBits, int32_t zerosAfter,
                                HuffmanTable& table) {
  const auto n = static_cast<int32_t>(GetBits(countBits));
  if (n == 0) {
    const auto only = static_cast<int32_t>(GetBits(countBits));
    table = HuffmanTable{};
    table.only = only;
    return only < symbols && !overrun;
  }
  if (n > symbols) return false;
  uint8_t lengths[kLzhLengthCodes] = {};
  int32_t i = 0;
  while (i < n && !overrun) {
    uint32_t length = GetBits(kShortLengthBits);
    if (length == kLongLength) {
      while (GetBits(1) == 1) {
        if (++length > kLzhLongestCode) return false;
      }
    }
    lengths[i++] = static_cast<uint8_t>(length);
    if (i == zerosAfter) {
      // LHA's writer may count zeros past the last length: they are zeros anyway.
      const auto zeros = static_cast<int32_t>(GetBits(kZerosAfterBits));
      if (i + zeros > symbols) return false;
      i += zeros;
    }
  }
  return !overrun && BuildHuffmanTable(lengths, symbols, table);
}

bool LzhDecoder::ReadCodeTree() {
  const auto n = static_cast<int32_t>(GetBits(kCodeCountBits));
  if (n == 0) {
    const auto only = static_cast<int32_t>(GetBits(kCodeCountBits));
    codeTable = HuffmanTable{};
    codeTable.only = only;
    return only < kLzhCodes && !overrun;
  }
  if (n > kLzhCodes) return false;
  uint8_t lengths[kLzhCodes] = {};
  int32_t i = 0;
  while (i < n) {
    const int32_t c = Decode(lengthTable);
    if (c < 0 || overrun) return false;
    if (c > kCodeLengthBase) {
      lengths[i++] = static_cast<uint8_t>(c - kCodeLengthBase);
      continue;
    }
    int32_t zeros = 1;
    if (c == 1) zeros = static_cast<int32_t>(GetBits(kShortZeroRunBits)) + kShortZeroRunBase;
    if (c == 2) zeros = static_cast<int32_t>(GetBits(kCodeCountBits)) + kLongZeroRunBase;
    if (i + zeros > n) return false;
    i += zeros;
  }
  return !overrun && BuildHuffmanTable(lengths, kLzhCodes, codeTable);
}

bool LzhDecoder::ReadBlockTrees(int32_t dictionaryBits) {
  const int32_t positions = dictionaryBits + 1;
  const int32_t positionBits = dictionaryBits == 13 ? 4 : 5;
  return ReadLengthTree(kLzhLengthCodes, kLengthCountBits, kLengthZerosAfter, lengthTable) &&
         ReadCodeTree() && ReadLengthTree(positions, positionBits, -1, positionTable);
}

bool LzhDecoder::FlushWindow() {
  if (windowPos > 0 && !sink->Put(window, static_cast<size_t>(windowPos))) {
    sinkFailed = true;
    return false;
  }
  windowPos = 0;
  return true;
}

bool LzhDecoder::Put(unsigned char byte) {
  window[windowPos++] = byte;
  return windowPos < kWindowSize || FlushWindow();
}

// A match of `length` bytes at the distance the position code gives, after `done` of `size`
// bytes: it must reach back no further than the start and forward no further than the end.
bool LzhDecoder::CopyMatch(int32_t length, int64_t done, int64_t size) {
  auto distance = static_cast<int64_t>(Decode(positionTable));
  if (distance > 1) {
    const auto extra = static_cast<int32_t>(distance - 1);
    distance = (int64_t{1} << extra) + GetBits(extra);
  }
  ++distance;
  if (distance <= 0 || distance > done || length > size - done || overrun) return false;
  int32_t from = (windowPos - static_cast<int32_t>(distance)) & (kWindowSize - 1);
  for (int32_t k = 0; k < length && !sinkFailed; ++k) {
    (void)Put(window[from]);
    from = (from + 1) & (kWindowSize - 1);
  }
  return true;
}

void LzhDecoder::Run(Source& packed, int64_t offset, int64_t packedSize, int64_t size,
                     int32_t dictionaryBits, Sink& output, Result& result) {
  source = &packed;
  sink = &output;
  at = offset;
  end = offset + packedSize;
  inPos = 0;
  inLength = 0;
  bitBuffer = 0;
  bitCount = 0;
  overrun = false;
  sinkFailed = false;
  windowPos = 0;
  int64_t done = 0;
  uint32_t blockLeft = 0;
  bool broken = false;
  while (done < size && !broken && !sinkFailed) {
    if (blockLeft == 0) {
      blockLeft = GetBits(kBlockCountBits);
      if (!ReadBlockTrees(dictionaryBits)) broken = true;
      continue;
    }
    --blockLeft;
    const int32_t c = Decode(codeTable);
    if (c < 0 || overrun) {
      broken = true;
    } else if (c < kLiterals) {
      (void)Put(static_cast<unsigned char>(c));
      ++done;
    } else {
      const int32_t length = c - kMatchBase;
      broken = !CopyMatch(length, done, size);
      done += length;
    }
  }
  if (!broken && !sinkFailed) (void)FlushWindow();
  result.written = sink->Written();
  if (sinkFailed) {
    sink->Fail(result);
  } else if (broken || overrun) {
    source->FailWith(Damage::kStream, Doing::kExtracting, result);
  }
}

}  // namespace d88music::archive
