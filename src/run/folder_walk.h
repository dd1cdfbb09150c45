// The walk over a folder given: every file beneath it in name order, each folder walked where
// its name stands, no symbolic link followed, each entry opened relative to the folder it was
// listed in and only when it is still what the listing saw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "extract/output_file.h"
#include "platform/platform.h"
#include "run/run_report.h"

namespace d88music {

// What the walk came to next.
enum class WalkStep {
  kFile,      // a file to read: Path(), Mirror(), and OpenFile to open it
  kUnlisted,  // a folder that could not be opened or read: Path(), Error()
  kChanged,   // a folder that is no longer the one listed (swapped for a link, say): Path()
  kDone,      // nothing is left
};

// One folder given, walked lazily: a folder's names are read in sorted pieces of at most
// kPieceNames, each a pass over the folder taking the next smallest names, and only the chain of
// folders from the one given to the one walked now is kept. Of that chain at most
// kHeldFolders are held open; a folder let go is opened again from the nearest one held, down
// the names it was reached by, each checked to be the folder listed. Memory is a piece per
// folder of the chain; descriptors stay bounded whatever the depth.
class FolderWalk final : public MirroredNames {
 public:
  static constexpr size_t kPieceNames = 4096;
  static constexpr size_t kHeldFolders = 8;

  FolderWalk() = default;
  ~FolderWalk() { Close(); }
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  // Starts the walk at the folder `root` (as given); `report` counts the links and the entries
  // that are neither file nor folder, and `sink` tells the run's own folders, never entered
  // (null: none).
  void Start(const char* root, SourceReport& report, OutputSink* sink);
  WalkStep Next();
  // The file or folder of the last step, its path as the walk reached it.
  const char* Path() const { return path.c_str(); }
  // The folders between the folder given and the file, '/' after each.
  const char* Mirror() const { return mirror.c_str(); }
  const platform::SystemError& Error() const { return error; }
  // Opens the file of the last kFile step: kChanged unless it is still the file listed.
  platform::Reached OpenFile(std::FILE*& stream, platform::SystemError& why);
  // A folder of the one the last file was found in: its name is mirrored below the output folder.
  bool Mirrors(const char* name) const override;

 private:
  struct Entry {
    std::string name;
    platform::EntryFacts facts;
  };
  // A folder of the chain, and the piece of its names still to be walked.
  struct Level {
    platform::WalkFolder folder;
    std::string name;  // in the folder above it
    size_t pathLength = 0;
    size_t mirrorLength = 0;
    std::vector<Entry> piece;  // ascending; `next` is the next to walk
    size_t next = 0;
    std::string after;  // the last name taken into a piece
    bool started = false;
    bool more = true;  // names past the piece may remain
  };

  class Collect;
  bool Refill(size_t depth);
  bool Hold(size_t depth);
  void LetGoAbove(size_t depth);
  WalkStep GiveUp();
  bool Enter(const Entry& entry, WalkStep& step);
  void Leave();
  void Close();
  void Join(const std::string& name, std::string& out) const;

  std::vector<Level> chain;
  std::string folderPath;  // the deepest folder's path; each level keeps its length
  std::string path;
  std::string mirror;
  std::string fileName;
  platform::FileIdentity fileIdentity;
  platform::SystemError error;
  platform::Reached reached = platform::Reached::kOpened;
  size_t failedDepth = 0;
  bool rootFailed = false;
  SourceReport* source = nullptr;
  OutputSink* output = nullptr;
};

}  // namespace d88music
