// The command line, GNU style: options first, then one or more disk arguments; "--" ends the
// options and "-" names standard input.
#pragma once

namespace d88music {

struct Options {
  bool list = false;                // -l, or --json
  bool json = false;                // the listing as one JSON document
  bool verbose = false;             // every marked sector on a line of its own
  const char* directory = nullptr;  // null: the current directory
  // The disk arguments as given; "-" is standard input.
  const char* const* disks = nullptr;
  int diskCount = 0;
};

enum class Command {
  kRun,                 // cut (or list) `disk`
  kHelp,                // -h, --help, and /? on Windows
  kVersion,             // -V, --version
  kUnknownOption,       // `problem` is the option as given
  kMissingValue,        // `problem` is the option that needs a folder, and got none or an empty one
  kUnwantedValue,       // `problem` is an option that takes no value, given one
  kNoDisk,              // no disk argument
  kOptionAfterDisks,    // `problem` is an option given after the first disk argument
  kStandardInputTwice,  // "-" among the disk arguments more than once
};

struct ParsedCommandLine {
  Command command = Command::kRun;
  Options options;
  // The option concerned: the whole argument of kOptionAfterDisks; a long option as given (its
  // first `problemLength` bytes: "--list" of
  // "--list=yes"), or the letter of a short one, which is shown alone ("-x" of "-lx").
  const char* problem = "";
  int problemLength = 0;
  char problemLetter = '\0';
};

// Reads argv[1] .. argv[argc - 1]; the first problem met ends the reading, and so does -h or -V.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace d88music
