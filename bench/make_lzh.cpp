// Writes an LZH archive of one file, packed -lh5- under a level-1 header, for the bench's
// collection: make_lzh ARCHIVE FILE NAME. The tests' own writer packs it.
#include <cstdio>
#include <vector>

#include "archive_writer.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_lzh ARCHIVE FILE NAME\n");
    return 2;
  }
  const d88test::Bytes data = d88test::ReadFile(argv[2]);
  const std::vector<d88test::LzhMember> members = {{argv[3], data, "-lh5-", 1}};
  d88test::WriteFile(argv[1], d88test::BuildLzh(members));
  return 0;
}
