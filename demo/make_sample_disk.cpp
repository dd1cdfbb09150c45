// Writes a synthetic sample game disk: a full 2D image (80 tracks of 16 sectors of 256 bytes)
// carrying the game's signature, each sector filled with text naming its track and sector.
#include <cstdio>
#include <exception>

#include "d88_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT.d88\n", argc > 0 ? argv[0] : "make_sample_disk");
    return 1;
  }
  try {
    d88test::WriteBytes(argv[1], d88test::BuildImage(d88test::SampleDisk()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_sample_disk: %s\n", error.what());
    return 1;
  }
  std::printf("wrote sample game disk %s\n", argv[1]);
  return 0;
}
