// The disks an archive stands for: each member in turn taken out to an anonymous copy and read
// as a disk of the run when it is a disk image, or only counted.
#pragma once

#include <cstdint>

#include "archive/member.h"
#include "extract/output_file.h"
#include "run/run_report.h"
#include "run/run_state.h"

namespace d88music {

// What a walk does with each member that is a disk image.
enum class MemberUse {
  kRead,   // read it as a disk of the run
  kCount,  // only count it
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
                   MemberUse use);

}  // namespace d88music
