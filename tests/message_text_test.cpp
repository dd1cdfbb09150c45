// Paths and arguments as messages show them: controls and invalid bytes escaped, everything
// else as it is.
#include "text/message_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace d88music {
namespace {

std::string Shown(const std::string& text, Charset charset, size_t size = 256) {
  std::string out(size, '#');
  MessageText(text.c_str(), charset, out.data(), out.size());
  return std::string(out.c_str());
}

TEST(MessageText, EscapesControlsAndInvalidBytesOnly) {
  const struct {
    const char* what;
    std::string text;
    Charset charset;
    std::string shown;
  } cases[] = {
      {"plain", "games/game.d88", Charset::kUtf8, "games/game.d88"},
      {"a Windows path keeps its backslashes", "D:\\games\\game.d88", Charset::kUtf8,
       "D:\\games\\game.d88"},
      {"a newline", "a\nb", Charset::kUtf8, "a\\x0ab"},
      {"an escape sequence", "x\x1b[2Jy", Charset::kUtf8, "x\\x1b[2Jy"},
      {"DEL", "a\x7f", Charset::kUtf8, "a\\x7f"},
      {"a tab", "a\tb", Charset::kUtf8, "a\\x09b"},
      {"Japanese in UTF-8", u8"ゲーム.d88", Charset::kUtf8, u8"ゲーム.d88"},
      {"a C1 control in UTF-8",
       "a\xc2\x9b"
       "b",
       Charset::kUtf8, "a\\xc2\\x9bb"},
      {"bytes that are no UTF-8", "a\xff\xfe", Charset::kUtf8, "a\\xff\\xfe"},
      {"a character cut short", "a\xe3\x82", Charset::kUtf8, "a\\xe3\\x82"},
      {"an overlong form", "\xc0\xaf", Charset::kUtf8, "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", Charset::kUtf8, "\\xed\\xa0\\x80"},
      {"four bytes", "\xf0\x9f\x8e\xb5", Charset::kUtf8, "\xf0\x9f\x8e\xb5"},
      {"Shift_JIS in a Shift_JIS console", "\x83\x51\x81\x5b\x83\x80.d88", Charset::kShiftJis,
       "\x83\x51\x81\x5b\x83\x80.d88"},
      {"half-width kana", "\xb1\xb2", Charset::kShiftJis, "\xb1\xb2"},
      {"a lead byte without its trail", "a\x83", Charset::kShiftJis, "a\\x83"},
      {"a lead byte and a control", "\x83\n", Charset::kShiftJis, "\\x83\\x0a"},
      {"UTF-8 reads as two Shift_JIS characters", "\xe3\x82\xb2", Charset::kShiftJis,
       "\xe3\x82\xb2"},
      {"a byte Shift_JIS never uses",
       "a\xfd"
       "b",
       Charset::kShiftJis, "a\\xfdb"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.text, c.charset), c.shown) << c.what;
}

// In a locale of another codeset the C library tells its characters: EUC-JP's two-byte kanji
// and kana, its half-width kana after SS2, and none for a lead byte alone or a C1 byte.
TEST(MessageText, EucJpLocaleKeepsItsCharactersAndEscapesTheRest) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "ja_JP.eucJP") == nullptr) {
    GTEST_SKIP() << "no EUC-JP locale on this system";
  }
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"kana", "\xa5\xb2\xa1\xbc\xa5\xe0.d88", "\xa5\xb2\xa1\xbc\xa5\xe0.d88"},
      {"half-width kana", "\x8e\xb1", "\x8e\xb1"},
      {"a lead byte at the end", "a\xa5", "a\\xa5"},
      {"a lead byte before ASCII",
       "\xa5"
       "b",
       "\\xa5b"},
      {"a C1 byte",
       "a\x85"
       "b",
       "a\\x85b"},
      {"a control between two characters", "\xa4\xa2\n\xa4\xa2", "\xa4\xa2\\x0a\xa4\xa2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.text, Charset::kLocale), c.shown) << c.what;
  (void)std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(MessageText, SmallBufferIsCutBetweenCharacters) {
  EXPECT_EQ(Shown(u8"ゲーム", Charset::kUtf8, 7), u8"ゲー");
  EXPECT_EQ(Shown("ab\ncd", Charset::kUtf8, 6), "ab");
  EXPECT_EQ(Shown("ab\ncd", Charset::kUtf8, 7), "ab\\x0a");
  EXPECT_EQ(Shown("abc", Charset::kUtf8, 1), "");
}

// A system's text with more said after it loses its own full stop, in either language: never
// "。。" nor "..", and nothing else of it is lost.
TEST(MessageText, WithoutClosingStopDropsOnlyTheLastFullStop) {
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {
      {u8"アクセスが拒否されました。", u8"アクセスが拒否されました"},
      {"Access is denied.", "Access is denied"},
      {"Access is denied", "Access is denied"},
      {u8"「a.d88」が見つかりません。。", u8"「a.d88」が見つかりません。"},
      {"version 1.2.", "version 1.2"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char out[64];
    WithoutClosingStop(c.text, out, sizeof out);
    EXPECT_STREQ(out, c.kept) << c.text;
  }
  // Cut to its room between characters: "ア" is three bytes.
  char small[5];
  WithoutClosingStop(u8"アイウ。", small, sizeof small);
  EXPECT_STREQ(small, u8"ア");
}

}  // namespace
}  // namespace d88music
