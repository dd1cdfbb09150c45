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
// "; sha1 <40 hex digits>" when the SHA-1 was taken: on the lines of -v only, which may be long.
FixedText<48> Sha1Text(bool known, const uint8_t* digest) {
  FixedText<48> text{};
  if (!known) return text;
  size_t used = static_cast<size_t>(std::snprintf(text.text, sizeof text.text, "; sha1 "));
  for (size_t i = 0; i < platform::kSha1Size && used + 2 < sizeof text.text; ++i) {
    used += static_cast<size_t>(std::snprintf(text.text + used, sizeof text.text - used, "%02x",
                                              static_cast<unsigned>(digest[i])));
  }
  return text;
}

void ListDisk(const DiskReport& disk, bool verbose) {
  if (!disk.opened) {
    PrintProgress("disk: %s\n", Shown(disk.path));
    return;
  }
  char crc[32] = "";
  if (disk.fileCrcKnown) {
    (void)std::snprintf(crc, sizeof crc, "; crc32 %08x", static_cast<unsigned>(disk.fileCrc32));
  }
  const char* stream = disk.inputTruncated ? " (the input goes on past them, unread)" : "";
  PrintProgress("disk: %s, %lld bytes%s%s%s\n", Shown(disk.path),
                static_cast<long long>(disk.fileSize), stream, crc,
                Sha1Text(verbose && disk.fileSha1Known, disk.fileSha1).text);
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

void ListImage(const ImageReport& image, bool verbose) {
  const auto sha1 = Sha1Text(verbose && image.sha1Known, image.sha1);
  if (image.raw) {
    PrintProgress("image %d: raw 2D image, %lld bytes%s%s%s\n", static_cast<int>(image.index + 1),
                  static_cast<long long>(SizeField(image)), image.gameDisk ? ", game disk" : "",
                  ImageCrc(image).text, sha1.text);
    return;
  }
  char name[kMaxShownDiskName];
  ShowDiskName(image.name, name, sizeof name);
  char media[16];
  PrintProgress(
      "image %d: \"%s\", %s, %lld bytes at offset %d%s%s%s%s\n", static_cast<int>(image.index + 1),
      name, MediaName(image.mediaType, media, sizeof media),
      static_cast<long long>(SizeField(image)), static_cast<int>(image.offset),
      CutShort(image).text, image.gameDisk ? ", game disk" : "", ImageCrc(image).text, sha1.text);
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
  PrintProgress("  %-6s %5d bytes from track %d R%d: %s%s%s%s\n", file.name,
                static_cast<int>(file.size), static_cast<int>(file.start.track),
                static_cast<int>(file.start.r), state, marks, crc,
                Sha1Text(verbose && file.sha1Known && file.run.delivered > 0, file.sha1).text);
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

// The first entry a disk matches, for a reason that names it.
const ListMatch* FirstMatch(const DiskReport& disk) {
  return disk.matches.empty() ? nullptr : &disk.matches.front();
}

// One reason against a dump, in the listing's words.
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
    case ReasonKind::kBadInList: {
      const ListMatch* match = FirstMatch(disk);
      return std::snprintf(out, size, "the list calls it %s",
                           match != nullptr ? dat::StatusName(match->entry->status) : "bad");
    }
  }
  return 0;
}

// The reasons against a dump, "; " between two, the first kShownReasons of them.
void Reasons(const DiskReport& disk, char* line, size_t size) {
  size_t used = 0;
  for (size_t k = 0; k < disk.reasons.size() && k < kShownReasons; ++k) {
    if (k > 0 && used + 2 < size) {
      line[used++] = ';';
      line[used++] = ' ';
    }
    const int length = Reason(disk.reasons[k], disk, line + used, size - used);
    if (length > 0) used += static_cast<size_t>(length);
    if (used >= size) used = size - 1;
  }
  line[used] = '\0';
  const size_t more = disk.reasons.size() > kShownReasons ? disk.reasons.size() - kShownReasons : 0;
  if (more > 0 && used < size) {
    (void)std::snprintf(line + used, size - used, "; and %d more", static_cast<int>(more));
  }
}

// What a verdict of the sectors says, and why (kNotInLists is the lists', below).
void SectorVerdictWords(const DiskReport& disk, Verdict verdict, char* out, size_t size) {
  switch (verdict) {
    case Verdict::kGoodDump:
      (void)std::snprintf(out, size, "good dump");
      return;
    case Verdict::kNoGameDisk:
      (void)std::snprintf(out, size, "no game disk (%d image%s)", static_cast<int>(disk.imagesHeld),
                          disk.imagesHeld == 1 ? "" : "s");
      return;
    case Verdict::kNoDiskImage: {
      const char* foreign = ForeignName(disk.foreign);
      if (disk.source == DiskSource::kFolder) {
        (void)std::snprintf(out, size, "no disk image: a folder holding none (%d file%s in it)",
                            static_cast<int>(disk.otherFiles), disk.otherFiles == 1 ? "" : "s");
      } else if (foreign != nullptr && disk.source == DiskSource::kArchive) {
        (void)std::snprintf(out, size, "no disk image: %s holding none (%d file%s in it)", foreign,
                            static_cast<int>(disk.otherFiles), disk.otherFiles == 1 ? "" : "s");
      } else if (foreign != nullptr) {
        (void)std::snprintf(out, size, "no disk image: %s", foreign);
      } else if (disk.failure.kind == FailureKind::kNotD88) {
        (void)std::snprintf(out, size, "no disk image: bytes no D88 writer writes");
      } else if (disk.fileSize == 0) {
        (void)std::snprintf(out, size, "no disk image: empty");
      } else {
        (void)std::snprintf(out, size, "no disk image: shorter than a header (%lld bytes)",
                            static_cast<long long>(disk.fileSize));
      }
      return;
    }
    case Verdict::kNotRead: {
      char error[600];
      DiskErrorText(disk, error, sizeof error);
      (void)std::snprintf(out, size, "not read: %s", error);
      return;
    }
    case Verdict::kNotGoodDump: {
      static char reasons[4096];
      Reasons(disk, reasons, sizeof reasons);
      (void)std::snprintf(out, size, "not a good dump: %s", reasons);
      return;
    }
    case Verdict::kNotInLists:
      (void)std::snprintf(out, size, "not in the lists");
      return;
  }
}

// What a verdict says, and why.
void VerdictWords(const DiskReport& disk, Verdict verdict, char* out, size_t size) {
  if (verdict != Verdict::kNotInLists) {
    SectorVerdictWords(disk, verdict, out, size);
    return;
  }
  // What its sectors alone say stays beside.
  static char sectors[4200];
  SectorVerdictWords(disk, disk.sectorVerdict, sectors, sizeof sectors);
  (void)std::snprintf(out, size, "not in the lists; its sectors: %s", sectors);
}

// "PATH: good dump", or what else the disk is, and why.
void ListVerdict(const DiskReport& disk) {
  static char words[8192];
  VerdictWords(disk, disk.verdict, words, sizeof words);
  PrintProgress("%s: %s\n", Shown(disk.path), words);
}

// What the lists know of the disk: every entry it matches, whole or image by image.
void ListMatches(const DiskReport& disk, const dat::Index& lists) {
  if (disk.matches.empty()) {
    PrintProgress("matches nothing in the lists\n");
    return;
  }
  for (const ListMatch& match : disk.matches) {
    char image[32] = "";
    if (match.image >= 0) {
      (void)std::snprintf(image, sizeof image, "image %d ", static_cast<int>(match.image + 1));
    }
    const dat::Entry& entry = *match.entry;
    const char* status = dat::StatusName(entry.status);
    PrintProgress("%smatches \"%s\" (%s) in %s%s%s, by %s\n", image,
                  Shown(lists.Text(entry.software)), Shown(lists.Text(entry.rom)),
                  Shown(lists.Text(entry.list)), status[0] != '\0' ? ", " : "", status,
                  dat::MatchedByName(match.by));
  }
}

// What a collector must look at: a dump that is not good, or no dump at all.
bool NeedsLooking(const DiskReport& disk) {
  return disk.verdict == Verdict::kNotGoodDump || disk.verdict == Verdict::kNoDiskImage ||
         disk.verdict == Verdict::kNotRead || disk.verdict == Verdict::kNotInLists;
}

// ", not in the lists: N", when lists were given.
SectorText NotInLists(const RunTotals& totals) {
  SectorText text{};
  if (totals.listsGiven) {
    (void)std::snprintf(text.text, sizeof text.text, ", not in the lists: %d",
                        static_cast<int>(totals.notInLists));
  }
  return text;
}

void ListRunSummary(const RunTotals& totals) {
  PrintProgress(
      "disks: %d, good dumps: %d, not good dumps: %d, no game disk: %d, no disk image: %d, not "
      "read: %d%s\n",
      static_cast<int>(totals.disks), static_cast<int>(totals.goodDumps),
      static_cast<int>(totals.notGoodDumps), static_cast<int>(totals.noGameDisk),
      static_cast<int>(totals.noDiskImage), static_cast<int>(totals.notRead),
      NotInLists(totals).text);
}

}  // namespace

// "PATH: zip archive: 2 disk images, 1 other file", once its disks are listed.
void TextListing::Source(const SourceReport& source) {
  if (quiet) return;
  char links[64] = "";
  if (source.folder) {
    (void)std::snprintf(links, sizeof links, ", %d symbolic link%s not followed",
                        static_cast<int>(source.links), source.links == 1 ? "" : "s");
  }
  const char* what = source.folder ? "folder" : ForeignName(source.format);
  PrintProgress("%s: %s: %d disk image%s, %d other file%s%s\n", Shown(source.path),
                what != nullptr ? what : "archive", static_cast<int>(source.disks),
                source.disks == 1 ? "" : "s", static_cast<int>(source.others),
                source.others == 1 ? "" : "s", links);
}

void TextListing::End(const RunTotals& totals) const {
  if (several || quiet || totals.disks > 1) ListRunSummary(totals);
}

void TextListing::Image(const DiskReport& disk, const ImageReport& image) {
  if (quiet) return;
  if (image.index == 0) ListDisk(disk, verbose);
  // Bytes with no header after the images are said once the disk is read.
  if (IsSizeBelowHeader(image)) return;
  ListImage(image, verbose);
  for (int32_t k = 0; k < image.fileCount; ++k) ListFile(image.files[k], verbose);
}

// Standard error keeps the errors; what the listing knows of the disk stands in its lines.
void TextListing::Finished(const DiskReport& disk) {
  TellErrors(disk);
  if (quiet) {
    if (NeedsLooking(disk)) ListVerdict(disk);
    return;
  }
  if (!HadImages(disk)) ListDisk(disk, verbose);
  if (disk.opened) ListAfterImages(disk);
  if (disk.failure.kind == FailureKind::kNone) ListSummary(disk);
  if (lists != nullptr && disk.opened && disk.failure.kind == FailureKind::kNone) {
    ListMatches(disk, *lists);
  }
  ListVerdict(disk);
}

}  // namespace d88music
