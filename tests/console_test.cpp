// How the console shows a disk name: Shift_JIS decoded, anything else escaped.
#include "cli/console.h"

#include <gtest/gtest.h>

#include <string>

namespace d88music {
namespace {

// Compares DisplayDiskName's output with the exact text expected for raw name bytes, then gives it
// a buffer too small for the escaped name.
TEST(DisplayDiskName, DecodesShiftJisAndEscapesTheRest) {
  struct Case {
    const char* what;
    const char* name;
    const char* shown;
  };
  // Without InitConsole the console takes UTF-8.
  const Case cases[] = {
      {"plain ASCII", "GAME DISK A", "GAME DISK A"},
      {"empty", "", ""},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"control byte",
       "A\x01"
       "B",
       "A\\x01B"},
      {"DEL", "\x7F", "\\x7F"},
      {"kanji", "\x83\x51\x81\x5B\x83\x80", u8"ゲーム"},
      {"half-width katakana", "\xB1\xDD", u8"ｱﾝ"},
      {"lead byte without its trail byte", "A\x83", "A\\x83"},
      {"lead byte before an invalid trail byte", "\x81\x7F", "\\x81\\x7F"},
      {"bytes that start no character", "\x80\xA0\xFD\xFE\xFF", "\\x80\\xA0\\xFD\\xFE\\xFF"},
  };
  for (const Case& c : cases) {
    // The longest expected text is 20 characters, five bytes escaped to four characters each, so
    // 80 bytes cut no case short.
    char shown[80];
    DisplayDiskName(c.name, shown, sizeof shown);
    EXPECT_EQ(std::string(shown), c.shown) << c.what;
  }
}

TEST(DisplayDiskName, StopsAtTheBufferWithATerminator) {
  // Six bytes escape to 24 characters, twice what this buffer holds.
  char shown[12];
  DisplayDiskName("\x01\x01\x01\x01\x01\x01", shown, sizeof shown);
  EXPECT_LT(std::string(shown).size(), sizeof shown);
  // A prefix check: the kept text must begin with a whole escape, however many fit.
  EXPECT_EQ(std::string(shown).rfind("\\x01", 0), 0u);
}

}  // namespace
}  // namespace d88music
