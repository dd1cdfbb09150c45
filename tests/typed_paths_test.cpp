// The paths on a line typed or dropped into the tool's window, split as cmd splits what
// Explorer writes into a console.
#include "cli/typed_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace d88music {
namespace {

struct TypedLine {
  const char* line;
  std::vector<std::string> paths;
};

class SplitTypedPathsTest : public testing::TestWithParam<TypedLine> {};

TEST_P(SplitTypedPathsTest, GivesEachPathWhole) {
  EXPECT_EQ(SplitTypedPaths(GetParam().line), GetParam().paths) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitTypedPathsTest,
    testing::Values(
        // Explorer writes a path without spaces as it is, one with spaces in quotes.
        TypedLine{R"(C:\Disks\game.d88)", {R"(C:\Disks\game.d88)"}},
        TypedLine{R"("C:\My Disks\game 1.d88")", {R"(C:\My Disks\game 1.d88)"}},
        // Several dropped in a row, with the space Explorer puts between them, or typed with
        // tabs and runs of spaces.
        TypedLine{R"("C:\My Disks\a.d88" C:\b.d88 "D:\c d.d88")",
                  {R"(C:\My Disks\a.d88)", R"(C:\b.d88)", R"(D:\c d.d88)"}},
        TypedLine{"  a.d88\t\tb.d88   ", {"a.d88", "b.d88"}},
        // Quotes may stand inside a path, and two quoted parts may touch.
        TypedLine{R"(C:\"My Disks"\a.d88)", {R"(C:\My Disks\a.d88)"}},
        TypedLine{R"("a b""c d".d88)", {"a bc d.d88"}},
        // A backslash is a character like any other, before a quote too: a folder's path.
        TypedLine{R"("C:\My Disks\" next.d88)", {R"(C:\My Disks\)", "next.d88"}},
        // A quote left open runs to the end; an empty pair gives nothing.
        TypedLine{R"("C:\open ended.d88)", {R"(C:\open ended.d88)"}},
        TypedLine{R"("" a.d88 "")", {"a.d88"}},
        // Japanese names pass whole, in UTF-8.
        TypedLine{u8"\"D:\\ゲーム ディスク\\音楽.d88\"", {u8"D:\\ゲーム ディスク\\音楽.d88"}},
        // Nothing but spaces, or nothing: no path, which ends the window's reading.
        TypedLine{"", {}}, TypedLine{"   \t ", {}}),
    [](const testing::TestParamInfo<TypedLine>& test) {
      return "Line" + std::to_string(test.index);
    });

}  // namespace
}  // namespace d88music
