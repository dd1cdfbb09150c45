// Writes the fuzzer's seed corpus with the fixture writer: a game disk, an interleaved one,
// several images in one file, damaged images, marked sectors, one image past the most a file
// holds, and one whose
// tracks all share one chain of sectors. Usage: make_fuzz_seeds DIR; make_fuzz_seeds --xml DIR
// writes the DAT target's XML seeds (xml_seeds.h) instead.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "d88_writer.h"
#include "xml_seeds.h"

namespace {

using d88test::Image;

// Only the tracks the tool reads, so the seeds stay small enough to mutate quickly.
Image CompactGameDisk() {
  Image full = d88test::SampleDisk();
  Image image;
  image.name = full.name;
  for (int track : {3, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 48, 49, 50, 55, 56, 57}) {
    image.tracks[track] = full.tracks[track];
  }
  return image;
}

void WriteXmlSeeds(const std::string& dir) {
  for (const d88seeds::XmlSeed& seed : d88seeds::XmlSeeds()) {
    d88test::WriteBytes(dir + "/" + seed.name, d88test::Bytes(seed.text.begin(), seed.text.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--xml") {
    WriteXmlSeeds(argv[2]);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "Usage: make_fuzz_seeds DIR\n       make_fuzz_seeds --xml DIR\n");
    return 1;
  }
  const std::string dir = argv[1];

  const Image game = CompactGameDisk();
  d88test::WriteBytes(dir + "/game.d88", d88test::BuildImage(game));

  Image interleaved = game;
  std::mt19937 random(88);
  for (auto& [track, sectors] : interleaved.tracks) {
    std::shuffle(sectors.begin(), sectors.end(), random);
  }
  d88test::WriteBytes(dir + "/interleaved.d88", d88test::BuildImage(interleaved));

  Image probeOnly;
  probeOnly.tracks[3] = d88test::SampleTrack(3);
  Image other;
  other.tracks[3] = d88test::SampleTrack(3, false);
  d88test::WriteBytes(dir + "/several.d88", d88test::BuildFile({probeOnly, other, probeOnly}));

  Image damaged = game;
  damaged.tracks[39].erase(damaged.tracks[39].begin());
  damaged.tracks[48][0].countField = 0;
  damaged.tracks[55][3].sizeField = 60000;
  damaged.trackOffsetFields[56] = -1;
  damaged.sizeField = 100000;
  d88test::Bytes truncated = d88test::BuildImage(damaged);
  truncated.resize(truncated.size() - 3000);
  d88test::WriteBytes(dir + "/damaged.d88", truncated);

  d88test::WriteBytes(dir + "/repeating.d88", d88test::BareHeader(0));

  // Every status a dump marks, and deleted data, on MUS02; every sector of DRIVER marked.
  Image marked = game;
  const uint8_t statuses[] = {0x10, 0xA0, 0xB0, 0xE0, 0xF0, 0x30, 0x00};
  for (size_t i = 0; i < marked.tracks[38].size(); ++i) {
    marked.tracks[38][i].status = statuses[i % sizeof statuses];
    marked.tracks[38][i].deleted = i % 3 == 0 ? 0x10 : 0x00;
  }
  for (int track : {55, 56, 57}) {
    for (d88test::Sector& sector : marked.tracks[track]) sector.status = 0xB0;
  }
  // The first sector of MUS03 to MUS07, one status each.
  const uint8_t firsts[] = {0xA0, 0xE0, 0xF0, 0x30, 0x10};
  for (int k = 0; k < 5; ++k) marked.tracks[39 + k][0].status = firsts[k];
  d88test::WriteBytes(dir + "/marked.d88", d88test::BuildImage(marked));

  // One image past the most a file may hold: the last is noted, never read.
  d88test::Bytes pastLimit;
  for (int i = 0; i < 65; ++i) {
    const d88test::Bytes header = d88test::BareHeader(688);
    pastLimit.insert(pastLimit.end(), header.begin(), header.end());
  }
  d88test::WriteBytes(dir + "/past-limit.d88", pastLimit);

  // Every track of the game disk starting at one shared chain of sector records: the walks of
  // all tracks meet in the index of sector headers.
  Image shared;
  shared.name = game.name;
  for (const auto& [track, sectors] : game.tracks) {
    for (d88test::Sector sector : sectors) {
      sector.countField = 0xFFFF;
      shared.tracks[0].push_back(sector);
    }
  }
  for (int track = 1; track < 164; ++track) shared.trackOffsetFields[track] = 688;
  d88test::WriteBytes(dir + "/shared-chain.d88", d88test::BuildImage(shared));
  return 0;
}
