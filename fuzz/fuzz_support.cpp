// What the fuzz targets share (see fuzz_support.h).
#include "fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "text/console.h"

namespace d88fuzz {

void Check(bool holds, int line) {
  if (holds) return;
  std::fprintf(stderr, "fuzz target: the check at line %d failed\n", line);
  std::abort();
}

void UseLocale(int locale) {
  static const char* const kLocales[] = {"C.UTF-8", "ja_JP.SJIS", "ja_JP.eucJP", "C"};
  // No locale has the number -1, so the first call always sets one up.
  static int current = -1;
  if (locale == current) return;
  current = locale;
  (void)setenv("LC_ALL", kLocales[locale], 1);
  d88music::InitConsole();
}

void RestartReadsAfterTheTimer() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction timer {};
  if (sigaction(SIGALRM, nullptr, &timer) != 0) return;
  // Only this flag is added to the action read back, so the handler and its mask stay as they
  // were.
  timer.sa_flags |= SA_RESTART;
  (void)sigaction(SIGALRM, &timer, nullptr);
}

Feeder::Feeder(const std::vector<unsigned char>& bytes) {
  Check(pipe(ends) == 0);
  writer = std::thread([end = ends[1], &bytes] {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = write(end, bytes.data() + done, bytes.size() - done);
      if (put < 0 && errno == EINTR) continue;
      // A closed read end shows here as EPIPE only while SIGPIPE is ignored; otherwise the signal
      // ends the process.
      if (put <= 0) break;  // the reader closed its end
      done += static_cast<size_t>(put);
    }
    (void)close(end);
  });
}

Feeder::~Feeder() {
  // Closing comes before the join: a writer blocked on a full pipe wakes only when the read end
  // goes.
  if (ends[0] >= 0) (void)close(ends[0]);
  writer.join();
}

int Feeder::Release() {
  const int fd = ends[0];
  // The -1 keeps the destructor from closing a descriptor the caller now owns.
  ends[0] = -1;
  return fd;
}

FileSizeLimit::FileSizeLimit(size_t bytes) {
  (void)signal(SIGXFSZ, SIG_IGN);
  (void)getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // The hard limit stays, so the destructor may raise the soft one back without privileges.
  small.rlim_cur = bytes;
  (void)setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit() { (void)setrlimit(RLIMIT_FSIZE, &saved); }

}  // namespace d88fuzz
