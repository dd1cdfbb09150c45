// The lazy walk over a folder given: its names taken in sorted pieces, its folders entered and
// its files opened relative to the folder that listed them, each checked against the listing.
#include "run/folder_walk.h"

#include <algorithm>

namespace d88music {

// Takes the next names of a folder past `after`: the smallest ones, at most kPieceNames of
// them. Once the piece is full it is a heap with its largest name on top, which each smaller name
// met replaces: a folder of any size costs one pass per piece and the room of one piece.
class FolderWalk::Collect final : public platform::FolderEntries {
 public:
  Collect(std::vector<Entry>& into, const std::string& past, bool bounded)
      : piece(into), after(past), fromStart(!bounded) {}

  bool Wants(const char* name) override {
    if (!fromStart && !(after < name)) return false;
    if (piece.size() == kPieceNames && !(name < piece.front().name)) {
      left = true;
      return false;
    }
    return true;
  }
  void Take(const char* name, const platform::EntryFacts& facts) override {
    if (piece.size() < kPieceNames) {
      // A large folder's piece takes its full room at once: grown by doubling, it would hold
      // the old room and the new one together, half a piece more at the peak.
      if (piece.size() == piece.capacity() && piece.size() >= kSmallPiece) {
        piece.reserve(kPieceNames);
      }
      piece.push_back(Entry{name, facts});
      if (piece.size() == kPieceNames) std::make_heap(piece.begin(), piece.end(), ByName);
      return;
    }
    // The largest name goes to a later piece; the new one takes its place.
    std::pop_heap(piece.begin(), piece.end(), ByName);
    piece.back().name = name;
    piece.back().facts = facts;
    std::push_heap(piece.begin(), piece.end(), ByName);
    left = true;
  }
  // The piece in name order; true when names past it remain.
  bool Finish() {
    std::sort(piece.begin(), piece.end(), ByName);
    return left;
  }

 private:
  static constexpr size_t kSmallPiece = 256;
  static bool ByName(const Entry& a, const Entry& b) { return a.name < b.name; }

  std::vector<Entry>& piece;
  const std::string& after;
  const bool fromStart;
  bool left = false;  // a name was left out for a later piece
};

void FolderWalk::Start(const char* root, SourceReport& report, OutputSink* sink) {
  Close();
  source = &report;
  output = sink;
  chain.emplace_back();
  path = root;
  mirror.clear();
  folderPath = root;
  Level& level = chain.back();
  level.pathLength = folderPath.size();
  if (!platform::OpenWalkFolder(root, level.folder, error)) rootFailed = true;
}

void FolderWalk::Close() {
  for (Level& level : chain) platform::CloseWalkFolder(level.folder);
  chain.clear();
  rootFailed = false;
}

// The path of NAME in the folder `folderPath` names, as the walk reached it.
void FolderWalk::Join(const std::string& name, std::string& out) const {
  out = folderPath;
  if (!out.empty() && !platform::IsPathSeparator(out.back())) out += platform::PathSeparator();
  out += name;
}

// Takes the folder's next piece of names, and what each is where the listing did not say.
bool FolderWalk::Refill(size_t depth) {
  Level& level = chain[depth];
  level.piece.clear();
  level.next = 0;
  Collect collect(level.piece, level.after, level.started);
  if (!platform::ListWalkFolder(level.folder, collect, error)) return false;
  level.more = collect.Finish();
  level.started = true;
  for (Entry& entry : level.piece) {
    if (!entry.facts.known) platform::DescribeEntry(level.folder, entry.name.c_str(), entry.facts);
  }
  if (!level.piece.empty()) level.after = level.piece.back().name;
  // A piece that will not be needed again gives its room back.
  if (level.piece.empty()) std::vector<Entry>().swap(level.piece);
  return true;
}

// Makes sure the folder at `depth` is held, opening it again from the nearest folder above it
// that is held; false, with `failedDepth` and the reason, when a folder on the way is no longer
// the one listed or cannot be opened.
bool FolderWalk::Hold(size_t depth) {
  size_t held = depth;
  while (chain[held].folder.handle == -1) --held;
  for (size_t at = held + 1; at <= depth; ++at) {
    Level& level = chain[at];
    const platform::FileIdentity listed = level.folder.identity;
    reached = platform::OpenWalkSubfolder(chain[at - 1].folder, level.name.c_str(), listed,
                                          level.folder, error);
    if (reached != platform::Reached::kOpened) {
      level.folder.identity = listed;
      failedDepth = at;
      return false;
    }
    LetGoAbove(at);
  }
  return true;
}

// Past kHeldFolders folders held, the one nearest the folder given (itself always held) goes
// first: the walk comes back to it last.
void FolderWalk::LetGoAbove(size_t depth) {
  size_t open = 0;
  for (size_t at = 0; at <= depth; ++at) open += chain[at].folder.handle != -1 ? 1 : 0;
  for (size_t at = 1; at + 1 < depth && open > kHeldFolders; ++at) {
    if (chain[at].folder.handle == -1) continue;
    platform::CloseWalkFolder(chain[at].folder);
    --open;
  }
}

// The folder at `failedDepth` and all below it are given up: the step that says so.
WalkStep FolderWalk::GiveUp() {
  const Level& failed = chain[failedDepth];
  folderPath.resize(failed.pathLength);
  mirror.resize(failed.mirrorLength);
  path = folderPath;
  while (chain.size() > failedDepth) {
    platform::CloseWalkFolder(chain.back().folder);
    chain.pop_back();
  }
  if (!chain.empty()) {
    folderPath.resize(chain.back().pathLength);
    mirror.resize(chain.back().mirrorLength);
  }
  return reached == platform::Reached::kChanged ? WalkStep::kChanged : WalkStep::kUnlisted;
}

// Goes down into the folder `entry` of the deepest folder: false when the walk goes on in it,
// else the step that tells why it could not.
bool FolderWalk::Enter(const Entry& entry, WalkStep& step) {
  const size_t parent = chain.size() - 1;
  if (!Hold(parent)) {
    step = GiveUp();
    return false;
  }
  Level child;
  child.name = entry.name;
  std::string childPath;
  Join(entry.name, childPath);
  reached = platform::OpenWalkSubfolder(chain[parent].folder, entry.name.c_str(),
                                        entry.facts.identity, child.folder, error);
  if (reached != platform::Reached::kOpened) {
    path = childPath;
    step = reached == platform::Reached::kChanged ? WalkStep::kChanged : WalkStep::kUnlisted;
    return false;
  }
  folderPath = childPath;
  mirror += entry.name;
  mirror += '/';
  child.pathLength = folderPath.size();
  child.mirrorLength = mirror.size();
  chain.push_back(std::move(child));
  LetGoAbove(chain.size() - 1);
  return true;
}

WalkStep FolderWalk::Next() {
  if (rootFailed) {
    rootFailed = false;
    path = folderPath;
    Close();
    return WalkStep::kUnlisted;
  }
  while (!chain.empty()) {
    const size_t depth = chain.size() - 1;
    if (chain[depth].next == chain[depth].piece.size()) {
      if (!chain[depth].more) {
        Leave();
        continue;
      }
      if (!Hold(depth)) return GiveUp();
      if (!Refill(depth)) {
        failedDepth = depth;
        reached = platform::Reached::kFailed;
        return GiveUp();
      }
      continue;
    }
    Level& level = chain[depth];
    const Entry& entry = level.piece[level.next++];
    switch (entry.facts.kind) {
      case platform::EntryKind::kFile:
        Join(entry.name, path);
        fileName = entry.name;
        fileIdentity = entry.facts.identity;
        return WalkStep::kFile;
      case platform::EntryKind::kFolder: {
        // What the run writes is never read back as a disk of it.
        if (output != nullptr && output->IsOutputFolder(entry.facts.identity)) continue;
        const Entry folder = entry;
        WalkStep step = WalkStep::kDone;
        if (!Enter(folder, step)) return step;
        continue;
      }
      case platform::EntryKind::kLink:
        ++source->links;
        continue;
      case platform::EntryKind::kOther:
        ++source->others;
        continue;
    }
  }
  return WalkStep::kDone;
}

// The deepest folder is done: the walk goes on in the one above it.
void FolderWalk::Leave() {
  platform::CloseWalkFolder(chain.back().folder);
  chain.pop_back();
  if (chain.empty()) return;
  folderPath.resize(chain.back().pathLength);
  mirror.resize(chain.back().mirrorLength);
}

platform::Reached FolderWalk::OpenFile(std::FILE*& stream, platform::SystemError& why) {
  stream = nullptr;
  if (chain.empty() || !Hold(chain.size() - 1)) {
    why = error;
    return reached;
  }
  return platform::OpenWalkFile(chain.back().folder, fileName.c_str(), fileIdentity, stream, why);
}

bool FolderWalk::Mirrors(const char* name) const {
  if (chain.empty() || chain.back().folder.handle == -1) return false;
  platform::EntryFacts facts;
  platform::DescribeEntry(chain.back().folder, name, facts);
  // The output folder and the run's own folders are not walked, so not mirrored either.
  if (facts.kind != platform::EntryKind::kFolder) return false;
  return output == nullptr || !output->IsOutputFolder(facts.identity);
}

}  // namespace d88music
