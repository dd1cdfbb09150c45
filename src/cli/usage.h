// The command line's own texts: the usage line, the help, the version, what is wrong with a
// command line, and the last line before a window of the tool's own closes.
#pragma once

#include "cli/options.h"

namespace d88music {

// The program name shown in usage lines: argv[0], or "d88music" when the system gives none.
const char* ProgramName(int argc, const char* const* argv);

void PrintUsage(const char* program);
void PrintHelp(const char* program);
// The help "/?" shows: what a user who drops disks on the exe needs, within one screen.
void PrintShortHelp(const char* program);
void PrintVersion();
// What is wrong with the command line, after the usage line, and where the help is.
void PrintCommandLineProblem(const ParsedCommandLine& parsed);

// A start from Explorer: the last line before the window closes.
void PrintPressEnter();
// A double-click: what the tool does and how to give it disks, before the window takes them;
// then, before each line it reads, what to type.
void PrintWindowIntro();
void PrintAskForDisks();

}  // namespace d88music
