// The command line's own texts.
#include "cli/usage.h"

#include <cstdio>

#include "platform/platform.h"
#include "text/catalog.h"
#include "text/console.h"

#ifndef D88MUSIC_VERSION
#error "D88MUSIC_VERSION must give the project version"
#endif

namespace d88music {

namespace {

// Shown in the usage line when the system gives no program name.
constexpr char kFallbackName[] = "d88music";

// The catalog text is itself the format string, so every wording of it must keep one placeholder
// for the option name.
void PrintTryHelp() { PrintError(Text(Say::kTryHelp), platform::HelpOptionName()); }

}  // namespace

const char* ProgramName(int argc, const char* const* argv) {
  // The tests run left to right: argc guards the read of argv[0], and the null test guards the
  // read of its first character.
  const bool given = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
  return given ? platform::ProgramNameOf(argv[0]) : kFallbackName;
}

// The usage line the help starts with: what the tool takes.
void PrintUsage(const char* program) { PrintError(Text(Say::kHelpUsage), Shown(program).text); }

void PrintHelp(const char* program) {
  PrintProgress(Text(Say::kHelpUsage), Shown(program).text);
  PrintProgress("%s", Text(Say::kHelp));
  // Windows ends no process by a signal: only its status for Ctrl-C applies there.
  PrintProgress("%s", Text(platform::UsesExplorer() ? Say::kHelpInterrupted : Say::kHelpSignals));
}

void PrintShortHelp(const char* program) {
  PrintProgress(Text(Say::kHelpUsage), Shown(program).text);
  PrintProgress("%s", Text(Say::kHelpShort));
}

void PrintVersion() { PrintProgress("d88music %s\n", D88MUSIC_VERSION); }

void PrintCommandLineProblem(const ParsedCommandLine& parsed) {
  char letter[3] = {'-', parsed.problemLetter, '\0'};
  const bool isLetter = parsed.problemLetter != '\0';
  // The option as given, without its value, shown as paths are.
  static char given[platform::kMaxConsoleText];
  (void)std::snprintf(given, sizeof given, "%.*s", isLetter ? 2 : parsed.problemLength,
                      isLetter ? letter : parsed.problem);
  const ShownText shown = Shown(given);
  const char* option = shown.text;
  switch (parsed.command) {
    case Command::kMissingValue:
      PrintError(Text(Say::kNeedsFolder), option);
      break;
    case Command::kMissingFile:
      PrintError(Text(Say::kNeedsFile), option);
      break;
    case Command::kUnwantedValue:
      PrintError(Text(Say::kTakesNoValue), option);
      break;
    case Command::kNoDisk:
      PrintError("%s", Text(Say::kNoDisk));
      break;
    case Command::kNeedsListing:
      PrintError(Text(Say::kNeedsListing), option);
      break;
    case Command::kNeedsLists:
      PrintError(Text(Say::kNeedsLists), option);
      break;
    case Command::kStandardInputTwice:
      PrintError("%s", Text(Say::kStandardInputTwice));
      break;
    default:
      PrintError(Text(Say::kUnknownOption), option);
      break;
  }
  PrintTryHelp();
}

void PrintPressEnter() { PrintProgress("%s", Text(Say::kPressEnter)); }

void PrintWindowIntro() { PrintProgress("%s", Text(Say::kHelpExplorer)); }

void PrintAskForDisks() { PrintProgress("%s", Text(Say::kAskForDisks)); }

}  // namespace d88music
