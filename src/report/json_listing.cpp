// The JSON listing, field by field.
#include "report/json_listing.h"

#include <cstdio>

#include "report/diagnostics.h"
#include "report/sector_words.h"
#include "text/disk_name.h"

namespace d88music {

namespace {

void Crc(JsonWriter& json, uint32_t crc) {
  char text[9];
  (void)std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  json.String(text);
}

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

void Stop(JsonWriter& json, const FileReport& file) {
  json.Key("stop");
  if (IsComplete(file) || file.run.end == RunEnd::kComplete) {
    json.Null();
    return;
  }
  json.BeginObject();
  Place(json, file.run.stop);
  json.Key("kind");
  json.String(file.run.end == RunEnd::kShort ? "short" : "missing");
  json.Key("bytes");
  json.Number(file.run.stopHeld);
  json.Key("of");
  json.Number(file.run.stopStep);
  json.EndObject();
}

void Marks(JsonWriter& json, const SectorRun& run) {
  json.Key("marks");
  json.BeginArray();
  for (int32_t k = 0; k < KeptMarks(run); ++k) {
    const SectorMark& mark = run.marks[k];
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
  json.Key("crc32");
  if (file.run.delivered > 0) {
    Crc(json, file.crc32);
  } else {
    json.Null();
  }
  Stop(json, file);
  Marks(json, file.run);
  json.EndObject();
}

}  // namespace

RunObserver JsonListing::Observer() {
  RunObserver observer;
  observer.context = this;
  observer.image = OnImage;
  observer.finished = OnFinished;
  return observer;
}

// The notices go to standard error as the disk is read; the document holds the rest.
void JsonListing::OnImage(void* context, const DiskReport& disk, const ImageReport& image) {
  JsonListing& listing = *static_cast<JsonListing*>(context);
  if (image.index == 0) {
    listing.BeginDisk(disk);
    TellDiskOpening(disk);
  }
  TellImageNotices(disk, image);
  listing.Image(image);
}

void JsonListing::OnFinished(void* context, const DiskReport& disk) {
  JsonListing& listing = *static_cast<JsonListing*>(context);
  if (!HadImages(disk)) {
    listing.BeginDisk(disk);
    TellDiskOpening(disk);
  }
  TellReadFailure(disk);
  listing.EndDisk(disk);
  TellNoGameDisk(disk);
}

void JsonListing::Begin() {
  json.BeginObject();
  json.Key("disks");
  json.BeginArray();
}

void JsonListing::BeginDisk(const DiskReport& disk) {
  json.BeginObject();
  json.Key("path");
  json.String(disk.path);
  json.Key("images");
  json.BeginArray();
}

void JsonListing::Image(const ImageReport& image) {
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
  const char* media = image.selected ? MediaTypeName(image.mediaType) : nullptr;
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
    Crc(json, image.crc32);
  } else {
    json.Null();
  }
  json.Key("gameDisk");
  json.Bool(image.gameDisk);
  json.Key("files");
  json.BeginArray();
  for (int32_t k = 0; k < image.fileCount; ++k) File(json, image.files[k]);
  json.EndArray();
  json.EndObject();
}

void JsonListing::EndDisk(const DiskReport& disk) {
  json.EndArray();
  json.Key("error");
  if (disk.failure == DiskFailure::kNone) {
    json.Null();
  } else {
    char error[1024];
    DiskErrorText(disk, error, sizeof error);
    json.String(error);
  }
  json.Key("errorKind");
  const char* kind = DiskFailureKind(disk.failure);
  if (kind != nullptr) {
    json.String(kind);
  } else {
    json.Null();
  }
  json.Key("goodDump");
  json.Bool(IsGoodDump(disk));
  json.EndObject();
}

void JsonListing::End(const RunTotals& totals) {
  json.EndArray();
  json.Key("goodDump");
  json.Bool(totals.goodDumps == totals.disks);
  json.EndObject();
  json.Flush();
}

}  // namespace d88music
