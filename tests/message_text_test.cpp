// Paths and arguments as messages show them: controls and invalid bytes escaped, everything
// else as it is.
#include "cli/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace d88music {
namespace {

std::string Shown(const std::string& text, bool shiftJis, size_t size = 256) {
  std::string out(size, '#');
  MessageText(text.c_str(), shiftJis, out.data(), out.size());
  return std::string(out.c_str());
}

TEST(MessageText, EscapesControlsAndInvalidBytesOnly) {
  const struct {
    const char* what;
    std::string text;
    bool shiftJis;
    std::string shown;
  } cases[] = {
      {"plain", "games/game.d88", false, "games/game.d88"},
      {"a Windows path keeps its backslashes", "D:\\games\\game.d88", false, "D:\\games\\game.d88"},
      {"a newline", "a\nb", false, "a\\x0ab"},
      {"an escape sequence", "x\x1b[2Jy", false, "x\\x1b[2Jy"},
      {"DEL", "a\x7f", false, "a\\x7f"},
      {"a tab", "a\tb", false, "a\\x09b"},
      {"Japanese in UTF-8", u8"ゲーム.d88", false, u8"ゲーム.d88"},
      {"a C1 control in UTF-8",
       "a\xc2\x9b"
       "b",
       false, "a\\xc2\\x9bb"},
      {"bytes that are no UTF-8", "a\xff\xfe", false, "a\\xff\\xfe"},
      {"a character cut short", "a\xe3\x82", false, "a\\xe3\\x82"},
      {"an overlong form", "\xc0\xaf", false, "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", false, "\\xed\\xa0\\x80"},
      {"four bytes", "\xf0\x9f\x8e\xb5", false, "\xf0\x9f\x8e\xb5"},
      {"Shift_JIS in a Shift_JIS console", "\x83\x51\x81\x5b\x83\x80.d88", true,
       "\x83\x51\x81\x5b\x83\x80.d88"},
      {"half-width kana", "\xb1\xb2", true, "\xb1\xb2"},
      {"a lead byte without its trail", "a\x83", true, "a\\x83"},
      {"a lead byte and a control", "\x83\n", true, "\\x83\\x0a"},
      {"UTF-8 reads as two Shift_JIS characters", "\xe3\x82\xb2", true, "\xe3\x82\xb2"},
      {"a byte Shift_JIS never uses",
       "a\xfd"
       "b",
       true, "a\\xfdb"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.text, c.shiftJis), c.shown) << c.what;
}

TEST(MessageText, SmallBufferIsCutBetweenCharacters) {
  EXPECT_EQ(Shown(u8"ゲーム", false, 7), u8"ゲー");
  EXPECT_EQ(Shown("ab\ncd", false, 6), "ab");
  EXPECT_EQ(Shown("ab\ncd", false, 7), "ab\\x0a");
  EXPECT_EQ(Shown("abc", false, 1), "");
}

}  // namespace
}  // namespace d88music
