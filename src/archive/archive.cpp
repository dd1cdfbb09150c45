// The one interface over the three readers: the format picks the reader, and the checks every
// member meets before its bytes are read (folder, encryption, method, limit) are made here.
#include "archive/archive.h"

namespace d88music::archive {

ArchiveFormat ArchiveFormatOf(ForeignFormat format) {
  switch (format) {
    case ForeignFormat::kZip:
      return ArchiveFormat::kZip;
    case ForeignFormat::kGzip:
      return ArchiveFormat::kGzip;
    case ForeignFormat::kLzh:
      return ArchiveFormat::kLzh;
    default:
      return ArchiveFormat::kNone;
  }
}

Step ArchiveReader::Open(std::FILE* stream, ArchiveFormat kind, const char* fileName) {
  atMember = false;
  member = Member{};
  failure = Result{};
  // An archive that cannot be opened has no member: the walk ends before it starts.
  format = ArchiveFormat::kNone;
  if (!source.Open(stream, failure)) return Step::kFailed;
  Step step = Step::kFailed;
  switch (kind) {
    case ArchiveFormat::kZip:
      step = zip.Open(source, inflater, failure);
      break;
    case ArchiveFormat::kGzip:
      step = gzip.Open(source, inflater, fileName, failure);
      break;
    case ArchiveFormat::kLzh:
      step = lzh.Open(source, failure);
      break;
    case ArchiveFormat::kNone:
      failure.outcome = Outcome::kDamaged;
      failure.damage = Damage::kLayout;
      break;
  }
  if (step != Step::kFailed) format = kind;
  return step;
}

Step ArchiveReader::Next() {
  atMember = false;
  Step step = Step::kFailed;
  switch (format) {
    case ArchiveFormat::kZip:
      step = zip.Next(member, failure);
      break;
    case ArchiveFormat::kGzip:
      step = gzip.Next(member, failure);
      break;
    case ArchiveFormat::kLzh:
      step = lzh.Next(member, failure);
      break;
    case ArchiveFormat::kNone:
      return Step::kFailed;
  }
  atMember = step == Step::kMember;
  return step;
}

Result ArchiveReader::Extract(std::FILE* output, int64_t limit) {
  Result result;
  if (!atMember) {
    result.outcome = Outcome::kDamaged;
    result.damage = Damage::kLayout;
    return result;
  }
  if (member.folder) {
    result.outcome = Outcome::kFolder;
  } else if (member.encrypted) {
    result.outcome = Outcome::kEncrypted;
  } else if (!member.methodRead) {
    result.outcome = Outcome::kUnsupported;
  } else if (member.size > limit) {
    result.outcome = Outcome::kTooLarge;
  }
  if (result.outcome != Outcome::kWritten) return result;
  // zip checks CRC-32 itself, LHA CRC-16; zlib checks gzip's CRC-32 and ISIZE.
  const Check check = format == ArchiveFormat::kZip   ? Check::kCrc32
                      : format == ArchiveFormat::kLzh ? Check::kCrc16
                                                      : Check::kNone;
  Sink sink(output, limit, check);
  switch (format) {
    case ArchiveFormat::kZip:
      zip.Extract(member, sink, result);
      break;
    case ArchiveFormat::kGzip:
      gzip.Extract(sink, result);
      break;
    case ArchiveFormat::kLzh:
      lzh.Extract(sink, result);
      break;
    case ArchiveFormat::kNone:
      break;
  }
  // Every byte must be in the output before the caller reads it back.
  if (result.outcome == Outcome::kWritten) {
    platform::ClearStreamError();
    if (std::fflush(output) != 0 || std::ferror(output) != 0) {
      result.outcome = Outcome::kWriteError;
      platform::DescribeStreamError(result.error);
    }
  }
  return result;
}

void ArchiveReader::Close() {
  format = ArchiveFormat::kNone;
  atMember = false;
  member = Member{};
  failure = Result{};
}

}  // namespace d88music::archive
