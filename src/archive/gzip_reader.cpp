// gzip files: the header's layout (read only for the name a file without one carries), and
// the member the whole file makes.
#include "archive/gzip_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "archive/names.h"
#include "d88/d88_format.h"
#include "platform/platform.h"

namespace d88music::archive {

namespace {

// gzip member header (10 bytes, then the optional fields the flags announce, in this order):
//   0  2  magic 1F 8B     4  4  modification time   10     FEXTRA: 2-byte length, then data
//   2  1  method (8)      8  1  extra flags              FNAME: zero-terminated name
//   3  1  flags           9  1  operating system         FCOMMENT: zero-terminated comment
constexpr int32_t kHeaderSize = 10;
constexpr int32_t kHeaderMethod = 2;
constexpr int32_t kHeaderFlags = 3;
constexpr unsigned char kMethodDeflate = 8;
constexpr unsigned char kFlagExtra = 0x04;
constexpr unsigned char kFlagName = 0x08;

bool EndsWith(const char* text, size_t length, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char a = text[length - n + i];
    const char lower = a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a;
    if (lower != suffix[i]) return false;
  }
  return true;
}

}  // namespace

Step GzipReader::Open(Source& input, Inflater& inflate, const char* name, Result& failure) {
  source = &input;
  inflater = &inflate;
  fileName = name;
  given = false;
  unsigned char header[kHeaderSize];
  if (!source->ReadExact(0, header, kHeaderSize) || header[0] != 0x1F || header[1] != 0x8B ||
      header[kHeaderMethod] != kMethodDeflate) {
    source->FailWith(Damage::kLayout, Doing::kWalking, failure);
    return Step::kFailed;
  }
  return Step::kMember;
}

// The FNAME field, for a file whose own name is not known: the name as it was stored,
// UTF-8 where it is, else code page 932 as Japanese systems wrote it.
bool GzipReader::ReadStoredName(Member& member) {
  unsigned char header[kHeaderSize];
  if (!source->ReadExact(0, header, kHeaderSize) || (header[kHeaderFlags] & kFlagName) == 0) {
    return false;
  }
  int64_t at = kHeaderSize;
  if ((header[kHeaderFlags] & kFlagExtra) != 0) {
    unsigned char length[2];
    if (!source->ReadExact(at, length, 2)) return false;
    at += 2 + ReadLe16(length);
  }
  unsigned char name[kMaxRawName + 1];
  const int32_t got = source->ReadAt(at, name, kMaxRawName + 1);
  int32_t length = 0;
  while (length < got && name[length] != 0) ++length;
  if (length == got && got <= kMaxRawName) return false;  // no end to the name
  const NameEncoding encoding = IsUtf8(name, length) ? NameEncoding::kUtf8 : NameEncoding::kCp932;
  // No end within the bytes read: the name goes on past them, and its end is not at hand.
  RawName raw;
  raw.bytes = name;
  raw.held = length;
  raw.length = length == got ? length + 1 : length;
  SetMemberName(raw, encoding, member);
  return true;
}

// The caller's name goes first: it is the one the user sees and gunzip would write, and a
// file made with `gzip -n` or read from a pipe carries no FNAME at all.
Step GzipReader::Next(Member& member, Result& /*failure*/) {
  if (given) return Step::kEnd;
  given = true;
  member = Member{};
  if (fileName != nullptr && fileName[0] != '\0') {
    const char* base = fileName;
    for (const char* p = fileName; *p != '\0'; ++p) {
      if (platform::IsPathSeparator(*p)) base = p + 1;
    }
    size_t length = std::strlen(base);
    const bool tgz = EndsWith(base, length, ".tgz");
    if (EndsWith(base, length, ".gz")) length -= 3;
    if (tgz) length -= 4;
    unsigned char name[kMaxRawName + 4];
    const size_t kept = length < kMaxRawName ? length : kMaxRawName;
    std::copy(base, base + kept, name);
    int32_t total = static_cast<int32_t>(kept);
    if (tgz) {
      const char tar[] = ".tar";
      std::copy(tar, tar + 4, name + total);
      total += 4;
    }
    SetMemberName(name, total, NameEncoding::kUtf8, member);
  } else {
    (void)ReadStoredName(member);
  }
  (void)std::snprintf(member.method, kMaxMethodName, "deflated");
  member.packedSize = source->Size();
  member.size = -1;
  member.methodRead = true;
  return Step::kMember;
}

void GzipReader::Extract(const Member& /*member*/, Sink& sink, Result& result) {
  inflater->Run(*source, 0, source->Size(), Framing::kGzip, sink, result);
}

}  // namespace d88music::archive
