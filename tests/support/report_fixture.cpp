// Disks and images as the run reports them, for the report's unit tests.
#include "report_fixture.h"

#include <cstdio>

namespace d88test {

namespace {

// The game disk's files as a 2D image holds them: name, size, first track and R.
struct FileRow {
  const char* name;
  int32_t size;
  int32_t track;
  int32_t r;
};

// GameImage copies these rows in order, so a row's place here is the file's index in the image's
// `files`.
constexpr FileRow kFiles[] = {
    {"DRIVER", 10240, 55, 9}, {"MUS00", 6656, 48, 1},  {"MUS01", 6656, 49, 10},
    {"MUS02", 6656, 51, 3},   {"MUS03", 3072, 52, 12}, {"MUS04", 3072, 53, 8},
    {"MUS05", 3072, 54, 4},   {"MUS06", 3072, 56, 13}, {"MUS07", 3072, 57, 9},
    {"MUS08", 3072, 58, 5},   {"MUS09", 6656, 46, 1},  {"MUS10", 6656, 47, 1},
    {"MUS11", 6656, 50, 1},
};

}  // namespace

d88music::DiskReport ReadDisk(const char* path, int64_t fileSize) {
  d88music::DiskReport disk;
  disk.path = path;
  disk.opened = true;
  disk.fileSize = fileSize;
  disk.images = 1;
  disk.imagesHeld = 1;
  disk.outcome = d88music::DiskOutcome::kListed;
  return disk;
}

// Both verdicts are set to kNotRead, while `opened` and the image counts keep their defaults. A
// reason longer than the report's text field is cut to fit, with its terminating zero kept.
d88music::DiskReport FailedDisk(const char* path, d88music::FailureKind kind, d88music::Doing doing,
                                const char* error) {
  d88music::DiskReport disk;
  disk.path = path;
  disk.failure.kind = kind;
  disk.failure.doing = doing;
  (void)std::snprintf(disk.failure.error.text, sizeof disk.failure.error.text, "%s", error);
  disk.outcome = d88music::DiskOutcome::kFailed;
  disk.verdict = d88music::Verdict::kNotRead;
  disk.sectorVerdict = d88music::Verdict::kNotRead;
  return disk;
}

d88music::ImageReport OtherImage(int32_t index) {
  d88music::ImageReport image;
  image.index = index;
  image.selected = true;
  (void)std::snprintf(image.name, sizeof image.name, "%s", "DATA");
  image.mediaType = 0x00;
  image.size = 348848;
  // Images lie back to back, each 348848 bytes long: index 0 starts at 0, index 1 at 348848, index
  // 2 at 697696.
  image.offset = index * 348848;
  // As many bytes are present as the size claims, so the image does not count as cut short.
  image.present = 348848;
  return image;
}

d88music::ImageReport GameImage(d88music::FileOutcome outcome) {
  // Starts from the plain image at index 0, then replaces its name and marks it as the game disk.
  d88music::ImageReport image = OtherImage(0);
  (void)std::snprintf(image.name, sizeof image.name, "%s", "SAMPLE GAME");
  image.gameDisk = true;
  // The count doubles as the write position in the loop, so it has to start at zero; it ends at
  // 13, one for each row.
  image.fileCount = 0;
  for (const FileRow& row : kFiles) {
    d88music::FileReport& file = image.files[image.fileCount++];
    (void)std::snprintf(file.name, sizeof file.name, "%s", row.name);
    file.size = row.size;
    file.start.track = row.track;
    // Tracks alternate between the two sides: track 55 gives C 27 and H 1.
    file.start.c = row.track >> 1;
    file.start.h = row.track & 1;
    file.start.r = row.r;
    // The bytes taken from the disk and those delivered both equal the size, which makes the file
    // complete.
    file.fromDisk = row.size;
    file.run.delivered = row.size;
    // A fixed value shared by every file, since there are no bytes behind the report to compute
    // one from.
    file.crc32 = 0x12345678;
    file.outcome = outcome;
  }
  return image;
}

}  // namespace d88test
