// The reading of one DAT file: an archive's DAT members each in turn, and each DAT's format told
// from its first character, then its reader.
#include "dat/dat_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "d88/file_kind.h"
#include "dat/clrmamepro.h"
#include "dat/xml_dat.h"
#include "platform/platform.h"

namespace d88music::dat {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kMarkLength = sizeof kByteOrderMark - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first character that tells the format, past a byte-order mark and white space; 0 while
// the text has none yet.
char FirstCharacter(const std::string& text) {
  size_t at = text.compare(0, kMarkLength, kByteOrderMark) == 0 ? kMarkLength : 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at < text.size() ? text[at] : '\0';
}

// Where the text's leading mark and white space end, looked for on from `from`, where the search
// before stopped: a text of white space alone is looked at once, however long it grows.
size_t LeadEnd(const std::string& text, size_t from) {
  size_t at = from;
  if (at == 0 && text.compare(0, kMarkLength, kByteOrderMark) == 0) at = kMarkLength;
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Makes room for `more` bytes after the text, never more room than `limit` bytes in all (the
// caller has checked that they fit): doubling, so the text is copied a few times at most.
void MakeRoom(std::string& text, size_t more, size_t limit) {
  const size_t needed = text.size() + more;
  if (needed <= text.capacity()) return;
  const size_t doubled = text.capacity() < limit / 2 ? 2 * text.capacity() : limit;
  text.reserve(needed > doubled ? needed : doubled);
}

Error PastLimit(const std::string& path, int64_t limit) {
  return Error{Fault::kPastLimit, path, 0, std::to_string(limit)};
}

// Reads the file after the `text` it gave already, whole for a clrmamepro DAT (parsed from
// memory), and only until its first character for XML, which the XML reader reads by itself in
// pieces; `limit` bytes in all at the most. The file stays open.
bool ReadText(std::FILE* file, const std::string& path, int64_t limit, std::string& text,
              Error& error) {
  const auto most = static_cast<size_t>(limit);
  if (text.size() > most) {
    error = PastLimit(path, limit);
    return false;
  }
  char buffer[1 << 16];
  size_t got = sizeof buffer;
  errno = 0;
  for (size_t lead = 0; got == sizeof buffer;) {
    lead = LeadEnd(text, lead);
    if (lead < text.size() && text[lead] == '<') break;
    got = std::fread(buffer, 1, sizeof buffer, file);
    if (got > most - text.size()) {
      error = PastLimit(path, limit);
      return false;
    }
    MakeRoom(text, got, most);
    text.append(buffer, got);
  }
  if (std::ferror(file) == 0) return true;
  platform::SystemError reason;
  platform::DescribeErrno(errno != 0 ? errno : EIO, reason);
  error = Error{Fault::kCannotRead, path, 0, reason.text};
  return false;
}

// The archive format `file` is in by its first bytes, or kNone. The file is read again from its
// start after; a pipe, which cannot be, keeps those bytes in `head` for the text.
ForeignFormat ArchiveFormatOf(std::FILE* file, std::string& head) {
  unsigned char bytes[64];
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  const ForeignFormat format = SignatureOf(bytes, static_cast<int32_t>(got));
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    head.assign(bytes, bytes + got);
    return ForeignFormat::kNone;
  }
  return archive::ReadsArchive(format) ? format : ForeignFormat::kNone;
}

// A member that is a DAT or a software list by its name: ".dat" or ".xml", in either case.
bool IsDatName(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 4 || name[length - 4] != '.') return false;
  std::string extension;
  for (size_t i = length - 3; i < length; ++i) {
    extension += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  }
  return extension == "dat" || extension == "xml";
}

// One DAT in `file` (open, at its start), which `name` names in messages.
bool ReadDatStream(std::FILE* file, const std::string& name, int64_t limit, Set& set,
                   Error& error) {
  std::string text;
  if (!ReadText(file, name, limit, text, error)) return false;
  if (FirstCharacter(text) == '<') return ReadXmlDatStream(file, name, limit, set, error);
  return ReadClrMamePro(text.data(), text.size(), name, set, error);
}

// The fault of a member that could not be taken out: past the limit, or broken.
Error TakingFault(const archive::Result& taken, const std::string& name, int64_t limit) {
  if (taken.failure.kind == FailureKind::kMemberTooLarge) return PastLimit(name, limit);
  return Error{Fault::kBadArchive, name, 0, ""};
}

// The archive's current member, taken out into an anonymous file (`limit` bytes at the most)
// and read as a list of its own, which `name` names.
bool ReadDatMember(archive::ArchiveReader& archive, const std::string& name, int64_t limit,
                   Set& set, Error& error) {
  platform::SystemError reason;
  std::FILE* copy = platform::CreateAnonymousFile(reason);
  if (copy == nullptr) {
    error = Error{Fault::kCannotRead, name, 0, reason.text};
    return false;
  }
  const archive::Result taken = archive.Extract(copy, limit);
  const bool read = !Failed(taken.failure) && std::fseek(copy, 0, SEEK_SET) == 0 &&
                    ReadDatStream(copy, name, limit, set, error);
  if (Failed(taken.failure)) error = TakingFault(taken, name, limit);
  (void)std::fclose(copy);
  return read;
}

// Each DAT member of the archive `file` (of `format`) as a list of its own, in the archive's
// order, named "ARCHIVE/MEMBER"; an archive that holds none cannot be used. A gzip file's one
// member is the DAT whatever its name, and is named as the file is.
bool ReadArchivedDats(std::FILE* file, ForeignFormat format, const std::string& path, int64_t limit,
                      Set& set, Error& error) {
  auto archive = std::make_unique<archive::ArchiveReader>();
  archive::Step step = archive->Open(file, format, path.c_str());
  if (step == archive::Step::kMember) step = archive->Next();
  size_t dats = 0;
  bool read = true;
  for (; read && step == archive::Step::kMember; step = archive->Next()) {
    const archive::Member& member = archive->Current();
    const bool gzip = format == ForeignFormat::kGzip;
    if (member.folder || (!gzip && !IsDatName(member.name))) continue;
    ++dats;
    read = ReadDatMember(*archive, gzip ? path : path + "/" + member.name, limit, set, error);
  }
  if (read && step == archive::Step::kFailed) {
    error = Error{Fault::kBadArchive, path, 0, ""};
    read = false;
  }
  if (read && dats == 0) {
    error = Error{Fault::kNoDatInArchive, path, 0, ""};
    read = false;
  }
  archive->Close();
  return read;
}

// A pipe's bytes cannot be read again: the `text` read of it so far and the rest of it go into
// an anonymous file (`limit` bytes in all at the most), which the XML reader reads from its start.
std::FILE* CopyOfPipe(std::FILE* file, const std::string& path, int64_t limit,
                      const std::string& text, Error& error) {
  platform::SystemError reason;
  std::FILE* copy = platform::CreateAnonymousFile(reason);
  if (copy == nullptr) {
    error = Error{Fault::kCannotRead, path, 0, reason.text};
    return nullptr;
  }
  bool copied = std::fwrite(text.data(), 1, text.size(), copy) == text.size();
  auto left = static_cast<uint64_t>(limit) - text.size();
  char buffer[1 << 16];
  errno = 0;
  for (size_t got = sizeof buffer; copied && got == sizeof buffer;) {
    got = std::fread(buffer, 1, sizeof buffer, file);
    if (got > left) {
      (void)std::fclose(copy);
      error = PastLimit(path, limit);
      return nullptr;
    }
    left -= got;
    copied = std::fwrite(buffer, 1, got, copy) == got;
  }
  // A failed read of the pipe or write of the copy: its reason is the system's last.
  copied = copied && std::ferror(file) == 0 && std::fflush(copy) == 0;
  if (copied) return copy;
  platform::DescribeErrno(errno != 0 ? errno : EIO, reason);
  (void)std::fclose(copy);
  error = Error{Fault::kCannotRead, path, 0, reason.text};
  return nullptr;
}

// An XML list from the file already open and begun: read again from its start, or, when it is
// a pipe, from a copy of all it gives. The path is never opened a second time.
bool ReadXmlOpened(std::FILE* file, const std::string& path, int64_t limit, const std::string& text,
                   Set& set, Error& error) {
  if (std::fseek(file, 0, SEEK_SET) == 0) return ReadXmlDatStream(file, path, limit, set, error);
  std::FILE* copy = CopyOfPipe(file, path, limit, text, error);
  if (copy == nullptr) return false;
  const bool read = ReadXmlDatStream(copy, path, limit, set, error);
  (void)std::fclose(copy);
  return read;
}

}  // namespace

bool ReadDatFile(const std::string& path, Set& set, Error& error, int64_t limit) {
  platform::SystemError reason;
  std::FILE* file = platform::OpenForReading(path.c_str(), reason);
  if (file == nullptr) {
    error = Error{Fault::kCannotOpen, path, 0, reason.text};
    return false;
  }
  std::string text;
  const ForeignFormat format = ArchiveFormatOf(file, text);
  bool read = false;
  if (format != ForeignFormat::kNone) {
    read = ReadArchivedDats(file, format, path, limit, set, error);
  } else {
    read = ReadText(file, path, limit, text, error);
    if (read && FirstCharacter(text) == '<') {
      read = ReadXmlOpened(file, path, limit, text, set, error);
    } else if (read) {
      read = ReadClrMamePro(text.data(), text.size(), path, set, error);
    }
  }
  (void)std::fclose(file);
  return read;
}

}  // namespace d88music::dat
