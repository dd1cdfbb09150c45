// The folder a dropped disk image is cut into.
#include "cli/explorer_start.h"

#include <cstdio>
#include <cstring>

namespace d88music {

bool FolderBesideDisk(const char* disk, char* out, size_t outSize) {
  const char* name = disk;
  for (const char* p = disk; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  }
  if (*name == '\0') return false;
  // The extension starts at the name's last dot; a dot that starts the name starts none.
  const char* dot = std::strrchr(name, '.');
  const bool extension = dot != nullptr && dot != name;
  const size_t kept = extension ? static_cast<size_t>(dot - disk) : std::strlen(disk);
  const int length = std::snprintf(out, outSize, "%.*s%s", static_cast<int>(kept), disk,
                                   extension ? "" : "-music");
  return length > 0 && static_cast<size_t>(length) < outSize;
}

}  // namespace d88music
