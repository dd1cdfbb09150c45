// d88music: the command line, the run over every image of the D88 file, and the exit status.
#include <cstdint>

#include "cli/console.h"
#include "d88/d88_reader.h"
#include "extract/music_extract.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>
#endif

namespace {

using d88music::D88Reader;

// The tool's one reader; process exit destroys it, which closes the image file.
D88Reader reader;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // usage, open failure, or a run that warned

// Shown in the usage line when the system gives no program name.
constexpr char kFallbackName[] = "d88music";

constexpr int32_t kFirstSector = 1;
constexpr int32_t kLastSector = 16;

const d88music::LocalText kCannotOpen = {
    u8"ファイルをオープンできません.\n",
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82"
    "\xdc\x82\xb9\x82\xf1.\n",
};

int Run(int argc, const char* const* argv) {
  d88music::InitConsole();
  if (argc != 2) {
    const char* name =
        (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') ? argv[0] : kFallbackName;
    d88music::PrintError("Usage: %s [d88file]\n", name);
    return kExitFailure;
  }
  if (!reader.Open(argv[1])) {
    d88music::WriteText(stderr, kCannotOpen);
    return kExitFailure;
  }

  const int32_t count = reader.GetImageCount();
  int32_t musicCounter = 0;
  bool clean = true;
  for (int32_t i = 0; i < count; ++i) {
    // A failed selection leaves every track absent, so that image yields nothing.
    reader.SelectImage(i);
    reader.SetSectorRange(kFirstSector, kLastSector);
    clean &= d88music::RecognizeAndExtract(reader, musicCounter);
  }
  if (!d88music::FlushConsole()) {
    d88music::Report("standard output", "cannot write the progress lines");
    return kExitFailure;
  }
  return clean ? kExitSuccess : kExitFailure;
}

}  // namespace

#ifdef _WIN32
// The wide command line carries paths in any script, whatever the ANSI code page; inside, the
// tool works in UTF-8.
int wmain(int argc, wchar_t** wideArgv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wideArgv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (length > 0) {
      WideCharToMultiByte(CP_UTF8, 0, wideArgv[i], -1, argument.data(), length, nullptr, nullptr);
    }
    arguments.push_back(argument);
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return Run(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
