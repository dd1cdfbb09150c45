// The catalog of texts: every entry in both languages, with the same printf conversions in the
// same order, and the help within an 80-column console in both; the listing's fixed English;
// and the forms of a text that counts.
#include "text/catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "columns.h"

namespace d88music {
namespace {

// The conversions of a printf format, "%%" aside: "%d", "%lld", "%.*s", ...
std::vector<std::string> Conversions(const std::string& format) {
  std::vector<std::string> found;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t end = i + 1;
    while (end < format.size() &&
           std::string("-+ #0123456789.*hlzjt").find(format[end]) != std::string::npos) {
      ++end;
    }
    if (end < format.size() && format[end] != '%') found.push_back(format.substr(i, end - i + 1));
    i = end;
  }
  return found;
}

using d88test::Columns;
using d88test::Rows;

TEST(Catalog, EveryEntryHasBothWordingsWithTheSameConversions) {
  for (int i = 0; i < static_cast<int>(Say::kCount); ++i) {
    const CatalogEntry& wording = EntryOf(static_cast<Say>(i));
    ASSERT_NE(wording.japanese, nullptr) << "entry " << i;
    // The original tool's own texts, the same in every language.
    if (wording.english == nullptr) continue;
    EXPECT_NE(std::string(wording.english), "") << "entry " << i;
    EXPECT_NE(std::string(wording.japanese), std::string(wording.english))
        << "entry " << i << " is not translated: " << wording.english;
    EXPECT_EQ(Conversions(wording.japanese), Conversions(wording.english))
        << "entry " << i << ": " << wording.english;
    // A line's end is the same in both: messages are whole lines, or parts of one.
    const std::string english = wording.english;
    const std::string japanese = wording.japanese;
    EXPECT_EQ(english.back() == '\n', japanese.back() == '\n') << "entry " << i;
    if (wording.englishMany == nullptr) continue;
    EXPECT_EQ(Conversions(wording.englishMany), Conversions(wording.english)) << "entry " << i;
    EXPECT_NE(std::string(wording.englishMany), english) << "entry " << i;
  }
}

// What scripts read: plain ASCII, so that no console's encoding can change a byte of it.
TEST(Catalog, ListingTextsAreAsciiAndTheirFormsAgree) {
  for (int i = 0; i < static_cast<int>(Listed::kCount); ++i) {
    const ListingEntry& entry = EntryOf(static_cast<Listed>(i));
    ASSERT_NE(entry.one, nullptr) << "listing entry " << i;
    EXPECT_NE(std::string(entry.one), "") << "listing entry " << i;
    for (const char* form : {entry.one, entry.many}) {
      if (form == nullptr) continue;
      for (const char* p = form; *p != '\0'; ++p) {
        EXPECT_LT(static_cast<unsigned char>(*p), 0x80u) << "listing entry " << i << ": " << form;
      }
    }
    if (entry.many == nullptr) continue;
    EXPECT_EQ(Conversions(entry.many), Conversions(entry.one)) << "listing entry " << i;
    EXPECT_NE(std::string(entry.many), std::string(entry.one)) << "listing entry " << i;
  }
}

// One rule for every text that counts: the singular for one, the plural for none and for more;
// Japanese has one form for every count.
TEST(Catalog, TextsThatCountTakeTheirFormFromTheCount) {
  struct Case {
    int64_t count;
    const char* english;
    const char* listed;
  };
  const Case cases[] = {
      {0, "no game disk found in %d images", "%d disk images"},
      {1, "no game disk found in %d image", "%d disk image"},
      {2, "no game disk found in %d images", "%d disk images"},
      {64, "no game disk found in %d images", "%d disk images"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(Text(Say::kNoGameDisk, c.count), c.english) << c.count;
    EXPECT_STREQ(Listing(Listed::kDiskImages, c.count), c.listed) << c.count;
  }
  // What scripts read counts as the console's English does, in either language.
  for (const bool japanese : {false, true}) {
    ChooseLanguage(japanese);
    EXPECT_STREQ(English(Say::kCannotBufferAfter, 1),
                 "cannot buffer the input in %s after %lld byte: %s");
    EXPECT_STREQ(English(Say::kCannotBufferAfter, 2),
                 "cannot buffer the input in %s after %lld bytes: %s");
  }
  ChooseLanguage(false);
  // A text with one form has it for every count.
  EXPECT_STREQ(Text(Say::kPressEnter, 2), Text(Say::kPressEnter));
  EXPECT_STREQ(Listing(Listed::kGoodDump, 2), Listing(Listed::kGoodDump));
  ChooseLanguage(true);
  EXPECT_STREQ(Text(Say::kDropWritten, 1), EntryOf(Say::kDropWritten).japanese);
  EXPECT_STREQ(Text(Say::kDropWritten, 2), EntryOf(Say::kDropWritten).japanese);
  // The listing stays English.
  EXPECT_STREQ(Listing(Listed::kDiskImages, 2), "%d disk images");
  ChooseLanguage(false);
}

TEST(Catalog, HelpFitsAnEightyColumnConsoleInBothLanguages) {
  for (Say text : {Say::kHelp, Say::kHelpSignals, Say::kHelpInterrupted, Say::kHelpShort,
                   Say::kHelpExplorer, Say::kAskForDisks}) {
    const CatalogEntry& wording = EntryOf(text);
    for (const char* help : {wording.english, wording.japanese}) {
      std::string rest = help;
      size_t start = 0;
      for (size_t end = rest.find('\n'); end != std::string::npos; end = rest.find('\n', start)) {
        const std::string line = rest.substr(start, end - start);
        EXPECT_LE(Columns(line), 79u) << line;
        start = end + 1;
      }
    }
  }
}

// The help says what -d does: a missing folder is made with its parents, in either language.
TEST(Catalog, HelpSaysAMissingFolderIsMade) {
  const CatalogEntry& help = EntryOf(Say::kHelp);
  const std::string english = help.english;
  const std::string japanese = help.japanese;
  EXPECT_NE(english.find("  -d, --directory=DIR  write the files (or the disks' folders) into the "
                         "folder\n                       DIR, made with its parents when it is "
                         "missing\n"),
            std::string::npos);
  EXPECT_NE(japanese.find(u8"フォルダーがないときは\n                       "
                          u8"その親フォルダーとともに作成します\n"),
            std::string::npos);
  for (const std::string& text : {english, japanese}) {
    EXPECT_EQ(text.find("must exist"), std::string::npos);
    EXPECT_EQ(text.find(u8"エラーになります"), std::string::npos);
  }
}

TEST(Catalog, RowsCountWrappedLines) {
  EXPECT_EQ(Rows("a\n\nb\n"), 3u);
  EXPECT_EQ(Rows(std::string(80, 'x') + "\n"), 1u);
  EXPECT_EQ(Rows(std::string(81, 'x') + "\n"), 2u);
  EXPECT_EQ(Rows(u8"\u3042" + std::string(79, 'x') + "\n"), 2u);
}

// A double-click shows the window's text, asks for disks, and takes the line typed or dropped
// after it: all of it within the 25 rows of the smallest console window, in both languages.
TEST(Catalog, DoubleClickTextFitsTwentyFiveRowsInBothLanguages) {
  const CatalogEntry& intro = EntryOf(Say::kHelpExplorer);
  const CatalogEntry& ask = EntryOf(Say::kAskForDisks);
  for (bool japanese : {false, true}) {
    const std::string shown = std::string(japanese ? intro.japanese : intro.english) +
                              (japanese ? ask.japanese : ask.english) + "C:\\game.d88\n";
    EXPECT_LE(Rows(shown), 25u) << shown;
    // It names what to do without the full help: the exe to drop on, and where /? is.
    EXPECT_NE(shown.find("d88music.exe"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/?"), std::string::npos) << shown;
  }
}

// "/?" on Windows: its usage line and what a dropper needs within one screen of 25 rows, with
// the line typed after it, in both languages; the placeholders in the language of the text.
TEST(Catalog, ShortHelpFitsOneScreenInBothLanguages) {
  const CatalogEntry& usage = EntryOf(Say::kHelpUsage);
  const CatalogEntry& help = EntryOf(Say::kHelpShort);
  for (bool japanese : {false, true}) {
    const std::string shown = std::string(japanese ? usage.japanese : usage.english) +
                              (japanese ? help.japanese : help.english) + "C:\\>\n";
    EXPECT_LE(Rows(shown), 25u) << shown;
    EXPECT_NE(shown.find("--help"), std::string::npos) << shown;
    EXPECT_NE(shown.find("d88music.exe"), std::string::npos) << shown;
  }
  for (Say text : {Say::kHelp, Say::kHelpShort, Say::kHelpUsage}) {
    const std::string japanese = EntryOf(text).japanese;
    for (const char* placeholder : {"FILE", "DIR", "DISK", "FOLDER", "OPTION"}) {
      EXPECT_EQ(japanese.find(placeholder), std::string::npos) << placeholder << "\n" << japanese;
    }
  }
}

TEST(Catalog, TheChosenLanguageIsTheOneGiven) {
  ChooseLanguage(true);
  EXPECT_STREQ(Text(Say::kPressEnter), EntryOf(Say::kPressEnter).japanese);
  EXPECT_STREQ(English(Say::kPressEnter), EntryOf(Say::kPressEnter).english);
  ChooseLanguage(false);
  EXPECT_STREQ(Text(Say::kPressEnter), EntryOf(Say::kPressEnter).english);
  // The original tool's own texts are the same in both.
  EXPECT_STREQ(Text(Say::kRecognised), u8"Game Disk を認識しました. \n");
  EXPECT_STREQ(English(Say::kCannotOpenFile), u8"ファイルをオープンできません.\n");
}

}  // namespace
}  // namespace d88music
