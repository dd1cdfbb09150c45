// The output folder, the folders of each disk's own and the memory sink behind the one
// interface the cut writes through.
#include "extract/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88/file_io.h"
#include "platform/crc32.h"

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

// True for a name that stands for a folder already there whatever the disk: "", "." and "..".
bool IsDotsOnly(const char* name, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (name[i] != '.') return false;
  }
  return length <= 2;
}

// The first `length` bytes of `name` less the characters at their end that the file system's
// limit on one name leaves no room for, beside `tail` more bytes; cut between whole UTF-8
// characters.
size_t FittedLength(const char* name, size_t length, size_t tail) {
  char joined[kMaxFolderName + 32];
  while (length > 0) {
    if (length + tail < sizeof joined) {
      std::memcpy(joined, name, length);
      std::memset(joined + length, 'x', tail);
      if (platform::FitsNameLimit(joined, length + tail)) return length;
    }
    --length;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  return 0;
}

}  // namespace

bool DiskFolderName(const char* disk, int32_t suffix, char* out, size_t outSize) {
  char number[16] = "";
  if (suffix > 1) (void)std::snprintf(number, sizeof number, "-%d", static_cast<int>(suffix));
  if (IsStandardInput(disk)) {
    return Fits(std::snprintf(out, outSize, "%s%s", kStandardInputFolder, number), outSize);
  }
  const char* name = FileNameOf(disk);
  if (*name == '\0') return false;
  // The extension starts at the name's last dot; a dot that starts the name starts none. A name
  // that would be left as "." or ".." (of "..d88") keeps its extension and takes "-music", as a
  // name without one does: the folder must never be the output folder or its parent.
  const char* dot = std::strrchr(name, '.');
  bool extension = dot != nullptr && dot != name;
  if (extension && IsDotsOnly(name, static_cast<size_t>(dot - name))) extension = false;
  const char* music = extension ? "" : "-music";
  const size_t whole = extension ? static_cast<size_t>(dot - name) : std::strlen(name);
  const size_t kept = FittedLength(name, whole, std::strlen(music) + std::strlen(number));
  if (kept == 0) return false;
  // A name cut back to the limit may keep only its leading dots: it takes "-music" too.
  if (IsDotsOnly(name, kept)) music = "-music";
  return Fits(std::snprintf(out, outSize, "%.*s%s%s", static_cast<int>(kept), name, music, number),
              outSize);
}

bool DiskParentFolder(const char* disk, char* out, size_t outSize) {
  const size_t kept = static_cast<size_t>(FileNameOf(disk) - disk);
  return Fits(std::snprintf(out, outSize, "%.*s", static_cast<int>(kept), disk), outSize);
}

IdentitySet::Volume* IdentitySet::Find(uint64_t volume) {
  for (Volume& kept : volumes) {
    if (kept.volume == volume) return &kept;
  }
  return nullptr;
}

const IdentitySet::Volume* IdentitySet::Find(uint64_t volume) const {
  for (const Volume& kept : volumes) {
    if (kept.volume == volume) return &kept;
  }
  return nullptr;
}

bool IdentitySet::Contains(const platform::FileIdentity& file) const {
  const Volume* kept = Find(file.volume);
  if (kept == nullptr) return false;
  return std::any_of(kept->pieces.begin(), kept->pieces.end(),
                     [&file](const std::vector<uint64_t>& piece) {
                       return std::binary_search(piece.begin(), piece.end(), file.index);
                     });
}

bool IdentitySet::Insert(const platform::FileIdentity& file) {
  if (Contains(file)) return false;
  Volume* kept = Find(file.volume);
  if (kept == nullptr) {
    volumes.emplace_back();
    kept = &volumes.back();
    kept->volume = file.volume;
  }
  if (kept->pieces.empty() || kept->pieces.back().size() >= kPiece) {
    kept->pieces.emplace_back();
    // Reserved whole at once: a piece never grows by copying itself.
    kept->pieces.back().reserve(kPiece);
  }
  std::vector<uint64_t>& last = kept->pieces.back();
  last.insert(std::upper_bound(last.begin(), last.end(), file.index), file.index);
  ++count;
  return true;
}

void IdentitySet::Erase(const platform::FileIdentity& file) {
  Volume* kept = Find(file.volume);
  if (kept == nullptr) return;
  for (std::vector<uint64_t>& piece : kept->pieces) {
    const auto at = std::lower_bound(piece.begin(), piece.end(), file.index);
    if (at != piece.end() && *at == file.index) {
      piece.erase(at);
      --count;
      return;
    }
  }
}

platform::FolderOpened FolderSink::Open(const char* outputDirectory, FolderPlan folders,
                                        platform::SystemError& error) {
  directory = outputDirectory;
  plan = folders;
  folder = FolderReport{};
  folder.writing = directory;
  const platform::FolderOpened opened = output.Open(directory, error);
  outputMissing = opened == platform::FolderOpened::kMissing;
  outputFailed = false;
  return opened;
}

void FolderSink::Start(const char* startedDisk, const platform::FileIdentity& startedImage) {
  RemoveUnusedFolder();
  disk = startedDisk;
  diskImage = startedImage;
  folderPath[0] = '\0';
  refused = false;
  written = false;
  const bool own = plan != FolderPlan::kOutputFolder || several;
  folder = FolderReport{};
  folder.state = own ? FolderState::kPending : FolderState::kNone;
  folder.path = folderPath;
  folder.writing = directory;
  if (own) output.LeaveNested();
}

FileOutcome FolderSink::Write(const char* name, const unsigned char* data, int32_t length,
                              WriteFailure& failure) {
  const FolderState state = folder.state;
  if ((state == FolderState::kPending || state == FolderState::kNone) && !HaveOutputFolder()) {
    return FileOutcome::kNoFolder;
  }
  if (state == FolderState::kPending && MakeFolder()) Entered();
  if (folder.state != FolderState::kNone && folder.state != FolderState::kEntered) {
    return FileOutcome::kNoFolder;
  }
  if (refused) return FileOutcome::kRefused;
  const platform::FileIdentity existing = output.Identify(name);
  if (platform::SameFile(diskImage, existing)) return FileOutcome::kIsDiskImage;
  if (IsRunDisk(existing)) return FileOutcome::kIsRunDisk;
  if (output.WriteFile(name, data, static_cast<size_t>(length), failure)) {
    written = true;
    if (existing.known) ++folder.replaced;
    return FileOutcome::kWritten;
  }
  // Thirteen failures for one reason would say nothing more, and could each leave a file.
  refused = failure.wholeFolder;
  return FileOutcome::kWriteFailed;
}

bool FolderSink::IsOutputFolder(const platform::FileIdentity& candidate) {
  if (!candidate.known) return false;
  if (!outputMissing && !outputFailed && platform::SameFile(output.IdentifyOutput(), candidate))
    return true;
  return taken.Contains(candidate);
}

// The output folder, made now with the folders above it if it was missing. Tried once for the
// run: a folder that could not be made holds no disk's files.
bool FolderSink::HaveOutputFolder() {
  if (outputMissing) {
    outputMissing = false;
    switch (output.Make(directory, outputError)) {
      case platform::FolderOpened::kOpened:
        break;
      case platform::FolderOpened::kTooLong:
        platform::DescribeErrno(ENAMETOOLONG, outputError);
        outputFailed = true;
        break;
      case platform::FolderOpened::kMissing:
      case platform::FolderOpened::kFailed:
        outputFailed = true;
        break;
    }
  }
  if (!outputFailed) return true;
  folder.state = FolderState::kNoOutputFolder;
  folder.path = directory != nullptr ? directory : ".";
  folder.error = outputError;
  return false;
}

void FolderSink::Entered() {
  folder.state = FolderState::kEntered;
  folder.writing = folderPath;
}

// The disk's first file is about to be written: its folder is made now, so a disk that gives no
// file leaves none behind. False with the folder's state and reason in `folder`.
bool FolderSink::MakeFolder() {
  folder.state = FolderState::kFailed;
  // A drop: the folder goes beside the disk image, which may lie anywhere.
  static char parent[sizeof folderPath];
  const char* base = directory;
  // A disk taken out of an archive: its folder goes beside the archive.
  const char* beside = place.beside != nullptr ? place.beside : disk;
  if (plan != FolderPlan::kBesideDisk && place.mirror[0] != '\0') {
    if (!EnterMirror()) return false;
    base = mirrorPath;
  }
  if (plan == FolderPlan::kBesideDisk) {
    if (!IsStandardInput(beside)) {
      if (!DiskParentFolder(beside, parent, sizeof parent)) {
        (void)std::snprintf(folderPath, sizeof folderPath, "%s", beside);
        platform::DescribeErrno(ENAMETOOLONG, folder.error);
        return false;
      }
      base = parent[0] != '\0' ? parent : nullptr;
    }
    (void)std::snprintf(folderPath, sizeof folderPath, "%s", base != nullptr ? base : ".");
    switch (output.Open(base, folder.error)) {
      case platform::FolderOpened::kOpened:
        break;
      case platform::FolderOpened::kTooLong:
        platform::DescribeErrno(ENAMETOOLONG, folder.error);
        return false;
      case platform::FolderOpened::kMissing:
      case platform::FolderOpened::kFailed:
        return false;
    }
  }
  return EnterFreeFolder(base);
}

// The folders of the disk's place below the output folder, each made unless it is there and
// entered without following a link; `mirrorPath` becomes the output folder's path joined with
// them, for messages. False with the folder's state and reason in `folder`.
bool FolderSink::EnterMirror() {
  char* parent = mirrorPath;
  const size_t size = sizeof mirrorPath;
  const char separator[2] = {platform::PathSeparator(), '\0'};
  (void)std::snprintf(parent, size, "%s", directory != nullptr ? directory : "");
  for (const char* at = place.mirror; *at != '\0';) {
    const char* end = std::strchr(at, '/');
    if (end == nullptr) end = at + std::strlen(at);
    char name[kMaxFolderName + 1];
    const int length = std::snprintf(name, sizeof name, "%.*s", static_cast<int>(end - at), at);
    const size_t used = std::strlen(parent);
    const bool joined = used == 0 || platform::IsPathSeparator(parent[used - 1]);
    (void)std::snprintf(parent + used, size - used, "%s%s", joined ? "" : separator, name);
    (void)std::snprintf(folderPath, sizeof folderPath, "%s", parent);
    if (!Fits(length, sizeof name)) {
      platform::DescribeErrno(ENAMETOOLONG, folder.error);
      return false;
    }
    switch (output.EnterNested(name, folder.error)) {
      case platform::Entered::kMade:
      case platform::Entered::kEntered:
        break;
      case platform::Entered::kLink:
      case platform::Entered::kNotFolder:
      case platform::Entered::kFailed:
        return false;
    }
    at = *end == '/' ? end + 1 : end;
  }
  return true;
}

// The disk's folder: `name` in `base` (null: the current folder), as the output folder was given.
void FolderSink::JoinFolderPath(const char* base, const char* name) {
  const char separator[2] = {platform::PathSeparator(), '\0'};
  const bool joined =
      base == nullptr || base[0] == '\0' || platform::IsPathSeparator(base[std::strlen(base) - 1]);
  (void)std::snprintf(folderPath, sizeof folderPath, "%s%s%s", base != nullptr ? base : "",
                      joined ? "" : separator, name);
}

// The name of the disk's folder before any number, into `name`. False, with the folder's state
// and path, when the disk's path ends in no name (a member "dir/") or none can be made of it.
bool FolderSink::FirstFolderName(const char* base, char (&name)[kMaxFolderName + 1]) {
  if (!IsStandardInput(disk) && *FileNameOf(disk) == '\0') {
    JoinFolderPath(base, "");
    folder.state = FolderState::kNoName;
    return false;
  }
  if (DiskFolderName(disk, 1, name, sizeof name)) return true;
  JoinFolderPath(base, "");
  platform::DescribeErrno(ENAMETOOLONG, folder.error);
  return false;
}

// Enters the disk's folder under the first name no earlier disk of the run took and nothing but
// a folder holds. The numbers an earlier disk of the same name tried are not tried again, so a
// run of many disks of one name costs one try each (two for the second: a name taken once is not
// kept, and is found taken).
bool FolderSink::EnterFreeFolder(const char* base) {
  char name[kMaxFolderName + 1];
  if (!FirstFolderName(base, name)) return false;
  // Numbers are kept per folder the disk's own is made in, for the names wanted again.
  const std::string bare = std::string(place.mirror) + name;
  const auto kept = nextSuffix.find(bare);
  int32_t next = kept != nextSuffix.end() ? kept->second : 1;
  // Each folder met past the first is one an earlier disk took under another name. A file or a
  // symbolic link in the way takes the next name too, as a folder taken does, and is left as it
  // is: a link is never followed, wherever it leads. A name the walk mirrors beside the disk is
  // passed over before anything is made.
  size_t foldersMet = 0;
  for (; foldersMet <= taken.Size() && next < INT32_MAX; ++next) {
    const bool named = DiskFolderName(disk, next, name, sizeof name);
    JoinFolderPath(base, named ? name : "");
    if (!named) {
      platform::DescribeErrno(ENAMETOOLONG, folder.error);
      return false;
    }
    if (place.mirrored != nullptr && place.mirrored->Mirrors(name)) continue;
    platform::FileIdentity identity;
    const platform::Entered entered = output.EnterSubfolder(name, identity, folder.error);
    if (entered == platform::Entered::kFailed) return false;
    if (entered == platform::Entered::kLink || entered == platform::Entered::kNotFolder) {
      NoteTaken(NameTaken::kByFile);
      continue;
    }
    ++foldersMet;
    if (!identity.known || taken.Insert(identity)) {
      TookFolder(name, bare, next, entered == platform::Entered::kMade, identity);
      if (next > 1 || kept != nextSuffix.end()) nextSuffix[bare] = next + 1;
      return true;
    }
  }
  if (next > 1) nextSuffix[bare] = next;
  // Each name led to a folder an earlier disk took: only a file system that folds the numbered
  // names together does that.
  output.LeaveSubfolder();
  folder.state = FolderState::kNoFreeName;
  return false;
}

void FolderSink::NoteTaken(NameTaken why) {
  if (folder.taken == NameTaken::kNone) folder.taken = why;
}

// The folder named with the number `suffix` is the disk's: kept to be removed if the run made it
// and it stays empty, and a number past 1 says an earlier disk of the run holds the name.
void FolderSink::TookFolder(const char* name, const std::string& bare, int32_t suffix, bool madeNow,
                            const platform::FileIdentity& identity) {
  if (madeNow) KeepMadeFolder(name, bare, suffix, identity);
  if (suffix > 1) NoteTaken(NameTaken::kByEarlierDisk);
}

void FolderSink::KeepMadeFolder(const char* name, const std::string& bare, int32_t suffix,
                                const platform::FileIdentity& identity) {
  made = true;
  (void)std::snprintf(madeName, sizeof madeName, "%s", name);
  madeBare = bare;
  madeSuffix = suffix;
  madeIdentity = identity;
}

// The folder the run made for the last disk goes again when no file was written into it in the
// end, with the name it took: the next disk of that name gets it, and a folder made later with
// the same identity is not taken for this one.
void FolderSink::RemoveUnusedFolder() {
  if (!made) return;
  made = false;
  if (written || !output.RemoveEmptySubfolder(madeName)) return;
  taken.Erase(madeIdentity);
  if (madeSuffix > 1) {
    nextSuffix[madeBare] = madeSuffix;
  } else {
    (void)nextSuffix.erase(madeBare);
  }
}

FileOutcome MemorySink::Write(const char* name, const unsigned char* data, int32_t length,
                              WriteFailure& /*failure*/) {
  ++files;
  bytes += length;
  (void)std::snprintf(lastName, sizeof lastName, "%s", name);
  lastCrc32 = platform::Crc32(platform::kCrc32Start, data, static_cast<size_t>(length));
  return FileOutcome::kWritten;
}

}  // namespace d88music
