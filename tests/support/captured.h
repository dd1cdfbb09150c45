// The console's two streams caught around a wording, in the test's own process, and the
// language a wording is tried in.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "text/catalog.h"
#include "text/console.h"

namespace d88test {

// What a wording wrote on standard output and on standard error.
struct Printed {
  std::string out;
  std::string err;
};

// Runs `words` with both streams caught.
template <typename Words>
Printed Capture(Words words) {
  (void)std::fflush(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  words();
  (void)d88music::FlushConsole();
  (void)std::fflush(nullptr);
  Printed printed;
  printed.out = testing::internal::GetCapturedStdout();
  printed.err = testing::internal::GetCapturedStderr();
  return printed;
}

// Japanese for the test's life, English again after it.
class InJapanese {
 public:
  InJapanese() { d88music::ChooseLanguage(true); }
  ~InJapanese() { d88music::ChooseLanguage(false); }
  InJapanese(const InJapanese&) = delete;
  InJapanese& operator=(const InJapanese&) = delete;
};

}  // namespace d88test
