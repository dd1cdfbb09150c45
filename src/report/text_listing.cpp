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

// "disk: PATH, N bytes; crc32 xxxxxxxx": the whole file, as software lists and DAT files name a
// dump; only the path when it could not be opened.
void ListDisk(const DiskReport& disk) {
  if (!disk.opened) {
    PrintProgress("disk: %s\n", Shown(disk.path));
    return;
  }
  char crc[32] = "";
  if (disk.fileCrcKnown) {
    (void)std::snprintf(crc, sizeof crc, "; crc32 %08x", static_cast<unsigned>(disk.fileCrc32));
  }
  const char* stream = disk.inputTruncated ? " (the input goes on past them, unread)" : "";
  PrintProgress("disk: %s, %lld bytes%s%s\n", Shown(disk.path),
                static_cast<long long>(disk.fileSize), stream, crc);
}

// ", cut short by N bytes" when the file ends before the image does.
SectorText CutShort(const ImageReport& image) {
  SectorText text{};
  if (IsCutShort(image)) {
    (void)std::snprintf(text.text, sizeof text.text, ", cut short by %lld bytes",
                        static_cast<long long>(MissingBytes(image)));
  }
  return text;
}

void ListImage(const ImageReport& image) {
  if (image.raw) {
    PrintProgress("image %d: raw 2D image, %lld bytes%s%s\n", static_cast<int>(image.index + 1),
                  static_cast<long long>(SizeField(image)), image.gameDisk ? ", game disk" : "",
                  ImageCrc(image).text);
    return;
  }
  char name[kMaxShownDiskName];
  ShowDiskName(image.name, name, sizeof name);
  char media[16];
  PrintProgress("image %d: \"%s\", %s, %lld bytes at offset %d%s%s%s\n",
                static_cast<int>(image.index + 1), name,
                MediaName(image.mediaType, media, sizeof media),
                static_cast<long long>(SizeField(image)), static_cast<int>(image.offset),
                CutShort(image).text, image.gameDisk ? ", game disk" : "", ImageCrc(image).text);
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

// What follows the images: more images than are read, or bytes that hold none.
void ListAfterImages(const DiskReport& disk) {
  if (disk.imagesPastLimit) {
    PrintProgress("after image %d: more images, not read\n", static_cast<int>(kMaxImages));
  }
  if (disk.trailingOffset >= 0 && !disk.imagesPastLimit) {
    PrintProgress("after the images: %lld bytes at offset %lld, %s\n",
                  static_cast<long long>(disk.trailingBytes),
                  static_cast<long long>(disk.trailingOffset),
                  disk.trailingZeros ? "all zeros" : "not all zeros");
  }
}

void ListSummary(const DiskReport& disk) {
  PrintProgress("images: %d, game disks: %d, files complete: %d of %d, with marked sectors: %d\n",
                static_cast<int>(disk.imagesHeld), static_cast<int>(disk.gameDisks),
                static_cast<int>(disk.filesComplete), static_cast<int>(disk.filesListed),
                static_cast<int>(disk.filesMarked));
}

// The reasons a verdict names at most; more are counted.
constexpr size_t kShownReasons = 8;

// One reason against a dump, in the listing's words, appended at `used` of `line`.
int Reason(const VerdictReason& reason, const DiskReport& disk, char* out, size_t size) {
  switch (reason.kind) {
    case ReasonKind::kCutShort:
      return std::snprintf(out, size, "image %d cut short by %lld bytes",
                           static_cast<int>(reason.image + 1),
                           static_cast<long long>(reason.bytes));
    case ReasonKind::kIncomplete: {
      SectorRun run;
      run.end = reason.end;
      run.stop = reason.stop;
      run.stopHeld = reason.held;
      run.stopStep = reason.step;
      return std::snprintf(out, size, "%s %s", reason.file, Stop(run, Words::kListing).text);
    }
    case ReasonKind::kMarked:
      return std::snprintf(out, size, "%s marked (%d sector%s)", reason.file,
                           static_cast<int>(reason.count), reason.count == 1 ? "" : "s");
    case ReasonKind::kReadFailed: {
      char error[600];
      DiskErrorText(disk, error, sizeof error);
      return std::snprintf(out, size, "%s", error);
    }
  }
  return 0;
}

// "PATH: good dump", or what else the disk is, and why.
void ListVerdict(const DiskReport& disk) {
  static char line[4096];
  const char* path = Shown(disk.path);
  switch (disk.verdict) {
    case Verdict::kGoodDump:
      PrintProgress("%s: good dump\n", path);
      return;
    case Verdict::kNoGameDisk:
      PrintProgress("%s: no game disk (%d image%s)\n", path, static_cast<int>(disk.imagesHeld),
                    disk.imagesHeld == 1 ? "" : "s");
      return;
    case Verdict::kNoDiskImage: {
      const char* foreign = ForeignName(disk.foreign);
      if (foreign != nullptr) {
        PrintProgress("%s: no disk image: %s\n", path, foreign);
      } else if (disk.failure == DiskFailure::kNotD88) {
        PrintProgress("%s: no disk image: bytes no D88 writer writes\n", path);
      } else if (disk.fileSize == 0) {
        PrintProgress("%s: no disk image: empty\n", path);
      } else {
        PrintProgress("%s: no disk image: shorter than a header (%lld bytes)\n", path,
                      static_cast<long long>(disk.fileSize));
      }
      return;
    }
    case Verdict::kNotRead: {
      char error[600];
      DiskErrorText(disk, error, sizeof error);
      PrintProgress("%s: not read: %s\n", path, error);
      return;
    }
    case Verdict::kNotGoodDump:
      break;
  }
  size_t used = 0;
  for (size_t k = 0; k < disk.reasons.size() && k < kShownReasons; ++k) {
    if (k > 0 && used + 2 < sizeof line) {
      line[used++] = ';';
      line[used++] = ' ';
    }
    const int length = Reason(disk.reasons[k], disk, line + used, sizeof line - used);
    if (length > 0) used += static_cast<size_t>(length);
    if (used >= sizeof line) used = sizeof line - 1;
  }
  line[used] = '\0';
  const size_t more = disk.reasons.size() > kShownReasons ? disk.reasons.size() - kShownReasons : 0;
  if (more > 0) {
    PrintProgress("%s: not a good dump: %s; and %d more\n", path, line, static_cast<int>(more));
  } else {
    PrintProgress("%s: not a good dump: %s\n", path, line);
  }
}

// What a collector must look at: a dump that is not good, or no dump at all.
bool NeedsLooking(const DiskReport& disk) {
  return disk.verdict == Verdict::kNotGoodDump || disk.verdict == Verdict::kNoDiskImage ||
         disk.verdict == Verdict::kNotRead;
}

void ListRunSummary(const RunTotals& totals) {
  PrintProgress(
      "disks: %d, good dumps: %d, not good dumps: %d, no game disk: %d, no disk image: %d, not "
      "read: %d\n",
      static_cast<int>(totals.disks), static_cast<int>(totals.goodDumps),
      static_cast<int>(totals.notGoodDumps), static_cast<int>(totals.noGameDisk),
      static_cast<int>(totals.noDiskImage), static_cast<int>(totals.notRead));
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
  if (several || quiet) ListRunSummary(totals);
}

void TextListing::OnImage(void* context, const DiskReport& disk, const ImageReport& image) {
  const TextListing& listing = *static_cast<const TextListing*>(context);
  if (listing.quiet) return;
  if (image.index == 0) ListDisk(disk);
  // Bytes with no header after the images are said once the disk is read.
  if (IsSizeBelowHeader(image)) return;
  ListImage(image);
  for (int32_t k = 0; k < image.fileCount; ++k) ListFile(image.files[k], listing.verbose);
}

// Standard error keeps the errors; what the listing knows of the disk stands in its lines.
void TextListing::OnFinished(void* context, const DiskReport& disk) {
  const TextListing& listing = *static_cast<const TextListing*>(context);
  if (!disk.opened) PrintOpenFailure(disk);
  TellReadFailure(disk);
  if (listing.quiet) {
    if (NeedsLooking(disk)) ListVerdict(disk);
    return;
  }
  if (!HadImages(disk)) ListDisk(disk);
  if (disk.opened) ListAfterImages(disk);
  if (disk.failure == DiskFailure::kNone) ListSummary(disk);
  ListVerdict(disk);
}

}  // namespace d88music
