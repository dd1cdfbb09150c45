// The listing as text on standard output: each disk's images and, for a game disk, every file a
// cut would write; the notices and errors on standard error.
#pragma once

#include "run/run_report.h"

namespace d88music {

class TextListing final : public RunObserver {
 public:
  // `verbose`: every marked sector on a line of its own. `several`: the run has more than one
  // disk, so it ends with a line of its own. `quiet`: only the verdicts of the disks that are
  // no good dumps, then the run's line.
  // `lists`: the lists the disks are matched against, or null.
  TextListing(bool verbose, bool several, bool quiet, const dat::Index* lists)
      : verbose(verbose), several(several), quiet(quiet), lists(lists) {}
  void End(const RunTotals& totals) const;

  void Image(const DiskReport& disk, const ImageReport& image) override;
  void Finished(const DiskReport& disk) override;
  void Source(const SourceReport& source) override;

 private:
  bool verbose;
  bool several;
  bool quiet;
  const dat::Index* lists;
};

}  // namespace d88music
