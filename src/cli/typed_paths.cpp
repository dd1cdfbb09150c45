// A typed line split into paths, as cmd splits what Explorer writes into a console.
#include "cli/typed_paths.h"

namespace d88music {

std::vector<std::string> SplitTypedPaths(const char* line) {
  std::vector<std::string> paths;
  std::string path;
  bool quoted = false;
  for (const char* p = line; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (!path.empty()) paths.push_back(path);
      path.clear();
    } else {
      path.push_back(c);
    }
  }
  if (!path.empty()) paths.push_back(path);
  return paths;
}

}  // namespace d88music
