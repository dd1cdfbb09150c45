// One interface over the archives disk images travel in: zip, LZH and gzip. A reader walks an
// archive's members in order, tells each one's name, method and sizes, and copies the current
// member's bytes into a file the caller gives, checked against the archive's CRC. Nothing here
// prints or allocates: every result is data, and the memory is the reader's own, the same for
// any archive.
#pragma once

#include <cstdint>
#include <cstdio>

#include "archive/formats.h"
#include "archive/inflater.h"
#include "archive/member.h"
#include "archive/source.h"
#include "d88/file_kind.h"

namespace d88music::archive {

// Whether a file whose signature d88/file_kind names `format` is an archive read here.
constexpr bool ReadsArchive(ForeignFormat format) { return ArchiveFormats::Reads(format); }

// Reads one archive at a time. It is large (the LZH dictionary, zip's end search, inflate's
// buffers): keep one for the run, not one per disk on the stack.
class ArchiveReader {
 public:
  // Opens `stream` (read at any offset: the archive file, or the copy of a pipe; the caller
  // keeps and closes it) as an archive of the format whose signature is `kind`. `fileName`
  // (UTF-8, a path is fine, or null) names a gzip file's one member: the name without ".gz".
  // kMember when the walk can start, kFailed (with Failure()) when the archive cannot be read
  // at all, or is of no format read here.
  Step Open(std::FILE* stream, ForeignFormat kind, const char* fileName);

  // Moves to the next member, whose description Current() then gives. kEnd after the last;
  // kFailed when the archive is broken from here on (Failure() says how): the members before
  // stay as they were read.
  Step Next();

  const Member& Current() const { return member; }
  const Result& Failure() const { return failure; }

  // Copies the current member's bytes to `output` from where it stands, at most `limit`
  // bytes. No failure only when every byte arrived and its CRC and size matched (or the
  // member is a folder, which writes none); a failure leaves bytes in `output` that the caller
  // must not use. A member whose stated size passes `limit`, or what is left of the archive's
  // bound, is refused before a byte is written; one that unpacks past either stops there. The
  // walk can go on after any failure but kCannotRead. A zip member written whole
  // comes with the CRC-32 of its bytes.
  Result Extract(std::FILE* output, int64_t limit);

  // Whether the current member is refused before a byte of it is read (encrypted, packed by a
  // method not read, larger than `limit` or what is left of the bound by its own account, its
  // data over another member's): the result Extract would give, without an output.
  Result Refusal(int64_t limit) const;

  // Takes the current member's first bytes, at most `capacity` of them, into `head`, without
  // its copy: what it starts with, for a plan made before the walk. Gives how many arrived; a
  // member that cannot be taken out, or stops before `capacity` bytes with its check failed,
  // gives its failure in `result`. The bytes do not count against the archive's bound.
  int32_t Peek(unsigned char* head, int32_t capacity, int64_t limit, Result& result);

  void Close();

 private:
  // A member refused before its format's reader sees it: encrypted, packed by a method not
  // read, or larger than `limit` by its own account.
  bool Refused(int64_t limit, Result& result) const;
  // What the archive's members may still give before its bound.
  int64_t Left() const { return BoundOf(source.Size()) - given; }
  static void Flush(std::FILE* output, Result& result);

  FormatReader* reader = nullptr;  // the open archive's, null when none is open
  bool atMember = false;
  int64_t given = 0;  // the bytes the open archive's members gave so far
  Source source;
  Member member;
  Result failure;
  Inflater inflater;
  ArchiveFormats formats;
};

}  // namespace d88music::archive
