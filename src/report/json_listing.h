// The listing as one JSON document, for scripts: the run's disks, each disk's images, each
// game disk's files with every marked sector. Its names are fixed; doc/listing.schema.json
// gives its shape.
#pragma once

#include <string>
#include <vector>

#include "extract/disk_run.h"
#include "extract/music_extract.h"
#include "report/json.h"

namespace d88music {

// Words a run as JSON on standard output, its errors on standard error: Begin, then the run
// with Observer(), then End. One document; or JSON Lines, one object per disk per line and the
// run's totals last.
class JsonListing {
 public:
  // `lists`: the lists the disks are matched against, or null.
  JsonListing(bool lines, const dat::Index* lists) : lines(lines), lists(lists) {}
  void Begin();
  RunObserver Observer();
  void End(const RunTotals& totals);

 private:
  static void OnImage(void* context, const DiskReport& disk, const ImageReport& image);
  static void OnFinished(void* context, const DiskReport& disk);
  static void OnSource(void* context, const SourceReport& source);
  void Sources();
  void BeginDisk(const DiskReport& disk);
  void Image(const ImageReport& image);
  void EndDisk(const DiskReport& disk);

  // The archives and folders of the run, as they were finished: written with the totals.
  struct Source {
    std::string path;
    SourceReport report;
  };
  std::vector<Source> sources;
  bool lines;
  const dat::Index* lists;
  JsonWriter json;
};

}  // namespace d88music
