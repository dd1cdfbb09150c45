// libFuzzer target: the front end. A run over disks held in memory, worded by each observer the
// tool has: the cut's narration over a memory sink, the text listing (plain, verbose, quiet) and
// the JSON listing (one document, or JSON Lines), in English or Japanese and in the console
// encoding of a UTF-8, Shift_JIS, EUC-JP or ASCII locale, with disk paths up to past the
// console's limit on one message. Standard output and standard error go where libFuzzer sends
// them (run_fuzz.sh closes both).
//
// The input: a control block of 9 bytes, then the disk bytes.
//   byte 0: bits 0-2 the observer, bit 3 Japanese, bits 4-5 the locale, bit 6 the file facts
//           (CRC-32 and trailing bytes), bit 7 a run started without standard input
//   byte 1: bits 0-1 the disks less one (each the same bytes), bit 2 a read that fails, bit 3 a
//           long path, bit 4 the first disk named "-" (standard input, closed), bit 5 the drop
//           wording of the cut, bits 6-7 a sink in trouble instead of memory: writes that fail
//           (at each step, for the whole folder or not, a temporary file left behind or not),
//           outputs that are disk images, folders that cannot be had (see TroubledSink)
//   bytes 2-4: where reads start to fail, LE24
//   bytes 5-7: the path's own bytes (a NUL byte stands for 'a'), repeated for a long path
//   byte 8: bit 0 the disk bytes zero-filled to the size of a raw 2D image
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "extract/output_file.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "report/cut_narration.h"
#include "report/json_listing.h"
#include "report/text_listing.h"
#include "run/disk_run.h"
#include "text/catalog.h"
#include "text/console.h"

namespace {

constexpr size_t kControl = 9;

// A sink that writes nothing and answers as a file system in trouble would. Mode 1: every write
// fails, each at another step, for the whole folder or not, with a temporary file left behind or
// not, the system's reason ending in an English or a Japanese full stop. Mode 2: each output
// is the disk image or another disk of the run. Mode 3: the disk's folder cannot be had, each
// disk for another reason, and the writes meet the folder's failure.
class TroubledSink final : public d88music::OutputSink {
 public:
  explicit TroubledSink(int mode) : mode(mode) {}

  d88music::FileOutcome Write(const char* /*name*/, const unsigned char* /*data*/,
                              int32_t /*length*/, d88music::WriteFailure& failure) override {
    const int k = writes++;
    switch (mode) {
      case 1: {
        const d88music::Doing kSteps[] = {d88music::Doing::kCreating, d88music::Doing::kWriting,
                                          d88music::Doing::kReplacing};
        failure.cause.kind = d88music::FailureKind::kCannotWrite;
        failure.cause.doing = kSteps[k % 3];
        failure.wholeFolder = (k & 4) != 0;
        (void)std::snprintf(failure.leftBehind, sizeof failure.leftBehind, "%s",
                            (k & 8) != 0 ? ".MUS00.a1B2c3" : "");
        (void)std::snprintf(
            failure.cause.error.text, sizeof failure.cause.error.text, "%s",
            (k & 16) != 0 ? u8"ディスクに空き領域がありません。" : "No space left on device.");
        return d88music::FileOutcome::kWriteFailed;
      }
      case 2:
        return k % 2 == 0 ? d88music::FileOutcome::kIsDiskImage : d88music::FileOutcome::kIsRunDisk;
      default:
        return k % 2 == 0 ? d88music::FileOutcome::kNoFolder : d88music::FileOutcome::kRefused;
    }
  }

 private:
  void Start(const char* /*disk*/, const d88music::platform::FileIdentity& /*diskImage*/) override {
    folder = d88music::FolderReport{};
    folder.path = "out/game";
    folder.writing = "out/game";
    folder.state = d88music::FolderState::kEntered;
    if (mode != 3) return;
    const d88music::FolderState kStates[] = {d88music::FolderState::kFailed,
                                             d88music::FolderState::kNoFreeName,
                                             d88music::FolderState::kNoOutputFolder};
    folder.state = kStates[disks++ % 3];
    (void)std::snprintf(folder.error.text, sizeof folder.error.text, "%s", "Permission denied");
  }

  int mode;
  int disks = 0;
  int writes = 0;
};

// The path of disk `number`: its own bytes, long ones repeated to past the console's limit.
std::string PathOf(const uint8_t* data, bool longPath, int32_t number) {
  std::string piece;
  for (size_t i = 5; i < 8; ++i) piece += data[i] == 0 ? 'a' : static_cast<char>(data[i]);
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
  d88fuzz::UseLocale(0);
  d88music::platform::SystemError error;
  (void)d88music::platform::PrepareCp932Decoder(error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kControl) return 0;
  static d88music::D88Reader reader;
  const int observerKind = data[0] & 7;
  d88fuzz::UseLocale((data[0] >> 4) & 3);
  d88music::ChooseLanguage((data[0] & 8) != 0);
  const int32_t disks = 1 + (data[1] & 3);
  const bool longPath = (data[1] & 8) != 0;
  const int64_t failFrom =
      (data[1] & 4) != 0 ? (data[2] | (data[3] << 8) | (data[4] << 16)) : INT64_MAX;

  d88music::MemorySink memory;
  const int trouble = data[1] >> 6;
  TroubledSink troubled(trouble);
  d88music::RunSettings settings;
  settings.extraction.output = &memory;
  if (trouble != 0) settings.extraction.output = &troubled;
  settings.extraction.action = observerKind == 0 ? d88music::Action::kCut : d88music::Action::kList;
  settings.fileFacts = (data[0] & 0x40) != 0;
  // As the tool asks for them: for what shows a SHA-1.
  settings.sha1 = settings.fileFacts || observerKind == 2 || observerKind >= 4;
  settings.extraction.sha1 = settings.sha1;
  settings.md5 = settings.sha1;
  settings.extraction.md5 = settings.md5;
  settings.inputClosed = (data[0] & 0x80) != 0;

  const d88music::Disks several = disks > 1 ? d88music::Disks::kSeveral : d88music::Disks::kOne;
  d88music::CutNarration narration(
      (data[1] & 0x20) != 0 ? d88music::Audience::kDropWindow : d88music::Audience::kConsole,
      several);
  const d88music::ListingDetail detail = observerKind == 2   ? d88music::ListingDetail::kVerbose
                                         : observerKind == 3 ? d88music::ListingDetail::kQuiet
                                                             : d88music::ListingDetail::kPlain;
  d88music::TextListing text(detail, several, nullptr);
  std::unique_ptr<d88music::JsonListing> json;
  d88music::RunObserver* observer = &narration;
  if (observerKind >= 1 && observerKind <= 3) {
    observer = &text;
  } else if (observerKind > 3) {
    json = std::make_unique<d88music::JsonListing>(observerKind == 5, nullptr);
    json->Begin();
    observer = json.get();
  }

  std::vector<std::string> paths;
  for (int32_t i = 0; i < disks; ++i) paths.push_back(PathOf(data, longPath, i));
  if ((data[1] & 0x10) != 0) paths[0] = "-";
  reader.FailReadsFrom(failFrom);
  std::vector<d88music::DiskInput> inputs(static_cast<size_t>(disks));
  for (int32_t i = 0; i < disks; ++i) {
    d88music::DiskInput& input = inputs[static_cast<size_t>(i)];
    input.path = paths[static_cast<size_t>(i)].c_str();
    // "-" of a run started without standard input meets its refusal; any other disk, "-"
    // included, is the input's bytes in memory.
    if (!d88music::IsStandardInput(input.path) || !settings.inputClosed) {
      input.bytes = data + kControl;
      input.length = static_cast<int64_t>(size - kControl);
    }
    if ((data[8] & 1) != 0 && input.bytes != nullptr) {
      static unsigned char raw[d88music::kRaw2DSize];
      const size_t taken = std::min(size - kControl, sizeof raw);
      std::memcpy(raw, data + kControl, taken);
      std::memset(raw + taken, 0, sizeof raw - taken);
      input.bytes = raw;
      input.length = d88music::kRaw2DSize;
    }
  }
  const d88music::RunTotals totals =
      d88music::RunDisks(reader, inputs.data(), disks, settings, *observer);
  if (json) json->End(totals);
  if (observerKind >= 1 && observerKind <= 3) text.End(totals);
  (void)d88music::FlushConsole();
  (void)d88music::ListingPasses(totals);
  reader.FailReadsFrom(INT64_MAX);
  // Closed before libFuzzer frees the input.
  reader.Close();
  return 0;
}
