// What the fuzz targets share: a check that names its line, the locale a target runs in,
// libFuzzer's timer made to restart the reads it interrupts, a pipe fed from a thread, and a
// limit on the size of files.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace d88fuzz {

// Ends the run, naming the target's line, when `holds` is false.
void Check(bool holds, int line = __builtin_LINE());

// Makes the process run in locale 0 C.UTF-8, 1 ja_JP.SJIS, 2 ja_JP.eucJP or 3 C, the console
// set up for it; nothing is done when it runs there already.
void UseLocale(int locale);

// libFuzzer's timer (SIGALRM) is set without SA_RESTART, so it would break off the reads of a
// pipe with EINTR, which the tool never meets: its handler is made to restart them. libFuzzer
// sets it after LLVMFuzzerInitialize, so call this at every input; it acts once.
void RestartReadsAfterTheTimer();

// Writes `bytes` (which must outlive it) into a pipe from a thread of its own, so that the
// stream can pass the pipe's buffer; the writer writes on through EINTR and stops when the
// read end is closed. The read end is closed, and the writer joined, when it goes.
class Feeder {
 public:
  explicit Feeder(const std::vector<unsigned char>& bytes);
  ~Feeder();
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;
  // The read end, for a caller that takes it over (closing it then is the caller's: the writer
  // is joined only once it is closed).
  int Release();
  int ReadEnd() const { return ends[0]; }

 private:
  int ends[2] = {-1, -1};
  std::thread writer;
};

// No file may grow past `bytes` while it lives; a write past it fails with EFBIG rather than
// ending the process (libFuzzer's own handler of SIGXFSZ would end the run).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved{};
};

}  // namespace d88fuzz
