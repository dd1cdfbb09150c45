// Times the reading of a 10,000-entry DAT of each format (software list, Logiqx, clrmamepro),
// and of a 40,000-entry Logiqx DAT with MD5s and a 40,000-entry software list whose sizes are
// hexadecimal, written here into a temporary folder, and the index and the lookups over its
// entries (by every hash the file gives). Prints the median of several readings; the goal is
// 0.2 s a file of 10,000 entries, 0.8 s one of 40,000.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dat/dat_file.h"
#include "dat/dat_index.h"
#include "dat/dat_set.h"

namespace {

using d88music::dat::Error;
using d88music::dat::Index;
using d88music::dat::Set;

// Both entry counts must be multiples of kRomsPerGame: the writers step game by game and write
// every game in full, so an odd count would put one entry more in the file than the lookups ask
// for.
constexpr int kEntries = 10000;
constexpr int kManyEntries = 40000;
constexpr int kRomsPerGame = 2;
// Odd, so the median is a reading that was really taken: of 7 sorted values, the one at index 3.
constexpr int kRuns = 7;
// 20 microseconds an entry, so the goal grows with the file: 0.2 s for 10,000 entries, 0.8 s for
// 40,000.
constexpr double kGoalSecondsPerEntry = 0.2 / kEntries;

// How a bench file is written: its entries, whether they carry an MD5, whether sizes are hex.
struct Shape {
  int entries = kEntries;
  bool md5 = false;
  bool hexSizes = false;
};

// Fills the digits from the right and stops once the value is used up, which leaves zeros in
// front: Hex(0x1f, 4) gives 001f. Digits that do not fit are dropped from the top, which Sha1Of
// relies on for its last part.
std::string Hex(uint64_t value, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4) {
    text[static_cast<size_t>(i)] = "0123456789abcdef"[value & 15];
  }
  return text;
}

// The entry's hashes, spread as real ones are.
uint32_t CrcOf(int i) { return static_cast<uint32_t>(i) * 2654435761U; }
// 16 + 16 + 8 digits make the 40 of a SHA-1. The text depends on i alone, so LookUpEach can work
// it out again instead of keeping a list; the odd multiplier gives each i a different value.
std::string Sha1Of(int i) {
  const uint64_t a = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ULL;
  return Hex(a, 16) + Hex(~a, 16) + Hex(a >> 7, 8);
}
std::string Md5Of(int i) {
  const uint64_t a = static_cast<uint64_t>(i) * 0xC2B2AE3D27D4EB4FULL;
  return Hex(a, 16) + Hex(~a, 16);
}
// Three sizes only (348848, 348864 and 348880), so thousands of entries share each one and a
// lookup has to tell them apart by hash.
uint64_t SizeOf(int i) { return 348848 + static_cast<uint64_t>(i % 3) * 16; }
std::string SizeText(int i, const Shape& shape) {
  // Entry 0 is 348848 in decimal and 0x552b0 in hexadecimal; ParseDat code paths aside, the value
  // looked up later is the same number.
  if (!shape.hexSizes) return std::to_string(SizeOf(i));
  char text[24];
  (void)std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(SizeOf(i)));
  return text;
}

// Entries 4 and 5 are disks 1 and 2 of game 2. The names hold multibyte UTF-8, so reading them is
// part of what is timed.
std::string RomName(int i) {
  return "ゲーム " + std::to_string(i / kRomsPerGame) + " (ディスク " +
         std::to_string(i % kRomsPerGame + 1) + ").d88";
}

std::string XmlRom(int i, const Shape& shape) {
  // This piece starts with the quote that closes the crc value and leaves its own value open; the
  // quote before sha1 closes whichever of the two came last. Without MD5s it is empty and the crc
  // value is closed there instead.
  const std::string md5 = shape.md5 ? "\" md5=\"" + Md5Of(i) : "";
  return "<rom name=\"" + RomName(i) + "\" size=\"" + SizeText(i, shape) + "\" crc=\"" +
         Hex(CrcOf(i), 8) + md5 + "\" sha1=\"" + Sha1Of(i) + "\"/>\n";
}

std::string SoftwareList(const Shape& shape) {
  std::string text = "<?xml version=\"1.0\"?>\n<softwarelist name=\"bench\">\n";
  for (int i = 0; i < shape.entries; i += kRomsPerGame) {
    text += "<software name=\"g" + std::to_string(i) + "\">\n<description>ゲーム " +
            std::to_string(i) + " &amp; more</description>\n<year>1988</year>\n";
    for (int r = i; r < i + kRomsPerGame; ++r) {
      text += "<part name=\"flop\" interface=\"floppy_5_25\"><dataarea name=\"flop\" size=\"" +
              SizeText(r, shape) + "\">" + XmlRom(r, shape) + "</dataarea></part>\n";
    }
    text += "</software>\n";
  }
  return text + "</softwarelist>\n";
}

std::string Logiqx(const Shape& shape) {
  std::string text = "<?xml version=\"1.0\"?>\n<datafile><header><name>bench</name></header>\n";
  for (int i = 0; i < shape.entries; i += kRomsPerGame) {
    text += "<game name=\"g" + std::to_string(i) + "\">\n<description>ゲーム " + std::to_string(i) +
            "</description>\n";
    for (int r = i; r < i + kRomsPerGame; ++r) text += XmlRom(r, shape);
    text += "</game>\n";
  }
  return text + "</datafile>\n";
}

// The shape is ignored: the file has kEntries entries with decimal sizes, and one fixed MD5
// repeated on each. It therefore goes with the plain shape, whose lookups pass no MD5.
std::string ClrMamePro(const Shape& /*shape*/) {
  std::string text = "clrmamepro (\n\tname \"bench\"\n)\n\n";
  for (int i = 0; i < kEntries; i += kRomsPerGame) {
    text += "game (\n\tname \"g" + std::to_string(i) + "\"\n\tdescription \"ゲーム " +
            std::to_string(i) + "\"\n";
    for (int r = i; r < i + kRomsPerGame; ++r) {
      text += "\trom ( name \"" + RomName(r) + "\" size " + std::to_string(SizeOf(r)) + " crc " +
              Hex(CrcOf(r), 8) + " md5 d41d8cd98f00b204e9800998ecf8427e sha1 " + Sha1Of(r) + " )\n";
    }
    text += ")\n\n";
  }
  return text;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Takes its own copy, so sorting leaves the caller's readings in order. The list must not be
// empty; an even count would give the upper of the two middle values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The lookups of every entry by its size and CRC-32, and by its SHA-1 and MD5 where it has them:
// how many matches they found.
size_t LookUpEach(const Index& index, const Shape& shape) {
  size_t found = 0;
  for (int i = 0; i < shape.entries; ++i) {
    uint8_t sha1[d88music::platform::kSha1Size];
    uint8_t md5[d88music::platform::kMd5Size];
    // The arrays are filled only by successful parsing, so both texts must parse before either
    // array is passed on. The MD5 is also held back when the shape has none, because the file then
    // does not carry the value worked out here.
    const bool hashed =
        d88music::dat::ParseSha1(Sha1Of(i), sha1) && d88music::dat::ParseMd5(Md5Of(i), md5);
    found += index
                 .Matches(SizeOf(i), CrcOf(i), hashed ? sha1 : nullptr,
                          hashed && shape.md5 ? md5 : nullptr)
                 .size();
  }
  return found;
}

// Reads the file kRuns times; false when a reading fails or the median passes the goal.
bool Bench(const char* label, const std::filesystem::path& path, const Shape& shape) {
  const double goal = kGoalSecondsPerEntry * shape.entries;
  std::vector<double> reads;
  std::vector<double> lookups;
  size_t found = 0;
  for (int run = 0; run < kRuns; ++run) {
    // Each run starts from an empty Set and reads the file again. The span timed covers both
    // parsing and building the index, which takes the Set over by move.
    const auto start = std::chrono::steady_clock::now();
    Set set;
    Error error;
    if (!d88music::dat::ReadDatFile(path.u8string(), set, error)) {
      std::printf("%s: line %llu: %s\n", label, static_cast<unsigned long long>(error.line),
                  error.detail.c_str());
      return false;
    }
    const Index index(std::move(set));
    reads.push_back(Seconds(start));
    const auto lookup = std::chrono::steady_clock::now();
    found = LookUpEach(index, shape);
    lookups.push_back(Seconds(lookup));
  }
  const double read = Median(reads);
  std::printf(
      "%-22s %7.1f KiB: read and indexed in %6.2f ms (median of %d), %d lookups in %5.2f ms"
      " (%zu found)%s\n",
      label, static_cast<double>(std::filesystem::file_size(path)) / 1024, read * 1000, kRuns,
      shape.entries, Median(lookups) * 1000, found, read > goal ? ": over the goal" : "");
  // Speed alone is not enough: the matches of the last run must also add up to one for each entry,
  // so a reader that is fast because it loses entries fails.
  return read <= goal && found == static_cast<size_t>(shape.entries);
}

}  // namespace

int main() {
  // The process id keeps two benches running at once out of each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("d88music-dat-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const Shape plain;
  Shape md5;
  md5.entries = kManyEntries;
  md5.md5 = true;
  Shape hexSizes;
  hexSizes.entries = kManyEntries;
  hexSizes.hexSizes = true;
  // All the texts are built before the first reading starts, so making them does not count towards
  // any time.
  const struct {
    const char* label;
    std::string text;
    Shape shape;
  } files[] = {
      {"software list", SoftwareList(plain), plain},
      {"Logiqx", Logiqx(plain), plain},
      {"clrmamepro", ClrMamePro(plain), plain},
      {"Logiqx with MD5s", Logiqx(md5), md5},
      {"software list, hex sizes", SoftwareList(hexSizes), hexSizes},
  };
  std::printf("DATs of %d and %d entries (goal: 0.2 s each 10,000 entries)\n", kEntries,
              kManyEntries);
  bool met = true;
  for (const auto& [label, text, shape] : files) {
    const std::filesystem::path path = folder / (std::string(label) + ".dat");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // The close is checked too, since buffered bytes may reach the disk only then and a full disk
    // would show up there.
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
        std::fclose(out) != 0) {
      std::printf("cannot write %s\n", path.c_str());
      return 1;
    }
    // Bench stands first so that it runs even after an earlier file missed its goal; the other way
    // round, the rest would be skipped without a line printed.
    met = Bench(label, path, shape) && met;
  }
  std::filesystem::remove_all(folder);
  return met ? 0 : 1;
}
