// The walk over an archive's members: each one's bytes copied out, at most as far as a reader
// can reach, and the copy opened as any disk; a member that cannot be taken out is a disk of
// the run named with why, and the walk goes on unless the archive itself cannot be read. The
// plan of a cut's folders is made first from the same open archive, by each member's first
// bytes.
#include "run/archive_walk.h"

#include <cerrno>
#include <cstdio>

#include "archive/names.h"
#include "d88/file_kind.h"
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

// One more of the archive's disks. A plan that found one disk when the walk finds another
// (its first bytes gave no disk image, its damage showed only past them) gives this one and
// each after it a folder of its own: no disk's files go over another's.
void OneMoreDisk(RunState& run, ArchivePlan plan, Walked& walked) {
  if (plan == ArchivePlan::kByItsDisks && walked.source.disks > 0)
    OutputOf(run)->ExpectSeveralDisks();
  ++walked.source.disks;
}

// A member that could not be taken out, and may hold a disk image: one of the archive's disks.
void CountedAsDisk(RunState& run, ArchivePlan plan, Walked& walked) {
  OneMoreDisk(run, plan, walked);
  FinishUnread(run, run.member);
}

// The member's bytes, in a fresh anonymous copy; null, with the failure in the member's report
// (and `result`), when they could not be taken out.
std::FILE* CopyMember(RunState& run, archive::Result& result) {
  DiskReport& disk = run.member;
  // The member before is done with: its copy goes before this one grows, so that TMPDIR holds
  // one member at a time.
  run.reader.Close();
  // A member refused before a byte of it is read needs no copy.
  result = Archives(run).Refusal(kReachableBytes);
  if (Failed(result.failure)) {
    disk.failure = result.failure;
    disk.damage = result.damage;
    return nullptr;
  }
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
               const DiskPlace& place, ArchivePlan plan, Walked& walked) {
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
    CountedAsDisk(run, plan, walked);
    return true;
  }
  if (!run.reader.OpenCopy(copy, from)) {
    disk.failure = run.reader.GetFailure();
    CountedAsDisk(run, plan, walked);
    return true;
  }
  // Another archive inside is left alone: it counts among the other members, as any member
  // that holds no image does.
  if (!HoldsDiskImage(run.reader)) {
    run.reader.Close();
    ++walked.source.others;
    return true;
  }
  OneMoreDisk(run, plan, walked);
  ReadOpenDisk(run, place, disk);
  return true;
}

// A first header of zeros, which a file of zeros starts with: no disk image by the walk's
// account when the rest is zeros too.
bool HeadOfZeros(const unsigned char* head, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    if (head[i] != 0) return false;
  }
  return true;
}

// Whether the current member counts among the archive's disks by its first bytes, as the walk
// counts it: it cannot be taken out, or it starts as a disk image.
bool StartsAsDisk(archive::ArchiveReader& archives) {
  unsigned char head[kKindProbeBytes];
  archive::Result result;
  const int32_t got = archives.Peek(head, kKindProbeBytes, kReachableBytes, result);
  if (Failed(result.failure)) return true;
  const int64_t stated = archives.Current().size;
  ForeignFormat foreign = ForeignFormat::kNone;
  const FileKind kind = KindOfFile(head, got, stated >= 0 ? stated : got, false, foreign);
  if (kind == FileKind::kRaw2D) return true;
  return kind == FileKind::kD88 && got == kKindProbeBytes && !HeadOfZeros(head, got);
}

// The disks of the archive `stream` holds, counted by their first bytes as far as two: a full
// reading of every member is left to the walk, which reads the same stream again from where it
// stands now.
int32_t PlannedDisks(RunState& run, std::FILE* stream, ForeignFormat format, const char* name) {
  int64_t start = 0;
  int64_t end = 0;
  if (!platform::ExtentOfStream(stream, start, end)) return 0;
  archive::ArchiveReader& archives = Archives(run);
  int32_t disks = 0;
  archive::Step step = archives.Open(stream, format, name);
  if (step == archive::Step::kMember) step = archives.Next();
  while (step == archive::Step::kMember && disks < 2) {
    if (!archives.Current().folder && StartsAsDisk(archives)) ++disks;
    step = archives.Next();
  }
  archives.Close();
  (void)platform::SeekTo(stream, start);
  return disks;
}

// Where the cut puts the archive's disks, before the first of them. A copy (of a pipe, of
// standard input) is of input read once: each disk gets a folder of its own.
void PlanFolders(RunState& run, std::FILE* stream, const platform::FileIdentity& from,
                 ForeignFormat format, const char* name, ArchivePlan plan) {
  if (plan == ArchivePlan::kAsGiven) return;
  const bool copied = !platform::SameFile(platform::IdentifyStream(stream), from);
  if (plan == ArchivePlan::kOwnFolders || copied) {
    OutputOf(run)->ExpectSeveralDisks();
    return;
  }
  if (PlannedDisks(run, stream, format, name) > 1) OutputOf(run)->ExpectSeveralDisks();
  run.observer.ArchivePlanned(run.file);
}

}  // namespace

Walked WalkArchive(RunState& run, const char* path, ForeignFormat format, const DiskPlace& place,
                   ArchivePlan plan) {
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
  const char* const name = IsStandardInput(path) ? nullptr : path;
  PlanFolders(run, stream, from, format, name, plan);
  archive::ArchiveReader& archives = Archives(run);
  archive::Step step = archives.Open(stream, format, name);
  if (step == archive::Step::kMember) step = archives.Next();
  while (step == archive::Step::kMember) {
    if (!archives.Current().folder) {
      ++walked.members;
      if (!RunMember(run, path, from, place, plan, walked)) break;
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
