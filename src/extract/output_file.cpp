// The output folder, the folders of each disk's own and the memory sink behind the one
// interface the cut writes through.
#include "extract/output_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace d88music {

namespace {

constexpr char kStandardInputFolder[] = "stdin";

// Where the disk's file name starts: after the last separator of its path.
const char* FileNameOf(const char* disk) {
  const char* name = disk;
  for (const char* p = disk; *p != '\0'; ++p) {
    if (platform::IsPathSeparator(*p)) name = p + 1;
  }
  return name;
}

bool Fits(int length, size_t size) { return length >= 0 && static_cast<size_t>(length) < size; }

}  // namespace

bool DiskFolderName(const char* disk, int32_t suffix, char* out, size_t outSize) {
  char number[16] = "";
  if (suffix > 1) (void)std::snprintf(number, sizeof number, "-%d", static_cast<int>(suffix));
  if (IsStandardInputPath(disk)) {
    return Fits(std::snprintf(out, outSize, "%s%s", kStandardInputFolder, number), outSize);
  }
  const char* name = FileNameOf(disk);
  if (*name == '\0') return false;
  // The extension starts at the name's last dot; a dot that starts the name starts none.
  const char* dot = std::strrchr(name, '.');
  const bool extension = dot != nullptr && dot != name;
  const size_t kept = extension ? static_cast<size_t>(dot - name) : std::strlen(name);
  return Fits(std::snprintf(out, outSize, "%.*s%s%s", static_cast<int>(kept), name,
                            extension ? "" : "-music", number),
              outSize);
}

bool DiskParentFolder(const char* disk, char* out, size_t outSize) {
  const size_t kept = static_cast<size_t>(FileNameOf(disk) - disk);
  return Fits(std::snprintf(out, outSize, "%.*s", static_cast<int>(kept), disk), outSize);
}

void FolderSink::StartInFolder(OutputSink& sink, const char* disk,
                               const platform::FileIdentity& diskImage) {
  FolderSink& folder = static_cast<FolderSink&>(sink);
  folder.disk = disk;
  folder.diskImage = diskImage;
  folder.folderPath[0] = '\0';
  folder.folderError = platform::SystemError{};
  folder.tooManyFolders = false;
  folder.refused = false;
  const bool own = folder.plan != FolderPlan::kOutputFolder;
  folder.state = own ? FolderState::kPending : FolderState::kNone;
  if (own) platform::LeaveSubfolder();
}

WriteOutcome FolderSink::WriteToFolder(OutputSink& sink, const char* name,
                                       const unsigned char* data, int32_t length,
                                       WriteFailure& failure) {
  FolderSink& folder = static_cast<FolderSink&>(sink);
  if (folder.state == FolderState::kPending && !folder.MakeFolder()) {
    folder.state = FolderState::kFailed;
  }
  if (folder.state == FolderState::kFailed) return WriteOutcome::kNoFolder;
  if (folder.refused) return WriteOutcome::kRefused;
  if (platform::SameFile(folder.diskImage, platform::IdentifyOutput(name))) {
    return WriteOutcome::kIsDiskImage;
  }
  if (platform::WriteOutputFile(name, data, static_cast<size_t>(length), failure)) {
    return WriteOutcome::kWritten;
  }
  // Thirteen failures for one reason would say nothing more, and could each leave a file.
  folder.refused = failure.wholeFolder;
  return WriteOutcome::kFailed;
}

const char* FolderSink::GetWritingFolder() const {
  if (state == FolderState::kEntered) return folderPath;
  return directory != nullptr ? directory : ".";
}

// The disk's first file is about to be written: its folder is made now, so a disk that gives no
// file leaves none behind.
bool FolderSink::MakeFolder() {
  state = FolderState::kEntered;
  // A drop: the folder goes beside the disk image, which may lie anywhere.
  static char parent[sizeof folderPath];
  const char* base = directory;
  if (plan == FolderPlan::kBesideDisk) {
    if (!IsStandardInputPath(disk)) {
      if (!DiskParentFolder(disk, parent, sizeof parent)) {
        (void)std::snprintf(folderPath, sizeof folderPath, "%s", disk);
        platform::DescribeErrno(ENAMETOOLONG, folderError);
        return false;
      }
      base = parent[0] != '\0' ? parent : nullptr;
    }
    (void)std::snprintf(folderPath, sizeof folderPath, "%s", base != nullptr ? base : ".");
    switch (platform::OpenOutputFolder(base, folderError)) {
      case platform::FolderOpened::kOpened:
        break;
      case platform::FolderOpened::kTooLong:
        platform::DescribeErrno(ENAMETOOLONG, folderError);
        return false;
      case platform::FolderOpened::kFailed:
        return false;
    }
  }
  return EnterFreeFolder(base);
}

// Enters the disk's folder under the first name no earlier disk of the run took.
bool FolderSink::EnterFreeFolder(const char* base) {
  char name[kMaxFolderName + 1];
  for (int32_t suffix = 1; suffix <= takenCount + 1; ++suffix) {
    const bool named = DiskFolderName(disk, suffix, name, sizeof name);
    const char separator[2] = {platform::PathSeparator(), '\0'};
    const bool joined = base == nullptr || base[0] == '\0' ||
                        platform::IsPathSeparator(base[std::strlen(base) - 1]);
    (void)std::snprintf(folderPath, sizeof folderPath, "%s%s%s", base != nullptr ? base : "",
                        joined ? "" : separator, named ? name : "");
    if (!named) {
      platform::DescribeErrno(ENAMETOOLONG, folderError);
      return false;
    }
    platform::FileIdentity identity;
    if (!platform::EnterSubfolder(name, identity, folderError)) return false;
    if (!Taken(identity)) {
      if (takenCount == kMaxFolders) {
        platform::LeaveSubfolder();
        tooManyFolders = true;
        return false;
      }
      taken[takenCount++] = TakenFolder{identity.volume, identity.index};
      return true;
    }
  }
  // Each name led to a folder an earlier disk took: only a file system that folds the numbered
  // names together does that.
  platform::LeaveSubfolder();
  tooManyFolders = true;
  return false;
}

bool FolderSink::Taken(const platform::FileIdentity& folder) const {
  for (int32_t i = 0; i < takenCount; ++i) {
    if (folder.known && taken[i].volume == folder.volume && taken[i].index == folder.index) {
      return true;
    }
  }
  return false;
}

void MemorySink::StartInMemory(OutputSink& /*sink*/, const char* /*disk*/,
                               const platform::FileIdentity& /*diskImage*/) {}

WriteOutcome MemorySink::WriteToMemory(OutputSink& sink, const char* name,
                                       const unsigned char* data, int32_t length,
                                       WriteFailure& /*failure*/) {
  MemorySink& memory = static_cast<MemorySink&>(sink);
  ++memory.files;
  memory.bytes += length;
  (void)std::snprintf(memory.lastName, sizeof memory.lastName, "%s", name);
  memory.lastCrc32 =
      static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(length)));
  return WriteOutcome::kWritten;
}

}  // namespace d88music
