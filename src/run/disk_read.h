// One disk of the run from its opening to its end: its images read in order with the per-image
// action, then its outcome, its verdicts and its matches, told to the front end and counted.
#pragma once

#include "d88/d88_reader.h"
#include "extract/output_file.h"
#include "run/run_report.h"
#include "run/run_state.h"

namespace d88music {

// True when the file open in the reader holds no image header, only zeros: a blank file, no
// disk image however long it is.
bool HoldsOnlyZeros(D88Reader& reader);

// A file that is a disk image by its content: D88 images, or a raw 2D image. A file shorter
// than an image header, or of nothing but zeros, is none: found in an archive or a folder, it
// is one of the other files.
bool HoldsDiskImage(D88Reader& reader);

// Reads the disk open in the reader: its facts, and each image with the per-image action, the
// music files numbered from MUS00; then finishes it.
void ReadOpenDisk(RunState& run, const DiskPlace& place, DiskReport& disk);

// A disk that could not be opened or read as a whole: finished as it stands.
void FinishUnread(RunState& run, DiskReport& disk);

}  // namespace d88music
