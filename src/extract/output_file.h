// Where the cut files go: the output folder, or a folder of each disk's own made in it (or
// beside the disk) when its first file is written, where a file of the same name is replaced
// only by complete contents and never the disk image being read; or memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace d88music {

using platform::WriteFailure;

// What became of one file of a game disk, as the cut and the sink it writes through found it.
enum class FileOutcome {
  kWritten,      // cut and written (with zeros past what the disk gave, when incomplete)
  kListed,       // listed: a cut would have written it
  kNotWritten,   // its first step gave nothing whole: no file
  kIsDiskImage,  // its name leads to the disk image being read: not written
  kIsRunDisk,    // its name leads to another disk of the run: not written
  kWriteFailed,  // creating, writing or replacing it failed; `failure` says how
  kNoFolder,     // the disk's own folder could not be made: not written
  kReadFailed,   // a read of the disk failed: not written, and the disk is given up
  kRefused,      // the folder refused an earlier file for good: not tried
};

// Where the files of one disk go.
enum class FolderPlan {
  kOutputFolder,  // into the output folder itself: a run over one disk
  kOwnFolder,     // into a folder named after the disk, made in the output folder
  kBesideDisk,    // into a folder named after the disk, made beside it (a drop on the exe)
};

// Room for the name of a disk's own folder, in bytes: 255 UTF-16 units of at most three bytes.
inline constexpr size_t kMaxFolderName = size_t{3} * 255;

// The name of a disk's own folder: its file name without the extension, "NAME-music" for a name
// without one (a folder cannot take the file's own name) or whose name without it would be
// empty, "." or "..", and "stdin" for "-". With `suffix` above 1, "-SUFFIX" follows: the name an
// earlier disk of the run took. A name past the file system's limit on one name loses
// characters at the end of the disk's part, whole ones, until it fits. False when the path ends
// in no name or the result does not fit `outSize`.
bool DiskFolderName(const char* disk, int32_t suffix, char* out, size_t outSize);

// The folder that holds the disk, as its path gives it ("D:\games\" of "D:\games\game.d88"), or
// the empty text when the path names no folder (the current one).
bool DiskParentFolder(const char* disk, char* out, size_t outSize);

// What became of a disk's own folder.
enum class FolderState {
  kNone,        // the disk writes into the output folder itself
  kPending,     // not made yet: no file of the disk has been written
  kEntered,     // made (or found) and written into
  kFailed,      // could not be made (`error` says why): the disk writes nothing
  kNoFreeName,  // every name tried led to a folder an earlier disk took: nothing written
  kNoName,      // the disk's path ends in its folder (a member "dir/"): nothing to name it by
  // The output folder was missing and could not be made (`error` says why; `path` is the
  // output folder): no disk of the run writes anything from then on.
  kNoOutputFolder,
};

// Why a disk's own folder took a numbered name ("NAME-2") rather than its own.
enum class NameTaken {
  kNone,           // it has its own name
  kByFile,         // a file (or a symbolic link) holds the name, and is left as it is
  kByEarlierDisk,  // an earlier disk of the run took the folder of that name
};

// Where a disk's files go, as the sink found it.
struct FolderReport {
  FolderState state = FolderState::kNone;
  NameTaken taken = NameTaken::kNone;
  // The files written so far that took the place of a file of the same name already there.
  int32_t replaced = 0;
  // The disk's own folder: the output folder's path as given joined with the folder's name;
  // empty until it has been tried.
  const char* path = "";
  // The folder the files go to now: the disk's own, the output folder as given, or null for
  // the current folder.
  const char* writing = nullptr;
  platform::SystemError error;  // for kFailed
};

// Files and folders by identity, eight bytes each and kept in sorted pieces, so that a run of
// 100,000 disks holds them in under a megabyte and never copies them all at once: the pieces
// hold the file numbers of one volume each, and only the last piece takes new ones.
class IdentitySet {
 public:
  // False when it was there already.
  bool Insert(const platform::FileIdentity& file);
  bool Contains(const platform::FileIdentity& file) const;
  void Erase(const platform::FileIdentity& file);
  size_t Size() const { return count; }

 private:
  // Full pieces are sorted and stay as they are; the last is kept sorted as it fills.
  static constexpr size_t kPiece = 4096;
  struct Volume {
    uint64_t volume = 0;
    std::vector<std::vector<uint64_t>> pieces;
  };
  Volume* Find(uint64_t volume);
  const Volume* Find(uint64_t volume) const;

  std::vector<Volume> volumes;
  size_t count = 0;
};

// The names of the folders a walk mirrors beside a disk's own folder: the folders of the folder
// the disk was found in, each of which has (or may come to have) its files' folders below the
// output folder under its own name.
class MirroredNames {
 public:
  virtual bool Mirrors(const char* name) const = 0;

 protected:
  MirroredNames() = default;
  ~MirroredNames() = default;
  MirroredNames(const MirroredNames&) = default;
  MirroredNames& operator=(const MirroredNames&) = default;
};

// Where a disk's own folder goes besides its name: the file a drop's folder is made beside (the
// archive a disk was taken from; null: the disk itself), the folders below the output folder it
// is made in, '/' after each ("a/b/" for a disk found in a/b of a folder given), and the names
// there that the walk mirrors, which its folder never takes.
struct DiskPlace {
  const char* beside = nullptr;
  const char* mirror = "";
  const MirroredNames* mirrored = nullptr;
};

// Takes each cut file whole.
class OutputSink {
 public:
  // A file one of the run's disks is read from: no output ever replaces it, whether that disk
  // was read already or is still to come. Each disk given is named before the first is read,
  // each found in a folder as it is read.
  void KeepRunDisk(const platform::FileIdentity& file) {
    if (file.known) (void)runDisks.Insert(file);
  }
  // True for a folder the run writes into (the output folder, a disk's own folder): a walk
  // never enters it, so that what a cut writes is never read as a disk.
  virtual bool IsOutputFolder(const platform::FileIdentity& /*candidate*/) { return false; }
  // A new disk begins: `diskImage` is the file being read, which is never replaced.
  void StartDisk(const char* disk, const platform::FileIdentity& diskImage,
                 const DiskPlace& where = DiskPlace{}) {
    place = where;
    Start(disk, diskImage);
  }
  // The run holds more disks than its one path shows (an archive of several disks, a folder):
  // a sink that would write one disk into the output folder itself gives each its own folder.
  void ExpectSeveralDisks() { several = true; }
  // Takes the file NAME: kWritten, kIsDiskImage, kIsRunDisk, kWriteFailed (`failure` says how),
  // kNoFolder or kRefused.
  virtual FileOutcome Write(const char* name, const unsigned char* data, int32_t length,
                            WriteFailure& failure) = 0;
  // Where the disk's files go now.
  const FolderReport& Folder() const { return folder; }

 protected:
  OutputSink() = default;
  ~OutputSink() = default;
  OutputSink(const OutputSink&) = default;
  OutputSink& operator=(const OutputSink&) = default;

  // What StartDisk does besides keeping the disk's place.
  virtual void Start(const char* disk, const platform::FileIdentity& diskImage) = 0;

  bool IsRunDisk(const platform::FileIdentity& file) const {
    return file.known && runDisks.Contains(file);
  }

  // NOLINTNEXTLINE(misc-non-private-member-variables-in-classes): each sink keeps it as it goes.
  FolderReport folder;
  // NOLINTNEXTLINE(misc-non-private-member-variables-in-classes): the disk's, as StartDisk had it.
  DiskPlace place;
  // NOLINTNEXTLINE(misc-non-private-member-variables-in-classes): see ExpectSeveralDisks.
  bool several = false;

 private:
  IdentitySet runDisks;
};

// The output folder, held open by a platform::OutputFolder (`directory` as given, null for the
// current one); one that is missing is made, with the folders above it, when the first file is
// written. A name, or a link, that leads to the disk image is never written: replacing it
// would lose the image. Disks of one run never share a folder of their own: a name that an
// earlier disk took, under any spelling that leads to the same folder, or that something other
// than a folder holds (a file, or a symbolic link, which is left as it is and never followed),
// gets "-2", "-3", ..., and so does a name the walk mirrors beside the disk. Each name is tried
// at most twice per disk that wants it: the next number to try is kept per name wanted again. A
// disk's folder that the run made and wrote no file into in the end is removed again before the
// next disk, and at the end of the run: a run leaves no empty folder behind.
class FolderSink final : public OutputSink {
 public:
  // Meant for static storage (see folderPath).
  FolderSink() { folderPath[0] = '\0'; }

  // Opens the output folder (`outputDirectory` as given, null: the current one) and holds it for
  // the run, before any disk is read; `folders` says where each disk's files go in it.
  // kMissing: the folder is made at the first file.
  platform::FolderOpened Open(const char* outputDirectory, FolderPlan folders,
                              platform::SystemError& error);
  // The run is over: the last disk's folder goes if it was left empty.
  void EndRun() {
    RemoveUnusedFolder();
    output.LeaveNested();
  }
  FileOutcome Write(const char* name, const unsigned char* data, int32_t length,
                    WriteFailure& failure) override;
  bool IsOutputFolder(const platform::FileIdentity& candidate) override;

 private:
  void Start(const char* startedDisk, const platform::FileIdentity& startedImage) override;
  bool HaveOutputFolder();
  bool MakeFolder();
  bool FirstFolderName(const char* base, char (&name)[kMaxFolderName + 1]);
  bool EnterFreeFolder(const char* base);
  // Why the disk's folder takes a numbered name: the first reason met stands.
  void NoteTaken(NameTaken why);
  void TookFolder(const char* name, const std::string& bare, int32_t suffix, bool madeNow,
                  const platform::FileIdentity& identity);
  bool EnterMirror();
  void KeepMadeFolder(const char* name, const std::string& bare, int32_t suffix,
                      const platform::FileIdentity& identity);
  void RemoveUnusedFolder();
  void JoinFolderPath(const char* base, const char* name);
  void Entered();

  platform::OutputFolder output;
  const char* directory = nullptr;
  FolderPlan plan = FolderPlan::kOutputFolder;
  const char* disk = nullptr;
  platform::FileIdentity diskImage;
  // Large, and left to static storage's zeros: a constructor that cleared them would make every
  // run carry their pages.
  char folderPath[platform::kMaxPathBytes];
  char mirrorPath[platform::kMaxPathBytes];  // the output folder and the disk's place below it
  bool refused = false;                      // the folder takes no more files
  // The output folder is still to be made, or could not be (`outputError` says why).
  bool outputMissing = false;
  bool outputFailed = false;
  platform::SystemError outputError;
  // The disk's folder as the run made it, to be removed again if it is left empty: its name,
  // its name without the number and the number, and its identity.
  bool made = false;
  bool written = false;  // a file of the disk was written into its folder
  char madeName[kMaxFolderName + 1] = "";
  std::string madeBare;
  int32_t madeSuffix = 0;
  platform::FileIdentity madeIdentity;
  // The folders the run's disks took, and for each folder name without its number that more
  // than one disk wanted, the next number to try (a name taken once is found taken in one more
  // try, so the names of a run of distinct disks cost nothing to keep).
  IdentitySet taken;
  std::map<std::string, int32_t> nextSuffix;
};

// Keeps what a cut would write without a file system, for the fuzz target and tests: how many
// files, how many bytes, and the last file's name and CRC-32.
class MemorySink final : public OutputSink {
 public:
  FileOutcome Write(const char* name, const unsigned char* data, int32_t length,
                    WriteFailure& failure) override;

  int32_t GetFileCount() const { return files; }
  int64_t GetByteCount() const { return bytes; }
  const char* GetLastName() const { return lastName; }
  uint32_t GetLastCrc32() const { return lastCrc32; }

 private:
  int32_t files = 0;
  int64_t bytes = 0;
  char lastName[platform::kMaxOutputName + 1] = "";
  uint32_t lastCrc32 = 0;

  void Start(const char* /*disk*/, const platform::FileIdentity& /*diskImage*/) override {}
};

}  // namespace d88music
