// libFuzzer target: the names of a disk's own folder and of the folder that holds it, pure
// functions of the disk's path. The input: byte 0 the suffix (0..255), byte 1 the room given
// (0 the whole of it, else that many bytes), then the path. Whatever the path, the name fits
// its room and ends within it, holds no path separator, is never "", "." or "..", ends with the
// suffix asked for; the parent folder is the path's own start and leaves a name after it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "d88/file_io.h"
#include "extract/output_file.h"
#include "fuzz_support.h"
#include "platform/platform.h"

namespace {

using d88fuzz::Check;

char name[d88music::kMaxFolderName + 64];
char parent[d88music::platform::kMaxPathBytes + 1];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t suffix = data[0];
  const size_t room = data[1] == 0 ? sizeof name : data[1];
  // The path as a C string: it ends at the first NUL byte.
  const std::string path(reinterpret_cast<const char*>(data + 2),
                         strnlen(reinterpret_cast<const char*>(data + 2), size - 2));

  std::memset(name, 0x55, sizeof name);
  if (d88music::DiskFolderName(path.c_str(), suffix, name, room)) {
    const size_t length = strnlen(name, room);
    Check(length < room && length > 0);
    for (size_t i = 0; i < length; ++i) Check(!d88music::platform::IsPathSeparator(name[i]));
    Check(std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0);
    if (suffix > 1) {
      const std::string tail = "-" + std::to_string(suffix);
      Check(length >= tail.size() && std::strcmp(name + length - tail.size(), tail.c_str()) == 0);
    }
    Check(d88music::platform::FitsNameLimit(name, length));
    if (d88music::IsStandardInput(path.c_str())) Check(std::strncmp(name, "stdin", 5) == 0);
  } else {
    // A refusal writes nothing past its room.
    for (size_t i = room; i < sizeof name; ++i) Check(name[i] == 0x55);
  }

  if (d88music::DiskParentFolder(path.c_str(), parent, room)) {
    const size_t length = std::strlen(parent);
    Check(length < room && path.compare(0, length, parent) == 0);
    Check(length == 0 || d88music::platform::IsPathSeparator(parent[length - 1]) ||
          parent[length - 1] == ':');
  }
  return 0;
}
