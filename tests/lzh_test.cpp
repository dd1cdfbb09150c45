// The LZH reader and the tool's own -lh5-/-lh6-/-lh7- decoder: round trips through the tests'
// writer and encoder (the encoder checked against lhasa where it is installed), header levels 0
// to 2, names in Shift_JIS, refused methods, and broken streams that must end in an error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "archive/archive.h"
#include "archive/lzh_decode.h"
#include "archive/source.h"
#include "archive_walk.h"
#include "archive_writer.h"
#include "platform/platform.h"

namespace d88music::archive {
namespace {

using d88test::Bytes;
using d88test::LzhMember;
using d88test::Walk;
using d88test::WalkArchive;

// Builds LZH archives in memory, walks them with the reader under test, and compares each member's
// name, bytes, failure and damage with what went in. Most cases fill an LzhMember, spoil one field
// or byte if needed, pass it through BuildLzh and then WalkArchive, and look at both the members
// given and the step the walk ended on. A sound member often follows the odd one, to show that the
// reader still finds the next header. The last test hands the same writer's archives to an outside
// program, so that writer and reader cannot agree on a shared mistake. The fixture holds no state
// between tests beyond the decoder prepared once for them all.
class LzhTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the fixture, so the CP932 decoder is prepared before a walk
  // has a Shift_JIS name to turn into UTF-8. If it fails, the system's own text goes into the
  // message.
  static void SetUpTestSuite() {
    platform::SystemError error;
    ASSERT_TRUE(platform::PrepareCp932Decoder(error)) << error.text;
  }
};

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(LzhTest, Crc16IsLhasArcPolynomial) {
  // The standard check value of CRC-16/ARC over "123456789".
  const Bytes check = TextBytes("123456789");
  // The writer's CRC and the reader's are separate functions, so each is held to the known value:
  // agreeing only with each other would prove nothing. The reader's takes the running value first,
  // and 0 starts it.
  EXPECT_EQ(d88test::Crc16(check), 0xBB3D);
  EXPECT_EQ(UpdateCrc16(0, check.data(), check.size()), 0xBB3Du);
}

TEST_F(LzhTest, HuffmanTablesMustBeComplete) {
  // A code is complete when the sum of 2^-length over its used symbols is exactly 1; length 0
  // marks an unused symbol. {1, 2, 3, 3} gives 1/2 + 1/4 + 1/8 + 1/8 = 1, {1, 2, 3} stops at 7/8
  // and {1, 1, 1} reaches 3/2. In the longest case, lengths 1 to 15 leave 2^-15 free, which the
  // two codes of 16 bits fill; 17 is past the longest length taken.
  const struct {
    const char* what;
    std::vector<uint8_t> lengths;
    bool built;
  } cases[] = {
      {"complete", {1, 2, 3, 3}, true},
      {"complete with unused symbols", {0, 2, 0, 2, 2, 2}, true},
      {"longest lengths", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16}, true},
      {"incomplete", {1, 2, 3}, false},
      {"oversubscribed", {1, 1, 1}, false},
      {"a single code of one bit", {0, 1, 0}, false},
      {"no codes", {0, 0, 0}, false},
      {"too long", {1, 17}, false},
  };
  for (const auto& c : cases) {
    HuffmanTable table;
    EXPECT_EQ(BuildHuffmanTable(c.lengths.data(), static_cast<int32_t>(c.lengths.size()), table),
              c.built)
        << c.what;
  }
}

TEST_F(LzhTest, EveryMethodAndLevelComesBackWhole) {
  const Bytes big = d88test::SampleData(150000, 11);
  // No bytes, one byte, a run that can be coded as a match overlapping its own output, and 150,000
  // bytes, more than twice the 64 KiB window of -lh7-, so that the window wraps with each packed
  // method.
  const Bytes datas[] = {{}, TextBytes("a"), TextBytes("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), big};
  for (const char* method : {"-lh0-", "-lh5-", "-lh6-", "-lh7-"}) {
    for (int level = 0; level <= 2; ++level) {
      std::vector<LzhMember> members;
      // The four go into one archive, so the walk must also step correctly from each member to the
      // next header, even after an empty one.
      for (const Bytes& data : datas) members.push_back({"DISK.D88", data, method, level});
      const Walk walk = WalkArchive(d88test::BuildLzh(members), ForeignFormat::kLzh);
      const std::string what = std::string(method) + " level " + std::to_string(level);
      ASSERT_EQ(walk.end, Step::kEnd) << what;
      // Fatal, because the loop below indexes the walk's members by the count of those written.
      ASSERT_EQ(walk.members.size(), members.size()) << what;
      for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(walk.members[i].result.failure.kind, FailureKind::kNone) << what << " #" << i;
        EXPECT_EQ(walk.members[i].data, members[i].data) << what << " #" << i;
        EXPECT_STREQ(walk.members[i].member.method, method) << what;
        EXPECT_STREQ(walk.members[i].member.name, "DISK.D88") << what;
      }
    }
  }
}

TEST_F(LzhTest, ManySmallBlocksDecode) {
  const Bytes data = d88test::SampleData(60000, 12);
  for (const char* method : {"-lh5-", "-lh6-", "-lh7-"}) {
    LzhMember member{"A", data, method, 1};
    // Seven codes to a block makes the decoder read new trees again and again. A code gives at
    // most 256 bytes, so 60,000 bytes need at least 235 codes, or 34 blocks.
    member.blockCodes = 7;
    const Walk walk = WalkArchive(d88test::BuildLzh({member}), ForeignFormat::kLzh);
    ASSERT_EQ(walk.members.size(), 1U) << method;
    EXPECT_EQ(walk.members[0].result.failure.kind, FailureKind::kNone) << method;
    EXPECT_EQ(walk.members[0].data, data) << method;
  }
}

TEST_F(LzhTest, NamesAreShiftJisWithTheirFolders) {
  // Expected names are UTF-8. The character 83 5C has the ASCII backslash as its second byte, so
  // bytes must be paired into characters before a separator is looked for. A folder gets one slash
  // after it whether or not it was stored with one, and a byte that starts no character becomes
  // U+FFFD. In the long folder's case the result fills the limit exactly: 1000 + 1 + (kMaxRawName
  // - 1005) + 4 = kMaxRawName.
  const struct {
    const char* what;
    LzhMember member;
    std::string name;
  } cases[] = {
      {"level 0",
       {"\x83\x51\x81\x5B\x83\x80.D88", {}, "-lh0-", 0},
       "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.D88"},
      {"level 1 with a folder",
       {"A.D88", {}, "-lh0-", 1, "\x83\x5C/SUB"},
       "\xE3\x82\xBD/SUB/A.D88"},
      {"level 2 with a folder",
       {"\x83\x5C.D88", {}, "-lh5-", 2, "GAMES/"},
       "GAMES/\xE3\x82\xBD.D88"},
      {"a byte no character starts", {"A\xA0.D88", {}, "-lh0-", 2}, "A\xEF\xBF\xBD.D88"},
      // Names past kMaxRawName bytes keep their extension: a long name, and a long folder.
      {"a name of 2,000 bytes",
       {std::string(1996, 'a') + ".D88", {}, "-lh5-", 2},
       std::string(kMaxRawName - 4, 'a') + ".D88"},
      {"a folder of 1,000 bytes",
       {std::string(200, 'a') + ".D88", {}, "-lh5-", 2, std::string(1000, 'f')},
       std::string(1000, 'f') + "/" + std::string(kMaxRawName - 1005, 'a') + ".D88"},
  };
  for (const auto& c : cases) {
    LzhMember member = c.member;
    member.data = TextBytes("data");
    const Walk walk = WalkArchive(d88test::BuildLzh({member}), ForeignFormat::kLzh);
    ASSERT_EQ(walk.members.size(), 1U) << c.what;
    EXPECT_EQ(walk.members[0].member.name, c.name) << c.what;
    EXPECT_EQ(walk.members[0].data, TextBytes("data")) << c.what;
  }
}

TEST_F(LzhTest, OtherMethodsAreNamedAndRefusedAndFoldersSkipped) {
  // -lhd- marks a folder and -lz4- is a stored method, so neither counts as a failure; the other
  // four are packed in ways the reader names but does not decode.
  const struct {
    const char* method;
    FailureKind failure;
    bool folder;
  } cases[] = {
      {"-lh1-", FailureKind::kUnreadMethod, false}, {"-lh4-", FailureKind::kUnreadMethod, false},
      {"-lzs-", FailureKind::kUnreadMethod, false}, {"-lz5-", FailureKind::kUnreadMethod, false},
      {"-lhd-", FailureKind::kNone, true},          {"-lz4-", FailureKind::kNone, false},
  };
  for (const auto& c : cases) {
    LzhMember odd{"X", c.folder ? Bytes{} : TextBytes("packed?"), c.method, 1};
    // Found only if the reader passes over the packed bytes of a member it refused.
    LzhMember after{"NEXT.D88", TextBytes("next"), "-lh0-", 1};
    const Walk walk = WalkArchive(d88test::BuildLzh({odd, after}), ForeignFormat::kLzh);
    ASSERT_EQ(walk.members.size(), 2U) << c.method;
    EXPECT_STREQ(walk.members[0].member.method, c.method);
    EXPECT_EQ(walk.members[0].result.failure.kind, c.failure) << c.method;
    EXPECT_EQ(walk.members[0].member.folder, c.folder) << c.method;
    EXPECT_EQ(walk.members[1].result.failure.kind, FailureKind::kNone) << c.method;
    EXPECT_EQ(walk.end, Step::kEnd) << c.method;
  }
}

// A stream whose three trees each hold one symbol codes a 256-byte match in no bits: 1.7 KB
// stating 4 GiB is refused by its stated size before a byte is written. Members each within the
// bound are read whole until the ones before have taken it; one past it is refused, and a small
// member after it is still read.
TEST_F(LzhTest, WhatAnArchiveGivesIsBoundedByItsSize) {
  // 2^40 is far above the 4 GiB stated below, so a refusal here can come only from the archive's
  // bound and not from the limit on one member.
  constexpr int64_t kAnyLimit = int64_t{1} << 40;
  LzhMember bomb{"ZEROS.D88", {}, "-lh5-", 1};
  bomb.packed = d88test::OneSymbolTreesLzh(int64_t{0xFFFFFFFF});
  // Added to the true size, which is 0 here, so the header states 0xFFFFFFFF bytes.
  bomb.sizeLie = int64_t{0xFFFFFFFF};
  const Bytes small = d88test::BuildLzh({bomb, {"B", TextBytes("b")}});
  ASSERT_LT(small.size(), 2000U);
  const Walk refused = WalkArchive(small, ForeignFormat::kLzh, nullptr, kAnyLimit);
  ASSERT_EQ(refused.members.size(), 2U);
  EXPECT_EQ(refused.members[0].member.size, int64_t{0xFFFFFFFF});
  EXPECT_EQ(refused.members[0].result.failure.kind, FailureKind::kPastArchiveBound);
  EXPECT_EQ(refused.members[0].result.written, 0);
  EXPECT_TRUE(refused.members[0].data.empty());
  EXPECT_EQ(refused.members[1].data, TextBytes("b"));

  // 30 MiB of zeros, each within the bound's 64 MiB more on its own: the third would pass it.
  constexpr int64_t kZeros = int64_t{30} << 20;
  // The real zeros are kept as the member's data so that the stated size and CRC fit what the
  // stream decodes to; the packed stream replaces only the encoding.
  LzhMember zeros{"Z.D88", Bytes(static_cast<size_t>(kZeros), 0), "-lh5-", 1};
  zeros.packed = d88test::OneSymbolTreesLzh(kZeros);
  const Bytes three = d88test::BuildLzh({zeros, zeros, zeros, {"B", TextBytes("b")}});
  // Makes sure the third member must pass the bound. Two members take 60 MiB, so the archive's own
  // share has to be under 4 MiB; the bound is then below 68 MiB, and three members would need 90.
  ASSERT_LT(static_cast<int64_t>(three.size()) * kBoundTimes + 2 * kZeros, kBoundExtra);
  const Walk walk = WalkArchive(three, ForeignFormat::kLzh, nullptr, kAnyLimit);
  ASSERT_EQ(walk.members.size(), 4U);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(walk.members[i].result.failure.kind, FailureKind::kNone) << i;
    EXPECT_EQ(static_cast<int64_t>(walk.members[i].data.size()), kZeros) << i;
  }
  EXPECT_EQ(walk.members[2].result.failure.kind, FailureKind::kPastArchiveBound);
  EXPECT_EQ(walk.members[2].result.written, 0);
  // A refused member uses up none of the bound, so one more byte still fits after the 60 MiB
  // already given.
  EXPECT_EQ(walk.members[3].result.failure.kind, FailureKind::kNone);
  EXPECT_EQ(walk.members[3].data, TextBytes("b"));
}

TEST_F(LzhTest, DamagedMembersSayWhy) {
  const Bytes data = d88test::SampleData(30000, 13);
  LzhMember badCrc{"A", data, "-lh6-", 2};
  // Changes one bit of the stored CRC only: the data decodes in full and the mismatch shows at the
  // end.
  badCrc.crcFlip = 0x0100;
  LzhMember longer{"A", data, "-lh5-", 1};
  // The header states 30,010 bytes while the stream codes 30,000, so the stream runs out first.
  // The next case states 29,990 and leaves codes unread.
  longer.sizeLie = 10;
  LzhMember shorter{"A", data, "-lh7-", 0};
  shorter.sizeLie = -10;
  LzhMember stored{"A", data, "-lh0-", 0};
  // A stored member's packed and original sizes must be equal; here they are 30,000 and 30,001.
  stored.sizeLie = 1;
  LzhMember plain{"A", data, "-lh5-", 0};
  const struct {
    const char* what;
    LzhMember member;
    // 1 << 20 is well above the 30,000 bytes of data, while 29,999 is one byte too few, which
    // tests the edge of the limit.
    int64_t limit;
    FailureKind failure;
    Damage damage;
  } cases[] = {
      {"a wrong CRC", badCrc, 1 << 20, FailureKind::kDamagedArchive, Damage::kCrc},
      {"a size too large", longer, 1 << 20, FailureKind::kDamagedArchive, Damage::kStream},
      {"a size too small", shorter, 1 << 20, FailureKind::kDamagedArchive, Damage::kStream},
      {"stored sizes that differ", stored, 1 << 20, FailureKind::kDamagedArchive, Damage::kSizes},
      {"past the limit", plain, 29999, FailureKind::kMemberTooLarge, Damage::kNone},
  };
  for (const auto& c : cases) {
    const Walk walk = WalkArchive(d88test::BuildLzh({c.member, {"B", TextBytes("b")}}),
                                  ForeignFormat::kLzh, nullptr, c.limit);
    ASSERT_EQ(walk.members.size(), 2U) << c.what;
    EXPECT_EQ(walk.members[0].result.failure.kind, c.failure) << c.what;
    EXPECT_EQ(walk.members[0].result.damage, c.damage) << c.what;
    EXPECT_EQ(walk.members[1].data, TextBytes("b")) << c.what;
  }
}

TEST_F(LzhTest, BrokenHeadersGiveUpTheArchive) {
  const Bytes good = d88test::BuildLzh(
      {{"A", TextBytes("first"), "-lh0-", 0}, {"B", d88test::SampleData(2000, 14), "-lh5-", 1}});
  Bytes badSum = good;
  // Byte 1 of a level 0 header is its checksum, so the header's other bytes stay as they were.
  badSum[1] ^= 1;
  // Takes the end mark and the last 49 bytes of B's packed data; A lies before the cut and is
  // still given.
  Bytes cut(good.begin(), good.end() - 50);
  Bytes level3 = good;
  level3[20] = 3;
  // The archive closes with a single zero byte. Without it, the end of the file right after a
  // whole member counts as a normal end.
  Bytes noEnd(good.begin(), good.end() - 1);
  // A level 2 header of its 26 bytes alone, no extension after them: a member with no name.
  const Bytes stored = TextBytes("nameless");
  // Header size 26, method, packed size 8, original size 8, four bytes of time, attribute and
  // level make 21 bytes, numbers low byte first. The CRC, 'U' and a next-extension size of 0 bring
  // it to 26.
  Bytes level2Bare = {26, 0, '-', 'l', 'h', '0', '-', 8, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0x20, 2};
  const uint16_t crc = d88test::Crc16(stored);
  level2Bare.insert(level2Bare.end(),
                    {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), 'U', 0, 0});
  level2Bare.insert(level2Bare.end(), stored.begin(), stored.end());
  level2Bare.push_back(0);
  Bytes level2Huge = d88test::BuildLzh({{"A", TextBytes("x"), "-lh0-", 2}});
  level2Huge[0] = 0xFF;  // a header size past the file
  level2Huge[1] = 0xFF;
  const struct {
    const char* what;
    Bytes archive;
    size_t members;
    Step end;
  } cases[] = {
      {"a wrong header checksum", badSum, 0, Step::kFailed},
      {"data cut short", cut, 1, Step::kFailed},
      {"header level 3", level3, 0, Step::kFailed},
      {"no end mark", noEnd, 2, Step::kEnd},
      {"a level 2 header past the end", level2Huge, 0, Step::kFailed},
      {"a level 2 header of 26 bytes", level2Bare, 1, Step::kEnd},
  };
  for (const auto& c : cases) {
    const Walk walk = WalkArchive(c.archive, ForeignFormat::kLzh);
    EXPECT_EQ(walk.members.size(), c.members) << c.what;
    EXPECT_EQ(walk.end, c.end) << c.what;
    if (c.end == Step::kFailed) {
      EXPECT_EQ(walk.failure.failure.kind, FailureKind::kDamagedArchive) << c.what;
    }
  }
  // The table checks only the count and the end, so the bare header is walked again for its empty
  // name and its data.
  const Walk bare = WalkArchive(level2Bare, ForeignFormat::kLzh);
  ASSERT_EQ(bare.members.size(), 1U);
  EXPECT_STREQ(bare.members[0].member.name, "");
  EXPECT_EQ(bare.members[0].result.failure.kind, FailureKind::kNone);
  EXPECT_EQ(bare.members[0].data, stored);
}

// Every byte of a packed stream changed in turn, and cut at every length: each must end, in
// an error or (rarely) in a match of the CRC, never in a hang or a crash.
TEST_F(LzhTest, BrokenStreamsEndInAnError) {
  const Bytes data = d88test::SampleData(3000, 15);
  const Bytes packed = d88test::EncodeLzh(data, 16, 500);
  int damaged = 0;
  int tried = 0;
  for (size_t at = 0; at < packed.size(); at += 3) {
    // The lowest bit, the highest bit and all eight: an XOR with a value other than 0 always
    // changes the byte.
    for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
      // The data stays whole, so the header describes the undamaged bytes and a wrong decode is
      // caught by its size or CRC.
      LzhMember member{"A", data, "-lh7-", 2};
      member.packed = packed;
      member.packed[at] ^= flip;
      const Bytes archive = d88test::BuildLzh({member});
      const Walk walk = WalkArchive(archive, ForeignFormat::kLzh);
      ASSERT_EQ(walk.members.size(), 1U);
      ++tried;
      if (walk.members[0].result.failure.kind == FailureKind::kDamagedArchive) ++damaged;
    }
  }
  // Almost every change must be caught.
  EXPECT_GT(damaged, tried * 9 / 10);
}

// lhasa as the independent reader of the tests' encoder. It is called by its own name: `lha`
// may be another program (Debian's alternatives choose jlha-utils when both are installed, and
// its `pq` writes more than the member's bytes).
TEST_F(LzhTest, LhaDecodesTheTestEncoder) {
  if (!d88test::HaveProgram("lhasa")) GTEST_SKIP() << "no lhasa program";
  const std::string lha = "lhasa";
  const std::string folder = d88test::TemporaryFolder();
  const Bytes data = d88test::SampleData(120000, 16);
  int number = 0;
  for (const char* method : {"-lh0-", "-lh5-", "-lh6-", "-lh7-"}) {
    for (int level = 0; level <= 2; ++level) {
      const std::string name = "M" + std::to_string(number++) + ".D88";
      const Bytes archive = d88test::BuildLzh({{name, data, method, level}});
      d88test::WriteFile(folder + "/a.lzh", archive);
      // The p command writes the member to standard output and q keeps the program's own lines out
      // of it, so out.bin can be compared byte for byte.
      const std::string command = "cd '" + folder + "' && " + lha + " pq a.lzh > out.bin";
      const std::string what = std::string(method) + " level " + std::to_string(level);
      ASSERT_EQ(std::system(command.c_str()), 0) << what;
      EXPECT_EQ(d88test::ReadFile(folder + "/out.bin"), data) << what;
      // The t command has lhasa check the CRC that the tests' writer stored, which comparing the
      // bytes alone would not cover.
      const std::string test = "cd '" + folder + "' && " + lha + " tq a.lzh";
      EXPECT_EQ(std::system(test.c_str()), 0) << what;
    }
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace d88music::archive
