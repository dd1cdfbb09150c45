// LZH archives: the layout of the three header levels, the walk from one member to the next,
// and the extraction with LHA's CRC-16.
#include "archive/lzh_reader.h"

#include <cstring>

#include "archive/names.h"
#include "d88/d88_format.h"

namespace d88music::archive {

namespace {

// Levels 0 and 1 (the base header is `size` + 2 bytes, its bytes from 2 on summed into the
// checksum; a size of 0 ends the archive):
//   0  1  header size        11  4  original size        21  1  name length n
//   1  1  checksum           15  4  DOS time and date    22  n  name
//   2  5  method "-lh5-"     19  1  attribute            22+n 2  CRC-16 of the data
//   7  4  packed size (level 0); level 1: packed size plus the extension headers
//  20  1  level
// Level 1 then holds the OS id (1 byte) and the size of the first extension header (2 bytes)
// as the base header's last 3 bytes; the extensions follow it, before the data.
// Level 2 (the whole header, extensions in it, is `size` bytes):
//   0  2  header size        11  4  original size        21  2  CRC-16 of the data
//   2  5  method             15  4  Unix time            23  1  OS id
//   7  4  packed size        19  1  reserved             24  2  first extension's size
//  20  1  level              26     extension headers
// An extension header of size s: 1 byte type, s - 3 bytes of data, then the next one's size
// (0: none). Type 1 holds the name, type 2 the folder with 0xFF between its parts.
constexpr int32_t kBaseSize = 22;
constexpr int32_t kHeaderSize = 0;
constexpr int32_t kHeaderSum = 1;
constexpr int32_t kMethod = 2;
constexpr int32_t kMethodLength = 5;
constexpr int32_t kPacked = 7;
constexpr int32_t kOriginal = 11;
constexpr int32_t kLevel = 20;
constexpr int32_t kNameLength = 21;
constexpr int32_t kName = 22;
constexpr int32_t kLevel2Crc = 21;
constexpr int32_t kLevel2FirstExtension = 24;
constexpr int32_t kLevel2Extensions = 26;
constexpr int32_t kLevel1Trailer = 3;  // OS id and the first extension's size
constexpr int32_t kExtensionOverhead = 3;
constexpr unsigned char kExtensionName = 0x01;
constexpr unsigned char kExtensionFolder = 0x02;
constexpr unsigned char kFolderSeparator = 0xFF;
// A level 0/1 base header's size is one byte; level 2's is two.
constexpr int32_t kMaxBaseHeader = 255 + 2;
constexpr int32_t kMaxLevel2Header = 65535;

struct LzhMethod {
  const char* name;
  int32_t dictionaryBits;  // 0: stored; -1: not read
};

constexpr LzhMethod kMethods[] = {
    {"-lh0-", 0}, {"-lz4-", 0}, {"-lh5-", 13}, {"-lh6-", 15}, {"-lh7-", 16},
};

int32_t DictionaryBitsOf(const char* method) {
  for (const LzhMethod& known : kMethods) {
    if (std::memcmp(known.name, method, kMethodLength) == 0) return known.dictionaryBits;
  }
  return -1;
}

bool IsFolderMethod(const char* method) { return std::memcmp(method, "-lhd-", 5) == 0; }

}  // namespace

// Every check of a header waits for Next, which meets each in turn.
Step LzhReader::Open(Source& input, Inflater& /*inflate*/, const char* /*fileName*/,
                     Result& /*failure*/) {
  source = &input;
  cursor = 0;
  return Step::kMember;
}

// Walks the extension headers from `at` (the first of `firstSize` bytes), none reaching past
// `limit`; keeps the name and folder they hold and gives their total size.
bool LzhReader::ReadExtensions(int64_t at, int64_t limit, uint32_t firstSize, int64_t& total) {
  total = 0;
  uint32_t extension = firstSize;
  while (extension != 0) {
    if (extension < kExtensionOverhead || at + total + extension > limit) return false;
    const int64_t start = at + total;
    unsigned char type = 0;
    unsigned char next[2];
    if (!source->ReadExact(start, &type, 1) || !source->ReadExact(start + extension - 2, next, 2)) {
      return false;
    }
    const auto length = static_cast<int32_t>(extension - kExtensionOverhead);
    if ((type == kExtensionName || type == kExtensionFolder) &&
        !KeepNamePart(type == kExtensionName, start + 1, length)) {
      return false;
    }
    total += extension;
    extension = ReadLe16(next);
  }
  return true;
}

bool LzhReader::KeepNamePart(bool isName, int64_t at, int32_t length) {
  const int32_t kept = length < kMaxRawName ? length : kMaxRawName;
  if (!source->ReadExact(at, isName ? name : folder, kept)) return false;
  (isName ? nameLength : folderLength) = kept;
  cut = cut || kept < length;
  if (!isName) return true;
  // A longer name is read at its end too, for the extension it keeps.
  nameEndLength = kept < length ? kMaxKeptExtension : 0;
  nameWhole = length;
  return source->ReadExact(at + length - nameEndLength, nameEnd, nameEndLength);
}

bool LzhReader::ReadLevel0Or1(int32_t level, Result& failure) {
  unsigned char header[kMaxBaseHeader];
  unsigned char first = 0;
  (void)source->ReadExact(cursor, &first, 1);
  const int32_t length = first + 2;
  if (length < kBaseSize + 2 || !source->ReadExact(cursor, header, length)) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  unsigned sum = 0;
  for (int32_t i = kMethod; i < length; ++i) sum += header[i];
  const int32_t n = header[kNameLength];
  const int32_t crcAt = kName + n;
  const int32_t need = crcAt + 2 + (level == 1 ? kLevel1Trailer : 0);
  if ((sum & 0xFF) != header[kHeaderSum] || need > length) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  std::memcpy(method, header + kMethod, kMethodLength);
  packed = ReadLeU32(header + kPacked);
  size = ReadLeU32(header + kOriginal);
  crc = ReadLe16(header + crcAt);
  std::memcpy(name, header + kName, static_cast<size_t>(n));
  nameLength = n;
  nameWhole = n;
  dataAt = cursor + length;
  if (level == 1) {
    int64_t extensions = 0;
    if (!ReadExtensions(dataAt, source->Size(), ReadLe16(header + length - 2), extensions) ||
        extensions > packed) {
      source->FailWith(Damage::kLayout, Doing::kWalking, failure);
      return false;
    }
    dataAt += extensions;
    packed -= extensions;
  }
  return true;
}

bool LzhReader::ReadLevel2(Result& failure) {
  unsigned char header[kLevel2Extensions];
  if (!source->ReadExact(cursor, header, kLevel2Extensions)) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  const int32_t length = ReadLe16(header + kHeaderSize);
  int64_t extensions = 0;
  if (length < kLevel2Extensions || length > kMaxLevel2Header ||
      !ReadExtensions(cursor + kLevel2Extensions, cursor + length,
                      ReadLe16(header + kLevel2FirstExtension), extensions)) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  std::memcpy(method, header + kMethod, kMethodLength);
  packed = ReadLeU32(header + kPacked);
  size = ReadLeU32(header + kOriginal);
  crc = ReadLe16(header + kLevel2Crc);
  dataAt = cursor + length;
  return true;
}

// The member's name: the folder (its parts joined by '/') and the name, as Shift_JIS.
void LzhReader::Describe(Member& member) {
  member = Member{};
  unsigned char full[2 * kMaxRawName + 1];
  int32_t length = 0;
  for (int32_t i = 0; i < folderLength; ++i) {
    full[length++] = folder[i] == kFolderSeparator ? '/' : folder[i];
  }
  if (folderLength > 0 && full[length - 1] != '/') full[length++] = '/';
  std::memcpy(full + length, name, static_cast<size_t>(nameLength));
  RawName raw;
  raw.bytes = full;
  raw.held = length + nameLength;
  raw.length = length + nameWhole;
  raw.end = nameEnd;
  raw.endLength = nameEndLength;
  SetMemberName(raw, NameEncoding::kCp932, member);
  member.nameCut = member.nameCut || cut;
  std::memcpy(member.method, method, kMethodLength);
  member.method[kMethodLength] = '\0';
  member.packedSize = packed;
  member.size = size;
  member.folder = IsFolderMethod(method);
  member.methodRead = DictionaryBitsOf(method) >= 0;
}

Step LzhReader::Next(Member& member, Result& failure) {
  unsigned char start[kBaseSize];
  const int32_t got = source->ReadAt(cursor, start, kBaseSize);
  if (source->Failed()) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return Step::kFailed;
  }
  // A size of 0 ends the archive; so does its end, where a writer left the 0 out.
  if (got == 0 || start[0] == 0) return Step::kEnd;
  if (got < kBaseSize) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return Step::kFailed;
  }
  folderLength = 0;
  nameLength = 0;
  nameWhole = 0;
  nameEndLength = 0;
  cut = false;
  const int32_t level = start[kLevel];
  bool read = false;
  if (level == 0 || level == 1) {
    read = ReadLevel0Or1(level, failure);
  } else if (level == 2) {
    read = ReadLevel2(failure);
  } else {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
  }
  if (!read) return Step::kFailed;
  if (packed < 0 || dataAt > source->Size() || packed > source->Size() - dataAt) {
    source->FailWith(Damage::kSizes, Doing::kWalking, failure);
    return Step::kFailed;
  }
  Describe(member);
  cursor = dataAt + packed;
  return Step::kMember;
}

void LzhReader::Extract(const Member& /*member*/, Sink& sink, Result& result) {
  const int32_t bits = DictionaryBitsOf(method);
  if (bits == 0) {
    if (packed != size) {
      SetDamaged(Damage::kSizes, Doing::kExtracting, result);
      return;
    }
    if (!CopyStored(*source, dataAt, packed, sink, result)) return;
  } else {
    decoder.Run(*source, dataAt, packed, size, bits, sink, result);
    if (Failed(result.failure)) return;
  }
  if (sink.Written() != size) {
    SetDamaged(Damage::kSizes, Doing::kExtracting, result);
  } else if (sink.CheckValue() != crc) {
    SetDamaged(Damage::kCrc, Doing::kExtracting, result);
  }
}

}  // namespace d88music::archive
