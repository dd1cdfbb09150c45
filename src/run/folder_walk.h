// The files a run reads: each path given, and every file beneath each folder given, in name
// order, no symbolic link followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run_report.h"

namespace d88music {

// One file the run reads: a disk given, or a file found in a folder given.
struct RunFile {
  DiskInput input;
  std::string path;       // the file found in a folder (`input.path` then points here)
  std::string mirror;     // the folders between the folder given and the file, '/' after each
  int32_t folder = -1;    // the folder given it was found in (its source), or -1
  bool unlisted = false;  // a folder beneath it that could not be listed: `error` says why
  std::string error;
};

// Every file of the run, in order: each disk given, each folder given walked. A folder's files
// stand where its name stands; `folders` gets one source for each folder given.
void GatherFiles(const DiskInput* disks, int32_t count, std::vector<RunFile>& files,
                 std::vector<SourceReport>& folders);

}  // namespace d88music
