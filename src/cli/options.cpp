// The option table and the reading of the command line.
#include "cli/options.h"

#include <cstring>

#include "d88/file_io.h"
#include "platform/platform.h"

namespace d88music {

namespace {

enum class Option {
  kHelp,
  kVersion,
  kList,
  kJson,
  kJsonLines,
  kVerbose,
  kQuiet,
  kDirectory,
  kDat,
  kMissing,
  kFixDat,
};

struct LongOption {
  const char* name;
  Option option;
  bool takesValue;  // a folder, or a file for --dat and --fixdat
};

constexpr LongOption kLongOptions[] = {
    {"help", Option::kHelp, false},
    {"version", Option::kVersion, false},
    {"list", Option::kList, false},
    {"json", Option::kJson, false},
    {"json-lines", Option::kJsonLines, false},
    {"verbose", Option::kVerbose, false},
    {"quiet", Option::kQuiet, false},
    {"directory", Option::kDirectory, true},
    {"dat", Option::kDat, true},
    {"missing", Option::kMissing, false},
    {"fixdat", Option::kFixDat, true},
};

// The option of a short option's letter; false for a letter that names none.
bool ShortOption(char letter, Option& option) {
  switch (letter) {
    case 'h':
      option = Option::kHelp;
      return true;
    case 'V':
      option = Option::kVersion;
      return true;
    case 'l':
      option = Option::kList;
      return true;
    case 'v':
      option = Option::kVerbose;
      return true;
    case 'q':
      option = Option::kQuiet;
      return true;
    case 'd':
      option = Option::kDirectory;
      return true;
    default:
      return false;
  }
}

// The first option given that words a listing, as it was given, for the message when no
// listing is asked for.
struct ListingOption {
  const char* problem = nullptr;
  size_t length = 0;
  char letter = '\0';
  // The first option given that needs the lists (--missing, --fixdat), as given.
  const char* listsProblem = nullptr;
  size_t listsLength = 0;
};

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
      break;
    case Option::kJson:
      parsed.options.list = true;
      parsed.options.json = true;
      break;
    case Option::kJsonLines:
      parsed.options.list = true;
      parsed.options.jsonLines = true;
      break;
    case Option::kVerbose:
      parsed.options.verbose = true;
      break;
    case Option::kQuiet:
      parsed.options.quiet = true;
      break;
    case Option::kDirectory:
      parsed.options.directory = folder;
      break;
    case Option::kDat:
      // Matching against a list is a listing's.
      parsed.options.list = true;
      parsed.options.dats.push_back(folder);
      break;
    case Option::kMissing:
      parsed.options.missing = true;
      break;
    case Option::kFixDat:
      parsed.options.fixdat = folder;
      break;
  }
  return true;
}

bool Fail(ParsedCommandLine& parsed, Command command, const char* problem, size_t length,
          char letter = '\0') {
  parsed.command = command;
  parsed.options.disks.clear();
  parsed.problem = problem;
  parsed.problemLength = static_cast<int>(length);
  parsed.problemLetter = letter;
  return false;
}

// "--name", "--name=value" or "--name value"; `index` moves past a value taken from the next
// argument. False when the reading ends here.
bool ReadLongOption(int argc, const char* const* argv, int& index, ParsedCommandLine& parsed,
                    ListingOption& listing) {
  const char* argument = argv[index];
  const char* name = argument + 2;
  const char* equals = std::strchr(name, '=');
  const size_t length = equals != nullptr ? static_cast<size_t>(equals - name) : std::strlen(name);
  const LongOption* option = FindLongOption(name, length);
  const size_t shown = length + 2;  // the option without its value
  if (option == nullptr) return Fail(parsed, Command::kUnknownOption, argument, shown);
  const bool wordsListing = option->option == Option::kVerbose || option->option == Option::kQuiet;
  if (wordsListing && listing.problem == nullptr && listing.letter == '\0') {
    listing.problem = argument;
    listing.length = shown;
  }
  const bool needsLists = option->option == Option::kMissing || option->option == Option::kFixDat;
  if (needsLists && listing.listsProblem == nullptr) {
    listing.listsProblem = argument;
    listing.listsLength = shown;
  }
  if (equals != nullptr && !option->takesValue) {
    return Fail(parsed, Command::kUnwantedValue, argument, shown);
  }
  const char* folder = nullptr;
  if (option->takesValue) {
    if (equals != nullptr) {
      folder = equals + 1;
    } else if (index + 1 < argc) {
      folder = argv[++index];
    }
    if (folder == nullptr || folder[0] == '\0') {
      return Fail(parsed,
                  option->option == Option::kDat || option->option == Option::kFixDat
                      ? Command::kMissingFile
                      : Command::kMissingValue,
                  argument, shown);
    }
  }
  return Apply(option->option, folder, parsed);
}

// A cluster of short options, "-l", "-ld DIR" or "-dDIR". False when the reading ends here.
bool ReadShortOptions(int argc, const char* const* argv, int& index, ParsedCommandLine& parsed,
                      ListingOption& listing) {
  for (const char* letter = argv[index] + 1; *letter != '\0'; ++letter) {
    Option option = Option::kHelp;
    if (!ShortOption(*letter, option)) return Fail(parsed, Command::kUnknownOption, "", 0, *letter);
    const bool wordsListing = option == Option::kVerbose || option == Option::kQuiet;
    if (wordsListing && listing.problem == nullptr && listing.letter == '\0') {
      listing.letter = *letter;
    }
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

// True for an argument that is read as options: "-" and "--" are not.
bool IsOptionArgument(const char* argument) {
  return argument[0] == '-' && argument[1] != '\0' && std::strcmp(argument, "--") != 0;
}

// Reads the options in argv[index]; false when the reading ends here.
bool ReadOptions(int argc, const char* const* argv, int& index, ParsedCommandLine& parsed,
                 ListingOption& listing) {
  return argv[index][1] == '-' ? ReadLongOption(argc, argv, index, parsed, listing)
                               : ReadShortOptions(argc, argv, index, parsed, listing);
}

// What the whole command line asks for, once every argument has been read.
void CheckWhole(const ListingOption& listing, ParsedCommandLine& parsed) {
  if (parsed.options.disks.empty()) {
    parsed.command = Command::kNoDisk;
    return;
  }
  if ((parsed.options.verbose || parsed.options.quiet) && !parsed.options.list) {
    (void)Fail(parsed, Command::kNeedsListing, listing.problem != nullptr ? listing.problem : "",
               listing.length, listing.letter);
    return;
  }
  if ((parsed.options.missing || parsed.options.fixdat != nullptr) && parsed.options.dats.empty()) {
    (void)Fail(parsed, Command::kNeedsLists, listing.listsProblem, listing.listsLength);
  }
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  ListingOption listing;
  bool optionsEnded = false;
  bool standardInput = false;
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    if (!optionsEnded) {
      if (std::strcmp(argument, "--") == 0) {
        optionsEnded = true;
        continue;
      }
      if (platform::AsksForHelpTheSystemsWay(argument)) {
        parsed.command = Command::kHelp;
        parsed.systemsHelp = true;
        return parsed;
      }
      // Options stand anywhere among the disks, as GNU tools take them.
      if (IsOptionArgument(argument)) {
        if (!ReadOptions(argc, argv, index, parsed, listing)) return parsed;
        continue;
      }
    }
    if (IsStandardInput(argument)) {
      if (standardInput) {
        parsed.command = Command::kStandardInputTwice;
        parsed.options.disks.clear();
        return parsed;
      }
      standardInput = true;
    }
    parsed.options.disks.push_back(argument);
  }
  CheckWhole(listing, parsed);
  return parsed;
}

}  // namespace d88music
