// The walk over an archive's members: each one's bytes copied out, at most as far as a reader
// can reach, and the copy opened as any disk; a member that cannot be taken out is a disk of
// the run named with why, and the walk goes on unless the archive itself cannot be read.
#include "run/archive_walk.h"

#include <cerrno>
#include <cstdio>

#include "archive/names.h"
#include "run/disk_read.h"

namespace d88music {

namespace {

// A member with no name (a gzip stream on standard input that stores none) still needs one for
// its lines and its folder.
const char* MemberName(const archive::Member& member, const char* path) {
  if (member.name[0] != '\0') return member.name;
  return IsStandardInput(path) ? "stdin" : "unnamed";
}

// The member's report, before its bytes are taken out.
void StartMember(RunState& run, const char* path, const char* name) {
  run.memberPath = path;
  // Joined as the system joins a path, so that messages show "games.zip\member.d88" on Windows.
  run.memberPath += platform::PathSeparator();
  run.memberPath += name;
  DiskReport& disk = run.member;
  disk = DiskReport{};
  disk.path = run.memberPath.c_str();
  disk.source = DiskSource::kMember;
  disk.archive = path;
  disk.member = name;
  disk.number = run.number;
}

// A member that holds a disk image (or could not be taken out, and may): one of the archive's
// disks, read unless only counted.
void CountedAsDisk(RunState& run, MemberUse use, Walked& walked) {
  ++walked.source.disks;
  if (use == MemberUse::kRead) FinishUnread(run, run.member);
}

// The member's bytes, in a fresh anonymous copy; null, with the failure in the member's report
// (and `result`), when they could not be taken out.
std::FILE* CopyMember(RunState& run, archive::Result& result) {
  DiskReport& disk = run.member;
  // The member before is done with: its copy goes before this one grows, so that TMPDIR holds
  // one member at a time.
  run.reader.Close();
  std::FILE* copy = platform::CreateAnonymousFile(disk.failure.error);
  if (copy == nullptr) {
    disk.failure.kind = FailureKind::kCannotBuffer;
    disk.failure.doing = Doing::kCopying;
    return nullptr;
  }
  result = Archives(run).Extract(copy, kReachableBytes);
  disk.failure = result.failure;
  disk.damage = result.damage;
  // The member's check ran over every byte of the copy: the file's CRC-32, taken once.
  disk.fileCrcGiven = result.crc32Known;
  disk.fileCrc32 = result.crc32;
  if (!Failed(disk.failure)) return copy;
  (void)std::fclose(copy);
  return nullptr;
}

// The current member of the archive at `path` (the file `from`). False when the archive cannot
// be read on.
bool RunMember(RunState& run, const char* path, const platform::FileIdentity& from,
               const DiskPlace& place, MemberUse use, Walked& walked) {
  const archive::Member& member = Archives(run).Current();
  StartMember(run, path, MemberName(member, path));
  DiskReport& disk = run.member;
  if (!archive::ShowsNameWhole(member)) {
    disk.memberBytes = member.rawName;
    disk.memberBytesLength = member.rawNameLength;
  }
  archive::Result result;
  std::FILE* copy = CopyMember(run, result);
  if (copy == nullptr) {
    if (disk.failure.kind == FailureKind::kCannotRead) {
      walked.failure = disk.failure;
      walked.damage = result.damage;
      return false;
    }
    (void)std::snprintf(disk.method, sizeof disk.method, "%s", member.method);
    CountedAsDisk(run, use, walked);
    return true;
  }
  if (!run.reader.OpenCopy(copy, from)) {
    disk.failure = run.reader.GetFailure();
    CountedAsDisk(run, use, walked);
    return true;
  }
  // Another archive inside is left alone: it counts among the other members, as any member
  // that holds no image does.
  if (!HoldsDiskImage(run.reader)) {
    run.reader.Close();
    ++walked.source.others;
    return true;
  }
  ++walked.source.disks;
  if (use == MemberUse::kCount) {
    run.reader.Close();
    return true;
  }
  ReadOpenDisk(run, place, disk);
  return true;
}

}  // namespace

Walked WalkArchive(RunState& run, const char* path, ForeignFormat format, const DiskPlace& place,
                   MemberUse use) {
  Walked walked;
  walked.source.path = path;
  walked.source.format = format;
  const platform::FileIdentity from = run.reader.GetFileIdentity();
  bool owned = false;
  std::FILE* stream = run.reader.TakeStream(owned);
  if (stream == nullptr) {
    walked.failure = FailureOf(FailureKind::kCannotRead, Doing::kWalking);
    platform::DescribeErrno(EIO, walked.failure.error);
    return walked;
  }
  archive::ArchiveReader& archives = Archives(run);
  archive::Step step = archives.Open(stream, format, IsStandardInput(path) ? nullptr : path);
  if (step == archive::Step::kMember) step = archives.Next();
  while (step == archive::Step::kMember) {
    if (!archives.Current().folder) {
      ++walked.members;
      if (!RunMember(run, path, from, place, use, walked)) break;
    }
    step = archives.Next();
  }
  if (step == archive::Step::kFailed) {
    walked.failure = archives.Failure().failure;
    walked.damage = archives.Failure().damage;
  }
  archives.Close();
  if (owned) (void)std::fclose(stream);
  return walked;
}

}  // namespace d88music
