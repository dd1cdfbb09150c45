// Writes the archive fuzzer's seeds with the tests' archive writers: a zip of stored and
// deflated members (and a zip64 one), a gzip file of two members, and LZH archives of every
// header level and method, and with reads and writes that fail. Each seed's first byte picks
// its reader and its failures (see fuzz_archive). Usage: make_archive_seeds DIR
#include <cstdio>
#include <string>

#include "archive_writer.h"

namespace {

using d88test::Bytes;

void Seed(const std::string& path, uint8_t pick, const Bytes& archive) {
  Bytes bytes{pick};
  bytes.insert(bytes.end(), archive.begin(), archive.end());
  d88test::WriteFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: make_archive_seeds DIR\n");
    return 1;
  }
  const std::string dir = argv[1];
  const Bytes small = d88test::SampleData(3000, 1);
  const Bytes tiny(small.begin(), small.begin() + 300);

  d88test::ZipMember streamed("b.d88", tiny, 8);
  streamed.descriptor = true;
  Seed(dir + "/zip", 0,
       d88test::BuildZip({{"a.d88", small, 8},
                          {"\x83\x51\x81\x5B\x83\x80.d88", tiny, 0},
                          streamed,
                          {"folder/", {}, 0}}));
  d88test::ZipMember big("c.d88", tiny, 8);
  big.zip64 = true;
  Seed(dir + "/zip64", 0, d88test::BuildZip({big}, {true, "comment"}));

  Bytes gz = d88test::Gzip(small, "disk.d88");
  const Bytes more = d88test::Gzip(tiny);
  gz.insert(gz.end(), more.begin(), more.end());
  Seed(dir + "/gzip", 1, gz);
  Seed(dir + "/gzip-named", 0x81, d88test::Gzip(tiny));

  int number = 0;
  for (const char* method : {"-lh0-", "-lh5-", "-lh6-", "-lh7-"}) {
    std::vector<d88test::LzhMember> members;
    for (int level = 0; level <= 2; ++level) {
      members.emplace_back("M" + std::to_string(level) + ".D88", small, method, level,
                           level > 0 ? "GAMES" : "");
    }
    members.emplace_back("DIR", Bytes{}, "-lhd-", 2);
    Seed(dir + "/lzh" + std::to_string(number++), 2, d88test::BuildLzh(members));
  }

  // Reads that fail half-way through, writes that fail at the first byte and after 4 KiB.
  const Bytes zip = d88test::BuildZip({{"a.d88", small, 8}, {"b.d88", small, 0}});
  d88test::ZipMember locked("locked.d88", tiny, 8, 0x0001);
  Seed(dir + "/zip-encrypted", 0, d88test::BuildZip({locked, {"plain.d88", tiny, 99}}));
  d88test::ZipMember huge("huge.d88", tiny, 0);
  huge.zip64 = true;
  huge.sizeLie = int64_t{5} << 30;
  Seed(dir + "/zip-too-large", 0, d88test::BuildZip({huge}));
  // A member that says it holds 100 bytes and inflates to 2 MiB, past the target's limit.
  d88test::ZipMember bomb("bomb.d88", Bytes(size_t{2} << 20, 0), 8);
  bomb.sizeLie = 100 - (int64_t{2} << 20);
  Seed(dir + "/zip-bomb", 0, d88test::BuildZip({bomb}));
  Seed(dir + "/zip-unseekable", 7 << 2, zip);
  Seed(dir + "/tgz", 1 | 1 << 5 | 0x80, d88test::Gzip(tiny));
  Seed(dir + "/zip-read-fails", 4 << 2, zip);
  Seed(dir + "/zip-write-fails", 2 << 5, zip);
  Seed(dir + "/gzip-write-fails", 1 | 1 << 5, d88test::Gzip(small, "disk.d88"));
  // Blocks whose three trees each hold one symbol: 4 GiB stated in 1.7 KB, past the bound, and
  // 1 MiB within it.
  d88test::LzhMember zeros("ZEROS.D88", {}, "-lh5-", 1);
  zeros.packed = d88test::OneSymbolTreesLzh(int64_t{0xFFFFFFFF});
  zeros.sizeLie = int64_t{0xFFFFFFFF};
  d88test::LzhMember within("WITHIN.D88", Bytes(size_t{1} << 20, 0), "-lh5-", 1);
  within.packed = d88test::OneSymbolTreesLzh(int64_t{1} << 20);
  Seed(dir + "/lzh-one-symbol-trees", 2, d88test::BuildLzh({within, zeros, within}));
  // Entries that all point at one member, and entries listed out of their members' order.
  Seed(dir + "/zip-shared-entries", 0, d88test::WithCentralEntries(zip, {0, 0, 1, 0}));
  Seed(dir + "/zip-out-of-order", 0, d88test::WithCentralEntries(zip, {1, 0, 1}));
  Seed(dir + "/lzh-read-fails", 2 | 4 << 2,
       d88test::BuildLzh({{"A.D88", small, "-lh5-", 1}, {"B.D88", small, "-lh0-", 0}}));
  return 0;
}
