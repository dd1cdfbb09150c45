// The check of a dump: what each image adds to its disk's tally and reasons, what became of a
// disk as a whole, what its sectors and the lists say of it, and the run's counts of verdicts.
#pragma once

#include "extract/music_extract.h"
#include "run/run_report.h"

namespace d88music {

// Adds what the image gave, once its action is done, to the disk's tally and reasons.
void TallyImage(const ImageReport& image, DiskReport& disk);

// A read of the disk failed after a game disk was found: that speaks against the dump.
void AddReadFailedReason(DiskReport& disk);

// What the file as a whole says against the disk, once its images are read: images past the
// limit, or bytes after them that are not all zeros.
void AddWholeFileReasons(DiskReport& disk);

// What became of the disk as a whole, once it is finished, for a run that does `action`.
DiskOutcome OutcomeOf(const DiskReport& disk, Action action);

// What the disk's sectors say of its dump.
Verdict SectorVerdictOf(const DiskReport& disk);

// With lists, the lists decide, from the disk's matches; what its sectors say stays beside in
// `sectorVerdict`. A match with bad entries only adds its reason; a disk that matches nothing,
// game disk or not, is not in the lists.
Verdict ListVerdictOf(DiskReport& disk);

// Counts the finished disk into the run's totals.
void CountDisk(const DiskReport& disk, RunTotals& totals);

// Marks each entry of `lists` the disk matches in `totals.matched`.
void CountMatches(const DiskReport& disk, const dat::Index& lists, RunTotals& totals);

}  // namespace d88music
