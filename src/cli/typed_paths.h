// The paths on a line typed into the tool's own window, or dropped into it: Explorer and cmd
// write each path as it is, in double quotes when it holds a space.
#pragma once

#include <string>
#include <vector>

namespace d88music {

// Splits `line` into its paths: spaces and tabs outside double quotes part them, the quotes
// themselves are dropped (a quoted part may stand inside a path: C:\"My Disks"\a.d88), and a
// backslash is a character like any other (a folder's closing backslash before a quote stays
// with it). A quote left open runs to the line's end. Empty paths ("") are dropped.
std::vector<std::string> SplitTypedPaths(const char* line);

}  // namespace d88music
