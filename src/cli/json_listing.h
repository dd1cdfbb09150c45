// The listing as one JSON document, for scripts: the run's disks, each disk's images, each
// game disk's files with every marked sector. Its names are fixed; doc/listing.schema.json
// gives its shape.
#pragma once

#include "extract/disk_run.h"
#include "extract/music_extract.h"

namespace d88music {

// Written in the run's order, as the run reports: the document's start, each disk's start,
// each of its images, each disk's end, and the document's end.
void JsonBeginRun();
void JsonBeginDisk(const DiskReport& disk);
void JsonImage(const ImageReport& image);
void JsonEndDisk(const DiskReport& disk);
void JsonEndRun(bool goodDump);

}  // namespace d88music
