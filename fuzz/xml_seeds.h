// The DAT fuzz target's XML seeds: a software list, a Logiqx DAT with an entry to leave out, one
// cut short and a list whose
// comment and Japanese text cross the edges of the pieces a parser reads a file in. make_fuzz_seeds
// writes them; the tests read each through the system's own XML parser.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace d88seeds {

struct XmlSeed {
  const char* name;
  std::string text;
};

// The XmlLite of wine reads a file 8188 bytes at a time.
inline constexpr size_t kPiece = 8188;

// Puts spaces before the entry that starts before `edge` - 400 so that the first `mark` after
// that entry starts at `where`.
inline void MoveOnto(std::string& text, size_t edge, const std::string& mark, size_t where) {
  const size_t entry = text.rfind("\t<software", edge - 400);
  const size_t found = text.find(mark, entry);
  if (entry != std::string::npos && found != std::string::npos && found <= where) {
    text.insert(entry, where - found, ' ');
  }
}

// A software list as an emulator's hash folder has them: an inline document type, comments
// between and inside the entries, a CDATA section and Japanese text. The first edge between
// pieces falls after the first dash of a comment's "-->", the second inside a Japanese
// character.
inline std::string CrossingList() {
  std::string text =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist [\n"
      "<!ELEMENT softwarelist (software+)>\n"
      "<!ATTLIST softwarelist name CDATA #REQUIRED>\n]>\n"
      "<softwarelist name=\"c64_flop\" description=\"Commodore 64 diskettes\">\n";
  for (int i = 0; i < 48; ++i) {
    const std::string n = std::to_string(i);
    text += "\t<software name=\"s" + n + "\">\n\t\t<!-- Flippy disk, side " + n +
            " -->\n\t\t<description>\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 " + n +
            "</description>\n\t\t<year>1985</year>\n\t\t<publisher><![CDATA[P & Q]]></publisher>\n"
            "\t\t<part name=\"flop1\" interface=\"floppy_5_25\">\n"
            "\t\t\t<dataarea name=\"flop\" size=\"174848\">\n"
            "\t\t\t\t<rom name=\"s" +
            n + ".d64\" size=\"174848\" crc=\"0000" + std::to_string(1000 + i) +
            "\" sha1=\"0123456789abcdef0123456789abcdef01234567\"/>\n"
            "\t\t\t</dataarea>\n\t\t</part>\n\t</software>\n\t<!-- -->\n";
  }
  MoveOnto(text, kPiece, "-->", kPiece - 1);
  MoveOnto(text, 2 * kPiece, "\xE3\x82\xB2", 2 * kPiece - 2);
  return text + "</softwarelist>\n";
}

inline std::vector<XmlSeed> XmlSeeds() {
  return {
      {"softwarelist",
       "<?xml version=\"1.0\"?>\n<!-- list -->\n<softwarelist name=\"x1_flop\"><software "
       "name=\"g\"><description>G &amp; co</description><part name=\"flop1\" "
       "interface=\"floppy\"><dataarea name=\"flop\" size=\"348848\"><rom name=\"g.d88\" "
       "size=\"348848\" crc=\"1fe9e1a2\" sha1=\"478592f0441661b64ca7cf1f67ba9b896f7b9a89\" "
       "status=\"baddump\"/></dataarea></part></software></softwarelist>\n"},
      {"logiqx",
       "<?xml version=\"1.0\"?>\n<datafile><header><name>Set</name></header><machine "
       "name=\"m\"><rom name=\"&#x30B2;.d88\" size=\"7\" crc=\"0000ABCD\"/><rom name=\"r\" "
       "size=\"1\" crc=\"123456789\"/></machine></datafile>\n"},
      {"cut-xml", "<datafile><game name=\"g\"><rom name=\"x\" size=\"1\" crc=\"00000001\""},
      {"crossing-list", CrossingList()},
  };
}

}  // namespace d88seeds
