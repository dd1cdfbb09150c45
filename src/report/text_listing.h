// The listing as text on standard output: each disk's images and, for a game disk, every file a
// cut would write; the notices and errors on standard error.
#pragma once

#include "report/run_size.h"
#include "run/run_report.h"

namespace d88music {

// How much the listing says of each disk.
enum class ListingDetail {
  kPlain,    // every image and file, a file's marked sectors counted on its line
  kVerbose,  // the same, every marked sector on a line of its own, and the SHA-1s
  kQuiet,    // only the verdicts of the disks that are no good dumps, then the run's line
};

class TextListing final : public RunObserver {
 public:
  // `disks`: a run of several ends with a line of its own. `matchedLists`: the lists the disks
  // are matched against, or null.
  TextListing(ListingDetail detail, Disks disks, const dat::Index* matchedLists)
      : verbose(detail == ListingDetail::kVerbose),
        several(disks == Disks::kSeveral),
        quiet(detail == ListingDetail::kQuiet),
        lists(matchedLists) {}
  // After the totals, each entry of the lists that no disk matched.
  void ShowMissing() { missing = true; }
  void End(const RunTotals& totals) const;

  void Image(const DiskReport& disk, const ImageReport& image) override;
  void Finished(const DiskReport& disk) override;
  void Source(const SourceReport& source) override;

 private:
  bool verbose;
  bool several;
  bool quiet;
  bool missing = false;
  const dat::Index* lists;
};

}  // namespace d88music
