// The observer that keeps what a run told, and the run over one disk held in memory.
#include "run_told.h"

namespace d88test {

void Told::Image(const d88music::DiskReport& /*disk*/, const d88music::ImageReport& image) {
  images.push_back(image);
}

void Told::Finished(const d88music::DiskReport& finishedDisk) {
  ++finished;
  disk = finishedDisk;
  if (reader == nullptr) return;
  fillBytes = reader->GetFillBytes();
  fillCount = reader->GetFillCount();
}

d88music::RunTotals RunInMemory(d88music::D88Reader& reader, const unsigned char* bytes,
                                int64_t length, const char* path,
                                const d88music::RunSettings& settings,
                                d88music::RunObserver& observer) {
  d88music::DiskInput input;
  input.path = path;
  input.bytes = bytes;
  input.length = length;
  return d88music::RunDisks(reader, &input, 1, settings, observer);
}

}  // namespace d88test
