// What a start from Explorer changes: a disk image dropped on the exe is cut into a folder
// beside it, as no current folder there is one the user chose.
#pragma once

#include <cstddef>

namespace d88music {

// Writes the folder beside the disk image named after it without its extension into `out`:
// "D:\games\game.d88" gives "D:\games\game". A name without an extension gets "-music" after it,
// as the folder cannot take the file's own name. Both slashes separate folders, as on Windows.
// False when the result does not fit or the path ends in no name.
bool FolderBesideDisk(const char* disk, char* out, size_t outSize);

}  // namespace d88music
