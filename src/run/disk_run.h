// The run over the disks of one command line, and over every image of each: the one door into
// a run, for the tool, its tests and its fuzz targets alike.
#pragma once

#include <cstdint>

#include "d88/d88_reader.h"
#include "run/run_report.h"

namespace d88music {

// Reads each disk in turn with `reader` and tells `observer` what each step gave. A disk held
// in memory is read as it is (an archive there is only another format's file). A path that leads to
// a folder stands for every file beneath it, walked in name order, no symbolic link followed: each
// file that is a disk image (or an archive holding one) is a disk of the run, the others are
// counted. A zip, gzip or LZH archive stands for every member that is a disk image, each a disk
// named "ARCHIVE/MEMBER" read from an anonymous copy; the other members are counted. An archive
// holding no disk image is a disk of its own, given on its own (in a folder it counts among the
// other files). Each disk's music files are numbered from MUS00.
RunTotals RunDisks(D88Reader& reader, const DiskInput* disks, int32_t count,
                   const RunSettings& settings, RunObserver& observer);

}  // namespace d88music
