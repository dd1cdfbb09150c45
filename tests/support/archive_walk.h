// Runs the archive reader over bytes held in memory, through anonymous files as the run will:
// every member's description, its extraction's result and the bytes it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive_writer.h"

namespace d88test {

struct WalkedMember {
  d88music::archive::Member member;
  d88music::archive::Result result;
  Bytes data;
};

struct Walk {
  d88music::archive::Step open = d88music::archive::Step::kFailed;
  d88music::archive::Step end = d88music::archive::Step::kFailed;  // kEnd or kFailed
  d88music::archive::Result failure;  // of the step that ended the walk
  std::vector<WalkedMember> members;
};

Walk WalkArchive(const Bytes& archive, d88music::ForeignFormat format,
                 const char* fileName = nullptr, int64_t limit = int64_t{1} << 24);

// The walk over a medium whose reads fail from byte `failFrom` on, as a bad spot of a failing
// disk does (seeks there fail too). Needs the C library's custom streams: `failed` says false
// where there are none, and the walk is then empty.
bool CanFailReads();
Walk WalkFailingArchive(const Bytes& archive, d88music::ForeignFormat format, int64_t failFrom);
// True when `program` can be run from the shell.
bool HaveProgram(const char* program);

// A fresh folder for files the programs read and write.
std::string TemporaryFolder();

}  // namespace d88test
