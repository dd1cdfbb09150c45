// libFuzzer target: the command line. The input is an argument vector, its arguments split at
// NUL bytes, each in an allocation of its own size so that a read past one is caught. Whatever
// the vector, the reading must not crash, and every refusal must name what it refuses: a piece
// of the argument it came from. The outcome is then worded as the tool words it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/options.h"
#include "cli/usage.h"
#include "d88/file_io.h"
#include "fuzz_support.h"
#include "text/console.h"

namespace {

constexpr size_t kMaxArguments = 64;

// The argument that holds [text, text + length), or -1.
int ArgumentHolding(const std::vector<std::unique_ptr<char[]>>& arguments, const char* text,
                    size_t length) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const char* start = arguments[i].get();
    const size_t size = std::strlen(start);
    if (text >= start && text + length <= start + size) return static_cast<int>(i);
  }
  return -1;
}

using d88fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  d88music::InitConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::unique_ptr<char[]>> arguments;
  size_t start = 0;
  for (size_t i = 0; i <= size && arguments.size() < kMaxArguments; ++i) {
    if (i < size && data[i] != 0) continue;
    const size_t length = i - start;
    std::unique_ptr<char[]> argument(new char[length + 1]);
    std::memcpy(argument.get(), data + start, length);
    argument[length] = '\0';
    arguments.push_back(std::move(argument));
    start = i + 1;
  }
  std::vector<const char*> argv;
  for (const auto& argument : arguments) argv.push_back(argument.get());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());

  const d88music::ParsedCommandLine parsed = d88music::ParseCommandLine(argc, argv.data());
  // Worded as the tool words it: the program's name from the vector's first argument.
  const char* program = d88music::ProgramName(argc, argv.data());
  if (parsed.command != d88music::Command::kRun && parsed.command != d88music::Command::kHelp &&
      parsed.command != d88music::Command::kVersion) {
    d88music::PrintUsage(program);
  }
  switch (parsed.command) {
    case d88music::Command::kUnknownOption:
    case d88music::Command::kMissingValue:
    case d88music::Command::kMissingFile:
    case d88music::Command::kUnwantedValue:
    case d88music::Command::kNeedsListing:
    case d88music::Command::kNeedsLists: {
      // A short option by its letter, in an argument of options; a long one as given.
      if (parsed.problemLetter != '\0') {
        bool found = false;
        for (int i = 1; i < argc && !found; ++i) {
          found = argv[i][0] == '-' && std::strchr(argv[i] + 1, parsed.problemLetter) != nullptr;
        }
        Check(found);
      } else {
        Check(parsed.problemLength > 0 && parsed.problem[0] == '-');
        Check(ArgumentHolding(arguments, parsed.problem,
                              static_cast<size_t>(parsed.problemLength)) >= 1);
      }
      d88music::PrintCommandLineProblem(parsed);
      break;
    }
    case d88music::Command::kRun: {
      // The disks are arguments in their order, with "-" among them at most once; -v and -q
      // only with a listing.
      const d88music::Options& options = parsed.options;
      Check(!options.disks.empty() && options.disks.size() < static_cast<size_t>(argc));
      int standardInput = 0;
      int last = 0;
      for (const char* disk : options.disks) {
        const int holder = ArgumentHolding(arguments, disk, std::strlen(disk));
        Check(holder > last && arguments[static_cast<size_t>(holder)].get() == disk);
        last = holder;
        standardInput += d88music::IsStandardInput(disk) ? 1 : 0;
      }
      Check(options.list || (!options.verbose && !options.quiet));
      Check(standardInput <= 1);
      // What is missing from the lists only with lists.
      Check(!options.dats.empty() || (!options.missing && options.fixdat == nullptr));
      Check(parsed.options.directory == nullptr ||
            (parsed.options.directory[0] != '\0' &&
             ArgumentHolding(arguments, parsed.options.directory, 1) >= 1));
      break;
    }
    case d88music::Command::kNoDisk:
      // A start with no argument at all in a window of its own asks for disks instead.
      if (argc <= 1) {
        d88music::PrintWindowIntro();
        d88music::PrintAskForDisks();
        d88music::PrintPressEnter();
      }
      d88music::PrintCommandLineProblem(parsed);
      break;
    case d88music::Command::kStandardInputTwice:
      d88music::PrintCommandLineProblem(parsed);
      break;
    case d88music::Command::kHelp:
      d88music::PrintHelp(program);
      break;
    case d88music::Command::kVersion:
      d88music::PrintVersion();
      break;
  }
  return 0;
}
