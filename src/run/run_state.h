// The run's working state, owned by the run for its length: what it was given, the disk being
// read and its image, the file given while its archive's members are read, the hashes of the
// disk, the reader of archives, and the totals so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "d88/d88_reader.h"
#include "extract/music_extract.h"
#include "run/file_facts.h"
#include "run/run_report.h"

namespace d88music {

struct RunState {
  D88Reader& reader;
  const RunSettings& settings;
  RunObserver& observer;
  RunTotals totals{};
  int32_t number = 0;     // the next disk's, from 0
  bool soleFile = false;  // a cut given one file, whose one disk fills the output folder itself
  ImageReport image{};    // the image being looked at
  DiskReport file{};      // the file given or found, while it is opened (and its archive walked)
  DiskReport member{};    // the archive's member being read
  std::string memberPath{};
  FileFacts facts{};
  // The reader of archives, made at the first archive (see Archives).
  std::unique_ptr<archive::ArchiveReader> archives{};
};

// The run's reader of archives: it is large (see ArchiveReader), and a run of plain disks never
// touches its pages.
inline archive::ArchiveReader& Archives(RunState& run) {
  if (run.archives == nullptr) run.archives = std::make_unique<archive::ArchiveReader>();
  return *run.archives;
}

// Where a cut writes, or null.
inline OutputSink* OutputOf(const RunState& run) { return run.settings.extraction.output; }

// The run cuts into a sink.
inline bool Cutting(const RunState& run) {
  return OutputOf(run) != nullptr && run.settings.extraction.action == Action::kCut;
}

}  // namespace d88music
