// The option table: what each command line asks for.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace d88music {
namespace {

// Checks ParseCommandLine against a table of argument lists, each a Case with the command,
// settings, disks and named option it must give. One loop puts a program name before a row's
// arguments, parses them, joins the resulting disks into one string and compares every column,
// with ProblemOf turning the reported option into text. Rows are independent of each other, so a
// new one can stand anywhere in the table. Two shorter tests cover what the columns cannot hold:
// the values kept for --missing, --fixdat and --dat, and a call without even a program name.
struct Case {
  std::vector<const char*> arguments;  // after argv[0]
  Command command;
  // Compared in refused rows too: "-lx" expects true because the l was taken before the x was
  // refused. It is also true without -l where another option brings a listing, as "--json" and
  // "--dat=l" do.
  bool list;
  const char* directory;  // null: none
  // Null in every row that expects something other than kRun, even where the arguments name a
  // disk, as in "-x game.d88".
  const char* disks;      // null: none; else the disk arguments, one space between two
  // Spelled as typed, without its value: "--li=" gives "--li", not "--list".
  std::string problem;    // the option shown in the message
};

// A short option is reported by its letter, since in "-lx" the text "-x" stands nowhere to point
// at. A long one is a start and a length, which cuts "--list=yes" after six characters.
std::string ProblemOf(const ParsedCommandLine& parsed) {
  if (parsed.problemLetter != '\0') return std::string("-") + parsed.problemLetter;
  return std::string(parsed.problem, static_cast<size_t>(parsed.problemLength));
}

TEST(ParseCommandLine, OptionTable) {
  // Some rows fix which problem wins when two apply: "--frob=x" is an unknown option, not an
  // unwanted value, and "-v" alone lacks a disk before it lacks a listing.
  const Case cases[] = {
      {{"game.d88"}, Command::kRun, false, nullptr, "game.d88", ""},
      {{"-"}, Command::kRun, false, nullptr, "-", ""},
      {{"-l", "game.d88"}, Command::kRun, true, nullptr, "game.d88", ""},
      {{"--list", "game.d88"}, Command::kRun, true, nullptr, "game.d88", ""},
      {{"--dir=out", "game.d88"}, Command::kRun, false, "out", "game.d88", ""},
      {{"--li", "game.d88"}, Command::kRun, true, nullptr, "game.d88", ""},
      {{"-d", "out", "game.d88"}, Command::kRun, false, "out", "game.d88", ""},
      {{"-dout", "game.d88"}, Command::kRun, false, "out", "game.d88", ""},
      {{"-ld", "out", "game.d88"}, Command::kRun, true, "out", "game.d88", ""},
      {{"--directory=out", "game.d88"}, Command::kRun, false, "out", "game.d88", ""},
      {{"--directory", "out", "game.d88"}, Command::kRun, false, "out", "game.d88", ""},
      {{"--", "-l"}, Command::kRun, false, nullptr, "-l", ""},
      {{"-l", "--", "--help"}, Command::kRun, true, nullptr, "--help", ""},
      {{"-h"}, Command::kHelp, false, nullptr, nullptr, ""},
      {{"--help", "extra", "args"}, Command::kHelp, false, nullptr, nullptr, ""},
      {{"-V"}, Command::kVersion, false, nullptr, nullptr, ""},
      {{"--version"}, Command::kVersion, false, nullptr, nullptr, ""},
      {{"-lV"}, Command::kVersion, true, nullptr, nullptr, ""},
      {{"-x", "game.d88"}, Command::kUnknownOption, false, nullptr, nullptr, "-x"},
      {{"-lx", "game.d88"}, Command::kUnknownOption, true, nullptr, nullptr, "-x"},
      {{"--frobnicate"}, Command::kUnknownOption, false, nullptr, nullptr, "--frobnicate"},
      {{"--list=yes", "g"}, Command::kUnwantedValue, false, nullptr, nullptr, "--list"},
      {{"--help=no"}, Command::kUnwantedValue, false, nullptr, nullptr, "--help"},
      {{"--li=", "g"}, Command::kUnwantedValue, false, nullptr, nullptr, "--li"},
      {{"--frob=x"}, Command::kUnknownOption, false, nullptr, nullptr, "--frob"},
      {{"-d", "", "g"}, Command::kMissingValue, false, nullptr, nullptr, "-d"},
      {{"--directory=", "g"}, Command::kMissingValue, false, nullptr, nullptr, "--directory"},
      {{"--dir", "", "g"}, Command::kMissingValue, false, nullptr, nullptr, "--dir"},
      {{"-d"}, Command::kMissingValue, false, nullptr, nullptr, "-d"},
      {{"-l", "--directory"}, Command::kMissingValue, true, nullptr, nullptr, "--directory"},
      {{}, Command::kNoDisk, false, nullptr, nullptr, ""},
      {{"-d", "out"}, Command::kNoDisk, false, "out", nullptr, ""},
      {{"a.d88", "b.d88"}, Command::kRun, false, nullptr, "a.d88 b.d88", ""},
      {{"-l", "a.d88", "-", "b"}, Command::kRun, true, nullptr, "a.d88 - b", ""},
      {{"--", "a.d88", "-l"}, Command::kRun, false, nullptr, "a.d88 -l", ""},
      // Options stand anywhere among the disks; after "--" every argument is a disk.
      {{"game.d88", "-l"}, Command::kRun, true, nullptr, "game.d88", ""},
      {{"a", "--dir=out", "b"}, Command::kRun, false, "out", "a b", ""},
      {{"a", "--", "-x.d88", "-l"}, Command::kRun, false, nullptr, "a -x.d88 -l", ""},
      {{"a", "-d", "o", "-", "-l", "b"}, Command::kRun, true, "o", "a - b", ""},
      {{"--json-lines", "a"}, Command::kRun, true, nullptr, "a", ""},
      {{"-lq", "a"}, Command::kRun, true, nullptr, "a", ""},
      {{"a", "--json", "-v"}, Command::kRun, true, nullptr, "a", ""},
      // -v and -q word a listing: alone they ask for nothing.
      {{"-v", "a"}, Command::kNeedsListing, false, nullptr, nullptr, "-v"},
      {{"a", "--verb"}, Command::kNeedsListing, false, nullptr, nullptr, "--verb"},
      {{"-q", "--verbose", "a"}, Command::kNeedsListing, false, nullptr, nullptr, "-q"},
      {{"-v"}, Command::kNoDisk, false, nullptr, nullptr, ""},
      // What no disk matched is the lists' to tell: --missing and --fixdat need --dat.
      {{"--dat=l", "--missing", "--fixdat", "f", "a"}, Command::kRun, true, nullptr, "a", ""},
      {{"-l", "--miss", "a"}, Command::kNeedsLists, true, nullptr, nullptr, "--miss"},
      {{"--fixdat=f", "--missing", "a"}, Command::kNeedsLists, false, nullptr, nullptr, "--fixdat"},
      {{"--dat", "l", "a", "--fixdat="}, Command::kMissingFile, true, nullptr, nullptr, "--fixdat"},
      {{"-", "a.d88", "-"}, Command::kStandardInputTwice, false, nullptr, nullptr, ""},
      {{"--", "-", "-"}, Command::kStandardInputTwice, false, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"d88music"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // Added to each failure message to tell which row failed, as the checks below do not stop the
    // loop.
    std::string line;
    for (const char* argument : c.arguments) line += std::string(" ") + argument;
    // No null pointer follows the last argument here, unlike in main's argv, so the count alone
    // marks the end.
    const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(parsed.command, c.command) << line;
    EXPECT_EQ(parsed.options.list, c.list) << line;
    // EXPECT_STREQ takes null on either side and holds it different from "", so a directory that
    // was never given cannot pass for an empty one.
    EXPECT_STREQ(parsed.options.directory, c.directory) << line;
    std::string disks;
    for (size_t i = 0; i < parsed.options.disks.size(); ++i) {
      disks += (i > 0 ? " " : "") + std::string(parsed.options.disks[i]);
    }
    // Null must become "" first, because a std::string cannot be compared with a null pointer.
    EXPECT_EQ(disks, c.disks != nullptr ? c.disks : "") << line;
    EXPECT_EQ(ProblemOf(parsed), c.problem) << line;
  }
}

TEST(ParseCommandLine, MissingAndFixdatAreKept) {
  const char* const argv[] = {"d88music", "--fixdat",  "fix.dat", "--dat",
                              "l.xml",    "--missing", "a"};
  // Seven is the program name and six arguments; it has to change with the array above.
  const ParsedCommandLine parsed = ParseCommandLine(7, argv);
  ASSERT_EQ(parsed.command, Command::kRun);
  EXPECT_TRUE(parsed.options.missing);
  EXPECT_STREQ(parsed.options.fixdat, "fix.dat");
  ASSERT_EQ(parsed.options.dats.size(), 1u);
}

// Unlike the table's empty row, which still passes a program name, this leaves no argv[0] to read.
TEST(ParseCommandLine, EmptyArgumentVectorGivesNoDisk) {
  EXPECT_EQ(ParseCommandLine(0, nullptr).command, Command::kNoDisk);
}

}  // namespace
}  // namespace d88music
