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
  // After the run: a drop of several disks counts what became of them.
  void End() const;

  void Image(const DiskReport& disk, const ImageReport& image) override;
  void Finished(const DiskReport& disk) override;
  void Source(const SourceReport& source) override;

 private:
  void TellFolder(const FolderReport& folder, const char* disk);

  bool drop;
  bool several;
  bool folderTold = false;  // the disk's own folder has been named, or its failure
  // The disk's files so far: written complete, written padded with zeros, not written.
  int complete = 0;
  int padded = 0;
  int notWritten = 0;
  // The run's disks so far: every file written complete, some file padded or not written,
  // nothing written.
  int disksComplete = 0;
  int disksPartly = 0;
  int disksNothing = 0;
};

}  // namespace d88music
