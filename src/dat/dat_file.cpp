// The reading of one DAT file: its format told from its first character, then its reader.
#include "dat/dat_file.h"

#include <cerrno>
#include <cstdio>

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

// Reads the file, whole for a clrmamepro DAT (parsed from memory), and only until its first
// character for XML, which the XML reader reads by itself in pieces.
bool ReadText(std::FILE* file, const std::string& path, std::string& text, Error& error) {
  char buffer[1 << 16];
  size_t got = sizeof buffer;
  errno = 0;
  while (got == sizeof buffer && FirstCharacter(text) != '<') {
    got = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  platform::SystemError reason;
  if (failed) platform::DescribeErrno(errno != 0 ? errno : EIO, reason);
  (void)std::fclose(file);
  if (failed) error = Error{Fault::kCannotRead, path, 0, reason.text};
  return !failed;
}

}  // namespace

bool ReadDatFile(const std::string& path, Set& set, Error& error) {
  platform::SystemError reason;
  std::FILE* file = platform::OpenForReading(path.c_str(), reason);
  if (file == nullptr) {
    error = Error{Fault::kCannotOpen, path, 0, reason.text};
    return false;
  }
  std::string text;
  if (!ReadText(file, path, text, error)) return false;
  if (FirstCharacter(text) == '<') return ReadXmlDat(path, set, error);
  return ReadClrMamePro(text.data(), text.size(), path, set, error);
}

}  // namespace d88music::dat
