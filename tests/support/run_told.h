// A run through the tool's own door over disks held in memory, and an observer that keeps what
// it told: each image, and the last disk finished with the reads it cost.
#pragma once

#include <cstdint>
#include <vector>

#include "d88/d88_reader.h"
#include "run/disk_run.h"

namespace d88test {

class Told final : public d88music::RunObserver {
 public:
  // `reader`: the run's, whose reads each disk cost are taken as it finishes (they are
  // forgotten when it closes the disk).
  explicit Told(const d88music::D88Reader* runReader = nullptr) : reader(runReader) {}

  void Image(const d88music::DiskReport& disk, const d88music::ImageReport& image) override;
  void Finished(const d88music::DiskReport& disk) override;

  std::vector<d88music::ImageReport> images;
  int finished = 0;
  d88music::DiskReport disk;  // the last disk finished
  int64_t fillBytes = 0;      // the bytes its reads asked of the file
  int64_t fillCount = 0;      // and the reads

 private:
  const d88music::D88Reader* reader;
};

// Runs over the `length` bytes at `bytes` as the one disk `path`, as the tool runs over each
// disk it is given.
d88music::RunTotals RunInMemory(d88music::D88Reader& reader, const unsigned char* bytes,
                                int64_t length, const char* path,
                                const d88music::RunSettings& settings,
                                d88music::RunObserver& observer);

}  // namespace d88test
