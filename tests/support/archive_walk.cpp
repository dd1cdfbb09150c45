// The archive walk over anonymous files, for the archive tests.
#include "archive_walk.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/platform.h"

namespace d88test {

using d88music::archive::ArchiveReader;
using d88music::archive::Step;

namespace {

std::FILE* FileHolding(const Bytes& bytes) {
  d88music::platform::SystemError error;
  std::FILE* file = d88music::platform::CreateAnonymousFile(error);
  if (file == nullptr) return nullptr;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  std::rewind(file);
  return file;
}

Bytes ReadBack(std::FILE* file) {
  Bytes bytes;
  std::rewind(file);
  unsigned char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

}  // namespace

Walk WalkArchive(const Bytes& archive, d88music::ForeignFormat format, const char* fileName,
                 int64_t limit) {
  // The reader holds its buffers and dictionary: one for the whole test program.
  static const std::unique_ptr<ArchiveReader> reader = std::make_unique<ArchiveReader>();
  Walk walk;
  std::FILE* file = FileHolding(archive);
  if (file == nullptr) return walk;
  walk.open = reader->Open(file, format, fileName);
  if (walk.open != Step::kMember) {
    walk.failure = reader->Failure();
    std::fclose(file);
    return walk;
  }
  // Far more steps than any test archive has members: a walk that never ends fails here.
  for (int steps = 0; steps < 10000; ++steps) {
    const Step step = reader->Next();
    if (step != Step::kMember) {
      walk.end = step;
      walk.failure = reader->Failure();
      break;
    }
    WalkedMember walked;
    walked.member = reader->Current();
    std::FILE* output = FileHolding({});
    walked.result = reader->Extract(output, limit);
    walked.data = ReadBack(output);
    std::fclose(output);
    walk.members.push_back(walked);
  }
  reader->Close();
  std::fclose(file);
  return walk;
}

bool HaveProgram(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string TemporaryFolder() {
  static int made = 0;
  const char* base = std::getenv("TMPDIR");
  std::string folder =
      std::string(base != nullptr ? base : "/tmp") + "/d88music-archive-" +
      std::to_string(static_cast<long long>(d88music::platform::RandomBits() % 1000000000)) + "-" +
      std::to_string(made++);
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
  return folder;
}

}  // namespace d88test
