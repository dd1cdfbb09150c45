// Scratch directories and the runner for end-to-end tests of the built binary.
#include "tool_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifndef D88MUSIC_BINARY
#error "D88MUSIC_BINARY must name the built tool"
#endif

namespace d88test {

// Runs the built tool through the system's shell in a scratch directory and hands back its exit
// status and what it printed. A test makes a ScratchDir, puts its input there and calls RunTool,
// which quotes each argument, sends the streams to capture files in the temporary directory, waits
// for the command to end, then reads those files and removes them. On Windows the captured text is
// first brought to UTF-8 with LF line ends, so the same expected strings serve on each platform.
// The ScratchDir must outlive the run, because its destructor deletes the directory.
const char kRecognisedLine[] = u8"Game Disk を認識しました. \n";
const char kCannotOpenLine[] = u8"ファイルをオープンできません.\n";
const char kCombinedOutput[] = "2>&1";

namespace {

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

std::string Slurp(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as written, CR LF included. A file that cannot be opened reads as
  // an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
// A redirected log on a Japanese Windows (code page 932) is Shift_JIS; the tests compare UTF-8.
std::string FromLogCodePage(const std::string& text) {
  UINT codePage = GetConsoleOutputCP();
  // GetConsoleOutputCP gives 0 when it fails, as in a process with no console; the system's ANSI
  // code page is used then.
  if (codePage == 0) codePage = GetACP();
  // Empty text has to leave here, as MultiByteToWideChar treats a length of 0 as an error.
  if (codePage != 932 || text.empty()) return text;
  // Each conversion is called twice: with no buffer it returns the length needed, then it fills a
  // buffer of that length.
  const int wideLength =
      MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}
#endif

// Console streams on Windows are text streams that end lines in CR LF; the tests compare
// lines as the tool wrote them, in UTF-8.
std::string Lines(std::string text) {
#ifdef _WIN32
  text = FromLogCodePage(text);
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows, so a lone CR in the output still shows up in a
    // comparison.
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  }
  return lines;
#else
  return text;
#endif
}

#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  // A source length of -1 makes the count include the terminating zero, which is cut off here:
  // "ab" converts to 3 units and keeps 2.
  wide.resize(wide.size() - 1);
  return wide;
}

std::wstring Quote(const std::string& text) { return L"\"" + Wide(text) + L"\""; }
#else
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}
#endif

}  // namespace

ScratchDir::ScratchDir() {
  // Tells apart directories made by one process, even if two are made at the same clock reading.
  static std::atomic<int> serial{0};
  // The clock as well as the process: wine hands out the same process numbers again.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("d88music-test-" + std::to_string(ProcessId()) + "-" + std::to_string(now) + "-" +
           std::to_string(serial++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A test may have taken rights away from the directory, and its entries could not be deleted
  // without them. Both calls take an error code, since an exception must not leave a destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, const Bytes& bytes) const {
  WriteBytes(Path(name), bytes);
  return File(name);
}

bool ScratchDir::Exists(const std::string& name) const {
  return std::filesystem::exists(Path(name));
}

Bytes ScratchDir::Read(const std::string& name) const {
  const std::string text = Slurp(Path(name));
  return Bytes(text.begin(), text.end());
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().u8string());
  }
  // directory_iterator gives entries in no set order; sorting lets tests compare against a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// RunTool, with `environment` before the tool's name on POSIX.
RunResult RunIn(const std::string& environment, const ScratchDir& dir,
                const std::vector<std::string>& arguments, const std::string& stdoutPath,
                const std::string& stdinPath) {
  // Output is captured outside the directory under test, so it never shows among its files.
  static std::atomic<int> serial{0};
  const std::filesystem::path capture =
      std::filesystem::temp_directory_path() /
      ("d88music-capture-" + std::to_string(ProcessId()) + "-" + std::to_string(serial++));
  // `stdoutPath` has three meanings: empty captures standard output, kCombinedOutput captures both
  // streams together in `out`, and anything else is the file the output goes to, leaving `out`
  // empty.
  const bool combined = stdoutPath == kCombinedOutput;
  const bool captured = stdoutPath.empty() || combined;
  const std::string outPath = captured ? capture.string() + ".out" : stdoutPath;
  const std::string errPath = capture.string() + ".err";

  RunResult result;
#ifdef _WIN32
  (void)environment;
  // English, whatever the language of the user running the tests.
  std::wstring command = L"set \"LC_ALL=C\" && cd /d " + Quote(dir.path().u8string()) + L" && " +
                         Quote(D88MUSIC_BINARY);
  for (const std::string& argument : arguments) command += L" " + Quote(argument);
  if (!stdinPath.empty()) command += L" <" + Quote(stdinPath);
  // The order matters: standard output is redirected first, so that 2>&1 sends standard error to
  // the same file.
  command += L" >" + Quote(outPath) + (combined ? L" 2>&1" : L" 2>" + Quote(errPath));
  // cmd strips one pair of quotes around the whole line. -1 is no status of the tool's: the
  // shell itself could not be started (wine, on a loaded machine, now and then), so it is
  // started again.
  const std::wstring line = L"\"" + command + L"\"";
  for (int attempt = 0; attempt < 3; ++attempt) {
    result.status = _wsystem(line.c_str());
    if (result.status != -1) break;
  }
#else
  // With && the tool does not start if the cd fails. `environment` goes in unquoted, so the shell
  // reads it as variable assignments for this one command.
  std::string command =
      "cd " + Quote(dir.path().u8string()) + " && " + environment + " " + Quote(D88MUSIC_BINARY);
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  if (!stdinPath.empty()) command += " <" + Quote(stdinPath);
  command += " >" + Quote(outPath) + (combined ? " 2>&1" : " 2>" + Quote(errPath));
  const int raw = std::system(command.c_str());
  // system returns a wait status, not the exit code, so the code is extracted; a command that did
  // not exit normally gives -1.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  if (!combined) result.err = Lines(Slurp(errPath));
  if (captured) {
    result.out = Lines(Slurp(outPath));
    // Removed only when captured; a file the caller named stays for the test to look at.
    std::filesystem::remove(outPath);
  }
  // In a combined run this file was never made; remove then just returns false.
  std::filesystem::remove(errPath);
  return result;
}

}  // namespace

RunResult RunTool(const ScratchDir& dir, const std::vector<std::string>& arguments,
                  const std::string& stdoutPath, const std::string& stdinPath) {
  return RunIn("LC_ALL=C", dir, arguments, stdoutPath, stdinPath);
}

#ifndef _WIN32
RunResult RunToolWith(const std::string& environment, const ScratchDir& dir,
                      const std::vector<std::string>& arguments) {
  return RunIn(environment, dir, arguments, "", "");
}

RunResult RunShell(const ScratchDir& dir, const std::string& command) {
  static std::atomic<int> serial{0};
  const std::filesystem::path capture =
      std::filesystem::temp_directory_path() /
      ("d88music-shell-" + std::to_string(ProcessId()) + "-" + std::to_string(serial++));
  const std::string outPath = capture.string() + ".out";
  const std::string errPath = capture.string() + ".err";
  // The whole command is quoted as one argument to an inner sh, so its own pipes and redirections
  // work there while the outer redirections catch what is left. The command can reach the tool's
  // path as $D88MUSIC.
  const std::string line = "cd " + Quote(dir.path().u8string()) +
                           " && LC_ALL=C D88MUSIC=" + Quote(D88MUSIC_BINARY) + " sh -c " +
                           Quote(command) + " >" + Quote(outPath) + " 2>" + Quote(errPath);
  RunResult result;
  const int raw = std::system(line.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = Slurp(outPath);
  result.err = Slurp(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

// Already quoted for a POSIX shell, so it can be placed in a command line as it is.
std::string QuotedToolPath() { return Quote(D88MUSIC_BINARY); }
#endif

}  // namespace d88test
