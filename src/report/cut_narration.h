// A cut as it happens: the recognition line, the folder each disk's files go to, a cutting line
// for each file and what went wrong with it; after a drop on the exe, what became of each disk.
#pragma once

#include "extract/disk_run.h"

namespace d88music {

class CutNarration {
 public:
  // `drop`: the disks were dropped on the exe, which ends each with a line on what became of it.
  // `several`: the run has more than one disk, so every warning names the disk it comes from.
  CutNarration(bool drop, bool several) : drop(drop), several(several) {}
  RunObserver Observer();

 private:
  static void OnImage(void* context, const DiskReport& disk, const ImageReport& image);
  static void OnFinished(void* context, const DiskReport& disk);
  static void OnSource(void* context, const SourceReport& source);
  void TellFolder(const FolderReport& folder, const char* disk);

  bool drop;
  bool several;
  bool folderTold = false;  // the disk's own folder has been named, or its failure
};

}  // namespace d88music
