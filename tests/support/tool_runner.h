// Helpers for tests that touch the file system: a scratch directory that removes itself, and a
// runner that starts the built d88music binary in it and captures what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "d88_writer.h"

namespace d88test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Names and paths are UTF-8, on every platform.
  std::string File(const std::string& name) const { return Path(name).u8string(); }
  std::filesystem::path Path(const std::string& name) const {
    return path_ / std::filesystem::u8path(name);
  }
  // Writes `bytes` to a file of that name here and gives its full path.
  std::string Write(const std::string& name, const Bytes& bytes) const;
  bool Exists(const std::string& name) const;
  Bytes Read(const std::string& name) const;
  // The names of the files here, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

// Makes `dir` the working directory for as long as it lives, as the tool's cuts need.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const ScratchDir& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool with `arguments` in `dir` (in the C locale: English messages in UTF-8). Standard
// output goes to `stdoutPath` instead of being captured when one is given; with kCombinedOutput
// both streams go into one file, as `>log 2>&1` sends them, and come back in `out`. Standard input
// comes from the file `stdinPath` when one is given.
RunResult RunTool(const ScratchDir& dir, const std::vector<std::string>& arguments,
                  const std::string& stdoutPath = "", const std::string& stdinPath = "");

#ifndef _WIN32
// RunTool with the variables `environment` ("LC_ALL=ja_JP.SJIS", "LC_ALL= LANG=ja") in place
// of the C locale.
RunResult RunToolWith(const std::string& environment, const ScratchDir& dir,
                      const std::vector<std::string>& arguments);

// Runs a shell command line in `dir` (in the C locale), with the tool's path in $D88MUSIC, and
// captures what it prints. For pipes, FIFOs, signals and limits that a plain run cannot set up.
RunResult RunShell(const ScratchDir& dir, const std::string& command);

// The path of the built tool, quoted for the shell.
std::string QuotedToolPath();
#endif

// The Japanese texts as the tool writes them in UTF-8.
extern const char kRecognisedLine[];
extern const char kCannotOpenLine[];
extern const char kCombinedOutput[];

}  // namespace d88test
