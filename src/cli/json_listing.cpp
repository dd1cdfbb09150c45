// The JSON listing, field by field.
#include "cli/json_listing.h"

#include <cstdio>

#include "cli/disk_name.h"
#include "cli/json.h"
#include "cli/messages.h"

namespace d88music {

namespace {

// Writes a run's listing as one JSON object through a single writer, whose open objects and arrays
// carry over from call to call. The calls go JsonBeginRun, then JsonBeginDisk, JsonImage per image
// and JsonEndDisk for each disk, then JsonEndRun. Both begin functions return with an array open
// that the matching end function closes, so a skipped or swapped call unbalances the nesting.
// JsonImage closes every level it opens.
JsonWriter json;

// Eight lowercase digits with leading zeros, as a string: 0x1a2b gives "00001a2b". The ninth byte
// holds the null.
void Crc(uint32_t crc) {
  char text[9];
  (void)std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  json.String(text);
}

// Adds members to the object the caller has open, so Stop and Marks can put their own after the
// address.
void Place(const SectorAddress& at) {
  json.Key("track");
  json.Number(at.track);
  json.Key("c");
  json.Number(at.c);
  json.Key("h");
  json.Number(at.h);
  json.Key("r");
  json.Number(at.r);
}

void Stop(const FileReport& file) {
  json.Key("stop");
  // Either test is enough for null; past it, any end other than kShort is told as "missing".
  if (IsComplete(file) || file.run.end == RunEnd::kComplete) {
    json.Null();
    return;
  }
  json.BeginObject();
  Place(file.run.stop);
  json.Key("kind");
  json.String(file.run.end == RunEnd::kShort ? "short" : "missing");
  json.Key("bytes");
  json.Number(file.run.stopHeld);
  json.Key("of");
  json.Number(file.run.stopStep);
  json.EndObject();
}

void Marks(const SectorRun& run) {
  json.Key("marks");
  json.BeginArray();
  for (int32_t k = 0; k < KeptMarks(run); ++k) {
    const SectorMark& mark = run.marks[k];
    char status[16];
    json.BeginObject();
    Place(mark.at);
    json.Key("status");
    json.Number(mark.status);
    json.Key("deleted");
    json.Bool(mark.deleted != 0);
    json.Key("what");
    // MarkName may answer with a pointer into `status`, so the buffer must outlive this call.
    json.String(MarkName(mark, status, sizeof status));
    json.EndObject();
  }
  json.EndArray();
}

void File(const FileReport& file) {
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
  json.Key("crc32");
  // With no bytes delivered there is nothing to sum, and null says so where a number would look
  // real.
  if (file.run.delivered > 0) {
    Crc(file.crc32);
  } else {
    json.Null();
  }
  Stop(file);
  Marks(file.run);
  json.EndObject();
}

}  // namespace

void JsonBeginRun() {
  json.BeginObject();
  json.Key("disks");
  json.BeginArray();
}

void JsonBeginDisk(const DiskReport& disk) {
  json.BeginObject();
  json.Key("path");
  json.String(disk.path);
  json.Key("images");
  json.BeginArray();
}

void JsonImage(const ImageReport& image) {
  json.BeginObject();
  json.Key("index");
  json.Number(image.index + 1);
  char name[kMaxDecodedDiskName];
  DiskNameUtf8(image.name, name, sizeof name);
  json.Key("name");
  json.String(name);
  json.Key("nameBytes");
  size_t length = 0;
  while (image.name[length] != '\0') ++length;
  json.HexString(reinterpret_cast<const unsigned char*>(image.name), length);
  json.Key("media");
  // An unselected image and an unknown media byte both give null here; "mediaByte" tells them
  // apart. Byte 0x50 gives null, then 80.
  const char* media = image.selected ? MediaWord(image.mediaType) : nullptr;
  if (media != nullptr) {
    json.String(media);
  } else {
    json.Null();
  }
  json.Key("mediaByte");
  if (image.selected) {
    json.Number(image.mediaType);
  } else {
    json.Null();
  }
  json.Key("size");
  json.Number(image.size);
  json.Key("offset");
  json.Number(image.offset);
  json.Key("cutShort");
  json.Bool(IsCutShort(image));
  json.Key("raw");
  json.Bool(image.raw);
  json.Key("crc32");
  if (image.crcKnown) {
    Crc(image.crc32);
  } else {
    json.Null();
  }
  json.Key("gameDisk");
  json.Bool(image.gameDisk);
  json.Key("files");
  json.BeginArray();
  for (int32_t k = 0; k < image.fileCount; ++k) File(image.files[k]);
  json.EndArray();
  json.EndObject();
}

void JsonEndDisk(const DiskReport& disk) {
  json.EndArray();
  json.Key("error");
  if (disk.failure == DiskFailure::kNone) {
    json.Null();
  } else {
    char error[1024];
    DiskErrorText(disk, error, sizeof error);
    json.String(error);
  }
  json.Key("goodDump");
  json.Bool(IsGoodDump(disk));
  json.EndObject();
}

void JsonEndRun(bool goodDump) {
  json.EndArray();
  json.Key("goodDump");
  json.Bool(goodDump);
  json.EndObject();
  // Comes last, once the outermost object is closed.
  json.Flush();
}

}  // namespace d88music
