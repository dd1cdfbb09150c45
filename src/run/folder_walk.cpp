// The walk over the folders given: every file beneath each, each folder walked where its name
// stands, on a stack of its own so that a tree of any depth costs no call stack.
#include "run/folder_walk.h"

#include <algorithm>

#include "platform/platform.h"

namespace d88music {

namespace {

struct Listed {
  std::string name;
  platform::EntryKind kind;
};

// Keeps each entry of a folder in `list`.
class Collect final : public platform::FolderEntries {
 public:
  explicit Collect(std::vector<Listed>& into) : list(into) {}
  void Entry(const char* name, platform::EntryKind kind) override {
    list.push_back(Listed{name, kind});
  }

 private:
  std::vector<Listed>& list;
};

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || platform::IsPathSeparator(folder.back())) return folder + name;
  return folder + platform::PathSeparator() + name;
}

// A file or folder still to be walked.
struct Pending {
  std::string path;
  std::string mirror;
  bool isFolder;
};

// The entries of a folder go onto the stack, last name first, so the first comes off first; a
// link is counted and never followed, and what is neither file nor folder counts among the
// others.
void PushEntries(const Pending& item, std::vector<Listed>& entries, std::vector<Pending>& pending,
                 SourceReport& source) {
  std::sort(entries.begin(), entries.end(),
            [](const Listed& a, const Listed& b) { return a.name > b.name; });
  for (const Listed& entry : entries) {
    const std::string path = Joined(item.path, entry.name);
    if (entry.kind == platform::EntryKind::kFile) {
      pending.push_back(Pending{path, item.mirror, false});
    } else if (entry.kind == platform::EntryKind::kFolder) {
      pending.push_back(Pending{path, item.mirror + entry.name + "/", true});
    } else if (entry.kind == platform::EntryKind::kLink) {
      ++source.links;
    } else {
      ++source.others;
    }
  }
}

// Every file beneath `root`, in name order.
void WalkFolder(const std::string& root, int32_t folder, std::vector<RunFile>& files,
                SourceReport& source) {
  std::vector<Pending> pending{Pending{root, "", true}};
  std::vector<Listed> entries;
  Collect collect(entries);
  while (!pending.empty()) {
    const Pending item = pending.back();
    pending.pop_back();
    RunFile file;
    file.path = item.path;
    file.mirror = item.mirror;
    file.folder = folder;
    if (!item.isFolder) {
      files.push_back(file);
      continue;
    }
    entries.clear();
    platform::SystemError error;
    if (!platform::ListFolder(item.path.c_str(), collect, error)) {
      file.unlisted = true;
      file.error = error.text;
      files.push_back(file);
      continue;
    }
    PushEntries(item, entries, pending, source);
  }
}

}  // namespace

void GatherFiles(const DiskInput* disks, int32_t count, std::vector<RunFile>& files,
                 std::vector<SourceReport>& folders) {
  for (int32_t i = 0; i < count; ++i) {
    const DiskInput& disk = disks[i];
    const bool walked =
        disk.bytes == nullptr && !IsStandardInput(disk.path) && platform::IsFolder(disk.path);
    if (!walked) {
      RunFile file;
      file.input = disk;
      files.push_back(file);
      continue;
    }
    SourceReport folder;
    folder.path = disk.path;
    folder.folder = true;
    folders.push_back(folder);
    WalkFolder(disk.path, static_cast<int32_t>(folders.size()) - 1, files, folders.back());
  }
  // The files found point their input at their own paths, which no longer move.
  for (RunFile& file : files) {
    if (!file.path.empty()) file.input.path = file.path.c_str();
  }
}

}  // namespace d88music
