// libFuzzer target: a whole run over files, as the tool makes one. The input's disk bytes are
// written as files of a scratch folder (plain, in a zip, gzip or LZH archive, in a folder
// walked, on standard input), beside a DAT file that lists them; the output folder is opened by
// the folder sink (there, missing, or a file), with names in the way of the disks' folders and
// files; the run cuts into folders or lists, worded by the cut's narration (a drop's too), the
// text listing or the JSON, in English or Japanese, in any console encoding. libFuzzer runs in
// run_fuzz.sh's folder of the target: the scratch folder is made there, one per process.
//
// The input: a control block of 5 bytes, then the disk bytes.
//   byte 0: bits 0-2 the run: cut, a drop's cut, -l, -l -q, -l -v, --json, --json-lines, a cut
//           with -d of a folder to be made; bit 3 Japanese; bits 4-5 the locale; bit 6 the
//           SHA-1s; bit 7 a DAT file given
//   byte 1: bits 0-1 the disks less one; bit 2 the first in a zip, bit 3 in gzip, bit 4 in LZH;
//           bit 5 the folder of the disks given instead of each (then -d out lies inside it,
//           and a disk stands beside the subfolder of its name); bit 6 a missing disk too;
//           bit 7 the first disk on standard input
//   byte 2: bit 0 -d out; bit 1 -d of a file; bit 2 a file where the first disk's folder goes;
//           bit 3 the first disk named MUS03 in the current folder; bit 4 another disk of the
//           run where the first disk's MUS05 goes; bit 5 a folder where its MUS07 goes; bit 6 a
//           DAT that cannot be read as well; bit 7 a software list as well
//   byte 3: bits 0-1 the DAT's entry: the file's CRC-32 and SHA-1, a wrong CRC-32, a wrong SHA-1,
//           a bad dump; bit 2 the entry for the first image instead of the whole file; bit 3 the
//           input's bytes as they are in place of the first disk (an archive, another format);
//           bit 4 a link, a text, a folder of texts and a zip in the folder of the disks; bits
//           5-6 -d of a folder that cannot be made, of one that takes no folder (/proc), of a
//           path past the limit; bit 7 no folder for anonymous copies (TMPDIR missing)
//   byte 4: bits 0-2 no file may grow past 0, 4, 8, 12 KiB ... once the files are laid out
//           (0: no limit), so that outputs, copies of members and of standard input fail as on
//           a full disk; bit 3 a folder too deep to be listed and a FIFO in the folder of the
//           disks; bits 4-6 a DAT that cannot be used as well: XML that breaks off, a text that
//           is no DAT, a string left open, a folder; bit 7 a folder holding no disk image given
//           as well
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "archive_writer.h"
#include "d88/d88_format.h"
#include "d88/d88_reader.h"
#include "dat/dat_file.h"
#include "dat/dat_index.h"
#include "extract/output_file.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "report/cut_narration.h"
#include "report/diagnostics.h"
#include "report/json_listing.h"
#include "report/text_listing.h"
#include "run/disk_run.h"
#include "text/catalog.h"
#include "text/console.h"

namespace {

namespace fs = std::filesystem;
using d88test::Bytes;

constexpr size_t kControl = 5;

fs::path home;     // where libFuzzer runs
fs::path scratch;  // this process's own folder in it

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::error_code ignored;
  fs::create_directories(fs::path(path).parent_path(), ignored);
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size > 0) (void)std::fwrite(data, 1, size, file);
    (void)std::fclose(file);
  }
}

void Write(const std::string& path, const Bytes& bytes) { Write(path, bytes.data(), bytes.size()); }

void Write(const std::string& path, const std::string& text) {
  Write(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The disk on standard input, through a pipe, while it lives; what the run leaves unread is
// dropped when it goes.
class StandardInputPipe {
 public:
  explicit StandardInputPipe(const Bytes& bytes) : feeder(bytes) {
    const int end = feeder.Release();
    (void)dup2(end, 0);
    (void)close(end);
  }
  ~StandardInputPipe() {
    // The writer's end sees the pipe closed; the feeder then joins its writer.
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) {
      (void)dup2(nothing, 0);
      (void)close(nothing);
    }
  }
  StandardInputPipe(const StandardInputPipe&) = delete;
  StandardInputPipe& operator=(const StandardInputPipe&) = delete;

 private:
  d88fuzz::Feeder feeder;
};

// A fresh scratch folder, made the current one.
void StartAfresh() {
  std::error_code ignored;
  fs::current_path(home, ignored);
  fs::remove_all(scratch, ignored);
  fs::create_directories(scratch, ignored);
  fs::current_path(scratch, ignored);
}

std::string Hex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// The DAT's one entry for `bytes` (the whole file, or its first image), as byte 3 says.
std::string DatFor(const uint8_t* bytes, size_t size, uint8_t how) {
  uint32_t crc = static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(size)));
  uint8_t digest[d88music::platform::kSha1Size] = {};
  d88music::platform::Sha1 hash;
  hash.Update(bytes, size);
  (void)hash.Finish(digest);
  if ((how & 3) == 1) crc ^= 1;
  if ((how & 3) == 2) digest[0] ^= 1;
  char crcText[16];
  (void)std::snprintf(crcText, sizeof crcText, "%08x", crc);
  return "clrmamepro ( name \"list\" )\ngame ( name \"g\" description \"d\" rom ( name game.d88 "
         "size " +
         std::to_string(size) + " crc " + crcText + " sha1 " + Hex(digest, sizeof digest) +
         ((how & 3) == 3 ? " flags baddump" : "") + " ) )\n";
}

std::string SoftwareList(size_t size) {
  return "<?xml version=\"1.0\"?>\n<softwarelist name=\"x1_flop\"><software name=\"s\">"
         "<description>S</description><part name=\"flop1\" interface=\"floppy\"><dataarea "
         "name=\"flop\" size=\"" +
         std::to_string(size) + "\"><rom name=\"s.d88\" size=\"" + std::to_string(size) +
         "\" crc=\"00000000\"/></dataarea></part></software></softwarelist>\n";
}

// The bytes of the first image: as far as its size field says, within the input.
size_t FirstImageSize(const uint8_t* bytes, size_t size) {
  if (size < 0x20) return size;
  const uint32_t field = bytes[0x1C] | (bytes[0x1D] << 8) | (bytes[0x1E] << 16) |
                         (static_cast<uint32_t>(bytes[0x1F]) << 24);
  return field < size ? field : size;
}

struct Plan {
  std::vector<std::string> disks;
  std::vector<std::string> dats;
  const char* directory = nullptr;
  std::string directoryText;
};

// A folder nested past the longest path a folder can be listed by, and a FIFO beside it.
void LayUnlistable() {
  (void)mkfifo("in/fifo", 0600);
  int folder = open("in", O_RDONLY | O_DIRECTORY);
  const std::string name(250, 'n');
  for (int depth = 0; depth < 20 && folder >= 0; ++depth) {
    (void)mkdirat(folder, name.c_str(), 0700);
    const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    (void)close(folder);
    folder = inner;
  }
  if (folder >= 0) (void)close(folder);
}

// The disk files, as bytes 1 and 2 say.
void LayDisks(const uint8_t* control, const uint8_t* bytes, size_t size, Plan& plan) {
  const Bytes disk(bytes, bytes + size);
  const int count = 1 + (control[1] & 3);
  // Names that take each folder rule: an extension, none, the same name again, dots.
  const char* const kNames[] = {"in/game.d88", "in/game", "in/sub/game.d88", "in/..d88"};
  for (int k = 0; k < count; ++k) {
    std::string path = kNames[k];
    if (k == 0 && (control[1] & 0x04) != 0) {
      path = "in/games.zip";
      Write(path, d88test::BuildZip({{"game.d88", disk, 8}, {"notes.txt", Bytes(5, 'x'), 0}}));
    } else if (k == 0 && (control[1] & 0x08) != 0) {
      path = "in/game.d88.gz";
      Write(path, d88test::Gzip(disk, "game.d88"));
    } else if (k == 0 && (control[1] & 0x10) != 0) {
      path = "in/games.lzh";
      Write(path, d88test::BuildLzh({{"game.d88", disk, "-lh5-", 1}}));
    } else if (k == 0 && (control[2] & 0x08) != 0) {
      path = "MUS03";
      Write(path, disk);
    } else {
      Write(path, disk);
    }
    plan.disks.push_back(path);
  }
  if ((control[3] & 0x08) != 0) {
    Write("in/packed", bytes, size);
    plan.disks[0] = "in/packed";
  }
  if ((control[3] & 0x10) != 0) {
    std::error_code ignored;
    Write("in/notes.txt", std::string("not a disk\n"));
    Write("in/texts/more.txt", std::string("nor this\n"));
    fs::create_symlink("game.d88", "in/link.d88", ignored);
    Write("in/texts/games.zip", d88test::BuildZip({{"inner.d88", disk, 0}}));
  }
  if ((control[4] & 0x08) != 0) LayUnlistable();
  // The walk mirrors in/sub below the output folder: the disk beside it takes another name.
  if ((control[1] & 0x20) != 0 && count > 2) Write("in/sub.d88", disk);
  if ((control[1] & 0x20) != 0) plan.disks.assign(1, "in");
  if ((control[1] & 0x40) != 0) plan.disks.push_back("in/missing.d88");
  if ((control[4] & 0x80) != 0) {
    Write("texts/notes.txt", std::string("no disk here\n"));
    plan.disks.push_back("texts");
  }
  if ((control[1] & 0x80) != 0) plan.disks[0] = "-";
}

// The output folder and what stands in the way in it, as byte 2 says.
void LayOutput(const uint8_t* control, const uint8_t* bytes, size_t size, Plan& plan) {
  const bool makeOne = (control[0] & 7) == 7;
  // A walk skips the output folder inside the folder it walks.
  if ((control[2] & 0x01) != 0) plan.directoryText = (control[1] & 0x20) != 0 ? "in/out" : "out";
  if (makeOne) plan.directoryText = "new/deeper";
  if ((control[2] & 0x02) != 0) {
    Write("plain", std::string("x"));
    plan.directoryText = "plain";
  }
  switch ((control[3] >> 5) & 3) {
    case 1:
      plan.directoryText = "/proc/d88music-fuzz";
      break;
    case 2:
      plan.directoryText = "/proc";
      break;
    case 3:
      plan.directoryText = std::string(5000, 'd');
      break;
    default:
      break;
  }
  if (!plan.directoryText.empty()) plan.directory = plan.directoryText.c_str();
  const std::string into = plan.directoryText.empty() ? "" : plan.directoryText + "/";
  std::error_code ignored;
  if (!into.empty() && into[0] != '/' && into.size() < 100 && !makeOne &&
      (control[2] & 0x02) == 0) {
    fs::create_directories(into, ignored);
  }
  if (into.size() >= 100 || into[0] == '/') return;
  if ((control[2] & 0x04) != 0) Write(into + "game", std::string("in the way"));
  if ((control[2] & 0x10) != 0) {
    Write(into + "game/MUS05", bytes, size);
    plan.disks.push_back(into + "game/MUS05");
  }
  if ((control[2] & 0x20) != 0) fs::create_directories(into + "game/MUS07", ignored);
  if ((control[2] & 0x20) != 0) fs::create_directories("MUS07", ignored);
}

// The lists, as bytes 0, 2 and 3 say.
void LayLists(const uint8_t* control, const uint8_t* bytes, size_t size, Plan& plan) {
  if ((control[0] & 0x80) == 0 && (control[4] & 0x70) == 0) return;
  const size_t covered = (control[3] & 4) != 0 ? FirstImageSize(bytes, size) : size;
  Write("list.dat", DatFor(bytes, covered, control[3]));
  plan.dats.push_back("list.dat");
  if ((control[2] & 0x80) != 0) {
    Write("list.xml", SoftwareList(size));
    plan.dats.push_back("list.xml");
  }
  if ((control[2] & 0x40) != 0) plan.dats.push_back("missing.dat");
  const char* const kBroken[] = {nullptr,
                                 "<?xml version=\"1.0\"?>\n<datafile><game name=\"g\"><rom",
                                 "these are no DAT's words\n", "game ( name \"open\n", nullptr};
  const int broken = (control[4] >> 4) & 7;
  if (broken == 0) return;
  if (broken < 4) {
    Write("broken.dat", std::string(kBroken[broken]));
  } else {
    std::error_code ignored;
    fs::create_directories("broken.dat", ignored);
  }
  plan.dats.push_back("broken.dat");
}

d88music::D88Reader reader;

// The run as the tool's front end makes it, over the laid-out files.
void Run(const uint8_t* control, const Plan& plan) {
  const int kind = control[0] & 7;
  const bool drop = kind == 1;
  const bool list = kind >= 2 && kind <= 6;
  const bool json = kind == 5 || kind == 6;
  const d88music::Disks several = plan.disks.size() > 1 || plan.disks[0] == "in"
                                      ? d88music::Disks::kSeveral
                                      : d88music::Disks::kOne;
  d88music::FolderPlan folders = plan.disks.size() == 1 ? d88music::FolderPlan::kOutputFolder
                                                        : d88music::FolderPlan::kOwnFolder;
  if (drop && plan.directory == nullptr && plan.disks[0] != "-") {
    folders = d88music::FolderPlan::kBesideDisk;
  }
  // A sink of its own for each run: the folders an earlier run took are no concern of this one.
  const auto sink = std::make_unique<d88music::FolderSink>();
  d88music::FolderSink& folder = *sink;
  d88music::platform::SystemError error;
  switch (folder.Open(plan.directory, folders, error)) {
    case d88music::platform::FolderOpened::kOpened:
    case d88music::platform::FolderOpened::kMissing:
      break;
    case d88music::platform::FolderOpened::kFailed:
      d88music::PrintBadDirectory(plan.directory, error);
      return;
    case d88music::platform::FolderOpened::kTooLong:
      d88music::PrintDirectoryTooLong(plan.directory);
      return;
  }
  d88music::dat::Set set;
  for (const std::string& path : plan.dats) {
    d88music::dat::Error datError;
    if (!d88music::dat::ReadDatFile(path, set, datError)) {
      d88music::PrintDatError(datError);
      return;
    }
  }
  const d88music::dat::Index lists(std::move(set));
  d88music::RunSettings settings;
  settings.extraction.action = list ? d88music::Action::kList : d88music::Action::kCut;
  settings.extraction.output = &folder;
  settings.fileFacts = list;
  settings.lists = plan.dats.empty() ? nullptr : &lists;
  settings.sha1 = (control[0] & 0x40) != 0 || json || kind == 4 || settings.lists != nullptr;
  settings.extraction.sha1 = settings.sha1;
  settings.md5 = settings.sha1;
  settings.extraction.md5 = settings.md5;

  std::vector<d88music::DiskInput> paths(plan.disks.size());
  for (size_t i = 0; i < paths.size(); ++i) paths[i].path = plan.disks[i].c_str();
  const auto count = static_cast<int32_t>(paths.size());
  if (json) {
    const auto listing = std::make_unique<d88music::JsonListing>(kind == 6, settings.lists);
    listing->Begin();
    listing->End(d88music::RunDisks(reader, paths.data(), count, settings, *listing));
  } else if (list) {
    const d88music::ListingDetail detail = kind == 4   ? d88music::ListingDetail::kVerbose
                                           : kind == 3 ? d88music::ListingDetail::kQuiet
                                                       : d88music::ListingDetail::kPlain;
    d88music::TextListing listing(detail, several, settings.lists);
    listing.End(d88music::RunDisks(reader, paths.data(), count, settings, listing));
  } else {
    d88music::CutNarration narration(
        drop ? d88music::Audience::kDropWindow : d88music::Audience::kConsole, several);
    (void)d88music::RunDisks(reader, paths.data(), count, settings, narration);
    narration.End();
  }
  folder.EndRun();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The run may stop reading standard input's pipe before its writer is done.
  (void)signal(SIGPIPE, SIG_IGN);
  home = fs::current_path();
  scratch = home / ("scratch-" + std::to_string(getpid()));
  d88fuzz::UseLocale(0);
  d88music::platform::SystemError error;
  (void)d88music::platform::PrepareCp932Decoder(error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kControl) return 0;
  d88fuzz::RestartReadsAfterTheTimer();
  const uint8_t* control = data;
  const uint8_t* bytes = data + kControl;
  const size_t length = size - kControl;
  StartAfresh();
  d88fuzz::UseLocale((control[0] >> 4) & 3);
  d88music::ChooseLanguage((control[0] & 8) != 0);
  if ((control[3] & 0x80) != 0) {
    (void)setenv("TMPDIR", (scratch / "no-such-folder").c_str(), 1);
  } else {
    (void)unsetenv("TMPDIR");
  }
  Plan plan;
  LayDisks(control, bytes, length, plan);
  LayOutput(control, bytes, length, plan);
  LayLists(control, bytes, length, plan);
  const Bytes disk(bytes, bytes + length);
  std::unique_ptr<StandardInputPipe> input;
  if ((control[1] & 0x80) != 0) input = std::make_unique<StandardInputPipe>(disk);
  // Each run's standard input is a new pipe: the end an earlier one met is forgotten.
  std::clearerr(stdin);
  {
    const auto limit = static_cast<size_t>(control[4] & 7);
    std::optional<d88fuzz::FileSizeLimit> files;
    if (limit != 0) files.emplace((limit - 1) * 4096);
    Run(control, plan);
  }
  (void)d88music::FlushConsole();
  // libFuzzer writes its corpus and findings relative to where it was started.
  std::error_code ignored;
  fs::current_path(home, ignored);
  return 0;
}
