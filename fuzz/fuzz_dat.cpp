// libFuzzer target: arbitrary bytes as a DAT, read into a set, indexed, and every entry read
// looked up again by its own hashes. Bytes that start as XML (a software list or a Logiqx DAT)
// or as a zip, gzip or LZH archive (DATs packed in it) go through a file, as the tool reads
// them; any other bytes are read from memory as a clrmamepro DAT. Any entry that is not found by
// its size and CRC-32, or not matched by its own SHA-1, is a fault of the reader or the index.
// Every warning and the fault of a failed reading are worded as the tool words them.
// Files are read within a limit small enough for inputs to pass it; a file within it is never
// refused for its size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "dat/clrmamepro.h"
#include "dat/dat_file.h"
#include "dat/dat_index.h"
#include "dat/dat_set.h"
#include "fuzz_support.h"
#include "report/diagnostics.h"

namespace {

using d88music::dat::Entry;
using d88music::dat::Has;

bool FoundAgain(const d88music::dat::Index& index, const Entry& entry) {
  const auto range = index.Find(entry.size, entry.crc32);
  bool found = false;
  for (const Entry* at = range.begin; at != range.end; ++at) found = found || at == &entry;
  if (!found) return false;
  const uint8_t* sha1 = Has(entry, d88music::dat::kHasSha1) ? entry.sha1 : nullptr;
  const uint8_t* md5 = Has(entry, d88music::dat::kHasMd5) ? entry.md5 : nullptr;
  for (const auto& match : index.Matches(entry.size, entry.crc32, sha1, md5)) {
    if (match.entry == &entry) return true;
  }
  return false;
}

// Bytes that start as a zip, gzip or LZH file: a DAT packed in an archive.
bool LooksArchived(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') return true;
  if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) return true;
  return size >= 5 && data[2] == '-' && data[3] == 'l' && (data[4] == 'h' || data[4] == 'z');
}

// The limit files are read within: half the longest input, so that inputs pass it and archives
// unpack past it.
constexpr int64_t kLimit = 4096;

// The XML readers and the archives take a file by its path: one of this process's own, written
// afresh.
bool ReadAsFile(const uint8_t* data, size_t size, d88music::dat::Set& set,
                d88music::dat::Error& error) {
  static const std::string path = "fuzz-" + std::to_string(getpid()) + ".dat";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  d88fuzz::Check(file != nullptr);
  d88fuzz::Check(std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0);
  const bool read = d88music::dat::ReadDatFile(path, set, error, kLimit);
  const bool pastLimit = error.fault == d88music::dat::Fault::kPastLimit;
  d88fuzz::Check(!pastLimit || error.detail == std::to_string(kLimit));
  // Only what is unpacked from an archive can pass the limit from fewer bytes.
  d88fuzz::Check(!pastLimit || size > static_cast<size_t>(kLimit) || LooksArchived(data, size));
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d88music::dat::Set set;
  d88music::dat::Error error;
  const std::string file = "fuzz.dat";
  const bool read = (size > 0 && data[0] == '<') || LooksArchived(data, size)
                        ? ReadAsFile(data, size, set, error)
                        : d88music::dat::ReadClrMamePro(reinterpret_cast<const char*>(data), size,
                                                        file, set, error);
  // A failed reading names its fault; a whole one names none.
  d88fuzz::Check(read == (error.fault == d88music::dat::Fault::kNone));
  // Every warning names its file, and a line unless it is of the whole file.
  for (const d88music::dat::Error& warning : set.TakeWarnings()) {
    d88fuzz::Check(!warning.file.empty());
    d88fuzz::Check((warning.line == 0) == (warning.fault == d88music::dat::Fault::kNoEntries));
    d88music::PrintDatWarning(warning);
  }
  if (!read) d88music::PrintDatError(error);
  const d88music::dat::Index index(std::move(set));
  for (const Entry& entry : index.entries()) {
    (void)index.Text(entry.list)[0];
    (void)index.Text(entry.rom)[0];
    const bool keyed = Has(entry, d88music::dat::kHasSize) && Has(entry, d88music::dat::kHasCrc32);
    d88fuzz::Check(!keyed || FoundAgain(index, entry));
  }
  return 0;
}
