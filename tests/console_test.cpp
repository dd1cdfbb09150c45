// The choice of encoding for the Japanese texts, by the console's character set name.
#include "cli/console.h"

#include <gtest/gtest.h>

namespace d88music {
namespace {

TEST(EncodingForCodeset, ShiftJisNamesInAnyCaseElseUtf8) {
  struct Case {
    const char* codeset;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"SJIS", TextEncoding::kShiftJis},
      {"sjis", TextEncoding::kShiftJis},
      {"SHIFT_JIS", TextEncoding::kShiftJis},
      {"Shift_JIS", TextEncoding::kShiftJis},
      {"SHIFT-JIS", TextEncoding::kShiftJis},
      {"shift-jis", TextEncoding::kShiftJis},
      {"CP932", TextEncoding::kShiftJis},
      {"cp932", TextEncoding::kShiftJis},
      {"WINDOWS-31J", TextEncoding::kShiftJis},
      {"Windows-31J", TextEncoding::kShiftJis},
      {"MS_KANJI", TextEncoding::kShiftJis},
      {"ms_kanji", TextEncoding::kShiftJis},
      {"UTF-8", TextEncoding::kUtf8},
      {"utf8", TextEncoding::kUtf8},
      {"ANSI_X3.4-1968", TextEncoding::kUtf8},
      {"EUC-JP", TextEncoding::kUtf8},
      {"", TextEncoding::kUtf8},
      {"SJIS2", TextEncoding::kUtf8},
      {"SJI", TextEncoding::kUtf8},
      {"CP9320", TextEncoding::kUtf8},
      {nullptr, TextEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodingForCodeset(c.codeset), c.encoding) << (c.codeset ? c.codeset : "(null)");
  }
}

}  // namespace
}  // namespace d88music
