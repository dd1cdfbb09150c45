// The command line, GNU style: options anywhere among the disk arguments, "--" ends the options
// (every later argument is a disk, "-x.d88" among them) and "-" names standard input.
#pragma once

#include <vector>

namespace d88music {

struct Options {
  bool list = false;                // -l, --json or --json-lines
  bool json = false;                // the listing as one JSON document
  bool jsonLines = false;           // the listing as JSON Lines: one object per disk per line
  bool verbose = false;             // every marked sector on a line of its own
  bool quiet = false;               // only the verdicts of the disks that are no good dumps
  const char* directory = nullptr;  // null: the current directory
  // The software lists and DAT files every disk is matched against (--dat, as many as given).
  std::vector<const char*> dats;
  bool missing = false;          // after the totals, each entry of the lists no disk matched
  const char* fixdat = nullptr;  // the file the missing entries are written to as a DAT
  // The disk arguments as given, in their order; "-" is standard input.
  std::vector<const char*> disks;
};

enum class Command {
  kRun,                 // cut (or list) `disk`
  kHelp,                // -h, --help, and /? on Windows
  kVersion,             // -V, --version
  kUnknownOption,       // `problem` is the option as given
  kMissingValue,        // `problem` is the option that needs a folder, and got none or an empty one
  kMissingFile,         // `problem` is --dat or --fixdat, given no file
  kUnwantedValue,       // `problem` is an option that takes no value, given one
  kNoDisk,              // no disk argument
  kStandardInputTwice,  // "-" among the disk arguments more than once
  kNeedsListing,        // `problem` is an option that words a listing (-v, -q), given without one
  kNeedsLists,          // `problem` is --missing or --fixdat, given without --dat
};

struct ParsedCommandLine {
  Command command = Command::kRun;
  Options options;
  // The option concerned: a long option as given (its first `problemLength` bytes: "--list" of
  // "--list=yes"), or the letter of a short one, which is shown alone ("-x" of "-lx").
  const char* problem = "";
  int problemLength = 0;
  char problemLetter = '\0';
  // kHelp asked for the system's way ("/?"): the short help a dropper needs.
  bool systemsHelp = false;
};

// Reads argv[1] .. argv[argc - 1]; the first problem met ends the reading, and so does -h or -V.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace d88music
