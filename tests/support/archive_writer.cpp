// The tests' archive writers: zip and gzip through zlib, LZH headers of levels 0 to 2, and
// LHA's static Huffman coding written out from its description.
#include "archive_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <queue>

namespace d88test {

namespace {

// Low byte first, as both zip and LZH store numbers. Bits above the 16th are dropped, so an
// oversized value is cut without notice.
void Put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Built from two Put16 calls, so 0x04034B50 goes out as 50 4B 03 04.
void Put32(Bytes& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void Put64(Bytes& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value));
  Put32(out, static_cast<uint32_t>(value >> 32));
}

void Append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}
void Append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

uint32_t Crc32(const Bytes& data) {
  return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

}  // namespace

// The negative window size asks zlib for bare deflate data with a 32 KB window and no header or
// checksum, which is the form zip stores as method 8.
Bytes RawDeflate(const Bytes& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound covers the worst case, so the single Z_FINISH call below can finish without a
  // loop that grows the buffer.
  Bytes out(deflateBound(&z, data.size()) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes Gzip(const Bytes& data, const std::string& storedName) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
  gz_header header{};
  // A copy, because gz_header takes a pointer to non-const bytes. zlib keeps pointers to both
  // `header` and the name, so the two must live until deflate has written them.
  std::string name = storedName;
  if (!name.empty()) {
    header.name = reinterpret_cast<Bytef*>(name.data());
    deflateSetHeader(&z, &header);
  }
  Bytes out(deflateBound(&z, data.size()) + 64 + name.size());
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Local headers and data go straight to `out` while the directory entries gather in `central`,
// which is appended once all the members are placed. The member's fields can make the two
// descriptions disagree: localName, centralCrcFlip and sizeLie each change one side only.
Bytes BuildZip(const std::vector<ZipMember>& members, const ZipOptions& options) {
  Bytes out;
  Bytes central;
  for (const ZipMember& m : members) {
    // Only method 8 is packed. Any other number is still written into the headers, but with the
    // data stored as it is.
    const Bytes packed = m.method == 8 ? RawDeflate(m.data) : m.data;
    // A nonzero crcFlip spoils the CRC wherever it is written for this member; centralCrcFlip
    // below spoils the directory's copy alone.
    const uint32_t crc = Crc32(m.data) ^ m.crcFlip;
    const uint16_t flags = static_cast<uint16_t>(m.flags | (m.descriptor ? 0x0008 : 0));
    // Taken before the local header is written, since the directory entry must point at that
    // header's first byte.
    const auto offset = static_cast<uint32_t>(out.size());
    const std::string& localName = m.localName.empty() ? m.name : m.localName;
    // Local header.
    Put32(out, 0x04034B50);
    Put16(out, m.zip64 ? 45 : 20);
    Put16(out, flags);
    Put16(out, m.method);
    Put32(out, 0x21000000);
    // With a descriptor the CRC and both sizes are zero here, and the real values follow the data.
    Put32(out, m.descriptor ? 0 : crc);
    // All ones tells the reader to take the size from the zip64 extra field.
    Put32(out, m.descriptor ? 0 : (m.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(packed.size())));
    Put32(out, m.descriptor ? 0 : (m.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(m.data.size())));
    Put16(out, static_cast<uint32_t>(localName.size()));
    // The extra field is 20 bytes: 2 for the id, 2 for the length and two 8-byte sizes.
    Put16(out, m.zip64 ? 20 : 0);
    Append(out, localName);
    if (m.zip64) {
      Put16(out, 1);
      Put16(out, 16);
      // The extra field holds the unpacked size first, the reverse of the order in the header
      // above.
      Put64(out, m.data.size());
      Put64(out, packed.size());
    }
    Append(out, packed);
    if (m.descriptor) {
      Put32(out, 0x08074B50);
      Put32(out, crc);
      Put32(out, static_cast<uint32_t>(packed.size()));
      Put32(out, static_cast<uint32_t>(m.data.size()));
    }
    // Central directory entry.
    const uint64_t size = static_cast<uint64_t>(static_cast<int64_t>(m.data.size()) + m.sizeLie);
    Put32(central, 0x02014B50);
    Put16(central, 0x031E);
    Put16(central, m.zip64 ? 45 : 20);
    Put16(central, flags);
    Put16(central, m.method);
    Put32(central, 0x21000000);
    Put32(central, crc ^ m.centralCrcFlip);
    Put32(central, m.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(packed.size()));
    // `size` includes sizeLie, so the directory can claim more or less than the data holds while
    // the local header keeps the true length.
    Put32(central, m.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(size));
    Put16(central, static_cast<uint32_t>(m.name.size()));
    // 4 bytes of id and length plus 24 of content, for the two sizes and the local header's
    // offset.
    Put16(central, m.zip64 ? 28 : 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, m.zip64 ? 0xFFFFFFFF : offset);
    Append(central, m.name);
    if (m.zip64) {
      Put16(central, 1);
      Put16(central, 24);
      Put64(central, size);
      Put64(central, packed.size());
      Put64(central, offset);
    }
  }
  // Noted before the directory is appended, as the end record has to give the directory's start.
  const auto directoryAt = static_cast<uint64_t>(out.size());
  Append(out, central);
  const auto count = static_cast<uint32_t>(members.size());
  if (options.zip64End) {
    const auto recordAt = static_cast<uint64_t>(out.size());
    Put32(out, 0x06064B50);
    // The length of the rest of the record, without the signature and this field: 2 + 2 + 4 + 4
    // and four 8-byte values make 44.
    Put64(out, 44);
    Put16(out, 45);
    Put16(out, 45);
    Put32(out, 0);
    Put32(out, 0);
    Put64(out, count);
    Put64(out, count);
    Put64(out, central.size());
    Put64(out, directoryAt);
    // The locator comes right before the ordinary end record and holds the offset of the zip64
    // record, which is how a reader coming from the file's end finds it.
    Put32(out, 0x07064B50);
    Put32(out, 0);
    Put64(out, recordAt);
    Put32(out, 1);
  }
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  // All ones in the counts, size and offset send the reader to the zip64 record for the real
  // values.
  Put16(out, options.zip64End ? 0xFFFF : count);
  Put16(out, options.zip64End ? 0xFFFF : count);
  Put32(out, options.zip64End ? 0xFFFFFFFF : static_cast<uint32_t>(central.size()));
  Put32(out, options.zip64End ? 0xFFFFFFFF : static_cast<uint32_t>(directoryAt));
  Put16(out, static_cast<uint32_t>(options.comment.size()));
  Append(out, options.comment);
  return out;
}

// The CRC that LZH headers carry, worked out bit by bit from the low end with a start value of 0.
// The single byte 01 gives 0xC0C1, and empty data gives 0.
uint16_t Crc16(const Bytes& data) {
  uint32_t crc = 0;
  for (uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return static_cast<uint16_t>(crc);
}

namespace {

// Bits from each byte's top down, as LHA writes them.
class BitWriter {
 public:
  // Writes the low `count` bits of `value`, highest first: Put(3, 5) adds 1, 0, 1. A count of 0
  // adds nothing. Whole bytes move to `out` as they fill up.
  void Put(int count, uint32_t value) {
    for (int i = count - 1; i >= 0; --i) {
      current = static_cast<uint8_t>((current << 1) | ((value >> i) & 1));
      if (++filled == 8) {
        out.push_back(current);
        current = 0;
        filled = 0;
      }
    }
  }
  Bytes Finish() {
    // Pads the last byte with zeros. Without this its bits would stay in `current` and be lost.
    if (filled > 0) Put(8 - filled, 0);
    return out;
  }

 private:
  Bytes out;
  uint8_t current = 0;
  int filled = 0;
};

// Huffman code lengths of at most 16 bits for `freq`; halving the counts until they fit.
std::vector<int> CodeLengths(std::vector<uint32_t> freq) {
  const int n = static_cast<int>(freq.size());
  for (;;) {
    std::vector<int> length(n, 0);
    using Node = std::pair<uint64_t, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
    // Entries below n are the symbols and those from n on are joined nodes. Joining n symbols
    // makes at most n - 1 nodes, so 2 * n places are enough.
    std::vector<int> parent(2 * n, -1);
    int next = n;
    for (int i = 0; i < n; ++i) {
      if (freq[i] > 0) queue.push({freq[i], i});
    }
    // With fewer than two used symbols there is nothing to join and the lengths stay zero;
    // MakeTree deals with that case before it calls here.
    if (queue.size() < 2) return length;
    while (queue.size() > 1) {
      // The pair compares by count and then by index, so equal counts are joined in a fixed order
      // and the output is the same on each run.
      const Node a = queue.top();
      queue.pop();
      const Node b = queue.top();
      queue.pop();
      parent[a.second] = next;
      parent[b.second] = next;
      queue.push({a.first + b.first, next++});
    }
    int longest = 0;
    for (int i = 0; i < n; ++i) {
      if (freq[i] == 0) continue;
      // A symbol's code length is its number of steps up to the root, whose parent is -1.
      for (int p = parent[i]; p != -1; p = parent[p]) ++length[i];
      longest = std::max(longest, length[i]);
    }
    if (longest <= 16) return length;
    // Rounding up keeps a used symbol in the tree: 5 becomes 3, and 1 stays 1. The counts draw
    // closer with each round and the tree gets flatter, so the loop ends.
    for (uint32_t& f : freq) f = f == 0 ? 0 : (f + 1) / 2;
  }
}

// Codes follow from the lengths alone, which is why only lengths are written to the stream.
// Shorter codes come first, and equal lengths go in symbol order: lengths 1, 2, 2 give 0, 10, 11.
// Unused symbols keep code 0.
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& length) {
  std::vector<uint32_t> code(length.size(), 0);
  uint32_t next = 0;
  for (int bits = 1; bits <= 16; ++bits) {
    for (size_t i = 0; i < length.size(); ++i) {
      if (length[i] == bits) code[i] = next++;
    }
    next <<= 1;
  }
  return code;
}

// Either `only` is -1 and the lengths and codes are filled in, or `only` names a symbol, the
// lengths are all zero and `code` is empty.
struct Tree {
  std::vector<int> length;
  std::vector<uint32_t> code;
  int only = -1;  // the one symbol of a tree written in no bits
};

Tree MakeTree(const std::vector<uint32_t>& freq) {
  Tree tree;
  int used = 0;
  for (size_t i = 0; i < freq.size(); ++i) {
    if (freq[i] > 0) {
      ++used;
      tree.only = static_cast<int>(i);
    }
  }
  if (used <= 1) {
    // No symbol is used at all, as in the position tree of a block without matches. It is written
    // like a tree whose one symbol is 0.
    if (tree.only < 0) tree.only = 0;
    tree.length.assign(freq.size(), 0);
    return tree;
  }
  // The counting loop left the last used symbol here; it must be cleared, or PutSymbol would write
  // nothing.
  tree.only = -1;
  tree.length = CodeLengths(freq);
  tree.code = CanonicalCodes(tree.length);
  return tree;
}

void PutSymbol(BitWriter& bits, const Tree& tree, int symbol) {
  // The reader already knows the symbol from the tree's header, so it takes no bits.
  if (tree.only >= 0) return;
  bits.Put(tree.length[symbol], tree.code[symbol]);
}

// A length tree: its count, its lengths in 3 bits (7 and up in unary), and after the third a
// 2-bit count of zeros, as LHA's writer counts them.
void PutLengthTree(BitWriter& bits, const Tree& tree, int countBits, int zerosAfter) {
  // A count of 0 announces the one-symbol form, and the symbol follows in the same width.
  if (tree.only >= 0) {
    bits.Put(countBits, 0);
    bits.Put(countBits, static_cast<uint32_t>(tree.only));
    return;
  }
  int n = static_cast<int>(tree.length.size());
  while (n > 0 && tree.length[n - 1] == 0) --n;
  bits.Put(countBits, static_cast<uint32_t>(n));
  int i = 0;
  while (i < n) {
    const int k = tree.length[i++];
    if (k <= 6) {
      bits.Put(3, static_cast<uint32_t>(k));
    } else {
      // Ones closed by a zero, in k - 3 bits: length 7 is 1110 and length 8 is 11110.
      bits.Put(k - 3, (1u << (k - 3)) - 2);
    }
    // `i` is at least 1 here, so passing -1 turns the zero count off, as the position tree needs.
    if (i == zerosAfter) {
      while (i < 6 && i < static_cast<int>(tree.length.size()) && tree.length[i] == 0) ++i;
      // How many of lengths 3 to 5 were skipped as zeros, from 0 to 3. The skip may run past n,
      // and the loop then simply ends.
      bits.Put(2, static_cast<uint32_t>(i - 3));
    }
  }
}

// The code tree's lengths as symbols of the length tree (0: a zero; 1: 3-18 zeros; 2: 20 and
// more; n + 2: length n), given to `emit` with their extra bits.
void WalkCodeLengths(const std::vector<int>& length,
                     const std::function<void(int, int, uint32_t)>& emit) {
  // Trailing zeros are left out, since the stream gives the number of lengths before them.
  // PutBlock runs this walk twice, once to count the symbols and once to write them, so it must
  // yield the same sequence for the same lengths.
  int n = static_cast<int>(length.size());
  while (n > 0 && length[n - 1] == 0) --n;
  int i = 0;
  while (i < n) {
    const int k = length[i++];
    if (k != 0) {
      // Symbols 0 to 2 stand for runs of zeros, so length 1 is symbol 3 and length 16 is symbol
      // 18, the last of the 19.
      emit(k + 2, 0, 0);
      continue;
    }
    int count = 1;
    while (i < n && length[i] == 0) {
      ++i;
      ++count;
    }
    if (count <= 2) {
      for (int j = 0; j < count; ++j) emit(0, 0, 0);
    } else if (count <= 18) {
      // Four bits cover 3 to 18 zeros, written as 0 to 15.
      emit(1, 4, static_cast<uint32_t>(count - 3));
    } else if (count == 19) {
      // 19 zeros are one too many for symbol 1 and one too few for symbol 2, so they go out as a
      // single zero and a run of 18.
      emit(0, 0, 0);
      emit(1, 4, 15);
    } else {
      // Nine bits reach 531 zeros, more than the 510 codes a tree can have.
      emit(2, 9, static_cast<uint32_t>(count - 20));
    }
  }
}

// Gives the position symbol of a distance: 0 for 0, 1 for 1, 3 for 5.
int BitLength(uint32_t value) {
  int bits = 0;
  while (value != 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

// Matches run from 3 to 256 bytes, so their codes are 256 to 509 and can't collide with the byte
// values 0 to 255.
struct Token {
  int code;           // a byte, or 253 + length
  uint32_t distance;  // for a match: the distance minus one
};

// A greedy search over chains of earlier positions. `head` holds the newest position for each hash
// of three bytes, and `previous` links it to older ones. For six 'a's it gives the byte, then code
// 258 with distance 0: five bytes copied from one back.
std::vector<Token> FindMatches(const Bytes& data, int dictionaryBits) {
  const size_t window = size_t{1} << dictionaryBits;
  std::vector<Token> tokens;
  std::vector<int64_t> head(1 << 15, -1);
  std::vector<int64_t> previous(data.size(), -1);
  const auto hashAt = [&](size_t i) {
    return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & 0x7FFF;
  };
  size_t i = 0;
  while (i < data.size()) {
    size_t bestLength = 0;
    size_t bestDistance = 0;
    if (i + 3 <= data.size()) {
      int chain = 0;
      // Newest positions come first, so the walk can stop at the first one outside the window. The
      // limit of 128 candidates bounds the time spent on repetitive data.
      for (int64_t j = head[hashAt(i)]; j >= 0 && i - j <= window && chain < 128;
           j = previous[j], ++chain) {
        size_t length = 0;
        // The bytes themselves are compared, as different triples can share a hash. The source may
        // run on past `i`: that is how a short distance repeats a pattern.
        while (length < 256 && i + length < data.size() && data[j + length] == data[i + length]) {
          ++length;
        }
        // Only a longer match replaces the best one, so among equals the nearest stays, and its
        // smaller distance never needs more extra bits.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - static_cast<size_t>(j);
        }
      }
    }
    const size_t step = bestLength >= 3 ? bestLength : 1;
    if (bestLength >= 3) {
      tokens.push_back(
          {static_cast<int>(253 + bestLength), static_cast<uint32_t>(bestDistance - 1)});
    } else {
      tokens.push_back({data[i], 0});
    }
    // Positions inside a match are entered too, so later matches can start there. The last two
    // bytes have no full triple and are left out.
    for (size_t k = 0; k < step; ++k, ++i) {
      if (i + 3 <= data.size()) {
        previous[i] = head[hashAt(i)];
        head[hashAt(i)] = static_cast<int64_t>(i);
      }
    }
  }
  return tokens;
}

// Counts the symbols of tokens `from` to `to`, builds the three trees and writes them ahead of the
// codes, in the order a reader needs: the length tree decodes the code tree, and the code and
// position trees decode the tokens.
void PutBlock(BitWriter& bits, const std::vector<Token>& tokens, size_t from, size_t to,
              int dictionaryBits) {
  // A stored distance is below 2 to the power of dictionaryBits, so its bit length runs from 0 to
  // dictionaryBits.
  const int positions = dictionaryBits + 1;
  // 13 dictionary bits give 14 position symbols, which fit a 4-bit count; 15 and 16 bits give 16
  // and 17 symbols, which need 5.
  const int positionBits = dictionaryBits == 13 ? 4 : 5;
  std::vector<uint32_t> codeFreq(510, 0);
  std::vector<uint32_t> positionFreq(positions, 0);
  for (size_t t = from; t < to; ++t) {
    ++codeFreq[tokens[t].code];
    if (tokens[t].code >= 256) ++positionFreq[BitLength(tokens[t].distance)];
  }
  const Tree codes = MakeTree(codeFreq);
  const Tree places = MakeTree(positionFreq);
  std::vector<uint32_t> lengthFreq(19, 0);
  // A code tree of one symbol has no lengths to write, so the length tree then stays empty and
  // goes out as a count of 0 and symbol 0.
  if (codes.only < 0) WalkCodeLengths(codes.length, [&](int s, int, uint32_t) { ++lengthFreq[s]; });
  const Tree lengths = MakeTree(lengthFreq);

  // The block's number of codes, not of bytes; it has to fit 16 bits.
  bits.Put(16, static_cast<uint32_t>(to - from));
  PutLengthTree(bits, lengths, 5, 3);
  if (codes.only >= 0) {
    bits.Put(9, 0);
    bits.Put(9, static_cast<uint32_t>(codes.only));
  } else {
    int n = 510;
    while (n > 0 && codes.length[n - 1] == 0) --n;
    bits.Put(9, static_cast<uint32_t>(n));
    WalkCodeLengths(codes.length, [&](int s, int extraBits, uint32_t extra) {
      PutSymbol(bits, lengths, s);
      if (extraBits > 0) bits.Put(extraBits, extra);
    });
  }
  PutLengthTree(bits, places, positionBits, -1);
  for (size_t t = from; t < to; ++t) {
    PutSymbol(bits, codes, tokens[t].code);
    if (tokens[t].code < 256) continue;
    const int p = BitLength(tokens[t].distance);
    PutSymbol(bits, places, p);
    // The position symbol already implies the highest bit, so only the bits below it follow. A
    // stored distance of 5 (101) is symbol 3 and then 01; 0 and 1 need no extra bits.
    if (p > 1) bits.Put(p - 1, tokens[t].distance & ((1u << (p - 1)) - 1));
  }
}

}  // namespace

// blockCodes must lie between 1 and 65535, since the loop advances by it and each block's count
// has 16 bits. Matches are found over the whole data first, so they can reach back into earlier
// blocks. Empty data gives an empty stream.
Bytes EncodeLzh(const Bytes& data, int dictionaryBits, int blockCodes) {
  const std::vector<Token> tokens = FindMatches(data, dictionaryBits);
  BitWriter bits;
  for (size_t from = 0; from < tokens.size(); from += static_cast<size_t>(blockCodes)) {
    const size_t to = std::min(tokens.size(), from + static_cast<size_t>(blockCodes));
    PutBlock(bits, tokens, from, to, dictionaryBits);
  }
  return bits.Finish();
}

namespace {

// Bytes given in `packed` win over the method, which lets a member carry a stream made elsewhere,
// such as that of OneSymbolTreesLzh. A method other than the three below stores the data as it is.
Bytes PackLzh(const LzhMember& m) {
  if (!m.packed.empty()) return m.packed;
  if (m.method == "-lh5-") return EncodeLzh(m.data, 13, m.blockCodes);
  if (m.method == "-lh6-") return EncodeLzh(m.data, 15, m.blockCodes);
  if (m.method == "-lh7-") return EncodeLzh(m.data, 16, m.blockCodes);
  return m.data;
}

// The date is the high half: 0x1421 is 10 years after 1980, month 1, day 1.
constexpr uint32_t kDosTime = 0x14210000;  // 1990-01-01 00:00

// The fields that every header level shares, in the same order. sizeLie changes only the stated
// unpacked size, not the data or its CRC.
void PutCommon(Bytes& h, const LzhMember& m, size_t packedField) {
  Append(h, m.method);
  Put32(h, static_cast<uint32_t>(packedField));
  Put32(h, static_cast<uint32_t>(static_cast<int64_t>(m.data.size()) + m.sizeLie));
}

// The size counts its own 2 bytes and the type byte, hence the 3. Extensions follow one another
// directly, and a size of 0 ends the chain.
Bytes Extension(uint8_t type, const std::string& data) {
  Bytes e;
  Put16(e, static_cast<uint32_t>(data.size() + 3));
  e.push_back(type);
  Append(e, data);
  return e;
}

// LHA separates folder names with the byte FF instead of a slash.
std::string FolderField(const std::string& folder) {
  std::string field = folder;
  for (char& c : field) {
    if (c == '/') c = '\xFF';
  }
  return field;
}

}  // namespace

Bytes BuildLzh(const std::vector<LzhMember>& members) {
  Bytes out;
  for (const LzhMember& m : members) {
    const Bytes packed = PackLzh(m);
    // The CRC covers the unpacked data, whatever the method; a nonzero crcFlip makes it wrong.
    const uint16_t crc = static_cast<uint16_t>(Crc16(m.data) ^ m.crcFlip);
    Bytes h;
    if (m.level == 0 || m.level == 1) {
      // Extensions of level 1 follow the base header; each carries the next one's size.
      Bytes extensions;
      if (m.level == 1 && !m.folder.empty()) {
        extensions = Extension(2, FolderField(m.folder));
        Put16(extensions, 0);
      }
      // Places for the header's size and checksum, which can be filled in only when the rest is
      // complete.
      h.push_back(0);
      h.push_back(0);
      // Level 1 counts the extensions as part of the packed size, except the first size field,
      // which sits in the base header. The folder "a/" makes 7 bytes of extensions with the
      // closing zero, so 5 are added.
      PutCommon(h, m, packed.size() + (extensions.empty() ? 0 : extensions.size() - 2));
      Put32(h, kDosTime);
      h.push_back(0x20);
      h.push_back(static_cast<uint8_t>(m.level));
      h.push_back(static_cast<uint8_t>(m.name.size()));
      Append(h, m.name);
      Put16(h, crc);
      if (m.level == 1) {
        h.push_back('M');
        // The first extension's size: the 2 bytes that open `extensions` belong here.
        if (extensions.empty()) {
          Put16(h, 0);
        } else {
          h.push_back(extensions[0]);
          h.push_back(extensions[1]);
          extensions.erase(extensions.begin(), extensions.begin() + 2);
        }
      }
      // Leaves out the size and checksum bytes themselves. It is a single byte, so a long name
      // would overflow it.
      h[0] = static_cast<uint8_t>(h.size() - 2);
      unsigned sum = 0;
      for (size_t i = 2; i < h.size(); ++i) sum += h[i];
      // The sum of the bytes after the first two, modulo 256. It includes the first extension's
      // size, so it must come after that field is written.
      h[1] = static_cast<uint8_t>(sum);
      Append(out, h);
      Append(out, extensions);
    } else {
      // Level 2 has no name field in its base header: the name is an extension of type 1 and the
      // folder one of type 2.
      Bytes extensions = Extension(1, m.name);
      if (!m.folder.empty()) Append(extensions, Extension(2, FolderField(m.folder)));
      Put16(extensions, 0);
      // Unlike in level 1, the packed size here covers the data alone.
      PutCommon(h, m, packed.size());
      Put32(h, 631152000);  // 1990-01-01 in Unix time
      h.push_back(0x20);
      h.push_back(2);
      Put16(h, crc);
      h.push_back('U');
      Bytes header;
      // The size covers the whole header: its own 2 bytes, the fixed fields and all the
      // extensions.
      Put16(header, static_cast<uint32_t>(2 + h.size() + extensions.size()));
      Append(header, h);
      Append(header, extensions);
      Append(out, header);
    }
    Append(out, packed);
  }
  // A zero where the next header's size would stand marks the end of the archive.
  out.push_back(0);
  return out;
}

// The same size and seed give the same bytes on each run. The mix of words, far repeats and loose
// bytes yields both matches and literals.
Bytes SampleData(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"OPN ",   "FM ",     "SSG ",
                                       "tempo ", "voice ",  "loop ",
                                       "MUS00 ", "DRIVER ", "\x83\x5A\x81\x5B\x83\x75 "};
  Bytes out;
  uint32_t state = seed * 2654435761u + 1;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are dropped.
    return state >> 8;
  };
  while (out.size() < size) {
    // 0 to 8 pick a word and 12 to 15 a single byte; 9 to 11 copy from far back, or give a single
    // byte while there is too little output.
    const uint32_t pick = next() % 16;
    if (pick < 9) {
      Append(out, std::string(kWords[pick]));
    } else if (pick < 12 && out.size() > 40000) {
      // A repeat from far back, beyond the smaller dictionaries.
      const size_t from = out.size() - 40000 + next() % 20000;
      // The source lies 20001 to 40000 bytes back, outside the 8 KB window of -lh5- and at times
      // outside the 32 KB one of -lh6-.
      for (size_t i = 0; i < 64; ++i) out.push_back(out[from + i]);
    } else {
      out.push_back(static_cast<uint8_t>(next()));
    }
  }
  // The last piece may have run over the wanted size.
  out.resize(size);
  return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A file that can't be opened gives the same empty result as an empty one.
Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  unsigned char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}

namespace {

// A block of `codes` codes whose length, code and position trees each hold one symbol (a count
// of 0 and the symbol), -lh5-'s 4-bit position count.
void PutOneSymbolBlock(BitWriter& bits, uint32_t codes, uint32_t code) {
  // The whole block is these 52 bits, whatever the number of codes, because the codes themselves
  // take no bits.
  bits.Put(16, codes);
  bits.Put(5, 0);
  bits.Put(5, 0);
  bits.Put(9, 0);
  bits.Put(9, code);
  // Position symbol 0 is a stored distance of 0, so a match copies from one byte back.
  bits.Put(4, 0);
  bits.Put(4, 0);
}

}  // namespace

// Makes a tiny -lh5- stream that unpacks to `size` zero bytes: literals first, then matches of
// 256, then literals for the rest. A size of 1000 gives 256 literals, 2 matches and 232 literals,
// three blocks in 20 bytes. A size of 0 gives no bytes.
Bytes OneSymbolTreesLzh(int64_t size) {
  constexpr int64_t kMatch = 256;
  constexpr uint32_t kMatchCode = 256 - 3 + kMatch;
  constexpr int64_t kMostCodes = 65535;
  BitWriter bits;
  // The literals must come first, as a match needs at least one byte behind it to copy.
  const int64_t lead = size < kMatch ? size : kMatch;
  if (lead > 0) PutOneSymbolBlock(bits, static_cast<uint32_t>(lead), 0);
  int64_t matches = (size - lead) / kMatch;
  while (matches > 0) {
    // A block's count has 16 bits, so longer runs are split; a full block stands for 65535 * 256 =
    // 16776960 bytes.
    const int64_t codes = matches < kMostCodes ? matches : kMostCodes;
    PutOneSymbolBlock(bits, static_cast<uint32_t>(codes), kMatchCode);
    matches -= codes;
  }
  const int64_t tail = (size - lead) % kMatch;
  if (tail > 0) PutOneSymbolBlock(bits, static_cast<uint32_t>(tail), 0);
  return bits.Finish();
}

// Rewrites only the directory, listing the entries at the given indexes in that order; they may be
// left out or repeated. Each index must be below the zip's number of entries.
Bytes WithCentralEntries(const Bytes& zip, const std::vector<int>& entries) {
  constexpr size_t kEnd = 22;
  constexpr size_t kCentral = 46;
  // Takes the last 22 bytes as the end record, so the zip must have been built without a comment
  // and without zip64 end records.
  const size_t end = zip.size() - kEnd;
  const auto le16 = [&zip](size_t at) { return size_t{zip[at]} | size_t{zip[at + 1]} << 8; };
  const auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
  const size_t directoryAt = le32(end + 16);
  std::vector<Bytes> listed;
  for (size_t at = directoryAt; at < end;) {
    // An entry is 46 fixed bytes followed by its name, extra field and comment, whose lengths
    // stand at 28, 30 and 32.
    const size_t length = kCentral + le16(at + 28) + le16(at + 30) + le16(at + 32);
    listed.emplace_back(zip.begin() + static_cast<std::ptrdiff_t>(at),
                        zip.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  // Members and their local headers stay where they were, so the offsets in the copied entries
  // still hold, and a repeated entry points at the same member.
  Bytes out(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(directoryAt));
  for (const int entry : entries) Append(out, listed[static_cast<size_t>(entry)]);
  // Measured before the end record is added, so that it covers the entries alone.
  const size_t directorySize = out.size() - directoryAt;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(directorySize));
  Put32(out, static_cast<uint32_t>(directoryAt));
  Put16(out, 0);
  return out;
}

}  // namespace d88test
