// The text listing, disk by disk and image by image.
#include "report/text_listing.h"

#include <cstdio>

#include "report/diagnostics.h"
#include "report/sector_words.h"
#include "text/console.h"
#include "text/disk_name.h"

namespace d88music {

namespace {

// "; crc32 xxxxxxxx" when the image's CRC-32 is known.
SectorText ImageCrc(const ImageReport& image) {
  SectorText crc{};
  if (image.crcKnown) {
    (void)std::snprintf(crc.text, sizeof crc.text, "; crc32 %08x",
                        static_cast<unsigned>(image.crc32));
  }
  return crc;
}

// The listing's word for a media type ("2D", "2DD", ...), or "media 0xNN".
const char* MediaName(int32_t mediaType, char* buffer, size_t size) {
  const char* word = MediaTypeName(mediaType);
  if (word != nullptr) return word;
  (void)std::snprintf(buffer, size, "media 0x%02X", static_cast<unsigned>(mediaType & 0xFF));
  return buffer;
}

void ListDisk(const char* disk) { PrintProgress("disk: %s\n", Shown(disk)); }

void ListImage(const ImageReport& image) {
  if (image.raw) {
    PrintProgress("image %d: raw 2D image, %d bytes%s%s\n", static_cast<int>(image.index + 1),
                  static_cast<int>(image.size), image.gameDisk ? ", game disk" : "",
                  ImageCrc(image).text);
    return;
  }
  char name[kMaxShownDiskName];
  ShowDiskName(image.name, name, sizeof name);
  char media[16];
  PrintProgress(
      "image %d: \"%s\", %s, %d bytes at offset %d%s%s\n", static_cast<int>(image.index + 1), name,
      MediaName(image.mediaType, media, sizeof media), static_cast<int>(image.size),
      static_cast<int>(image.offset), image.gameDisk ? ", game disk" : "", ImageCrc(image).text);
}

void ListFile(const FileReport& file, bool verbose) {
  char state[256];
  if (IsComplete(file)) {
    (void)std::snprintf(state, sizeof state, "complete");
  } else {
    (void)std::snprintf(state, sizeof state, "%d of %d bytes; %s", static_cast<int>(file.fromDisk),
                        static_cast<int>(file.size), Stop(file.run, Words::kListing).text);
  }
  char marks[256] = "";
  if (file.run.marked > 0 && !verbose) {
    (void)std::snprintf(marks, sizeof marks, "; marked: %s", Marks(file.run, Words::kListing).text);
  }
  char crc[32] = "";
  if (file.run.delivered > 0) {
    (void)std::snprintf(crc, sizeof crc, "; crc32 %08x", static_cast<unsigned>(file.crc32));
  }
  PrintProgress("  %-6s %5d bytes from track %d R%d: %s%s%s\n", file.name,
                static_cast<int>(file.size), static_cast<int>(file.start.track),
                static_cast<int>(file.start.r), state, marks, crc);
  if (!verbose) return;
  for (int32_t k = 0; k < KeptMarks(file.run); ++k) {
    char status[16];
    const SectorMark& mark = file.run.marks[k];
    PrintProgress("    marked: %s %s\n", Where(mark.at).text,
                  MarkName(mark, status, sizeof status));
  }
}

void ListSummary(const DiskReport& disk) {
  PrintProgress("images: %d, game disks: %d, files complete: %d of %d, with marked sectors: %d\n",
                static_cast<int>(disk.images), static_cast<int>(disk.gameDisks),
                static_cast<int>(disk.filesComplete), static_cast<int>(disk.filesListed),
                static_cast<int>(disk.filesMarked));
}

void ListRunSummary(const RunTotals& totals) {
  PrintProgress("disks: %d, good dumps: %d, not read: %d\n", static_cast<int>(totals.disks),
                static_cast<int>(totals.goodDumps), static_cast<int>(totals.notRead));
}

}  // namespace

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
