// What every way of wording a run knows of it from the start: whether it words one disk or
// several, which decides whether a line names its disk and whether the run ends with a line of
// its own.
#pragma once

namespace d88music {

enum class Disks {
  kOne,      // one disk given, and no folder of them
  kSeveral,  // several given, or a folder (an archive's disks are told as they come)
};

}  // namespace d88music
