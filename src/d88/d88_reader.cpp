// D88Reader: the image scan, the selection of one image, and sector access by ID.
#include "d88/d88_reader.h"

#include <cstring>

namespace d88music {

namespace {

// The running offset of the scan may not pass this: offsets are kept as signed 32-bit values.
constexpr int64_t kLargestOffset = 0x7FFFFFFF;

// 128 << n stays a positive 32-bit value up to n = 23.
constexpr int32_t kLargestSizeCode = 23;

// The full walks the index keeps room for at each selection.
constexpr int32_t kWalksPerImage = 20;
static_assert(kWalksPerImage * kMaxWalkHeaders <= SectorIndex::kCapacity,
              "the index holds the walks of an image");

bool SameId(const unsigned char* id, const SectorAddress& at) {
  return id[0] == at.c && id[1] == at.h && id[2] == at.r && id[3] == at.n;
}

}  // namespace

bool D88Reader::Open(const char* path) {
  Close();
  if (path == nullptr) return true;
  return Opened(file.Open(path, kReachableBytes));
}

bool D88Reader::OpenStandardInput() {
  Close();
  return Opened(file.Open(nullptr, kReachableBytes));
}

bool D88Reader::OpenStream(std::FILE* stream) {
  Close();
  return Opened(file.OpenStream(stream, kReachableBytes));
}

bool D88Reader::OpenCopy(std::FILE* copy, const platform::FileIdentity& from) {
  Close();
  return Opened(file.OpenCopy(copy, from));
}

std::FILE* D88Reader::TakeStream(bool& owned) {
  std::FILE* taken = file.TakeStream(owned);
  Close();
  return taken;
}

bool D88Reader::OpenMemory(const unsigned char* bytes, int64_t length) {
  Close();
  return Opened(file.OpenMemory(bytes, length));
}

bool D88Reader::Opened(bool opened) {
  if (!opened) return false;
  TakeFileKind();
  if (kind == FileKind::kD88) ScanImages();
  if (kind == FileKind::kRaw2D) {
    imageCount = 1;
    imageOffsets[0] = 0;
    imageSizes[0] = kRaw2DSize;
  }
  // A file that fails mid-scan is no file of fewer images: the failure is the answer.
  if (file.HasReadFailed()) {
    imageCount = 0;
    file.Close();
    return false;
  }
  return true;
}

void D88Reader::TakeFileKind() {
  unsigned char head[kKindProbeBytes];
  const int32_t got = file.ReadAt(0, head, kKindProbeBytes);
  // Only a file of a raw image's size is told by its chain of headers.
  const bool chained = file.GetSize() == kRaw2DSize && HeadersChainToTheEnd();
  kind = KindOfFile(head, got, file.GetSize(), chained, foreign);
}

// Each header's size field leads to the next, as far as the file goes; a header no writer
// chains ends the walk. Every step passes a whole header, so the walk ends.
bool D88Reader::HeadersChainToTheEnd() {
  unsigned char header[kImageHeaderSize];
  int64_t offset = 0;
  while (offset < file.GetSize()) {
    if (!ReadImageHeader(offset, header)) return false;
    const int32_t size = ChainedImageSize(header);
    if (size < 0) return false;
    offset += size;
  }
  return offset == file.GetSize();
}

void D88Reader::Close() {
  file.Close();
  sectorIndex.Clear();
  imagesPastLimit = false;
  imageCount = 0;
  currentImage = -1;
  imageOffset = -1;
  mediaType = -1;
  kind = FileKind::kD88;
  foreign = ForeignFormat::kNone;
}

// Images follow one another by their size fields. An image counts once its header is read
// whole; the scan ends at the first offset where no full header can be read. A size field
// below the header's own size (zero padding after the last image, or a negative size pointing
// back) cannot lead to a further image: that image is counted once and ends the scan, so no
// bytes are ever counted twice.
void D88Reader::ScanImages() {
  int64_t offset = 0;
  imageCount = 0;
  imagesPastLimit = false;
  unsigned char header[kImageHeaderSize];
  while (imageCount < kMaxImages) {
    imageOffsets[imageCount] = static_cast<int32_t>(offset);
    if (!ReadImageHeader(offset, header)) return;
    const int32_t size = ReadLe32(header + kImageSizeOffset);
    imageSizes[imageCount] = size;
    ++imageCount;
    if (size < kImageHeaderSize) return;
    offset += size;
    // Past the 32-bit range no further header can be read.
    if (offset > kLargestOffset) return;
  }
  // Only noted, never read: the images taken stay the first 64.
  imagesPastLimit = ReadImageHeader(offset, header);
}

void D88Reader::HoldImage(int32_t index) {
  if (index < 0 || index >= imageCount) return;
  const int64_t sizeField = static_cast<int64_t>(static_cast<uint32_t>(imageSizes[index]));
  if (sizeField >= kImageHeaderSize) file.Hold(imageOffsets[index], sizeField);
}

bool D88Reader::ReadImageHeader(int64_t offset, unsigned char* header) {
  return file.ReadAt(offset, header, kImageHeaderSize) == kImageHeaderSize;
}

const SectorIndex::Record& D88Reader::LoadHeader(int64_t position, int32_t& node) {
  // A header the file holds in memory costs less to read again than to look up: the index is
  // for those a read of the file would bring.
  const unsigned char* held = file.HeldAt(position, kSectorHeaderSize);
  node = held != nullptr ? SectorIndex::kNone : sectorIndex.Find(position);
  if (node != SectorIndex::kNone) return sectorIndex.At(node);
  // Zeros where the file ends inside the header: such a record ends every walk that meets it.
  unsigned char read[kSectorHeaderSize] = {};
  const unsigned char* header = held != nullptr ? held : read;
  SectorIndex::Record& record = looseHeader;
  record.position = position;
  record.next = SectorIndex::kNone;
  record.whole =
      held != nullptr || file.ReadAt(position, read, kSectorHeaderSize) == kSectorHeaderSize;
  std::memcpy(record.id, header + kSectorIdOffset, kSectorIdSize);
  record.count = record.whole ? static_cast<uint16_t>(ReadLe16(header + kSectorCountOffset)) : 0;
  record.size = record.whole ? static_cast<uint16_t>(ReadLe16(header + kSectorDataSizeOffset)) : 0;
  record.deleted = header[kSectorDeletedOffset];
  record.status = header[kSectorStatusOffset];
  if (held != nullptr) return looseHeader;
  node = sectorIndex.Add(record);
  return node != SectorIndex::kNone ? sectorIndex.At(node) : looseHeader;
}

const SectorIndex::Record& D88Reader::NextHeader(const SectorIndex::Record& current,
                                                 int32_t& node) {
  if (node != SectorIndex::kNone && sectorIndex.At(node).next != SectorIndex::kNone) {
    node = sectorIndex.At(node).next;
    return sectorIndex.At(node);
  }
  const int32_t from = node;
  // The next header begins right after this one's data.
  const int64_t position = current.position + kSectorHeaderSize + current.size;
  const SectorIndex::Record& next = LoadHeader(position, node);
  if (from != SectorIndex::kNone && node != SectorIndex::kNone) sectorIndex.At(from).next = node;
  return next;
}

void D88Reader::ClearSelection() {
  imageOffset = -1;
  currentImage = -1;
  mediaType = -1;
  imageSize = 0;
  std::memset(diskName, 0, sizeof diskName);
}

bool D88Reader::SelectImage(int32_t index) {
  if (!file.IsOpen()) return false;
  ClearSelection();
  // Headers stay known from one image to the next, where walks meet. The index starts over
  // when it has no longer room for twenty full walks, so the walks over one image (the game
  // disk's files touch eighteen tracks) always find room and no walk reads the file twice.
  if (sectorIndex.Room() < kWalksPerImage * kMaxWalkHeaders) sectorIndex.Clear();
  if (index < 0 || index >= imageCount) return false;
  if (kind == FileKind::kRaw2D) {
    // No header: the image is the whole file, a 2D disk with no name.
    mediaType = kMediaType2D;
    imageSize = kRaw2DSize;
    imageOffset = 0;
    currentImage = index;
    return true;
  }

  unsigned char header[kImageHeaderSize];
  if (!ReadImageHeader(imageOffsets[index], header)) return false;

  for (int t = 0; t < kTrackCount; ++t) {
    trackOffsets[t] =
        ReadLe32(header + kTrackTableOffset + static_cast<ptrdiff_t>(t) * kTrackEntrySize);
  }
  mediaType = header[kMediaTypeOffset];
  imageSize = ReadLe32(header + kImageSizeOffset);
  // A name of all 16 bytes has no NUL in the header; diskName[16] stays the terminator.
  for (int i = 0; i < kDiskNameSize && header[kDiskNameOffset + i] != 0; ++i) {
    diskName[i] = static_cast<char>(header[kDiskNameOffset + i]);
  }
  imageOffset = imageOffsets[index];
  currentImage = index;
  return true;
}

// Gives the file offset of the first sector header of `track`. Offsets of 0, below 0 or beyond
// the image size mark an absent track; after a cleared selection imageSize is 0, so every
// track is absent.
bool D88Reader::FindTrack(int32_t track, int64_t& start) const {
  if (!file.IsOpen()) return false;
  if (track < 0 || track >= kTrackCount) return false;
  const int32_t offset = trackOffsets[track];
  if (offset <= 0 || offset > imageSize) return false;
  start = static_cast<int64_t>(imageOffset) + offset;
  return true;
}

// Disks record sectors interleaved, so the track is walked header by header and the sector is
// found by its ID, not by its position.
const SectorIndex::Record* D88Reader::FindSector(const SectorAddress& at) {
  if (kind == FileKind::kRaw2D) return FindRawSector(at);
  int64_t start = 0;
  if (!FindTrack(at.track, start)) return nullptr;
  int32_t node = SectorIndex::kNone;
  const SectorIndex::Record* header = &LoadHeader(start, node);
  for (int32_t i = 0; i < kMaxWalkHeaders; ++i) {
    if (!header->whole) return nullptr;
    // The count is taken from the header just read; damaged tracks may disagree with themselves,
    // so a count that shrinks below the walk never ends it: the cap does.
    if (header->count == 0) return nullptr;
    if (SameId(header->id, at)) return header;
    if (i == header->count - 1) return nullptr;
    header = &NextHeader(*header, node);
  }
  return nullptr;
}

// The sector's ID is its place: track t holds C t / 2, H t % 2, R1..R16, N 1. The record made
// for it has no header in the file; its data starts where such a header would end.
const SectorIndex::Record* D88Reader::FindRawSector(const SectorAddress& at) {
  if (currentImage != 0 || at.track < 0 || at.track >= kRaw2DTracks) return nullptr;
  if (at.c != at.track / 2 || at.h != at.track % 2 || at.r < 1 || at.r > kRaw2DSectors ||
      at.n != kRaw2DSizeCode) {
    return nullptr;
  }
  const int64_t data = (int64_t{at.track} * kRaw2DSectors + (at.r - 1)) * kRaw2DSectorSize;
  SectorIndex::Record& record = looseHeader;
  record = SectorIndex::Record{};
  record.position = data - kSectorHeaderSize;
  record.id[0] = static_cast<unsigned char>(at.c);
  record.id[1] = static_cast<unsigned char>(at.h);
  record.id[2] = static_cast<unsigned char>(at.r);
  record.id[3] = static_cast<unsigned char>(at.n);
  record.count = kRaw2DSectors;
  record.size = kRaw2DSectorSize;
  record.whole = true;
  return &record;
}

int32_t D88Reader::ReadSector(const SectorAddress& at, unsigned char* buffer, int32_t maxBytes) {
  if (maxBytes <= 0) return 0;
  const SectorIndex::Record* header = FindSector(at);
  return header == nullptr ? 0 : ReadData(*header, buffer, maxBytes);
}

// The file may end inside the sector's data: only what arrived is reported.
int32_t D88Reader::ReadData(const SectorIndex::Record& header, unsigned char* buffer,
                            int32_t maxBytes) {
  return file.ReadAt(header.position + kSectorHeaderSize, buffer,
                     header.size < maxBytes ? header.size : maxBytes);
}

int32_t D88Reader::ReadRun(const SectorAddress& start, const SectorRange& range,
                           unsigned char* buffer, int32_t length, SectorRun& run) {
  run = SectorRun{};
  run.stop = start;
  if (start.n < 0 || start.n > kLargestSizeCode) {
    run.end = length > 0 ? RunEnd::kMissing : RunEnd::kComplete;
    return 0;
  }
  int32_t chunk = 128 << start.n;
  SectorAddress at = start;
  while (run.delivered < length) {
    if (length - run.delivered < chunk) chunk = length - run.delivered;
    const SectorIndex::Record* header = FindSector(at);
    const int32_t got = header == nullptr ? 0 : ReadData(*header, buffer + run.delivered, chunk);
    if (got > 0 && (header->status != kStatusNormal || header->deleted != 0)) {
      if (run.marked < kMaxRunMarks) {
        run.marks[run.marked] = SectorMark{at, header->status, header->deleted};
      }
      ++run.marked;
    }
    if (got < chunk) {
      // A sector whose data is shorter than its step ends the run; its bytes stay in the buffer.
      run.end = header == nullptr ? RunEnd::kMissing : RunEnd::kShort;
      run.stop = at;
      run.stopHeld = got;
      run.stopStep = chunk;
      return run.delivered;
    }
    run.delivered += chunk;
    StepRun(at, range);
  }
  return run.delivered;
}

// R is compared for equality only: a run that starts above range.last never changes track.
void D88Reader::StepRun(SectorAddress& at, const SectorRange& range) {
  if (at.r != range.last) {
    ++at.r;
    return;
  }
  ++at.track;
  if (at.h == 0) {
    at.h = 1;
  } else {
    at.h = 0;
    ++at.c;
  }
  at.r = range.first;
}

}  // namespace d88music
