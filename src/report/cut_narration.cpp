// The cut's lines, disk by disk and image by image.
#include "report/cut_narration.h"

#include "cli/messages.h"

namespace d88music {

RunObserver CutNarration::Observer() {
  RunObserver observer;
  observer.context = this;
  observer.image = OnImage;
  observer.finished = OnFinished;
  return observer;
}

// The disk's own folder, once the first file was written into it or it could not be made.
void CutNarration::TellFolder(const FolderReport& folder) {
  if (folderTold) return;
  switch (folder.state) {
    case FolderState::kEntered:
      PrintWritingInto(folder.path);
      folderTold = true;
      return;
    case FolderState::kFailed:
    case FolderState::kLink:
    case FolderState::kNoFreeName:
      PrintFolderFailure(folder);
      folderTold = true;
      return;
    case FolderState::kNone:
    case FolderState::kPending:
      return;
  }
}

void CutNarration::OnImage(void* context, const DiskReport& disk, const ImageReport& image) {
  CutNarration& narration = *static_cast<CutNarration*>(context);
  if (image.index == 0) {
    narration.folderTold = false;
    TellDiskOpening(disk);
  }
  TellImageNotices(disk, image);
  if (!image.gameDisk) return;
  PrintRecognised();
  narration.TellFolder(disk.folder);
  const char* folder = disk.folder.writing != nullptr ? disk.folder.writing : ".";
  for (int32_t k = 0; k < image.fileCount; ++k) ReportCut(image.files[k], folder);
}

void CutNarration::OnFinished(void* context, const DiskReport& disk) {
  const CutNarration& narration = *static_cast<const CutNarration*>(context);
  if (!HadImages(disk)) TellDiskOpening(disk);
  TellReadFailure(disk);
  TellNoGameDisk(disk);
  if (narration.drop) PrintDropOutcome(disk);
}

}  // namespace d88music
