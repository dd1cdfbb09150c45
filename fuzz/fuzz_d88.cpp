// libFuzzer target: arbitrary bytes as a D88 file, driven through everything the tool does with
// one: open and scan, select every image, sector reads at addresses taken from the input, and
// the whole recognise-and-cut action, which writes its files into a scratch directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "d88/d88_reader.h"
#include "extract/music_extract.h"

namespace {

using d88music::D88Reader;

std::string scratchDir;
std::string inputPath;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchDir, ignored);
}

// Sector addresses from the last bytes of the input: every combination the mutator can reach,
// negative and out-of-range values included.
struct Address {
  int32_t track, c, h, r, n, length;
};

int16_t Le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

Address AddressFrom(const uint8_t* data, size_t size) {
  Address address{3, 1, 1, 15, 1, 256};
  if (size < 12) return address;
  const uint8_t* p = data + size - 12;
  address.track = Le16(p);
  address.c = Le16(p + 2);
  address.h = Le16(p + 4);
  address.r = Le16(p + 6);
  address.n = static_cast<int8_t>(p[8]);
  address.length = Le16(p + 10);
  return address;
}

unsigned char readBuffer[0x8000];

void TrySectorOperations(D88Reader& reader, const Address& a) {
  reader.ReadSector(a.track, a.c, a.h, a.r, a.n, readBuffer, a.length);
  reader.ReadSectors(a.track, a.c, a.h, a.r, a.n, readBuffer, a.length);
  reader.ReadTrackIds(a.track, readBuffer, a.length);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Work in a scratch directory of our own, where the cut files may land.
  char scratch[] = "/tmp/d88music-fuzz-XXXXXX";
  if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) std::abort();
  scratchDir = scratch;
  inputPath = scratchDir + "/input.d88";
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(inputPath.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  static D88Reader reader;
  if (!reader.Open(inputPath.c_str())) return 0;
  const Address address = AddressFrom(data, size);
  // Both actions over every image: the cut into the scratch folder, and the listing.
  static d88music::MemorySink memory;
  d88music::Extraction cut;
  cut.output = &memory;
  d88music::Extraction list = cut;
  list.action = d88music::Action::kList;
  int32_t musicCounter = 0;
  int32_t listCounter = 0;
  static d88music::ImageReport report;
  for (int32_t i = 0; i < reader.GetImageCount(); ++i) {
    reader.SelectImage(i);
    reader.SetSectorRange(1, 16);
    TrySectorOperations(reader, address);
    d88music::RecognizeAndExtract(reader, musicCounter, cut, report);
    d88music::RecognizeAndExtract(reader, listCounter, list, report);
  }
  // Selections that must fail, then reads on the cleared selection.
  reader.SelectImage(-1);
  reader.SelectImage(reader.GetImageCount());
  TrySectorOperations(reader, address);
  reader.Open(nullptr);
  return 0;
}
