// Complete-or-nothing writing of cut files.
#include "extract/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tool_runner.h"

namespace d88music {
namespace {

using d88test::Bytes;

// The writer works in the current directory, as the tool does.
class OutputFile : public ::testing::Test {
 protected:
  d88test::ScratchDir dir;
  d88test::WorkingDirectory workingDirectory{dir};
};

TEST_F(OutputFile, WritesAndReplacesWholeFiles) {
  const Bytes first(3072, 0x11);
  const Bytes second(100, 0x22);
  char reason[256] = "";
  ASSERT_TRUE(WriteFileReplacing("MUS00", first.data(), 3072, reason, sizeof reason)) << reason;
  EXPECT_EQ(dir.Read("MUS00"), first);
  ASSERT_TRUE(WriteFileReplacing("MUS00", second.data(), 100, reason, sizeof reason)) << reason;
  EXPECT_EQ(dir.Read("MUS00"), second);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS00"});
}

TEST_F(OutputFile, FailureNamesTheCauseAndLeavesNoTemporaryFile) {
  std::filesystem::create_directory(dir.path() / "MUS05");
  const Bytes data(3072, 0x33);
  char reason[256] = "";
  EXPECT_FALSE(WriteFileReplacing("MUS05", data.data(), 3072, reason, sizeof reason));
  EXPECT_NE(std::string(reason).find("MUS05"), std::string::npos) << reason;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MUS05"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "MUS05"));
}

TEST_F(OutputFile, UncreatableFileKeepsTheOldOne) {
  const Bytes old(50, 0x44);
  d88test::WriteBytes(dir.Path("DRIVER"), old);
  // A directory where the temporary file must go: it cannot be created.
  std::filesystem::create_directory(dir.path() / "DRIVER.tmp");
  const Bytes data(10240, 0x55);
  char reason[256] = "";
  EXPECT_FALSE(WriteFileReplacing("DRIVER", data.data(), 10240, reason, sizeof reason));
  EXPECT_NE(std::string(reason).find("cannot create DRIVER.tmp"), std::string::npos) << reason;
  EXPECT_EQ(dir.Read("DRIVER"), old);
}

}  // namespace
}  // namespace d88music
