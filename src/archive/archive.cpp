// The one interface over the format readers: the table picks the reader, and the checks every
// member meets before its bytes are read (folder, encryption, method, limit) are made here.
#include "archive/archive.h"

namespace d88music::archive {

Step ArchiveReader::Open(std::FILE* stream, ForeignFormat kind, const char* fileName) {
  atMember = false;
  given = 0;
  member = Member{};
  failure = Result{};
  // An archive that cannot be opened has no member: the walk ends before it starts.
  reader = nullptr;
  if (!source.Open(stream, failure)) return Step::kFailed;
  FormatReader* const opening = formats.ReaderOf(kind);
  if (opening == nullptr) {
    SetDamaged(Damage::kLayout, Doing::kWalking, failure);
    return Step::kFailed;
  }
  const Step step = opening->Open(source, inflater, fileName, failure);
  if (step != Step::kFailed) reader = opening;
  return step;
}

Step ArchiveReader::Next() {
  atMember = false;
  if (reader == nullptr) return Step::kFailed;
  const Step step = reader->Next(member, failure);
  atMember = step == Step::kMember;
  return step;
}

bool ArchiveReader::Refused(int64_t limit, Result& result) const {
  if (member.encrypted) {
    SetFailure(FailureKind::kEncryptedMember, Doing::kExtracting, result);
  } else if (!member.methodRead) {
    SetFailure(FailureKind::kUnreadMethod, Doing::kExtracting, result);
  } else if (member.size > limit) {
    SetFailure(FailureKind::kMemberTooLarge, Doing::kExtracting, result);
  } else if (member.size > Left()) {
    SetFailure(FailureKind::kPastArchiveBound, Doing::kExtracting, result);
  } else if (member.overlaps) {
    SetDamaged(Damage::kOverlap, Doing::kExtracting, result);
  }
  return Failed(result.failure);
}

// Every byte must be in the output before the caller reads it back.
void ArchiveReader::Flush(std::FILE* output, Result& result) {
  platform::ClearStreamError();
  if (std::fflush(output) != 0 || std::ferror(output) != 0) {
    SetFailure(FailureKind::kCannotBuffer, Doing::kCopying, result);
    platform::DescribeStreamError(result.failure.error);
  }
}

Result ArchiveReader::Extract(std::FILE* output, int64_t limit) {
  Result result;
  if (!atMember) {
    SetDamaged(Damage::kLayout, Doing::kWalking, result);
    return result;
  }
  // A folder holds no bytes: nothing to extract, and nothing failed.
  if (member.folder || Refused(limit, result)) return result;
  // The tighter of the two stops the copy, and names why.
  const bool bound = Left() < limit;
  Sink sink(output, bound ? Left() : limit, reader->CheckKind());
  reader->Extract(member, sink, result);
  given += sink.Written();
  if (bound && result.failure.kind == FailureKind::kMemberTooLarge)
    result.failure.kind = FailureKind::kPastArchiveBound;
  if (!Failed(result.failure)) Flush(output, result);
  result.crc32Known = !Failed(result.failure) && reader->CheckKind() == Check::kCrc32;
  if (result.crc32Known) result.crc32 = sink.CheckValue();
  return result;
}

Result ArchiveReader::Refusal(int64_t limit) const {
  Result result;
  if (atMember && !member.folder) (void)Refused(limit, result);
  return result;
}

int32_t ArchiveReader::Peek(unsigned char* head, int32_t capacity, int64_t limit, Result& result) {
  result = Result{};
  if (!atMember) {
    SetDamaged(Damage::kLayout, Doing::kWalking, result);
    return 0;
  }
  if (member.folder || Refused(limit, result)) return 0;
  Sink sink(head, capacity, reader->CheckKind());
  reader->Extract(member, sink, result);
  // Stopped because the head was full: nothing failed.
  if (sink.Filled()) result = Result{};
  return static_cast<int32_t>(sink.Written());
}

void ArchiveReader::Close() {
  reader = nullptr;
  atMember = false;
  given = 0;
  member = Member{};
  failure = Result{};
}

}  // namespace d88music::archive
