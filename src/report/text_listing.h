// The listing as text on standard output: each disk's images and, for a game disk, every file a
// cut would write; the notices and errors on standard error.
#pragma once

#include "extract/disk_run.h"

namespace d88music {

class TextListing {
 public:
  // `verbose`: every marked sector on a line of its own. `several`: the run has more than one
  // disk, so each disk's lines start with its path and the run ends with its own line.
  TextListing(bool verbose, bool several) : verbose(verbose), several(several) {}
  RunObserver Observer();
  void End(const RunTotals& totals) const;

 private:
  static void OnImage(void* context, const DiskReport& disk, const ImageReport& image);
  static void OnFinished(void* context, const DiskReport& disk);
  void BeginDisk(const DiskReport& disk) const;

  bool verbose;
  bool several;
};

}  // namespace d88music
