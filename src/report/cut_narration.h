// A cut as it happens: the recognition line, the folder each disk's files go to, a cutting line
// for each file and what went wrong with it; after a drop on the exe, what became of each disk
// and, after several, of the whole run.
#pragma once

#include "report/run_size.h"
#include "run/run_report.h"

namespace d88music {

// Who reads the cut's lines.
enum class Audience {
  kConsole,  // a console or a script: a cutting line for each file
  // The window of disks dropped on the exe (or into its window): each disk ends with a line on
  // what became of it, and the cutting lines are left out, so that the window keeps the errors
  // in view.
  kDropWindow,
};

class CutNarration final : public RunObserver {
 public:
  // `disks`: in a run of several every warning names the disk it comes from, and a drop ends
  // with a line on the whole run.
  CutNarration(Audience audience, Disks disks)
      : drop(audience == Audience::kDropWindow), several(disks == Disks::kSeveral) {}
  // The paths the run was given, in its order, which outlive the run: a drop names an archive
  // or a folder once, before its disks, and each of them within it.
  void GivenPaths(const char* const* paths, int32_t count) {
    given = paths;
    givenCount = count;
  }
  // After the run: a drop of several disks, or of an archive or a folder, counts what became of
  // them.
  void End() const;

  void Image(const DiskReport& disk, const ImageReport& image) override;
  void Finished(const DiskReport& disk) override;
  void Source(const SourceReport& source) override;

 private:
  void TellFolder(const FolderReport& folder, const char* disk);
  // A drop: the archive or folder given that `disk` comes from, named before its first disk;
  // the disk's path as its lines show it, within that archive or folder.
  const char* Within(const DiskReport& disk);
  // A new disk: its counts start again, and a drop finds where it lies.
  void StartDisk(const DiskReport& disk);
  void CountDropped(const DiskReport& disk);

  bool drop;
  bool several;
  const char* const* given = nullptr;
  int32_t givenCount = 0;
  int32_t givenAt = 0;       // the path given that the last disk came from
  int32_t headed = -1;       // the archive or folder given whose disks' heading was shown
  bool sourceMet = false;    // a disk came out of an archive or a folder
  const char* shownAs = "";  // the disk's path as a drop's lines show it
  bool folderTold = false;   // the disk's own folder has been named, or its failure
  // The disk's files so far: written complete, written padded with zeros, not written.
  int complete = 0;
  int padded = 0;
  int notWritten = 0;
  // The run's disks so far: every file written complete, some file padded or not written,
  // nothing written; and the files that are no disk image, and the symbolic links passed over.
  int disksComplete = 0;
  int disksPartly = 0;
  int disksNothing = 0;
  int otherFiles = 0;
  int links = 0;
};

}  // namespace d88music
