// libFuzzer target: the front end. A run over disks held in memory, worded by each observer the
// tool has: the cut's narration over a memory sink, the text listing (plain, verbose, quiet) and
// the JSON listing (one document, or JSON Lines), in English or Japanese and in the console
// encoding of a UTF-8, Shift_JIS, EUC-JP or ASCII locale, with disk paths up to past the
// console's limit on one message. Standard output and standard error go where libFuzzer sends
// them (run_fuzz.sh closes both).
//
// The input: a control block of 8 bytes, then the disk bytes.
//   byte 0: bits 0-2 the observer, bit 3 Japanese, bits 4-5 the locale, bit 6 the file facts
//           (CRC-32 and trailing bytes), bit 7 a run started without standard input
//   byte 1: bits 0-1 the disks less one (each the same bytes), bit 2 a read that fails, bit 3 a
//           long path, bit 4 the first disk named "-" (standard input, closed), bit 5 the drop
//           wording of the cut
//   bytes 2-4: where reads start to fail, LE24
//   bytes 5-7: the path's own bytes (a NUL byte stands for 'a'), repeated for a long path
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "extract/disk_run.h"
#include "extract/output_file.h"
#include "platform/platform.h"
#include "report/cut_narration.h"
#include "report/json_listing.h"
#include "report/text_listing.h"
#include "text/catalog.h"
#include "text/console.h"

namespace {

constexpr size_t kControl = 8;

const char* const kLocales[] = {"C.UTF-8", "ja_JP.SJIS", "ja_JP.eucJP", "C"};
int currentLocale = -1;

void UseLocale(int locale) {
  if (locale == currentLocale) return;
  currentLocale = locale;
  (void)setenv("LC_ALL", kLocales[locale], 1);
  d88music::InitConsole();
}

void Count(d88music::Verdict verdict, d88music::RunTotals& totals) {
  switch (verdict) {
    case d88music::Verdict::kGoodDump:
      ++totals.goodDumps;
      return;
    case d88music::Verdict::kNotGoodDump:
      ++totals.notGoodDumps;
      return;
    case d88music::Verdict::kNoGameDisk:
      ++totals.noGameDisk;
      return;
    case d88music::Verdict::kNoDiskImage:
      ++totals.noDiskImage;
      return;
    case d88music::Verdict::kNotInLists:
      ++totals.notInLists;
      return;
    case d88music::Verdict::kNotRead:
      ++totals.notRead;
      return;
  }
}

// The path of disk `number`: its own bytes, long ones repeated to past the console's limit.
std::string PathOf(const uint8_t* data, bool longPath, int32_t number) {
  std::string piece;
  for (size_t i = 5; i < kControl; ++i) piece += data[i] == 0 ? 'a' : static_cast<char>(data[i]);
  std::string path = piece + "/" + std::to_string(number) + piece + ".d88";
  if (longPath) {
    std::string prefix;
    const size_t length = d88music::platform::kMaxConsoleText - 40 + (data[7] & 0x3F);
    while (prefix.size() < length) prefix += piece;
    path = prefix.substr(0, length) + path;
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  UseLocale(0);
  d88music::platform::SystemError error;
  (void)d88music::platform::PrepareCp932Decoder(error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kControl) return 0;
  static d88music::D88Reader reader;
  const int observerKind = data[0] & 7;
  UseLocale((data[0] >> 4) & 3);
  d88music::ChooseLanguage((data[0] & 8) != 0);
  const int32_t disks = 1 + (data[1] & 3);
  const bool longPath = (data[1] & 8) != 0;
  const int64_t failFrom =
      (data[1] & 4) != 0 ? (data[2] | (data[3] << 8) | (data[4] << 16)) : INT64_MAX;

  d88music::MemorySink memory;
  d88music::RunSettings settings;
  settings.extraction.output = &memory;
  settings.extraction.action = observerKind == 0 ? d88music::Action::kCut : d88music::Action::kList;
  settings.fileFacts = (data[0] & 0x40) != 0;
  settings.inputClosed = (data[0] & 0x80) != 0;

  const bool several = disks > 1;
  d88music::CutNarration narration((data[1] & 0x20) != 0, several);
  d88music::TextListing text(observerKind == 2, several, observerKind == 3, nullptr);
  std::unique_ptr<d88music::JsonListing> json;
  d88music::RunObserver observer;
  if (observerKind == 0) {
    observer = narration.Observer();
  } else if (observerKind <= 3) {
    observer = text.Observer();
  } else {
    json = std::make_unique<d88music::JsonListing>(observerKind == 5, nullptr);
    json->Begin();
    observer = json->Observer();
  }

  std::vector<std::string> paths;
  for (int32_t i = 0; i < disks; ++i) paths.push_back(PathOf(data, longPath, i));
  if ((data[1] & 0x10) != 0) paths[0] = "-";
  reader.FailReadsFrom(failFrom);
  d88music::RunTotals totals;
  static d88music::DiskReport disk;
  for (int32_t i = 0; i < disks; ++i) {
    d88music::DiskInput input;
    input.path = paths[static_cast<size_t>(i)].c_str();
    // "-" of a run started without standard input meets its refusal; any other disk, "-"
    // included, is the input's bytes in memory.
    if (!d88music::IsStandardInput(input.path) || !settings.inputClosed) {
      input.bytes = data + kControl;
      input.length = static_cast<int64_t>(size - kControl);
    }
    d88music::RunDisk(reader, input, i, settings, observer, disk);
    ++totals.disks;
    Count(disk.verdict, totals);
    totals.allClean &= disk.filesClean;
  }
  if (json) json->End(totals);
  if (observerKind >= 1 && observerKind <= 3) text.End(totals);
  (void)d88music::FlushConsole();
  (void)d88music::ListingPasses(totals);
  reader.FailReadsFrom(INT64_MAX);
  // Closed before libFuzzer frees the input.
  (void)reader.Open(nullptr);
  return 0;
}
