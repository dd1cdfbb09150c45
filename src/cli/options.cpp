// The option table and the reading of the command line.
#include "cli/options.h"

#include <cstring>

#include "d88/file_io.h"
#include "platform/platform.h"

namespace d88music {

namespace {

enum class Option { kNone, kHelp, kVersion, kList, kJson, kVerbose, kDirectory };

struct LongOption {
  const char* name;
  Option option;
  bool takesFolder;
};

constexpr LongOption kLongOptions[] = {
    {"help", Option::kHelp, false},       {"version", Option::kVersion, false},
    {"list", Option::kList, false},       {"json", Option::kJson, false},
    {"verbose", Option::kVerbose, false}, {"directory", Option::kDirectory, true},
};

Option ShortOption(char letter) {
  switch (letter) {
    case 'h':
      return Option::kHelp;
    case 'V':
      return Option::kVersion;
    case 'l':
      return Option::kList;
    case 'v':
      return Option::kVerbose;
    case 'd':
      return Option::kDirectory;
    default:
      return Option::kNone;
  }
}

// As getopt_long does, a long option may be shortened to any prefix that names only one.
const LongOption* FindLongOption(const char* name, size_t length) {
  const LongOption* found = nullptr;
  for (const LongOption& option : kLongOptions) {
    if (std::strncmp(option.name, name, length) != 0) continue;
    if (std::strlen(option.name) == length) return &option;
    if (found != nullptr) return nullptr;
    found = &option;
  }
  return found;
}

// Applies one option; false when it ends the reading (help or version).
bool Apply(Option option, const char* folder, ParsedCommandLine& parsed) {
  switch (option) {
    case Option::kHelp:
      parsed.command = Command::kHelp;
      return false;
    case Option::kVersion:
      parsed.command = Command::kVersion;
      return false;
    case Option::kList:
      parsed.options.list = true;
      return true;
    case Option::kJson:
      parsed.options.list = true;
      parsed.options.json = true;
      return true;
    case Option::kVerbose:
      parsed.options.verbose = true;
      return true;
    case Option::kDirectory:
      parsed.options.directory = folder;
      return true;
    case Option::kNone:
      break;
  }
  return true;
}

bool Fail(ParsedCommandLine& parsed, Command command, const char* problem, size_t length,
          char letter = '\0') {
  parsed.command = command;
  parsed.problem = problem;
  parsed.problemLength = static_cast<int>(length);
  parsed.problemLetter = letter;
  return false;
}

// "--name", "--name=value" or "--name value"; `index` moves past a value taken from the next
// argument. False when the reading ends here.
bool ReadLongOption(int argc, const char* const* argv, int& index, ParsedCommandLine& parsed) {
  const char* argument = argv[index];
  const char* name = argument + 2;
  const char* equals = std::strchr(name, '=');
  const size_t length = equals != nullptr ? static_cast<size_t>(equals - name) : std::strlen(name);
  const LongOption* option = FindLongOption(name, length);
  const size_t shown = length + 2;  // the option without its value
  if (option == nullptr) return Fail(parsed, Command::kUnknownOption, argument, shown);
  if (equals != nullptr && !option->takesFolder) {
    return Fail(parsed, Command::kUnwantedValue, argument, shown);
  }
  const char* folder = nullptr;
  if (option->takesFolder) {
    if (equals != nullptr) {
      folder = equals + 1;
    } else if (index + 1 < argc) {
      folder = argv[++index];
    }
    if (folder == nullptr || folder[0] == '\0') {
      return Fail(parsed, Command::kMissingValue, argument, shown);
    }
  }
  return Apply(option->option, folder, parsed);
}

// A cluster of short options, "-l", "-ld DIR" or "-dDIR". False when the reading ends here.
bool ReadShortOptions(int argc, const char* const* argv, int& index, ParsedCommandLine& parsed) {
  for (const char* letter = argv[index] + 1; *letter != '\0'; ++letter) {
    const Option option = ShortOption(*letter);
    if (option == Option::kNone) return Fail(parsed, Command::kUnknownOption, "", 0, *letter);
    const char* folder = nullptr;
    if (option == Option::kDirectory) {
      if (letter[1] != '\0') {
        folder = letter + 1;
      } else if (index + 1 < argc) {
        folder = argv[++index];
      }
      // An empty folder ("-d ''") names no folder at all.
      if (folder == nullptr || folder[0] == '\0') {
        return Fail(parsed, Command::kMissingValue, "", 0, *letter);
      }
      return Apply(option, folder, parsed);
    }
    if (!Apply(option, folder, parsed)) return false;
  }
  return true;
}

// The disk arguments from argv[index] on. After "--" every argument is a disk; before it, an
// argument that looks like an option is one given out of place, not a disk named so.
ParsedCommandLine ReadDisks(int argc, const char* const* argv, int index, bool optionsEnded,
                            ParsedCommandLine parsed) {
  if (index >= argc) {
    parsed.command = Command::kNoDisk;
    return parsed;
  }
  bool standardInput = false;
  for (int i = index; i < argc; ++i) {
    const char* argument = argv[i];
    if (IsStandardInput(argument)) {
      if (standardInput) {
        parsed.command = Command::kStandardInputTwice;
        return parsed;
      }
      standardInput = true;
    } else if (!optionsEnded && argument[0] == '-') {
      (void)Fail(parsed, Command::kOptionAfterDisks, argument, std::strlen(argument));
      return parsed;
    }
  }
  parsed.options.disks = argv + index;
  parsed.options.diskCount = argc - index;
  return parsed;
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  int index = 1;
  bool optionsEnded = false;
  for (; index < argc; ++index) {
    const char* argument = argv[index];
    if (std::strcmp(argument, "--") == 0) {
      ++index;
      optionsEnded = true;
      break;
    }
    if (platform::AsksForHelpTheSystemsWay(argument)) {
      parsed.command = Command::kHelp;
      return parsed;
    }
    // The first argument that is not an option starts the operands; "-" is one.
    if (argument[0] != '-' || argument[1] == '\0') break;
    const bool goOn = argument[1] == '-' ? ReadLongOption(argc, argv, index, parsed)
                                         : ReadShortOptions(argc, argv, index, parsed);
    if (!goOn) return parsed;
  }
  return ReadDisks(argc, argv, index, optionsEnded, parsed);
}

}  // namespace d88music
