// Zip archives: the layout of every record this reader looks at, and the walk of the central
// directory.
#include "archive/zip_reader.h"

#include <cstdio>
#include <cstring>

#include "archive/names.h"
#include "d88/d88_format.h"

namespace d88music::archive {

namespace {

// End of central directory record (22 bytes and a comment):
//   0  4  signature "PK\5\6"          12  4  central directory size
//   4  2  this disk's number          16  4  central directory offset
//   6  2  the directory's first disk  20  2  comment length
//   8  2  entries on this disk        22     comment
//  10  2  entries in all
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr int32_t kEndSize = 22;
constexpr int32_t kEndDisk = 4;
constexpr int32_t kEndDirectoryDisk = 6;
constexpr int32_t kEndEntries = 10;
constexpr int32_t kEndDirectorySize = 12;
constexpr int32_t kEndDirectoryOffset = 16;
constexpr int32_t kEndCommentLength = 20;

// Zip64 end of central directory locator, just before the end record (20 bytes):
//   0  4  signature "PK\6\7"   4  4  disk of the zip64 end record   8  8  its offset
//  16  4  number of disks
constexpr uint32_t kLocatorSignature = 0x07064B50;
constexpr int32_t kLocatorSize = 20;
constexpr int32_t kLocatorEndOffset = 8;

// Zip64 end of central directory record (56 bytes and more):
//   0  4  signature "PK\6\6"   24  8  entries on this disk    40  8  central directory size
//   4  8  size of the rest     32  8  entries in all          48  8  its offset
//  12  2  version made by      16  4  this disk  20  4  the directory's first disk
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr int32_t kZip64EndSize = 56;
constexpr int32_t kZip64EndEntries = 32;
constexpr int32_t kZip64EndDirectorySize = 40;
constexpr int32_t kZip64EndDirectoryOffset = 48;

// Central directory entry (46 bytes, then name, extra field and comment):
//   0  4  signature "PK\1\2"     20  4  compressed size      36  2  internal attributes
//   4  2  version made by        24  4  uncompressed size    38  4  external attributes
//   6  2  version needed         28  2  name length          42  4  local header offset
//   8  2  flags                  30  2  extra field length   46     name
//  10  2  method                 32  2  comment length
//  12  4  time and date          34  2  disk of the member
//  16  4  CRC-32
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr int32_t kCentralSize = 46;
constexpr int32_t kCentralFlags = 8;
constexpr int32_t kCentralMethod = 10;
constexpr int32_t kCentralCrc = 16;
constexpr int32_t kCentralPacked = 20;
constexpr int32_t kCentralSizeField = 24;
constexpr int32_t kCentralNameLength = 28;
constexpr int32_t kCentralExtraLength = 30;
constexpr int32_t kCentralCommentLength = 32;
constexpr int32_t kCentralLocalOffset = 42;

// Local file header (30 bytes, then name and extra field, then the data):
//   0  4  signature "PK\3\4"   14  4  CRC-32               26  2  name length
//   4  2  version needed       18  4  compressed size      28  2  extra field length
//   6  2  flags                22  4  uncompressed size    30     name
//   8  2  method               10  4  time and date
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr int32_t kLocalSize = 30;
constexpr int32_t kLocalFlags = 6;
constexpr int32_t kLocalMethod = 8;
constexpr int32_t kLocalCrc = 14;
constexpr int32_t kLocalPacked = 18;
constexpr int32_t kLocalSizeField = 22;
constexpr int32_t kLocalNameLength = 26;
constexpr int32_t kLocalExtraLength = 28;

// Extra field blocks: a 2-byte id and a 2-byte length, then the data. The zip64 block (id 1)
// holds, in this order, only the 8-byte values whose 32-bit fields are 0xFFFFFFFF:
// uncompressed size, compressed size, local header offset.
constexpr int32_t kExtraHeaderSize = 4;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr int32_t kZip64ExtraMost = 24;
constexpr uint32_t kZip64Mark = 0xFFFFFFFF;

constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8 = 0x0800;

// An 8-byte little-endian field of zip64's records.
uint64_t ReadLe64(const unsigned char* p) {
  return static_cast<uint64_t>(ReadLeU32(p)) | (static_cast<uint64_t>(ReadLeU32(p + 4)) << 32);
}

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

struct MethodName {
  uint16_t method;
  const char* name;
};

constexpr MethodName kMethodNames[] = {
    {0, "stored"},
    {1, "shrunk"},
    {2, "reduced-1"},
    {3, "reduced-2"},
    {4, "reduced-3"},
    {5, "reduced-4"},
    {6, "imploded"},
    {8, "deflated"},
    {9, "deflate64"},
    {10, "PKWARE DCL imploded"},
    {12, "bzip2"},
    {14, "LZMA"},
    {16, "IBM z/OS CMPSC"},
    {18, "IBM TERSE"},
    {19, "IBM LZ77"},
    {93, "zstd"},
    {94, "MP3"},
    {95, "xz"},
    {96, "JPEG"},
    {97, "WavPack"},
    {98, "PPMd"},
    {99, "AES"},
};

// The end record among the last `span` bytes: the last whose comment reaches exactly to the
// end, else (some writers miscount the comment, or tools append bytes) the last that fits.
int32_t FindEndRecord(const unsigned char* tail, int32_t span) {
  int32_t loose = -1;
  for (int32_t i = span - kEndSize; i >= 0; --i) {
    if (ReadLeU32(tail + i) != kEndSignature) continue;
    const int32_t reach = i + kEndSize + ReadLe16(tail + i + kEndCommentLength);
    if (reach == span) return i;
    if (loose < 0 && reach <= span) loose = i;
  }
  return loose;
}

}  // namespace

void NameZipMethod(uint16_t method, char* out, int32_t size) {
  for (const MethodName& known : kMethodNames) {
    if (known.method == method) {
      (void)std::snprintf(out, static_cast<size_t>(size), "%s", known.name);
      return;
    }
  }
  (void)std::snprintf(out, static_cast<size_t>(size), "method %u", static_cast<unsigned>(method));
}

Step ZipReader::Open(Source& input, Inflater& inflate, const char* /*fileName*/, Result& failure) {
  source = &input;
  inflater = &inflate;
  entries = 0;
  entriesRead = 0;
  return FindEnd(failure) ? Step::kMember : Step::kFailed;
}

// Searched from the end backwards, as a signature can also turn up inside a comment.
bool ZipReader::FindEnd(Result& failure) {
  const int64_t fileSize = source->Size();
  const int32_t span = fileSize < kZipEndSearch ? static_cast<int32_t>(fileSize) : kZipEndSearch;
  const int64_t spanAt = fileSize - span;
  if (!source->ReadExact(spanAt, tail, span)) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  const int32_t found = FindEndRecord(tail, span);
  if (found < 0) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  const unsigned char* end = tail + found;
  // A split archive (spanning several disks) is not one file's worth of members.
  if (ReadLe16(end + kEndDisk) != 0 || ReadLe16(end + kEndDirectoryDisk) != 0) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  entries = ReadLe16(end + kEndEntries);
  directoryAt = ReadLeU32(end + kEndDirectoryOffset);
  int64_t directorySize = ReadLeU32(end + kEndDirectorySize);
  const int64_t endAt = spanAt + found;
  const bool zip64 = entries == 0xFFFF || directoryAt == kZip64Mark || directorySize == kZip64Mark;
  if (endAt >= kLocatorSize) {
    unsigned char locator[kLocatorSize];
    if (source->ReadExact(endAt - kLocatorSize, locator, kLocatorSize) &&
        ReadLeU32(locator) == kLocatorSignature) {
      if (!ReadZip64End(static_cast<int64_t>(ReadLe64(locator + kLocatorEndOffset)), failure)) {
        return false;
      }
      directorySize = directoryEnd - directoryAt;
    } else if (zip64) {
      source->FailWith(Damage::kLayout, Doing::kWalking, failure);
      return false;
    }
  }
  directoryEnd = directoryAt + directorySize;
  // The directory lies before the end record; every entry takes at least its 46 fixed bytes.
  // Its offset and size cannot be below 0: they are read from 32 bits, or from 64 that
  // ReadZip64End held within the file.
  if (directoryEnd > endAt || entries > static_cast<uint64_t>(directorySize / kCentralSize)) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  cursor = directoryAt;
  lastStart = 0;
  lastEnd = 0;
  inOrder = true;
  taken = 0;
  return true;
}

bool ZipReader::ReadZip64End(int64_t at, Result& failure) {
  unsigned char record[kZip64EndSize];
  if (at < 0 || !source->ReadExact(at, record, kZip64EndSize) ||
      ReadLeU32(record) != kZip64EndSignature) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  const uint64_t offset = ReadLe64(record + kZip64EndDirectoryOffset);
  const uint64_t length = ReadLe64(record + kZip64EndDirectorySize);
  const auto fileSize = static_cast<uint64_t>(source->Size());
  if (offset > fileSize || length > fileSize - offset) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return false;
  }
  entries = ReadLe64(record + kZip64EndEntries);
  directoryAt = static_cast<int64_t>(offset);
  directoryEnd = static_cast<int64_t>(offset + length);
  return true;
}

// Walks the extra field's blocks to the zip64 one and takes the values it holds in place of
// the 32-bit fields that are marked.
bool ZipReader::ReadZip64Extra(int64_t at, int32_t length, bool wantSize, bool wantPacked,
                               bool wantOffset) {
  int32_t pos = 0;
  while (pos + kExtraHeaderSize <= length) {
    unsigned char header[kExtraHeaderSize];
    if (!source->ReadExact(at + pos, header, kExtraHeaderSize)) return false;
    const uint16_t id = ReadLe16(header);
    const int32_t dataLength = ReadLe16(header + 2);
    pos += kExtraHeaderSize;
    if (pos + dataLength > length) return false;
    if (id == kZip64ExtraId) {
      unsigned char data[kZip64ExtraMost] = {};
      const int32_t take = dataLength < kZip64ExtraMost ? dataLength : kZip64ExtraMost;
      if (!source->ReadExact(at + pos, data, take)) return false;
      int32_t field = 0;
      const auto next = [&](uint64_t& value) {
        if (field + 8 > take) return false;
        value = ReadLe64(data + field);
        field += 8;
        return true;
      };
      return (!wantSize || next(size)) && (!wantPacked || next(packed)) &&
             (!wantOffset || next(localAt));
    }
    pos += dataLength;
  }
  return false;
}

Step ZipReader::Next(Member& member, Result& failure) {
  if (entriesRead >= entries) return Step::kEnd;
  unsigned char entry[kCentralSize];
  if (cursor + kCentralSize > directoryEnd || !source->ReadExact(cursor, entry, kCentralSize) ||
      ReadLeU32(entry) != kCentralSignature) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return Step::kFailed;
  }
  nameLength = ReadLe16(entry + kCentralNameLength);
  const int32_t extraLength = ReadLe16(entry + kCentralExtraLength);
  const int32_t commentLength = ReadLe16(entry + kCentralCommentLength);
  const int64_t after = cursor + kCentralSize + nameLength + extraLength + commentLength;
  if (after > directoryEnd) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return Step::kFailed;
  }
  flags = ReadLe16(entry + kCentralFlags);
  method = ReadLe16(entry + kCentralMethod);
  crc = ReadLeU32(entry + kCentralCrc);
  packed = ReadLeU32(entry + kCentralPacked);
  size = ReadLeU32(entry + kCentralSizeField);
  localAt = ReadLeU32(entry + kCentralLocalOffset);
  const bool wantSize = size == kZip64Mark;
  const bool wantPacked = packed == kZip64Mark;
  const bool wantOffset = localAt == kZip64Mark;
  if ((wantSize || wantPacked || wantOffset) &&
      !ReadZip64Extra(cursor + kCentralSize + nameLength, extraLength, wantSize, wantPacked,
                      wantOffset)) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return Step::kFailed;
  }
  // Offsets and sizes past the end of the file cannot be: the archive is given up.
  const auto fileSize = static_cast<uint64_t>(source->Size());
  if (localAt > fileSize || packed > fileSize - localAt) {
    source->FailWith(Damage::kSizes, Doing::kWalking, failure);
    return Step::kFailed;
  }
  const bool overlapping = Overlaps(static_cast<int64_t>(localAt),
                                    kLocalSize + nameLength + static_cast<int64_t>(packed));
  unsigned char name[kMaxRawName];
  unsigned char end[kMaxKeptExtension];
  nameAt = cursor + kCentralSize;
  const int32_t kept = nameLength < kMaxRawName ? nameLength : kMaxRawName;
  // A longer name is read at its end too, for the extension it keeps.
  const int32_t endKept = nameLength > kMaxRawName ? kMaxKeptExtension : 0;
  // The name lies before `after`, within the directory that Open held to the file: only a read
  // that fails stops here.
  if (!source->ReadExact(nameAt, name, kept) ||
      !source->ReadExact(nameAt + nameLength - endKept, end, endKept)) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return Step::kFailed;
  }
  member = Member{};
  RawName raw;
  raw.bytes = name;
  raw.held = kept;
  raw.length = nameLength;
  raw.end = end;
  raw.endLength = endKept;
  SetMemberName(raw, (flags & kFlagUtf8) != 0 ? NameEncoding::kUtf8 : NameEncoding::kCp932, member);
  NameZipMethod(method, member.method, kMaxMethodName);
  member.packedSize = static_cast<int64_t>(packed);
  member.size = size > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(size);
  member.folder = nameLength > 0 && kept == nameLength && name[kept - 1] == '/';
  member.encrypted = (flags & kFlagEncrypted) != 0;
  member.methodRead = !member.encrypted && (method == kMethodStored || method == kMethodDeflated);
  member.overlaps = overlapping;
  cursor = after;
  ++entriesRead;
  return Step::kMember;
}

// The local header must be the central directory's member: the same signature, method,
// encryption and name, and (without a data descriptor) the same CRC and sizes.
bool ZipReader::CheckLocalHeader(int64_t& dataAt, Result& result) {
  unsigned char local[kLocalSize];
  const auto at = static_cast<int64_t>(localAt);
  if (!source->ReadExact(at, local, kLocalSize) || ReadLeU32(local) != kLocalSignature ||
      ReadLe16(local + kLocalMethod) != method ||
      (ReadLe16(local + kLocalFlags) & kFlagEncrypted) != (flags & kFlagEncrypted) ||
      ReadLe16(local + kLocalNameLength) != nameLength) {
    source->FailWith(Damage::kLayout, Doing::kExtracting, result);
    return false;
  }
  // The names are held to each other as far as a name is read: the member's own may be shortened.
  unsigned char name[kMaxRawName];
  unsigned char central[kMaxRawName];
  const int32_t kept = nameLength < kMaxRawName ? nameLength : kMaxRawName;
  if (!source->ReadExact(at + kLocalSize, name, kept) ||
      !source->ReadExact(nameAt, central, kept) ||
      std::memcmp(name, central, static_cast<size_t>(kept)) != 0) {
    source->FailWith(Damage::kLayout, Doing::kExtracting, result);
    return false;
  }
  if ((ReadLe16(local + kLocalFlags) & kFlagDescriptor) == 0) {
    const uint32_t localPacked = ReadLeU32(local + kLocalPacked);
    const uint32_t localSize = ReadLeU32(local + kLocalSizeField);
    const bool sizesAgree = (localPacked == kZip64Mark || localPacked == packed) &&
                            (localSize == kZip64Mark || localSize == size);
    if (ReadLeU32(local + kLocalCrc) != crc) {
      SetDamaged(Damage::kCheckValues, Doing::kExtracting, result);
      return false;
    }
    if (!sizesAgree) {
      SetDamaged(Damage::kSizes, Doing::kExtracting, result);
      return false;
    }
  }
  dataAt = at + kLocalSize + nameLength + ReadLe16(local + kLocalExtraLength);
  // The data's start is held to the file before the room left is taken: past the end, the
  // difference would wrap to a room that holds any size.
  if (dataAt > source->Size() || static_cast<uint64_t>(source->Size() - dataAt) < packed) {
    SetDamaged(Damage::kSizes, Doing::kExtracting, result);
    return false;
  }
  return true;
}

// A member takes at least its local header and its packed bytes, from its offset on. An
// archiver lays members one after another, each in its own bytes, and lists them in that
// order: one that starts before the end of the member listed before it and ends past that
// member's start lies over it. Listed out of order, members are held to the room before the
// directory: together they cannot take more. So no entries can give one packed stream out
// again and again.
bool ZipReader::Overlaps(int64_t start, int64_t span) {
  const int64_t end = start + span;
  if (inOrder && start >= lastEnd) {
    lastStart = start;
    lastEnd = end;
    taken += span;
    return false;
  }
  if (inOrder && end > lastStart) return true;
  inOrder = false;
  if (span > directoryAt - taken) return true;
  taken += span;
  return false;
}

void ZipReader::Extract(const Member& /*member*/, Sink& sink, Result& result) {
  int64_t dataAt = 0;
  if (!CheckLocalHeader(dataAt, result)) return;
  if (method == kMethodStored) {
    if (packed != size) {
      SetDamaged(Damage::kSizes, Doing::kExtracting, result);
      return;
    }
    if (!CopyStored(*source, dataAt, static_cast<int64_t>(packed), sink, result)) return;
  } else {
    inflater->Run(*source, dataAt, static_cast<int64_t>(packed), Framing::kRawDeflate, sink,
                  result);
    if (Failed(result.failure)) return;
  }
  if (static_cast<uint64_t>(sink.Written()) != size) {
    SetDamaged(Damage::kSizes, Doing::kExtracting, result);
  } else if (sink.CheckValue() != crc) {
    SetDamaged(Damage::kCrc, Doing::kExtracting, result);
  }
}

}  // namespace d88music::archive
