// Writes LZH archives for the bench, packed by the tests' own writer: make_lzh ARCHIVE FILE NAME
// packs one file -lh5- under a level-1 header, for the bench's collection; make_lzh
// --one-symbol-trees ARCHIVE COUNT writes COUNT members that each state 4,294,967,295 bytes
// of zeros, coded 256 bytes in no bits by blocks whose three trees each hold one symbol.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive_writer.h"

namespace {

int WriteOneSymbolTrees(const char* archive, const char* count) {
  constexpr int64_t kStated = 0xFFFFFFFF;
  d88test::LzhMember member("ZEROS.D88", {}, "-lh5-", 1);
  member.packed = d88test::OneSymbolTreesLzh(kStated);
  member.sizeLie = kStated;
  const std::vector<d88test::LzhMember> members(std::strtoul(count, nullptr, 10), member);
  d88test::WriteFile(archive, d88test::BuildLzh(members));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--one-symbol-trees") == 0) {
    return WriteOneSymbolTrees(argv[2], argv[3]);
  }
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: make_lzh ARCHIVE FILE NAME\n"
                 "       make_lzh --one-symbol-trees ARCHIVE COUNT\n");
    return 2;
  }
  const d88test::Bytes data = d88test::ReadFile(argv[2]);
  const std::vector<d88test::LzhMember> members = {{argv[3], data, "-lh5-", 1}};
  d88test::WriteFile(argv[1], d88test::BuildLzh(members));
  return 0;
}
