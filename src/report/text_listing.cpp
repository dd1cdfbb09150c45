// The text listing, disk by disk and image by image.
#include "report/text_listing.h"

#include "cli/messages.h"

namespace d88music {

RunObserver TextListing::Observer() {
  RunObserver observer;
  observer.context = this;
  observer.image = OnImage;
  observer.finished = OnFinished;
  return observer;
}

void TextListing::End(const RunTotals& totals) const {
  if (several) ListRunSummary(totals);
}

void TextListing::BeginDisk(const DiskReport& disk) const {
  if (several) ListDisk(disk.path);
  TellDiskOpening(disk);
}

void TextListing::OnImage(void* context, const DiskReport& disk, const ImageReport& image) {
  const TextListing& listing = *static_cast<const TextListing*>(context);
  if (image.index == 0) listing.BeginDisk(disk);
  TellImageNotices(disk, image);
  ListImage(image);
  for (int32_t k = 0; k < image.fileCount; ++k) ListFile(image.files[k], listing.verbose);
}

void TextListing::OnFinished(void* context, const DiskReport& disk) {
  const TextListing& listing = *static_cast<const TextListing*>(context);
  if (!HadImages(disk)) listing.BeginDisk(disk);
  TellReadFailure(disk);
  if (disk.failure == DiskFailure::kNone) ListSummary(disk);
  TellNoGameDisk(disk);
}

}  // namespace d88music
