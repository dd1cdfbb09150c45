// The JSON listing, field by field.
#include "report/json_listing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "report/diagnostics.h"
#include "report/have_miss.h"
#include "report/sector_words.h"
#include "text/characters.h"
#include "text/disk_name.h"

namespace d88music {

namespace {

// "crc32": the CRC-32 as 8 lowercase hex digits, or null when it is not known.
void Crc32Field(JsonWriter& json, bool known, uint32_t crc) {
  // The key is written whether or not the CRC is known, so a reader finds the field holding null
  // instead of finding no field.
  json.Key("crc32");
  if (!known) {
    json.Null();
    return;
  }
  // Eight digits and the terminating NUL; the zero padding keeps the width, so a CRC of 0x1f reads
  // "0000001f".
  char text[9];
  (void)std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  json.String(text);
}

// A SHA-1 as 40 lowercase hex digits, or null when none was taken.
void Sha1(JsonWriter& json, bool known, const uint8_t* digest) {
  json.Key("sha1");
  // The digest's bytes are read only when `known` is set; otherwise the pointer is left alone.
  if (known) {
    json.HexString(digest, platform::kSha1Size);
  } else {
    json.Null();
  }
}

// An MD5 as 32 lowercase hex digits, or null when none was taken.
void Md5(JsonWriter& json, bool known, const uint8_t* digest) {
  json.Key("md5");
  if (known) {
    json.HexString(digest, platform::kMd5Size);
  } else {
    json.Null();
  }
}

// Adds four keys to the object the caller has open and opens none of its own. An object that uses
// it must not write "track", "c", "h" or "r" itself, or the key would stand there twice.
void Place(JsonWriter& json, const SectorAddress& at) {
  json.Key("track");
  json.Number(at.track);
  json.Key("c");
  json.Number(at.c);
  json.Key("h");
  json.Number(at.h);
  json.Key("r");
  json.Number(at.r);
}

// Either test is enough for null: a file counted as complete, or a run that reached its end.
// Otherwise the object gives the sector the run stopped at, with the bytes it held and the bytes
// it should have given.
void Stop(JsonWriter& json, const FileReport& file) {
  json.Key("stop");
  if (IsComplete(file) || file.run.end == RunEnd::kComplete) {
    json.Null();
    return;
  }
  json.BeginObject();
  Place(json, file.run.stop);
  json.Key("kind");
  // kComplete has already returned above, so an end other than kShort is worded "missing".
  json.String(file.run.end == RunEnd::kShort ? "short" : "missing");
  json.Key("bytes");
  json.Number(file.run.stopHeld);
  json.Key("of");
  json.Number(file.run.stopStep);
  json.EndObject();
}

// Lists the marks the run kept. The bound is KeptMarks and not `run.marked`, the count from which
// the one-line wording works out its "and N more".
void Marks(JsonWriter& json, const SectorRun& run) {
  json.Key("marks");
  json.BeginArray();
  for (int32_t k = 0; k < KeptMarks(run); ++k) {
    const SectorMark& mark = run.marks[k];
    // MarkName returns either a fixed word or this buffer, so the buffer has to live until String
    // has read the text. "status 0x42" takes 12 of the 16 bytes.
    char status[16];
    json.BeginObject();
    Place(json, mark.at);
    json.Key("status");
    json.Number(mark.status);
    json.Key("deleted");
    json.Bool(mark.deleted != 0);
    json.Key("what");
    json.String(MarkName(mark, status, sizeof status));
    json.EndObject();
  }
  json.EndArray();
}

// "track" and "r" give the sector where the file starts; the addresses in "stop" and "marks" sit
// in objects of their own, so the same keys do not clash. "size" is the file's length, "bytes"
// what the disk gave of it.
void File(JsonWriter& json, const FileReport& file) {
  json.BeginObject();
  json.Key("name");
  json.String(file.name);
  json.Key("size");
  json.Number(file.size);
  json.Key("track");
  json.Number(file.start.track);
  json.Key("r");
  json.Number(file.start.r);
  json.Key("bytes");
  json.Number(file.fromDisk);
  json.Key("complete");
  json.Bool(IsComplete(file));
  // All three hashes depend on something having been delivered. Without that test, a file that
  // gave nothing could show a CRC such as "00000000", which reads like a real one.
  Crc32Field(json, file.run.delivered > 0, file.crc32);
  Sha1(json, file.sha1Known && file.run.delivered > 0, file.sha1);
  Md5(json, file.md5Known && file.run.delivered > 0, file.md5);
  Stop(json, file);
  Marks(json, file.run);
  json.EndObject();
}

// Scripts compare against these strings, so they are part of the listing's format. As the switch
// has no default, a compiler can warn of an enumerator without a name; the last return answers for
// a value outside the enum.
const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kGoodDump:
      return "goodDump";
    case Verdict::kNotGoodDump:
      return "notGoodDump";
    case Verdict::kNoGameDisk:
      return "noGameDisk";
    case Verdict::kNoDiskImage:
      return "noDiskImage";
    case Verdict::kNotRead:
      return "notRead";
    case Verdict::kNotInLists:
      return "notInLists";
  }
  return "notRead";
}

// Built like VerdictName. A name need not follow its enumerator: kPastLimit is written
// "imagesPastLimit", like the disk's own field.
const char* ReasonName(ReasonKind kind) {
  switch (kind) {
    case ReasonKind::kCutShort:
      return "cutShort";
    case ReasonKind::kIncomplete:
      return "incomplete";
    case ReasonKind::kMarked:
      return "marked";
    case ReasonKind::kReadFailed:
      return "readFailed";
    case ReasonKind::kBadInList:
      return "badInList";
    case ReasonKind::kTrailing:
      return "trailing";
    case ReasonKind::kPastLimit:
      return "imagesPastLimit";
  }
  return "readFailed";
}

// Tells whether the text can stand in a JSON string unchanged. It steps from character to
// character up to the NUL, so an empty text passes. The bytes C3 A9 are stepped over as one
// character, while a text that begins with 82 fails at once, since 82 can only continue a
// character.
bool IsUtf8(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != '\0') {
    uint32_t c = 0;
    const size_t length = Utf8CharacterLength(p, c);
    // A length of zero would leave `p` where it is, so this return also keeps the loop from
    // running forever.
    if (length == 0) return false;
    p += length;
  }
  return true;
}

// The same six keys are written for each kind, with null for an image, file or stop that does not
// apply. For an incomplete file whose last sector gave 128 of 256 bytes, "bytes" is 128 and "stop"
// holds "bytes" 128 and "of" 256.
void Reason(JsonWriter& json, const VerdictReason& reason) {
  json.BeginObject();
  json.Key("kind");
  json.String(ReasonName(reason.kind));
  json.Key("image");
  // A whole file's match with a bad entry names no image.
  if (reason.kind == ReasonKind::kReadFailed || reason.kind == ReasonKind::kTrailing ||
      reason.kind == ReasonKind::kPastLimit || reason.image < 0) {
    json.Null();
  } else {
    // Images count from 0 in the reports and from 1 in the listing: image 0 is written as 1, the
    // number WriteImage gives it as "index".
    json.Number(reason.image + 1);
  }
  json.Key("file");
  json.StringOrNull(reason.file[0] != '\0' ? reason.file : nullptr);
  json.Key("bytes");
  json.Number(reason.kind == ReasonKind::kIncomplete ? reason.held : reason.bytes);
  json.Key("sectors");
  json.Number(reason.count);
  json.Key("stop");
  if (reason.kind == ReasonKind::kIncomplete) {
    json.BeginObject();
    Place(json, reason.stop);
    json.Key("kind");
    json.String(reason.end == RunEnd::kShort ? "short" : "missing");
    json.Key("bytes");
    json.Number(reason.held);
    json.Key("of");
    json.Number(reason.step);
    json.EndObject();
  } else {
    json.Null();
  }
  json.EndObject();
}

// Writes all the reasons in the order the disk holds them, where the text listing names the first
// eight and counts the rest.
void Reasons(JsonWriter& json, const DiskReport& disk) {
  json.Key("reasons");
  json.BeginArray();
  for (const VerdictReason& reason : disk.reasons) Reason(json, reason);
  json.EndArray();
}

// The whole file as software lists and DAT files name it, and what follows its images.
void FileFacts(JsonWriter& json, const DiskReport& disk) {
  json.Key("size");
  // The size is known when the file was opened, or when it was refused unread and hashed all the
  // same.
  json.NumberOrNull(disk.opened || disk.fileCrcKnown, disk.fileSize);
  Crc32Field(json, disk.fileCrcKnown, disk.fileCrc32);
  Sha1(json, disk.fileSha1Known, disk.fileSha1);
  Md5(json, disk.fileMd5Known, disk.fileMd5);
  json.Key("inputTruncated");
  json.Bool(disk.inputTruncated);
  json.Key("imagesPastLimit");
  json.Bool(disk.imagesPastLimit);
  json.Key("trailing");
  // A negative offset stands for nothing after the images. Zero is a real offset, hence `>= 0`.
  if (disk.trailingOffset >= 0) {
    json.BeginObject();
    json.Key("offset");
    json.Number(disk.trailingOffset);
    json.Key("bytes");
    json.Number(disk.trailingBytes);
    json.Key("zeros");
    json.Bool(disk.trailingZeros);
    json.EndObject();
  } else {
    json.Null();
  }
}

// Every entry of the lists the disk matches: which list, software and rom, its status, which
// hash decided, and whether the whole file or one image matched.
void Matches(JsonWriter& json, const DiskReport& disk, const dat::Index* lists) {
  // Null says that no lists were given; an empty array says that they were and the disk matches
  // none of their entries.
  json.Key("matches");
  if (lists == nullptr) {
    json.Null();
    return;
  }
  json.BeginArray();
  for (const ListMatch& match : disk.matches) {
    // The entry's texts are looked up through `lists`, so the match has to come from this same
    // index.
    const dat::Entry& entry = *match.entry;
    json.BeginObject();
    json.Key("image");
    // A negative image stands for a match of the whole file. For -1 the sum is 0, but null is
    // written in its place.
    json.NumberOrNull(match.image >= 0, match.image + 1);
    json.Key("list");
    json.String(lists->Text(entry.list));
    json.Key("software");
    json.String(lists->Text(entry.software));
    json.Key("description");
    json.String(lists->Text(entry.description));
    json.Key("rom");
    json.String(lists->Text(entry.rom));
    json.Key("status");
    const char* status = dat::StatusName(entry.status);
    json.StringOrNull(status[0] != '\0' ? status : nullptr);
    json.Key("by");
    json.String(dat::MatchedByName(match.by));
    json.EndObject();
  }
  json.EndArray();
}

// Each list read: its name and file, the entries it gave, how many of them the run matched, and
// those it left out or that can never match.
void ListTotals(JsonWriter& json, const dat::Index& lists, const RunTotals& totals) {
  // One count per list in the order read, so `matched[i]` belongs to `lists.lists()[i]` below.
  const std::vector<uint32_t> matched = MatchedPerList(lists, totals);
  json.Key("lists");
  json.BeginArray();
  for (size_t i = 0; i < lists.lists().size(); ++i) {
    const dat::ListSummary& list = lists.lists()[i];
    json.BeginObject();
    json.Key("name");
    json.String(list.name.c_str());
    json.Key("file");
    json.String(list.file.c_str());
    json.Key("entries");
    json.Number(list.entries);
    json.Key("matched");
    json.Number(matched[i]);
    json.Key("skipped");
    json.Number(list.skipped);
    json.Key("neverMatch");
    json.Number(list.neverMatch);
    json.EndObject();
  }
  json.EndArray();
}

// The caller works out `hex` even for a hash the entry does not give; `given` keeps those digits
// out of the listing.
void HashOrNull(JsonWriter& json, const char* key, bool given, const std::string& hex) {
  json.Key(key);
  json.StringOrNull(given ? hex.c_str() : nullptr);
}

// An entry no disk matched: where it stands, and what it gives to match it by.
void MissingEntry(JsonWriter& json, const dat::Index& lists, const dat::Entry& entry) {
  json.BeginObject();
  json.Key("list");
  json.String(lists.Text(entry.list));
  json.Key("file");
  // The index is tested before it is used; one out of range gives an empty file name.
  json.String(entry.file < lists.lists().size() ? lists.lists()[entry.file].file.c_str() : "");
  json.Key("software");
  json.String(lists.Text(entry.software));
  json.Key("description");
  json.String(lists.Text(entry.description));
  json.Key("rom");
  json.String(lists.Text(entry.rom));
  json.Key("size");
  // A size past what a JSON reader holds exactly is none a disk can have.
  const bool sized = dat::Has(entry, dat::kHasSize) && entry.size <= uint64_t{INT64_MAX};
  // The cast is made in either case, but its result is shown only when `sized`, so a size of 2^63
  // or more gives null and not a negative number.
  json.NumberOrNull(sized, static_cast<int64_t>(entry.size));
  HashOrNull(json, "crc32", dat::Has(entry, dat::kHasCrc32), Crc32Hex(entry.crc32));
  HashOrNull(json, "sha1", dat::Has(entry, dat::kHasSha1), Sha1Hex(entry.sha1));
  HashOrNull(json, "md5", dat::Has(entry, dat::kHasMd5), Md5Hex(entry.md5));
  json.Key("status");
  const char* status = dat::StatusName(entry.status);
  json.StringOrNull(status[0] != '\0' ? status : nullptr);
  json.EndObject();
}

// The returned vector lives until the loop ends. When no entry is left over, the array is empty.
void Missing(JsonWriter& json, const dat::Index& lists, const RunTotals& totals) {
  json.Key("missing");
  json.BeginArray();
  for (const dat::Entry* entry : MissingEntries(lists, totals)) MissingEntry(json, lists, *entry);
  json.EndArray();
}

// Without lists, "notInLists" is null while the "lists" array is left out altogether, so a reader
// has to allow for both.
void Totals(JsonWriter& json, const RunTotals& totals, const dat::Index* lists) {
  json.Key("totals");
  json.BeginObject();
  json.Key("disks");
  json.Number(totals.disks);
  json.Key("goodDumps");
  json.Number(totals.goodDumps);
  json.Key("notGoodDumps");
  json.Number(totals.notGoodDumps);
  json.Key("noGameDisk");
  json.Number(totals.noGameDisk);
  json.Key("noDiskImage");
  json.Number(totals.noDiskImage);
  json.Key("notRead");
  json.Number(totals.notRead);
  json.Key("notInLists");
  json.NumberOrNull(totals.listsGiven, totals.notInLists);
  if (lists != nullptr) ListTotals(json, *lists, totals);
  json.EndObject();
}

}  // namespace

// Nothing is written yet: in the one-document form the "disks" array is still open, and a source
// would land among the disks. The path is copied into a string of its own, which is the one
// Sources reads.
void JsonListing::Source(const SourceReport& source) {
  sources.push_back(FinishedSource{source.path, source});
}

// Each archive and folder of the run: what it held besides its disks.
void JsonListing::Sources() {
  json.Key("sources");
  json.BeginArray();
  for (const FinishedSource& source : sources) {
    json.BeginObject();
    json.Key("path");
    json.String(source.path.c_str());
    json.Key("kind");
    json.String(source.report.folder ? "folder" : "archive");
    json.Key("format");
    if (source.report.folder) {
      json.Null();
    } else {
      // What is neither kZip nor kGzip is worded "lzh", so a further format needs a test of its
      // own here.
      json.String(source.report.format == ForeignFormat::kZip    ? "zip"
                  : source.report.format == ForeignFormat::kGzip ? "gzip"
                                                                 : "lzh");
    }
    json.Key("disks");
    json.Number(source.report.disks);
    json.Key("otherFiles");
    json.Number(source.report.others);
    json.Key("links");
    json.Number(source.report.links);
    json.EndObject();
  }
  json.EndArray();
}

// Standard error keeps the errors; the listing holds every fact of the disk.
void JsonListing::Image(const DiskReport& disk, const ImageReport& image) {
  // Image 0 opens the disk's object before the size test, so the disk is open even when that image
  // is itself left out. Image 0 therefore has to come first.
  if (image.index == 0) BeginDisk(disk);
  // Bytes with no header after the images are the disk's `trailing`, not an image.
  if (!IsSizeBelowHeader(image)) WriteImage(image);
}

// Image did not open a disk that had no images, so it is opened here. HadImages has to agree with
// Image on this, or the object would be opened twice or not at all.
void JsonListing::Finished(const DiskReport& disk) {
  TellErrors(disk);
  if (!HadImages(disk)) BeginDisk(disk);
  EndDisk(disk);
}

// JSON Lines opens nothing, since each disk is a document of its own. The single document leaves
// its object and the "disks" array open until End.
void JsonListing::Begin() {
  if (lines) return;
  json.BeginObject();
  json.Key("disks");
  json.BeginArray();
}

// Leaves two levels open, the disk's object and its "images" array. WriteImage adds to that array
// and EndDisk closes both, so nothing but images may be written in between.
void JsonListing::BeginDisk(const DiskReport& disk) {
  json.BeginObject();
  json.Key("path");
  json.String(disk.path);
  // A path that is no UTF-8 cannot be given back from the string: its bytes can.
  json.Key("pathBytes");
  if (IsUtf8(disk.path)) {
    json.Null();
  } else {
    json.HexString(reinterpret_cast<const unsigned char*>(disk.path), std::strlen(disk.path));
  }
  // A disk taken out of an archive: the archive as given, and the member's name in it.
  json.Key("archive");
  if (disk.archive != nullptr) {
    json.BeginObject();
    json.Key("path");
    json.String(disk.archive);
    json.Key("member");
    json.String(disk.member);
    // Two names shown alike (a NUL, bytes that are no character, a name shortened) are told
    // apart by their bytes.
    json.Key("memberBytes");
    if (disk.memberBytes != nullptr) {
      json.HexString(disk.memberBytes, static_cast<size_t>(disk.memberBytesLength));
    } else {
      json.Null();
    }
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("images");
  json.BeginArray();
}

void JsonListing::WriteImage(const ImageReport& image) {
  json.BeginObject();
  json.Key("index");
  json.Number(image.index + 1);
  char name[kMaxDecodedDiskName];
  // "name" is decoded for reading; "nameBytes" below keeps the stored bytes, so what decoding
  // changes can still be recovered.
  DiskNameUtf8(image.name, name, sizeof name);
  json.Key("name");
  json.String(name);
  json.Key("nameBytes");
  // Counts up to the first NUL, which the name must hold. The bytes 41 42 00 give a length of 2
  // and the string "4142".
  size_t length = 0;
  while (image.name[length] != '\0') ++length;
  json.HexString(reinterpret_cast<const unsigned char*>(image.name), length);
  json.Key("media");
  // Null in two cases: the image is not selected, or its type has no name. In the second,
  // "mediaByte" still gives the number.
  const char* media = image.selected ? MediaTypeName(image.mediaType) : nullptr;
  json.StringOrNull(media);
  json.Key("mediaByte");
  json.NumberOrNull(image.selected, image.mediaType);
  json.Key("size");
  json.Number(SizeField(image));
  json.Key("offset");
  json.Number(image.offset);
  json.Key("cutShort");
  json.Bool(IsCutShort(image));
  json.Key("missingBytes");
  json.Number(MissingBytes(image));
  json.Key("raw");
  json.Bool(image.raw);
  Crc32Field(json, image.crcKnown, image.crc32);
  Sha1(json, image.sha1Known, image.sha1);
  Md5(json, image.md5Known, image.md5);
  json.Key("gameDisk");
  json.Bool(image.gameDisk);
  json.Key("files");
  json.BeginArray();
  for (int32_t k = 0; k < image.fileCount; ++k) File(json, image.files[k]);
  json.EndArray();
  json.EndObject();
}

// The "images" array has to be closed before any other key of the disk is written; the facts that
// follow are known only once the whole disk is read.
void JsonListing::EndDisk(const DiskReport& disk) {
  json.EndArray();
  FileFacts(json, disk);
  json.Key("error");
  char error[1024];
  DiskErrorText(disk, error, sizeof error);
  if (error[0] == '\0') {
    json.Null();
  } else {
    json.String(error);
  }
  json.Key("errorKind");
  json.StringOrNull(DiskFailureKind(disk));
  json.Key("verdict");
  json.String(VerdictName(disk.verdict));
  json.Key("sectorVerdict");
  // What the sectors say by themselves: a disk whose verdict is "notInLists" can still be a
  // "goodDump" here.
  json.String(VerdictName(disk.sectorVerdict));
  Reasons(json, disk);
  Matches(json, disk, lists);
  json.Key("goodDump");
  json.Bool(disk.verdict == Verdict::kGoodDump);
  json.EndObject();
  // One object per line: what a split run (xargs, find -exec {} +) can still read.
  if (lines) json.Flush();
}

// JSON Lines opens a last object for the totals; the single document closes "disks" and goes on in
// the object Begin opened. Either way one object is open afterwards, so the rest serves both
// forms.
void JsonListing::End(const RunTotals& totals) {
  if (lines) {
    json.BeginObject();
  } else {
    json.EndArray();
  }
  Totals(json, totals, lists);
  Sources();
  // Takes both ShowMissing and lists; otherwise the key is absent, not null.
  if (missing && lists != nullptr) Missing(json, *lists, totals);
  json.Key("goodDump");
  json.Bool(ListingPasses(totals));
  json.EndObject();
  // Comes after the outer object is closed, so that Flush finds the document complete and ends its
  // line.
  json.Flush();
}

}  // namespace d88music
