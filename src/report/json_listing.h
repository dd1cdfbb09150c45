// The listing as one JSON document, for scripts: the run's disks, each disk's images, each
// game disk's files with every marked sector. Its names are fixed; doc/listing.schema.json
// gives its shape.
#pragma once

#include <string>
#include <vector>

#include "extract/music_extract.h"
#include "report/json.h"
#include "run/run_report.h"

namespace d88music {

// Words a run as JSON on standard output, its errors on standard error: Begin, then the run
// with the listing as its observer, then End. One document; or JSON Lines, one object per disk per
// line and the run's totals last.
class JsonListing final : public RunObserver {
 public:
  // `matchedLists`: the lists the disks are matched against, or null.
  JsonListing(bool jsonLines, const dat::Index* matchedLists)
      : lines(jsonLines), lists(matchedLists) {}
  // With the totals, each entry of the lists that no disk matched.
  void ShowMissing() { missing = true; }
  void Begin();
  void End(const RunTotals& totals);

  void Image(const DiskReport& disk, const ImageReport& image) override;
  void Finished(const DiskReport& disk) override;
  void Source(const SourceReport& source) override;

 private:
  void Sources();
  void BeginDisk(const DiskReport& disk);
  void WriteImage(const ImageReport& image);
  void EndDisk(const DiskReport& disk);

  // The archives and folders of the run, as they were finished: written with the totals.
  struct FinishedSource {
    std::string path;
    SourceReport report;
  };
  std::vector<FinishedSource> sources;
  bool lines;
  bool missing = false;
  const dat::Index* lists;
  JsonWriter json;
};

}  // namespace d88music
