// Every signal that ends the run, end to end: each one, sent while a temporary file is pending,
// leaves no temporary file behind and ends the tool as that signal does.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "d88_writer.h"
#include "tool_runner.h"

#ifdef __linux__
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using d88test::ScratchDir;

bool TemporaryIn(const ScratchDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string()[0] == '.') return true;
  }
  return false;
}

pid_t Start(const ScratchDir& dir) {
  const std::string tool = D88MUSIC_BINARY;
  const std::string disk = dir.File("many.d88");
  const std::string out = "-d" + dir.path().string();
  char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(out.c_str()),
                  const_cast<char*>(disk.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The test's own signal mask and ignored signals must not reach the tool.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (posix_spawn(&pid, tool.c_str(), &actions, &attributes, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Stops the run again and again until a temporary file stands in the folder, then sends
// `signal` and lets the run go on. False when a run ended first, every time.
bool SendWhileATemporaryIsPending(const ScratchDir& dir, int signal, int& status) {
  for (int run = 0; run < 20; ++run) {
    const pid_t pid = Start(dir);
    if (pid < 0) return false;
    bool sent = false;
    int steps = 0;
    for (;;) {
      if (kill(pid, SIGSTOP) != 0) break;
      int stopped = 0;
      if (waitpid(pid, &stopped, WUNTRACED) != pid || !WIFSTOPPED(stopped)) {
        status = stopped;
        break;
      }
      if (TemporaryIn(dir)) {
        kill(pid, signal);
        sent = true;
      }
      kill(pid, SIGCONT);
      if (sent) break;
      // Time to run on: a few hundred microseconds, never the same twice in a row.
      usleep(static_cast<useconds_t>(50 + (++steps * 97) % 400));
    }
    if (sent) {
      waitpid(pid, &status, 0);
      return true;
    }
  }
  return false;
}

TEST(Signals, EverySignalThatEndsTheRunLeavesNoTemporaryFile) {
  // What POSIX gives as a default other than ending the process, what cannot be caught, and
  // what the tool ignores on purpose.
  const std::set<int> notInterrupts = {SIGKILL, SIGSTOP, SIGCHLD,  SIGCONT, SIGTSTP, SIGTTIN,
                                       SIGTTOU, SIGURG,  SIGWINCH, SIGPIPE, SIGXFSZ};
  // Signals that dump core dump nothing here.
  const rlimit noCore{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
  ScratchDir dir;
  dir.Write("many.d88", d88test::BuildFile(std::vector<d88test::Image>(64, d88test::SampleDisk())));
  int tried = 0;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    // Between the classic signals and SIGRTMIN lie the C library's own.
    if (notInterrupts.count(signal) != 0 || (signal > SIGSYS && signal < SIGRTMIN)) continue;
    SCOPED_TRACE("signal " + std::to_string(signal) + " (" + strsignal(signal) + ")");
    int status = 0;
    ASSERT_TRUE(SendWhileATemporaryIsPending(dir, signal, status)) << "no temporary file seen";
    ++tried;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_FALSE(TemporaryIn(dir));
  }
  // The classic terminating and dumping signals, and every real-time one.
  EXPECT_GE(tried, 20 + (SIGRTMAX - SIGRTMIN + 1));
}

}  // namespace
#endif
