// How the listing shows a disk name: code page 932 decoded, what no terminal shows escaped.
#include "text/disk_name.h"

#include <gtest/gtest.h>

#include <string>

namespace d88music {
namespace {

std::string Shown(const char* name, Charset charset = Charset::kUtf8) {
  char shown[kMaxShownDiskName];
  DiskNameText(name, charset, shown, sizeof shown);
  return shown;
}

// A name, and how it shows.
struct Case {
  const char* what;
  const char* name;
  const char* shown;
};

TEST(DiskName, DecodesCodePage932AndEscapesWhatShowsNothing) {
  const Case cases[] = {
      {"plain ASCII", "GAME DISK A", "GAME DISK A"},
      {"empty", "", ""},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"control byte",
       "A\x01"
       "B",
       "A\\x01B"},
      {"DEL", "\x7F", "\\x7f"},
      {"kanji", "\x83\x51\x81\x5B\x83\x80", u8"ゲーム"},
      {"ideographic space",
       "A\x81\x40"
       "B",
       u8"A\u3000B"},
      {"half-width katakana, first and last", "\xA1\xDF", u8"｡ﾟ"},
      // The lead bytes' ranges end at 0x9F and start at 0xE0; the trail bytes' ranges are
      // 0x40..0x7E and 0x80..0xFC.
      {"lead bytes at the edges of their ranges", "\x81\x40\x9F\x40\xE0\x40\xFC\x4B",
       u8"\u3000\u6A97\u6F3E\u9ED1"},
      {"trail bytes at the edges of their ranges", "\x81\x7E\x81\x80\x81\xFC",
       u8"\u00D7\u00F7\u25EF"},
      {"NEC and IBM extensions", "\x87\x40\xFA\x40", u8"①ⅰ"},
      {"user-defined area, first and last", "\xF0\x40\xF9\xFC", "\\xf0\\x40\\xf9\\xfc"},
      {"unassigned pair", "\x85\x40", "\\x85\\x40"},
      {"lead byte at the end", "A\x83", "A\\x83"},
      {"lead byte before a byte that cannot follow it",
       "\x81\x7F"
       "A",
       "\\x81\\x7fA"},
      {"lead byte before a quote", "\x81\"", "\\x81\\\""},
      {"bytes that start no character", "\x80\xA0\xFD\xFE\xFF", "\\x80\\xa0\\xfd\\xfe\\xff"},
      {"sixteen bytes, each escaped",
       "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E"
       "\x0F\x10",
       "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x09\\x0a\\x0b\\x0c\\x0d\\x0e\\x0f\\x10"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.name), c.shown) << c.what;
}

// A Shift_JIS console gets a shown character's own one or two bytes, so each width counts.
TEST(DiskName, ShiftJisConsoleGetsTheBytesOfShownCharacters) {
  const Case cases[] = {
      {"kanji and half-width kana", "\x83\x51\x81\x5B \xB1", "\x83\x51\x81\x5B \xB1"},
      {"user-defined area, then a kana", "\xF0\x40\x82\xA0", "\\xf0\\x40\x82\xA0"},
      {"the last half-width kana, one byte", "\xDF\xDF", "\xDF\xDF"},
      {"a lead byte at the end", "\xDF\x9F", "\xDF\\x9f"},
      {"a lead byte at the end of all sixteen", "ABCDEFGHIJKLMNO\xE0", "ABCDEFGHIJKLMNO\\xe0"},
      {"lead bytes at the edges", "\x9F\x40\xE0\x40", "\x9F\x40\xE0\x40"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.name, Charset::kShiftJis), c.shown) << c.what;
}

TEST(DiskName, ReadsNoMoreThanSixteenBytes) {
  // The header's name field has no terminator when it is full.
  const char name[] = "0123456789ABCDEFGHIJ";
  EXPECT_EQ(Shown(name), "0123456789ABCDEF");
}

TEST(DiskName, SmallBufferIsCutWholeAndTerminated) {
  char shown[12];
  DiskNameText("\x01\x01\x01\x01\x01\x01", Charset::kUtf8, shown, sizeof shown);
  EXPECT_EQ(std::string(shown), "\\x01\\x01");
  // One byte holds the terminator alone.
  char one[1] = {'#'};
  DiskNameText("GAME", Charset::kUtf8, one, sizeof one);
  EXPECT_EQ(one[0], '\0');
}

}  // namespace
}  // namespace d88music
