// Have and miss: the lists' entries against the run's matches, and the fixdat of the missing.
#include "report/have_miss.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/platform.h"
#include "report/diagnostics.h"
#include "text/characters.h"

namespace d88music {

namespace {

// A digest's bytes as lowercase hexadecimal digits.
std::string DigestHex(const uint8_t* bytes, size_t length) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

bool Matched(const RunTotals& totals, size_t place) {
  return place < totals.matched.size() && totals.matched[place];
}

// Text for an XML attribute or element: the five markup characters as entities, a tab or line
// end as a character reference, any other control character and any byte that starts no UTF-8
// character as U+FFFD (XML holds neither).
void AppendEscaped(const char* text, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != '\0') {
    uint32_t c = 0;
    const size_t length = Utf8CharacterLength(p, c);
    if (length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
      out += "\xEF\xBF\xBD";
      p += length == 0 ? 1 : length;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out.append(reinterpret_cast<const char*>(p), length);
        break;
    }
    p += length;
  }
}

void AppendAttribute(const char* name, const std::string& value, std::string& out) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(value.c_str(), out);
  out += '"';
}

// "LIST, LIST": the names of the lists read, in their order.
std::string ListNames(const dat::Index& lists) {
  std::string names;
  for (const dat::ListSummary& list : lists.lists()) {
    if (!names.empty()) names += ", ";
    names += list.name;
  }
  return names;
}

void AppendRom(const dat::Index& lists, const dat::Entry& entry, std::string& out) {
  out += "\t\t<rom";
  AppendAttribute("name", lists.Text(entry.rom), out);
  if (dat::Has(entry, dat::kHasSize)) AppendAttribute("size", std::to_string(entry.size), out);
  if (dat::Has(entry, dat::kHasCrc32)) AppendAttribute("crc", Crc32Hex(entry.crc32), out);
  if (dat::Has(entry, dat::kHasSha1)) AppendAttribute("sha1", Sha1Hex(entry.sha1), out);
  if (dat::Has(entry, dat::kHasMd5)) AppendAttribute("md5", Md5Hex(entry.md5), out);
  const char* status = dat::StatusName(entry.status);
  if (status[0] != '\0') AppendAttribute("status", status, out);
  out += "/>\n";
}

void BeginGame(const dat::Index& lists, const dat::Entry& entry, std::string& out) {
  out += "\t<game";
  AppendAttribute("name", lists.Text(entry.software), out);
  out += ">\n\t\t<description>";
  const char* description = lists.Text(entry.description);
  AppendEscaped(description[0] != '\0' ? description : lists.Text(entry.software), out);
  out += "</description>\n";
}

// The roms of one software stand together in their file: a new game starts where the list or
// the software changes.
bool SameGame(const dat::Entry& a, const dat::Entry& b) {
  return a.file == b.file && a.software == b.software;
}

// Where PATH's folder ends: the place of its last separator, or npos for none.
size_t LastSeparator(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (platform::IsPathSeparator(path[i - 1])) return i - 1;
  }
  return std::string::npos;
}

}  // namespace

std::vector<uint32_t> MatchedPerList(const dat::Index& lists, const RunTotals& totals) {
  std::vector<uint32_t> matched(lists.lists().size(), 0);
  const std::vector<dat::Entry>& entries = lists.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (Matched(totals, i) && entries[i].file < matched.size()) ++matched[entries[i].file];
  }
  return matched;
}

std::vector<const dat::Entry*> MissingEntries(const dat::Index& lists, const RunTotals& totals) {
  std::vector<const dat::Entry*> missing;
  const std::vector<dat::Entry>& entries = lists.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!Matched(totals, i)) missing.push_back(&entries[i]);
  }
  // The index keeps its entries by size and CRC-32; a collector reads a list in its own order.
  std::stable_sort(missing.begin(), missing.end(), [](const dat::Entry* a, const dat::Entry* b) {
    return a->file != b->file ? a->file < b->file : a->line < b->line;
  });
  return missing;
}

std::string Crc32Hex(uint32_t crc32) {
  char text[9];
  (void)std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc32));
  return text;
}

std::string Sha1Hex(const uint8_t (&sha1)[platform::kSha1Size]) {
  return DigestHex(sha1, sizeof sha1);
}

std::string Md5Hex(const uint8_t (&md5)[platform::kMd5Size]) { return DigestHex(md5, sizeof md5); }

std::string FixDat(const dat::Index& lists, const std::vector<const dat::Entry*>& missing) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile>\n\t<header>\n\t\t<name>fixdat</name>\n\t\t<description>missing from ";
  AppendEscaped(ListNames(lists).c_str(), out);
  out += "</description>\n\t</header>\n";
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i == 0 || !SameGame(*missing[i - 1], *missing[i])) {
      if (i > 0) out += "\t</game>\n";
      BeginGame(lists, *missing[i], out);
    }
    AppendRom(lists, *missing[i], out);
  }
  if (!missing.empty()) out += "\t</game>\n";
  return out + "</datafile>\n";
}

bool WriteFixDat(const char* path, const dat::Index& lists, const RunTotals& totals) {
  const std::string given = path;
  const size_t separator = LastSeparator(given);
  const std::string name = separator == std::string::npos ? given : given.substr(separator + 1);
  std::string folder;
  // The root, or a drive's root ("C:\\"), keeps its separator: without it, it names another
  // folder.
  if (separator != std::string::npos) {
    const bool root = separator == 0 || given[separator - 1] == ':';
    folder = given.substr(0, root ? separator + 1 : separator);
  }
  if (name.empty()) {
    PrintFixDatNamesFolder(path);
    return false;
  }
  // Large: the folder's hold.
  const auto output = std::make_unique<platform::OutputFolder>();
  platform::SystemError error;
  const platform::FolderOpened opened =
      output->Open(separator == std::string::npos ? nullptr : folder.c_str(), error);
  if (opened == platform::FolderOpened::kTooLong) {
    PrintFixDatTooLong(path);
    return false;
  }
  if (opened != platform::FolderOpened::kOpened) {
    PrintFixDatNoFolder(path, error);
    return false;
  }
  const std::string text = FixDat(lists, MissingEntries(lists, totals));
  platform::WriteFailure failure;
  if (!output->WriteFile(name.c_str(), reinterpret_cast<const unsigned char*>(text.data()),
                         text.size(), failure)) {
    PrintFixDatNotWritten(path, failure, separator == std::string::npos ? "." : folder.c_str());
    return false;
  }
  return true;
}

}  // namespace d88music
