// The disks an archive stands for: each member in turn taken out to an anonymous copy and read
// as a disk of the run when it is a disk image, and where a cut puts them.
#pragma once

#include <cstdint>

#include "archive/member.h"
#include "extract/output_file.h"
#include "run/run_report.h"
#include "run/run_state.h"

namespace d88music {

// Where a cut puts the disks of an archive.
enum class ArchivePlan {
  kAsGiven,     // as the run's output already says: a listing, or a run of several files
  kOwnFolders,  // each disk into a folder after its member
  // The run's one file: its one disk into the output folder itself, several each into a folder
  // of their own, as the opening the walk reads finds them. An archive copied from input that
  // is read once (a pipe) gives each disk its own folder.
  kByItsDisks,
};

// What an archive's walk met.
struct Walked {
  SourceReport source;
  int32_t members = 0;  // every member but folders
  // The archive could not be read on (a damaged layout, a failed read): why.
  Failure failure;
  archive::Damage damage = archive::Damage::kNone;
};

// Walks the archive the reader holds open (`path`, in `format`): every member in turn.
Walked WalkArchive(RunState& run, const char* path, ForeignFormat format, const DiskPlace& place,
                   ArchivePlan plan);

}  // namespace d88music
