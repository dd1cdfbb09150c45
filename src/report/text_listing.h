// The listing as text on standard output: each disk's images and, for a game disk, every file a
// cut would write; the notices and errors on standard error.
#pragma once

#include "extract/disk_run.h"

namespace d88music {

class TextListing {
 public:
  // `verbose`: every marked sector on a line of its own. `several`: the run has more than one
  // disk, so it ends with a line of its own. `quiet`: only the verdicts of the disks that are
  // no good dumps, then the run's line.
  // `lists`: the lists the disks are matched against, or null.
  TextListing(bool verbose, bool several, bool quiet, const dat::Index* lists)
      : verbose(verbose), several(several), quiet(quiet), lists(lists) {}
  RunObserver Observer();
  void End(const RunTotals& totals) const;

 private:
  static void OnImage(void* context, const DiskReport& disk, const ImageReport& image);
  static void OnFinished(void* context, const DiskReport& disk);
  static void OnSource(void* context, const SourceReport& source);
  bool verbose;
  bool several;
  bool quiet;
  const dat::Index* lists;
};

}  // namespace d88music
