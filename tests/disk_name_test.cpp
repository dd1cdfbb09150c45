// How the listing shows a disk name: code page 932 decoded, what no terminal shows escaped.
#include "cli/disk_name.h"

#include <gtest/gtest.h>

#include <string>

namespace d88music {
namespace {

std::string Shown(const char* name, bool shiftJis = false) {
  char shown[kMaxShownDiskName];
  DiskNameText(name, shiftJis, shown, sizeof shown);
  return shown;
}

TEST(DiskName, DecodesCodePage932AndEscapesWhatShowsNothing) {
  struct Case {
    const char* what;
    const char* name;
    const char* shown;
  };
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

TEST(DiskName, ShiftJisConsoleGetsTheBytesOfShownCharacters) {
  EXPECT_EQ(Shown("\x83\x51\x81\x5B \xB1", true), "\x83\x51\x81\x5B \xB1");
  EXPECT_EQ(Shown("\xF0\x40\x82\xA0", true), "\\xf0\\x40\x82\xA0");
}

TEST(DiskName, ReadsNoMoreThanSixteenBytes) {
  // The header's name field has no terminator when it is full.
  const char name[] = "0123456789ABCDEFGHIJ";
  EXPECT_EQ(Shown(name), "0123456789ABCDEF");
}

TEST(DiskName, SmallBufferIsCutWholeAndTerminated) {
  char shown[12];
  DiskNameText("\x01\x01\x01\x01\x01\x01", false, shown, sizeof shown);
  EXPECT_EQ(std::string(shown), "\\x01\\x01");
}

}  // namespace
}  // namespace d88music
