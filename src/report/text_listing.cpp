// The text listing, disk by disk and image by image.
#include "report/text_listing.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "report/diagnostics.h"
#include "report/have_miss.h"
#include "report/sector_words.h"
#include "text/catalog.h"
#include "text/console.h"
#include "text/disk_name.h"

namespace d88music {

namespace {

// "; crc32 xxxxxxxx" when the image's CRC-32 is known.
SectorText ImageCrc(const ImageReport& image) {
  SectorText crc{};
  if (image.crcKnown) {
    (void)std::snprintf(crc.text, sizeof crc.text, Listing(Listed::kCrc32),
                        static_cast<unsigned>(image.crc32));
  }
  return crc;
}

// The listing's word for a media type ("2D", "2DD", ...), or "media 0xNN".
const char* MediaName(int32_t mediaType, char* buffer, size_t size) {
  const char* word = MediaTypeName(mediaType);
  if (word != nullptr) return word;
  (void)std::snprintf(buffer, size, Listing(Listed::kMediaByte),
                      static_cast<unsigned>(mediaType & 0xFF));
  return buffer;
}

// "; sha1 <40 hex digits>; md5 <32 hex digits>", each digest that was taken: on the lines of -v
// only, which may be long.
using DigestText = FixedText<96>;

// Adds the label and the digest's bytes in hex to `text`, from `used` on.
size_t AddDigest(DigestText& text, size_t used, Listed label, const uint8_t* digest, size_t size) {
  used += static_cast<size_t>(
      std::snprintf(text.text + used, sizeof text.text - used, "%s", Listing(label)));
  for (size_t i = 0; i < size && used + 2 < sizeof text.text; ++i) {
    used += static_cast<size_t>(std::snprintf(text.text + used, sizeof text.text - used, "%02x",
                                              static_cast<unsigned>(digest[i])));
  }
  return used;
}

// `shown`: the line is a -v one; each digest is there when it was taken.
DigestText Digests(bool shown, bool sha1Known, const uint8_t* sha1, bool md5Known,
                   const uint8_t* md5) {
  DigestText text{};
  if (!shown) return text;
  size_t used = 0;
  if (sha1Known) used = AddDigest(text, used, Listed::kSha1, sha1, platform::kSha1Size);
  if (md5Known) (void)AddDigest(text, used, Listed::kMd5, md5, platform::kMd5Size);
  return text;
}

// "disk: PATH, N bytes; crc32 xxxxxxxx": the whole file, as software lists and DAT files name a
// dump; only the path when it could not be opened.
void ListDisk(const DiskReport& disk, bool verbose) {
  // A file refused unread still has its bytes hashed; a disk never opened has none.
  if (!disk.opened && !disk.fileCrcKnown) {
    PrintProgress(Listing(Listed::kDiskNotOpened), Shown(disk.path).text);
    return;
  }
  char crc[32] = "";
  if (disk.fileCrcKnown) {
    (void)std::snprintf(crc, sizeof crc, Listing(Listed::kCrc32),
                        static_cast<unsigned>(disk.fileCrc32));
  }
  const char* stream = disk.inputTruncated ? Listing(Listed::kInputGoesOn) : "";
  PrintProgress(
      Listing(Listed::kDisk), Shown(disk.path).text, static_cast<long long>(disk.fileSize), stream,
      crc,
      Digests(verbose, disk.fileSha1Known, disk.fileSha1, disk.fileMd5Known, disk.fileMd5).text);
}

// ", cut short by N bytes" when the file ends before the image does.
SectorText CutShort(const ImageReport& image) {
  SectorText text{};
  if (IsCutShort(image)) {
    (void)std::snprintf(text.text, sizeof text.text, Listing(Listed::kCutShortBy),
                        static_cast<long long>(MissingBytes(image)));
  }
  return text;
}

void ListImage(const ImageReport& image, bool verbose) {
  const auto sha1 = Digests(verbose, image.sha1Known, image.sha1, image.md5Known, image.md5);
  const char* gameDisk = image.gameDisk ? Listing(Listed::kGameDiskMark) : "";
  if (image.raw) {
    PrintProgress(Listing(Listed::kRawImage), static_cast<int>(image.index + 1),
                  static_cast<long long>(SizeField(image)), gameDisk, ImageCrc(image).text,
                  sha1.text);
    return;
  }
  char name[kMaxShownDiskName];
  ShowDiskName(image.name, name, sizeof name);
  char media[16];
  PrintProgress(Listing(Listed::kImage), static_cast<int>(image.index + 1), name,
                MediaName(image.mediaType, media, sizeof media),
                static_cast<long long>(SizeField(image)), static_cast<int>(image.offset),
                CutShort(image).text, gameDisk, ImageCrc(image).text, sha1.text);
}

void ListFile(const FileReport& file, bool verbose) {
  char state[256];
  if (IsComplete(file)) {
    (void)std::snprintf(state, sizeof state, "%s", Listing(Listed::kComplete));
  } else {
    (void)std::snprintf(state, sizeof state, Listing(Listed::kPartly),
                        static_cast<int>(file.fromDisk), static_cast<int>(file.size),
                        Stop(file.run, Words::kListing).text);
  }
  char marks[256] = "";
  if (file.run.marked > 0 && !verbose) {
    (void)std::snprintf(marks, sizeof marks, Listing(Listed::kMarkedIn),
                        Marks(file.run, Words::kListing).text);
  }
  char crc[32] = "";
  if (file.run.delivered > 0) {
    (void)std::snprintf(crc, sizeof crc, Listing(Listed::kCrc32),
                        static_cast<unsigned>(file.crc32));
  }
  PrintProgress(
      Listing(Listed::kFile), file.name, static_cast<int>(file.size),
      static_cast<int>(file.start.track), static_cast<int>(file.start.r), state, marks, crc,
      Digests(verbose && file.run.delivered > 0, file.sha1Known, file.sha1, file.md5Known, file.md5)
          .text);
  if (!verbose) return;
  for (int32_t k = 0; k < KeptMarks(file.run); ++k) {
    char status[16];
    const SectorMark& mark = file.run.marks[k];
    PrintProgress(Listing(Listed::kMarkLine), Where(mark.at).text,
                  MarkName(mark, status, sizeof status));
  }
}

// What follows the images: more images than are read, or bytes that hold none.
void ListAfterImages(const DiskReport& disk) {
  if (disk.imagesPastLimit) {
    PrintProgress(Listing(Listed::kMoreImages), static_cast<int>(kMaxImages));
  }
  if (disk.trailingOffset >= 0 && !disk.imagesPastLimit) {
    PrintProgress(Listing(Listed::kTrailing, disk.trailingBytes),
                  static_cast<long long>(disk.trailingBytes),
                  static_cast<long long>(disk.trailingOffset),
                  Listing(disk.trailingZeros ? Listed::kAllZeros : Listed::kNotAllZeros));
  }
}

void ListSummary(const DiskReport& disk) {
  PrintProgress(Listing(Listed::kDiskSummary), static_cast<int>(disk.imagesHeld),
                static_cast<int>(disk.gameDisks), static_cast<int>(disk.filesComplete),
                static_cast<int>(disk.filesListed), static_cast<int>(disk.filesMarked));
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
      return std::snprintf(out, size, Listing(Listed::kReasonCutShort),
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
      return std::snprintf(out, size, Listing(Listed::kReasonMarked, reason.count), reason.file,
                           static_cast<int>(reason.count));
    case ReasonKind::kReadFailed: {
      char error[600];
      DiskErrorText(disk, error, sizeof error);
      return std::snprintf(out, size, "%s", error);
    }
    case ReasonKind::kTrailing:
      return std::snprintf(out, size, Listing(Listed::kReasonTrailing, reason.bytes),
                           static_cast<long long>(reason.bytes));
    case ReasonKind::kPastLimit:
      return std::snprintf(out, size, Listing(Listed::kReasonPastLimit),
                           static_cast<int>(kMaxImages));
    case ReasonKind::kBadInList: {
      const ListMatch* match = FirstMatch(disk);
      return std::snprintf(
          out, size, Listing(Listed::kReasonBadInList),
          match != nullptr ? dat::StatusName(match->entry->status) : Listing(Listed::kBadStatus));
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
    (void)std::snprintf(line + used, size - used, Listing(Listed::kMoreReasons),
                        static_cast<int>(more));
  }
}

// What a verdict of the sectors says, and why (kNotInLists is the lists', below).
void SectorVerdictWords(const DiskReport& disk, Verdict verdict, char* out, size_t size) {
  switch (verdict) {
    case Verdict::kGoodDump:
      (void)std::snprintf(out, size, "%s", Listing(Listed::kGoodDump));
      return;
    case Verdict::kNoGameDisk: {
      char images[64];
      (void)std::snprintf(images, sizeof images, Listing(Listed::kNoGameDisk, disk.imagesHeld),
                          static_cast<int>(disk.imagesHeld));
      if (disk.reasons.empty()) {
        (void)std::snprintf(out, size, "%s", images);
        return;
      }
      char damage[4096];
      Reasons(disk, damage, sizeof damage);
      (void)std::snprintf(out, size, Listing(Listed::kWithDamage), images, damage);
      return;
    }
    case Verdict::kNoDiskImage: {
      const char* foreign = ForeignName(disk.foreign);
      if (disk.source == DiskSource::kFolder) {
        (void)std::snprintf(out, size, Listing(Listed::kFolderHoldsNone, disk.otherFiles),
                            static_cast<int>(disk.otherFiles));
      } else if (foreign != nullptr && disk.source == DiskSource::kArchive) {
        (void)std::snprintf(out, size, Listing(Listed::kArchiveHoldsNone, disk.otherFiles), foreign,
                            static_cast<int>(disk.otherFiles));
      } else if (foreign != nullptr) {
        (void)std::snprintf(out, size, Listing(Listed::kForeign), foreign);
      } else if (disk.failure.kind == FailureKind::kNotD88) {
        (void)std::snprintf(out, size, "%s", Listing(Listed::kNotD88));
      } else if (!HoldsNoImage(disk)) {
        (void)std::snprintf(out, size, "%s", Listing(Listed::kBlank));
      } else if (disk.fileSize == 0) {
        (void)std::snprintf(out, size, "%s", Listing(Listed::kEmpty));
      } else {
        (void)std::snprintf(out, size, Listing(Listed::kShorterThanHeader),
                            static_cast<long long>(disk.fileSize));
      }
      return;
    }
    case Verdict::kNotRead: {
      char error[600];
      DiskErrorText(disk, error, sizeof error);
      (void)std::snprintf(out, size, Listing(Listed::kNotRead), error);
      return;
    }
    case Verdict::kNotGoodDump: {
      char reasons[4096];
      Reasons(disk, reasons, sizeof reasons);
      (void)std::snprintf(out, size, Listing(Listed::kNotGoodDump), reasons);
      return;
    }
    case Verdict::kNotInLists:
      (void)std::snprintf(out, size, "%s", Listing(Listed::kNotInLists));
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
  (void)std::snprintf(out, size, Listing(Listed::kNotInListsSectors), sectors);
}

// "PATH: good dump", or what else the disk is, and why.
void ListVerdict(const DiskReport& disk) {
  static char words[8192];
  VerdictWords(disk, disk.verdict, words, sizeof words);
  PrintProgress(Listing(Listed::kVerdictLine), Shown(disk.path).text, words);
}

// What the lists know of the disk: every entry it matches, whole or image by image.
void ListMatches(const DiskReport& disk, const dat::Index& lists) {
  if (disk.matches.empty()) {
    PrintProgress(Listing(Listed::kMatchesNothing), Shown(disk.path).text);
    return;
  }
  for (const ListMatch& match : disk.matches) {
    char image[32] = "";
    if (match.image >= 0) {
      (void)std::snprintf(image, sizeof image, Listing(Listed::kMatchImage),
                          static_cast<int>(match.image + 1));
    }
    const dat::Entry& entry = *match.entry;
    const char* status = dat::StatusName(entry.status);
    char statusText[64] = "";
    if (status[0] != '\0') {
      (void)std::snprintf(statusText, sizeof statusText, Listing(Listed::kMatchStatus), status);
    }
    PrintProgress(Listing(Listed::kMatch), image, Shown(lists.Text(entry.software)).text,
                  Shown(lists.Text(entry.rom)).text, Shown(lists.Text(entry.list)).text, statusText,
                  dat::MatchedByName(match.by));
  }
}

// What a collector must look at: a dump that is not good, a damaged file without the game, or
// no dump at all.
bool NeedsLooking(const DiskReport& disk) {
  if (disk.verdict == Verdict::kNoGameDisk) return !disk.reasons.empty();
  return disk.verdict != Verdict::kGoodDump;
}

// ", not in the lists: N", when lists were given.
SectorText NotInLists(const RunTotals& totals) {
  SectorText text{};
  if (totals.listsGiven) {
    (void)std::snprintf(text.text, sizeof text.text, Listing(Listed::kNotInListsCount),
                        static_cast<int>(totals.notInLists));
  }
  return text;
}

void ListRunSummary(const RunTotals& totals) {
  PrintProgress(Listing(Listed::kRunSummary), static_cast<int>(totals.disks),
                static_cast<int>(totals.goodDumps), static_cast<int>(totals.notGoodDumps),
                static_cast<int>(totals.noGameDisk), static_cast<int>(totals.noDiskImage),
                static_cast<int>(totals.notRead), NotInLists(totals).text);
}

// " (2 skipped, 1 can never match)" beside a list's count, when it left entries out or holds
// some that no hash the tool computes can match.
SectorText ListAside(const dat::ListSummary& list) {
  SectorText text{};
  char parts[96] = "";
  if (list.skipped > 0) {
    (void)std::snprintf(parts, sizeof parts, Listing(Listed::kListSkipped),
                        static_cast<int>(list.skipped));
  }
  if (list.neverMatch > 0) {
    const size_t used = std::strlen(parts);
    (void)std::snprintf(parts + used, sizeof parts - used, "%s", used > 0 ? ", " : "");
    const size_t at = std::strlen(parts);
    (void)std::snprintf(parts + at, sizeof parts - at, Listing(Listed::kListNeverMatch),
                        static_cast<int>(list.neverMatch));
  }
  if (parts[0] != '\0') {
    (void)std::snprintf(text.text, sizeof text.text, Listing(Listed::kListAside), parts);
  }
  return text;
}

// "LIST: N of M entries matched", a line for each list read.
void ListHaves(const dat::Index& lists, const RunTotals& totals) {
  const std::vector<uint32_t> matched = MatchedPerList(lists, totals);
  for (size_t i = 0; i < lists.lists().size(); ++i) {
    const dat::ListSummary& list = lists.lists()[i];
    PrintProgress(Listing(Listed::kListMatched, list.entries), Shown(list.file.c_str()).text,
                  static_cast<int>(matched[i]), static_cast<int>(list.entries),
                  ListAside(list).text);
  }
}

// ", crc32 1fe9e1a2": a hash of a missing entry, when its list gives it.
std::string MissingHash(const char* name, bool given, const std::string& hex) {
  if (!given) return "";
  char text[96];
  (void)std::snprintf(text, sizeof text, Listing(Listed::kMissingHash), name, hex.c_str());
  return text;
}

// "missing in LIST: "SOFTWARE" (DESCRIPTION), ROM, SIZE bytes, crc32 ..., sha1 ...".
void ListMissingEntry(const dat::Index& lists, const dat::Entry& entry) {
  const char* description = lists.Text(entry.description);
  char described[4096];
  described[0] = '\0';
  if (description[0] != '\0') {
    (void)std::snprintf(described, sizeof described, Listing(Listed::kMissingDescription),
                        Shown(description).text);
  }
  char size[48] = "";
  if (dat::Has(entry, dat::kHasSize)) {
    (void)std::snprintf(size, sizeof size, Listing(Listed::kMissingSize),
                        static_cast<unsigned long long>(entry.size));
  }
  const char* status = dat::StatusName(entry.status);
  char statusText[64] = "";
  if (status[0] != '\0') {
    (void)std::snprintf(statusText, sizeof statusText, Listing(Listed::kMissingStatus), status);
  }
  PrintProgress(
      Listing(Listed::kMissing), Shown(lists.Text(entry.list)).text,
      Shown(lists.Text(entry.software)).text, described, Shown(lists.Text(entry.rom)).text, size,
      MissingHash("crc32", dat::Has(entry, dat::kHasCrc32), Crc32Hex(entry.crc32)).c_str(),
      MissingHash("sha1", dat::Has(entry, dat::kHasSha1), Sha1Hex(entry.sha1)).c_str(),
      MissingHash("md5", dat::Has(entry, dat::kHasMd5), Md5Hex(entry.md5)).c_str(), statusText);
}

}  // namespace

// "PATH: zip archive: 2 disk images, 1 other file", once its disks are listed.
void TextListing::Source(const SourceReport& source) {
  if (quiet) return;
  char links[64] = "";
  if (source.folder) {
    (void)std::snprintf(links, sizeof links, Listing(Listed::kLinksNotFollowed, source.links),
                        static_cast<int>(source.links));
  }
  char disks[32];
  (void)std::snprintf(disks, sizeof disks, Listing(Listed::kDiskImages, source.disks),
                      static_cast<int>(source.disks));
  char others[32];
  (void)std::snprintf(others, sizeof others, Listing(Listed::kOtherFiles, source.others),
                      static_cast<int>(source.others));
  const char* what = source.folder ? Listing(Listed::kFolder) : ForeignName(source.format);
  PrintProgress(Listing(Listed::kSourceLine), Shown(source.path).text,
                what != nullptr ? what : Listing(Listed::kArchive), disks, others, links);
}

void TextListing::End(const RunTotals& totals) const {
  if (several || quiet || totals.disks > 1) ListRunSummary(totals);
  if (lists == nullptr) return;
  ListHaves(*lists, totals);
  if (!missing) return;
  for (const dat::Entry* entry : MissingEntries(*lists, totals)) ListMissingEntry(*lists, *entry);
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
