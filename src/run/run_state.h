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
  RunState(D88Reader& reader, const RunSettings& settings, RunObserver& observer)
      : reader(reader), settings(settings), observer(observer) {}

  // The reader of archives, made at the first archive: it is large (see ArchiveReader), and a
  // run of plain disks never touches its pages.
  archive::ArchiveReader& Archives() {
    if (archives == nullptr) archives = std::make_unique<archive::ArchiveReader>();
    return *archives;
  }

  D88Reader& reader;
  const RunSettings& settings;
  RunObserver& observer;
  RunTotals totals;
  int32_t number = 0;    // the next disk's, from 0
  bool counted = false;  // the disks of the run's one archive were counted before it was read
  // Where a cut writes, or null.
  OutputSink* Output() const { return settings.extraction.output; }
  bool Cutting() const { return Output() != nullptr && settings.extraction.action == Action::kCut; }

  ImageReport image;  // the image being looked at
  DiskReport file;    // the file given or found, while it is opened (and its archive walked)
  DiskReport member;  // the archive's member being read
  std::string memberPath;
  FileFacts facts;
  std::unique_ptr<archive::ArchiveReader> archives;
};

}  // namespace d88music
