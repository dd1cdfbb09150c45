// The life of a temporary output file and the path of nested output folders, as the shared
// platform source writes them, over stand-in primitives that can fail at any step: this test
// links that source with the primitives below instead of a system's, so each failure a file
// system rarely gives (a close that fails after a good write, a name taken a hundred times, a
// path of folders deeper than the tool takes) can be made at will.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace d88music::platform {

namespace {

// The stand-in folder and what the primitives are told to do.
struct Folder {
  std::set<std::string> names;
  std::vector<std::string> calls;
  int namesTaken = 0;  // the next creations find their name taken
  bool createFails = false;
  bool createRefused = false;  // a failing create refuses every file of the folder
  bool writeFails = false;
  bool closeFails = false;
  bool renameFails = false;
  bool removeFails = false;
  bool held = false;
  std::string pendingWhileWriting;
  Entered entered = Entered::kMade;  // what every EnterSubfolder gives
};

Folder folder;

void Fail(const char* reason, SystemError& error) {
  (void)std::snprintf(error.text, sizeof error.text, "%s", reason);
}

}  // namespace

// The stand-in folder has nothing to hold: what the primitives do is kept in `folder`.
struct FolderHold {};

OutputFolder::OutputFolder() { new (hold_) FolderHold; }

OutputFolder::~OutputFolder() = default;

FolderHold& OutputFolder::Hold() { return *std::launder(reinterpret_cast<FolderHold*>(hold_)); }

Entered OutputFolder::EnterSubfolder(const char* name, FileIdentity& /*identity*/,
                                     SystemError& error) {
  folder.calls.push_back(std::string("enter ") + name);
  if (folder.entered != Entered::kMade && folder.entered != Entered::kEntered) {
    Fail("cannot enter", error);
  }
  return folder.entered;
}

void OutputFolder::LeaveSubfolder() { folder.calls.push_back("leave"); }

void NestSubfolder(FolderHold& /*hold*/, int32_t depth) {
  folder.calls.push_back("nest " + std::to_string(depth));
}

void DescribeTooDeep(SystemError& error) { Fail("too deep", error); }

uint64_t SystemSeed() { return 1; }

void HoldInterrupts() {
  EXPECT_FALSE(folder.held) << "holds do not nest";
  folder.held = true;
}

void ReleaseInterrupts() { folder.held = false; }

Created CreateNewInFolder(FolderHold& /*hold*/, const char* name, NativeFile& file,
                          SystemError& error) {
  EXPECT_TRUE(folder.held) << "the pending name changes with interrupts held";
  folder.calls.push_back(std::string("create ") + name);
  if (folder.namesTaken > 0) {
    --folder.namesTaken;
    Fail("name taken", error);
    return Created::kNameTaken;
  }
  if (folder.createFails) {
    Fail("cannot create", error);
    return folder.createRefused ? Created::kRefused : Created::kFailed;
  }
  folder.names.insert(name);
  file.value = 7;
  return Created::kCreated;
}

bool WriteNative(NativeFile file, const unsigned char* /*data*/, size_t length,
                 SystemError& error) {
  EXPECT_EQ(file.value, 7);
  folder.calls.push_back("write " + std::to_string(length));
  folder.pendingWhileWriting = pendingExists != 0 ? pendingName : "";
  if (folder.writeFails) Fail("cannot write", error);
  return !folder.writeFails;
}

bool CloseNative(NativeFile /*file*/, SystemError& error) {
  folder.calls.push_back("close");
  if (folder.closeFails) Fail("cannot close", error);
  return !folder.closeFails;
}

bool RenameInFolder(FolderHold& /*hold*/, const char* from, const char* to, SystemError& error) {
  EXPECT_TRUE(folder.held);
  folder.calls.push_back(std::string("rename ") + from + " " + to);
  if (folder.renameFails) {
    Fail("cannot rename", error);
    return false;
  }
  folder.names.erase(from);
  folder.names.insert(to);
  return true;
}

bool RemoveInFolder(FolderHold& /*hold*/, const char* name) {
  EXPECT_TRUE(folder.held);
  folder.calls.push_back(std::string("remove ") + name);
  if (folder.removeFails) return false;
  folder.names.erase(name);
  return true;
}

namespace {

class OutputProtocol : public ::testing::Test {
 protected:
  void SetUp() override { folder = Folder{}; }

  bool Write(WriteFailure& failure) {
    const unsigned char data[10] = {};
    return output.WriteFile("MUS00", data, sizeof data, failure);
  }

  // The temporary name the last creation tried.
  static std::string Temporary() {
    for (auto call = folder.calls.rbegin(); call != folder.calls.rend(); ++call) {
      if (call->rfind("create ", 0) == 0) return call->substr(7);
    }
    return "";
  }

  OutputFolder output;
};

TEST_F(OutputProtocol, CreatesWritesClosesThenRenamesOverTheName) {
  WriteFailure failure;
  failure.cause.kind = FailureKind::kCannotWrite;
  ASSERT_TRUE(Write(failure));
  EXPECT_EQ(failure.cause.kind, FailureKind::kNone) << "a file written is no failure";
  const std::string temporary = Temporary();
  EXPECT_EQ(temporary.size(), std::strlen(".MUS00.XXXXXX"));
  EXPECT_EQ(temporary.rfind(".MUS00.", 0), 0u);
  EXPECT_EQ(folder.calls, (std::vector<std::string>{"create " + temporary, "write 10", "close",
                                                    "rename " + temporary + " MUS00"}));
  // While the bytes were written, the temporary was the file an interrupt removes; after the
  // rename it is no more.
  EXPECT_EQ(folder.pendingWhileWriting, temporary);
  EXPECT_EQ(pendingExists, 0);
  EXPECT_EQ(folder.names, std::set<std::string>{"MUS00"});
}

// Whatever step fails, the step and its reason are reported, nothing is renamed after a failed
// write or close, and the temporary is gone. A close that fails after a good write is a failed
// write; after a failed write, the write's reason is the one reported.
TEST_F(OutputProtocol, EachFailingStepIsReportedWithItsReasonAndLeavesNoTemporary) {
  const struct {
    const char* what;
    bool create, write, close, rename;
    Doing step;
    const char* reason;
  } cases[] = {
      {"create", true, false, false, false, Doing::kCreating, "cannot create"},
      {"write", false, true, false, false, Doing::kWriting, "cannot write"},
      {"close after a good write", false, false, true, false, Doing::kWriting, "cannot close"},
      {"write and close", false, true, true, false, Doing::kWriting, "cannot write"},
      {"rename", false, false, false, true, Doing::kReplacing, "cannot rename"},
  };
  for (const auto& c : cases) {
    folder = Folder{};
    folder.names.insert("MUS00");
    folder.createFails = c.create;
    folder.writeFails = c.write;
    folder.closeFails = c.close;
    folder.renameFails = c.rename;
    WriteFailure failure;
    EXPECT_FALSE(Write(failure)) << c.what;
    EXPECT_EQ(failure.cause.kind, FailureKind::kCannotWrite) << c.what;
    EXPECT_EQ(failure.cause.doing, c.step) << c.what;
    EXPECT_STREQ(failure.cause.error.text, c.reason) << c.what;
    EXPECT_EQ(folder.names, std::set<std::string>{"MUS00"}) << c.what;
    EXPECT_EQ(pendingExists, 0) << c.what;
    const bool renamed = folder.calls.size() >= 4 && folder.calls[3].rfind("rename ", 0) == 0;
    EXPECT_EQ(renamed, c.step == Doing::kReplacing) << c.what;
    EXPECT_FALSE(failure.wholeFolder) << c.what;
    EXPECT_STREQ(failure.leftBehind, "") << c.what;
  }
}

// A temporary file the folder keeps is named, and a folder that keeps one, or refuses to take
// any new file, takes no further file.
TEST_F(OutputProtocol, ATemporaryThatStaysIsNamedAndAFolderThatRefusesIsSaidSo) {
  const struct {
    const char* what;
    bool refused, write, rename, remove;
    Doing step;
    bool wholeFolder, left;
  } cases[] = {
      {"create refused for the folder", true, false, false, false, Doing::kCreating, true, false},
      {"write failed, temporary kept", false, true, false, true, Doing::kWriting, false, true},
      {"rename failed, temporary kept", false, false, true, true, Doing::kReplacing, true, true},
  };
  for (const auto& c : cases) {
    folder = Folder{};
    folder.createFails = c.refused;
    folder.createRefused = c.refused;
    folder.writeFails = c.write;
    folder.renameFails = c.rename;
    folder.removeFails = c.remove;
    WriteFailure failure;
    EXPECT_FALSE(Write(failure)) << c.what;
    EXPECT_EQ(failure.cause.doing, c.step) << c.what;
    EXPECT_EQ(failure.wholeFolder, c.wholeFolder) << c.what;
    if (c.left) {
      EXPECT_EQ(failure.leftBehind, Temporary()) << c.what;
      EXPECT_EQ(folder.names, std::set<std::string>{Temporary()}) << c.what;
    } else {
      EXPECT_STREQ(failure.leftBehind, "") << c.what;
    }
    EXPECT_EQ(pendingExists, 0) << c.what;
  }
}

// Every one of the six characters after ".MUS00." is drawn: across many names each position
// takes many values.
TEST_F(OutputProtocol, EveryRandomCharacterOfTheNameIsDrawn) {
  std::set<char> seen[kRandomCharacters];
  for (int i = 0; i < 200; ++i) {
    folder = Folder{};
    WriteFailure failure;
    ASSERT_TRUE(Write(failure));
    const std::string name = Temporary();
    ASSERT_EQ(name.size(), std::string(".MUS00.").size() + kRandomCharacters) << name;
    for (int k = 0; k < kRandomCharacters; ++k) seen[k].insert(name[7 + k]);
  }
  for (int k = 0; k < kRandomCharacters; ++k) EXPECT_GT(seen[k].size(), 20u) << "position " << k;
}

TEST_F(OutputProtocol, ATakenNameIsPassedOverUpToTheLastAttempt) {
  folder.namesTaken = kNameAttempts - 1;
  WriteFailure failure;
  ASSERT_TRUE(Write(failure)) << failure.cause.error.text;
  std::set<std::string> tried;
  for (const std::string& call : folder.calls) {
    if (call.rfind("create ", 0) == 0) tried.insert(call);
  }
  EXPECT_EQ(tried.size(), static_cast<size_t>(kNameAttempts)) << "each attempt draws a new name";

  folder = Folder{};
  folder.namesTaken = kNameAttempts;
  EXPECT_FALSE(Write(failure));
  EXPECT_EQ(failure.cause.doing, Doing::kCreating);
  EXPECT_STREQ(failure.cause.error.text, "name taken");
  EXPECT_TRUE(folder.names.empty());
}

// Each folder entered becomes the next level of the path, one level deeper each time; a folder
// that cannot be entered, or that a link or a file holds, adds no level.
TEST_F(OutputProtocol, EachNestedFolderEnteredIsOneLevelDeeper) {
  const struct {
    Entered entered;
    bool nests;
  } cases[] = {
      {Entered::kMade, true},       {Entered::kEntered, true}, {Entered::kLink, false},
      {Entered::kNotFolder, false}, {Entered::kFailed, false},
  };
  OutputFolder nested;
  int32_t depth = 0;
  for (const auto& c : cases) {
    folder.calls.clear();
    folder.entered = c.entered;
    SystemError error;
    EXPECT_EQ(nested.EnterNested("a", error), c.entered);
    std::vector<std::string> expected{"enter a"};
    if (c.nests) expected.push_back("nest " + std::to_string(depth++));
    EXPECT_EQ(folder.calls, expected) << static_cast<int>(c.entered);
  }
}

// Past kMaxNestedFolders levels nothing more is made: the folder the files went to is left, and
// the system's reason says the path is too long.
TEST_F(OutputProtocol, APathDeeperThanTheToolTakesIsRefusedBeforeAnythingIsMade) {
  OutputFolder nested;
  SystemError error;
  for (int32_t level = 0; level < kMaxNestedFolders; ++level) {
    ASSERT_EQ(nested.EnterNested("a", error), Entered::kMade) << level;
  }
  EXPECT_EQ(folder.calls.back(), "nest " + std::to_string(kMaxNestedFolders - 1));
  folder.calls.clear();
  EXPECT_EQ(nested.EnterNested("a", error), Entered::kFailed);
  EXPECT_EQ(folder.calls, std::vector<std::string>{"leave"});
  EXPECT_STREQ(error.text, "too deep");
}

}  // namespace
}  // namespace d88music::platform
