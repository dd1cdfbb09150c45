// The zip and gzip readers behind the archive interface: round trips through zlib and the
// `zip` and `gzip` programs, names in UTF-8 and Shift_JIS, and damaged archives, each given up
// with its reason.
#include "archive/archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive_walk.h"
#include "archive_writer.h"
#include "platform/platform.h"

namespace d88music::archive {
namespace {

using d88test::Bytes;
using d88test::Walk;
using d88test::WalkArchive;
using d88test::WalkedMember;
using d88test::ZipMember;

// Builds small archives in memory or with outside programs, spoils some of them at chosen bytes,
// and checks what the readers report. Most tests pass the bytes through WalkArchive, whose Walk
// holds how the open went, the members with their data and results, and how the walk ended. The
// tests that need their own streams drive ArchiveReader directly, in the order Open, Next,
// Extract, Close. Cases sit in tables, and a label streamed into the checks tells which row
// failed. The decoder for Shift_JIS names is shared by the suite and is prepared before the first
// test.
class ArchiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::SystemError error;
    // The Shift_JIS name cases depend on this decoder, so a failure is reported here with the
    // system's text rather than as wrong names later.
    ASSERT_TRUE(platform::PrepareCp932Decoder(error)) << error.text;
  }
};

// Takes the string's full length, so a zero byte inside it is kept.
Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Writes the low byte first, as zip stores its numbers: 0x7FFFFFF0 becomes F0 FF FF 7F. There is
// no bounds check, so the caller must leave four bytes from `at` on.
void Patch32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Where the central directory starts, from the end record at the file's end.
size_t DirectoryAt(const Bytes& zip) {
  // The end record is 22 bytes when the archive has no comment. With a comment, or with fewer than
  // 22 bytes, this position would be wrong.
  const size_t end = zip.size() - 22;
  // The directory's offset is at byte 16 of the end record. The top byte is widened before its
  // shift, because a value of 0x80 or more shifted by 24 does not fit a signed 32-bit int.
  return zip[end + 16] | (zip[end + 17] << 8) | (zip[end + 18] << 16) |
         (static_cast<size_t>(zip[end + 19]) << 24);
}

TEST_F(ArchiveTest, TheSignaturesOfTheThreeFormatsAreTheArchivesRead) {
  const struct {
    std::string head;
    bool read;
  } cases[] = {
      {std::string("PK\x03\x04", 4), true},    {std::string("PK\x05\x06", 4), true},
      {std::string("\x1F\x8B\x08", 3), true},  {std::string("\x2A\x5C-lh5-", 7), true},
      {std::string("\x2A\x5C-lz5-", 7), true}, {std::string("BZh9", 4), false},
      {std::string("PK", 2), false},
  };
  for (const auto& c : cases) {
    const Bytes head = TextBytes(c.head);
    EXPECT_EQ(ReadsArchive(SignatureOf(head.data(), static_cast<int32_t>(head.size()))), c.read)
        << c.head;
  }
}

TEST_F(ArchiveTest, ZipMembersOfEveryLayoutComeBackWhole) {
  const Bytes big = d88test::SampleData(300000, 1);
  ZipMember stored{"a.d88", big, 0};
  ZipMember deflated{"a.d88", big, 8};
  ZipMember empty{"empty.d88", {}, 0};
  ZipMember descriptor = deflated;
  descriptor.descriptor = true;
  ZipMember zip64 = deflated;
  zip64.zip64 = true;
  const struct {
    const char* what;
    ZipMember member;
    d88test::ZipOptions options;
  } cases[] = {
      {"stored", stored, {}},
      {"deflated", deflated, {}},
      {"empty", empty, {}},
      {"data descriptor", descriptor, {}},
      {"zip64 extra fields", zip64, {}},
      {"zip64 end record", stored, {true, ""}},
      {"a comment with a signature in it", deflated, {false, std::string("PK\x05\x06 no end", 12)}},
  };
  for (const auto& c : cases) {
    const Bytes zip = d88test::BuildZip({c.member, {"second.d88", TextBytes("two"), 8}}, c.options);
    const Walk walk = WalkArchive(zip, ForeignFormat::kZip);
    ASSERT_EQ(walk.end, Step::kEnd) << c.what;
    ASSERT_EQ(walk.members.size(), 2U) << c.what;
    EXPECT_EQ(walk.members[0].result.failure.kind, FailureKind::kNone) << c.what;
    EXPECT_EQ(walk.members[0].data, c.member.data) << c.what;
    EXPECT_EQ(walk.members[0].member.size, static_cast<int64_t>(c.member.data.size())) << c.what;
    EXPECT_STREQ(walk.members[0].member.method, c.member.method == 0 ? "stored" : "deflated");
    EXPECT_STREQ(walk.members[1].member.name, "second.d88") << c.what;
    EXPECT_EQ(walk.members[1].data, TextBytes("two")) << c.what;
  }
}

TEST_F(ArchiveTest, AZipInsideAZipIsAMemberLikeAnyOther) {
  const Bytes inner = d88test::BuildZip({{"disk.d88", d88test::SampleData(5000, 2), 8}});
  const Bytes outer = d88test::BuildZip({{"inner.zip", inner, 8}, {"folder/", {}, 0}});
  const Walk walk = WalkArchive(outer, ForeignFormat::kZip);
  ASSERT_EQ(walk.members.size(), 2U);
  EXPECT_EQ(walk.members[0].result.failure.kind, FailureKind::kNone);
  EXPECT_EQ(walk.members[0].data, inner);
  EXPECT_TRUE(walk.members[1].member.folder);
  // A folder holds nothing to extract, and that is no failure.
  EXPECT_EQ(walk.members[1].result.failure.kind, FailureKind::kNone);
  EXPECT_EQ(walk.members[1].result.written, 0);
  EXPECT_TRUE(walk.members[1].data.empty());
}

// The tool's own run will open the members as disks; what it must be told of each.
TEST_F(ArchiveTest, DamagedOrUnreadableZipMembersSayWhy) {
  const Bytes data = d88test::SampleData(20000, 3);
  ZipMember plain{"a.d88", data, 8};
  ZipMember badCrc = plain;
  badCrc.crcFlip = 1;
  ZipMember otherCrc = plain;
  otherCrc.centralCrcFlip = 1;
  ZipMember longer = plain;
  longer.sizeLie = 5;
  ZipMember shorter = plain;
  shorter.sizeLie = -5;
  ZipMember streamedShorter = shorter;  // only the central directory gives the size
  streamedShorter.descriptor = true;
  ZipMember storedLie{"a.d88", data, 0};
  storedLie.sizeLie = -1;
  ZipMember otherName = plain;
  otherName.localName = "b.d88";
  ZipMember encrypted = plain;
  encrypted.flags = 0x0001;
  ZipMember bzip2{"a.d88", data, 12};
  ZipMember zstd{"a.d88", data, 93};
  ZipMember aes{"a.d88", data, 99};
  aes.flags = 0x0001;
  ZipMember unknown{"a.d88", data, 77};
  ZipMember garbage{"a.d88", data, 8};
  const struct {
    const char* what;
    ZipMember member;
    int64_t limit;
    FailureKind failure;
    Damage damage;
    const char* method;
  } cases[] = {
      {"a wrong CRC", badCrc, 1 << 20, FailureKind::kDamagedArchive, Damage::kCrc, "deflated"},
      {"a CRC the headers disagree on", otherCrc, 1 << 20, FailureKind::kDamagedArchive,
       Damage::kCheckValues, "deflated"},
      {"a size too large", longer, 1 << 20, FailureKind::kDamagedArchive, Damage::kSizes,
       "deflated"},
      {"a size too small", shorter, 1 << 20, FailureKind::kDamagedArchive, Damage::kSizes,
       "deflated"},
      {"stored sizes that differ", storedLie, 1 << 20, FailureKind::kDamagedArchive, Damage::kSizes,
       "stored"},
      {"another name in the local header", otherName, 1 << 20, FailureKind::kDamagedArchive,
       Damage::kLayout, "deflated"},
      {"past the limit", plain, 19999, FailureKind::kMemberTooLarge, Damage::kNone, "deflated"},
      {"a streamed size too small", streamedShorter, 1 << 20, FailureKind::kDamagedArchive,
       Damage::kSizes, "deflated"},
      {"a small size that inflates past the limit", streamedShorter, 19996,
       FailureKind::kMemberTooLarge, Damage::kNone, "deflated"},
      {"encrypted", encrypted, 1 << 20, FailureKind::kEncryptedMember, Damage::kNone, "deflated"},
      {"bzip2", bzip2, 1 << 20, FailureKind::kUnreadMethod, Damage::kNone, "bzip2"},
      {"zstd", zstd, 1 << 20, FailureKind::kUnreadMethod, Damage::kNone, "zstd"},
      {"AES", aes, 1 << 20, FailureKind::kEncryptedMember, Damage::kNone, "AES"},
      {"an unknown method", unknown, 1 << 20, FailureKind::kUnreadMethod, Damage::kNone,
       "method 77"},
  };
  for (const auto& c : cases) {
    const Bytes zip = d88test::BuildZip({c.member, {"next.d88", TextBytes("next"), 0}});
    const Walk walk = WalkArchive(zip, ForeignFormat::kZip, nullptr, c.limit);
    ASSERT_EQ(walk.members.size(), 2U) << c.what;
    const d88test::WalkedMember& first = walk.members[0];
    EXPECT_EQ(first.result.failure.kind, c.failure) << c.what;
    EXPECT_EQ(first.result.failure.doing, Doing::kExtracting) << c.what;
    EXPECT_EQ(first.result.damage, c.damage) << c.what;
    EXPECT_STREQ(first.member.method, c.method) << c.what;
    EXPECT_STREQ(first.member.name, "a.d88") << c.what;
    if (c.failure == FailureKind::kMemberTooLarge) {
      EXPECT_LE(first.result.written, c.limit) << c.what;
    }
    // One broken member does not stop the walk.
    EXPECT_EQ(walk.members[1].result.failure.kind, FailureKind::kNone) << c.what;
    EXPECT_EQ(walk.end, Step::kEnd) << c.what;
  }
  // A deflate stream that does not decode.
  Bytes zip = d88test::BuildZip({garbage});
  for (size_t i = 40; i < 80; ++i) zip[i] = 0xFF;
  const Walk walk = WalkArchive(zip, ForeignFormat::kZip);
  ASSERT_EQ(walk.members.size(), 1U);
  EXPECT_EQ(walk.members[0].result.failure.kind, FailureKind::kDamagedArchive);
}

// Central entries that point into another member's bytes give one packed stream out again and
// again: each after the first is refused as damage, unread; members listed out of their order
// but each in its own bytes are read whole.
TEST_F(ArchiveTest, ZipEntriesWhoseDataOverlapAreDamage) {
  const Bytes game = d88test::SampleData(40000, 3);
  const Bytes other = d88test::SampleData(30000, 4);
  const Bytes zip = d88test::BuildZip({{"GAME.D88", game}, {"OTHER.D88", other, 0}});
  // The second member's entry, its offset moved into the first member's data.
  Bytes inside = d88test::WithCentralEntries(zip, {0, 1});
  const size_t secondEntry = DirectoryAt(inside) + 46 + 8;
  Patch32(inside, secondEntry + 42, 100);
  const struct {
    const char* what;
    Bytes zip;
    std::vector<const Bytes*> read;  // each entry's bytes, or null when refused as damage
  } cases[] = {
      {"three entries at one member",
       d88test::WithCentralEntries(zip, {0, 0, 0}),
       {&game, nullptr, nullptr}},
      {"an entry inside the one before", inside, {&game, nullptr}},
      {"listed out of order", d88test::WithCentralEntries(zip, {1, 0}), {&other, &game}},
      {"out of order, then again",
       d88test::WithCentralEntries(zip, {1, 0, 0, 1}),
       {&other, &game, nullptr, nullptr}},
  };
  for (const auto& c : cases) {
    const Walk walk = WalkArchive(c.zip, ForeignFormat::kZip);
    EXPECT_EQ(walk.end, Step::kEnd) << c.what;
    ASSERT_EQ(walk.members.size(), c.read.size()) << c.what;
    for (size_t i = 0; i < c.read.size(); ++i) {
      const WalkedMember& member = walk.members[i];
      if (c.read[i] != nullptr) {
        EXPECT_EQ(member.result.failure.kind, FailureKind::kNone) << c.what << " " << i;
        EXPECT_EQ(member.data, *c.read[i]) << c.what << " " << i;
        continue;
      }
      EXPECT_EQ(member.result.failure.kind, FailureKind::kDamagedArchive) << c.what << " " << i;
      EXPECT_EQ(member.result.damage, Damage::kOverlap) << c.what << " " << i;
      EXPECT_EQ(member.result.written, 0) << c.what << " " << i;
    }
  }
}

TEST_F(ArchiveTest, ABrokenZipLayoutGivesUpTheArchive) {
  const Bytes data = d88test::SampleData(3000, 4);
  const Bytes whole = d88test::BuildZip({{"a.d88", data, 8}, {"b.d88", data, 0}});
  const size_t directory = DirectoryAt(whole);
  Bytes cutInTheDirectory(whole.begin(), whole.begin() + static_cast<long>(directory) + 60);
  Bytes shortDirectory = whole;  // the end record says there are more entries than there are
  shortDirectory[shortDirectory.size() - 22 + 8] = 3;
  shortDirectory[shortDirectory.size() - 22 + 10] = 3;
  Bytes pastTheEnd = whole;  // the second member's local header lies past the end of the file
  const size_t second = directory + 46 + 5;
  Patch32(pastTheEnd, second + 42, 0x7FFFFFF0);
  Bytes directoryPastTheEnd = whole;
  Patch32(directoryPastTheEnd, whole.size() - 22 + 16, 0x7FFFFFF0);
  Bytes hugeMember = whole;  // a packed size that reaches past the file
  Patch32(hugeMember, directory + 20, 0x7FFFFFF0);
  Bytes noEnd = whole;
  noEnd.resize(noEnd.size() - 22);
  const struct {
    const char* what;
    Bytes zip;
    size_t membersBefore;
    Step open;
  } cases[] = {
      {"a cut central directory", cutInTheDirectory, 0, Step::kFailed},
      {"more entries than the directory holds", shortDirectory, 0, Step::kFailed},
      {"a local header past the end", pastTheEnd, 1, Step::kMember},
      {"a directory past the end", directoryPastTheEnd, 0, Step::kFailed},
      {"a member larger than the file", hugeMember, 0, Step::kMember},
      {"no end record", noEnd, 0, Step::kFailed},
      {"nothing", {}, 0, Step::kFailed},
  };
  for (const auto& c : cases) {
    const Walk walk = WalkArchive(c.zip, ForeignFormat::kZip);
    EXPECT_EQ(walk.open, c.open) << c.what;
    EXPECT_EQ(walk.members.size(), c.membersBefore) << c.what;
    if (c.open == Step::kMember) {
      EXPECT_EQ(walk.end, Step::kFailed) << c.what;
    }
    EXPECT_EQ(walk.failure.failure.kind, FailureKind::kDamagedArchive) << c.what;
    EXPECT_EQ(walk.failure.failure.doing, Doing::kWalking) << c.what;
  }
}

TEST_F(ArchiveTest, ZipNamesAreUtf8WhenFlaggedAndShiftJisOtherwise) {
  // The longest raw name there is room for, each byte of it shown as U+FFFD's three bytes.
  std::string replaced;
  for (int i = 0; i < kMaxRawName; ++i) replaced += "\xEF\xBF\xBD";
  const struct {
    const char* what;
    std::string raw;
    uint16_t flags;
    std::string name;
  } cases[] = {
      {"1,024 bytes of 0xFF", std::string(kMaxRawName, '\xFF'), 0x0800, replaced},
      {"UTF-8", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88", 0x0800,
       "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88"},
      {"Shift_JIS", "\x83\x51\x81\x5B\x83\x80.d88", 0, "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88"},
      {"half-width katakana", "\xB9\xDE\xB0\xD1", 0,
       "\xEF\xBD\xB9\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBE\x91"},
      {"a trail byte that is a backslash", "\x83\x5C.d88", 0, "\xE3\x82\xBD.d88"},
      {"a lead byte at the end", "disk\x83", 0, "disk\xEF\xBF\xBD"},
      {"broken UTF-8", "disk\xFF.d88", 0x0800, "disk\xEF\xBF\xBD.d88"},
      // Each byte of a sequence UTF-8 forbids is a character of its own that no text holds.
      {"an overlong sequence", "a\xF0\x8F\xBF\xBF.d88", 0x0800,
       "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.d88"},
      {"a surrogate", "a\xED\xBF\xBF.d88", 0x0800, "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.d88"},
      {"a multibyte character at the end", "disk\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0", 0x0800,
       "disk\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"},
      {"plain ASCII", "DISK 1.D88", 0, "DISK 1.D88"},
  };
  for (const auto& c : cases) {
    ZipMember member{c.raw, TextBytes("x"), 0, c.flags};
    const Walk walk = WalkArchive(d88test::BuildZip({member}), ForeignFormat::kZip);
    ASSERT_EQ(walk.members.size(), 1U) << c.what;
    EXPECT_EQ(walk.members[0].member.name, c.name) << c.what;
    EXPECT_FALSE(walk.members[0].member.nameCut) << c.what;
    EXPECT_EQ(walk.members[0].data, TextBytes("x")) << c.what;
    const Member& m = walk.members[0].member;
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(m.rawName), static_cast<size_t>(m.rawNameLength)),
        c.raw)
        << c.what;
  }
}

// A name past kMaxRawName bytes is shortened on a whole character of its encoding, keeping its
// extension, says so, and its member is read all the same.
TEST_F(ArchiveTest, ALongNameIsShortenedKeepingItsExtensionAndSaysSo) {
  std::string sjis = "x";
  std::string sjisKept = "x";
  std::string utf8 = "x";
  std::string utf8Kept = "x";
  for (int i = 0; i < 1000; ++i) {
    sjis += "\x83\x51";  // ゲ
    utf8 += "\xE3\x82\xB2";
  }
  // What fits before the extension's four bytes: 509 characters of two bytes, 339 of three.
  for (int i = 0; i < 509; ++i) sjisKept += "\x83\x51";
  for (int i = 0; i < 339; ++i) utf8Kept += "\xE3\x82\xB2";
  const struct {
    const char* what;
    std::string raw;
    uint16_t flags;
    std::string kept;  // the raw bytes kept
  } cases[] = {
      {"3,000 bytes and no extension", std::string(3000, 'a'), 0, std::string(kMaxRawName, 'a')},
      {"2,000 bytes and .d88", std::string(1996, 'a') + ".d88", 0,
       std::string(kMaxRawName - 4, 'a') + ".d88"},
      {"Shift_JIS", sjis + ".d88", 0, sjisKept + ".d88"},
      {"UTF-8", utf8 + ".d88", 0x0800, utf8Kept + ".d88"},
      {"a dot in its folder alone", "dir.d88/" + std::string(2000, 'a'), 0,
       "dir.d88/" + std::string(kMaxRawName - 8, 'a')},
      {"an extension longer than is kept", std::string(1500, 'a') + "." + std::string(40, 'b'), 0,
       std::string(kMaxRawName, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Walk walk =
        WalkArchive(d88test::BuildZip({{c.raw, TextBytes("x"), 0, c.flags}}), ForeignFormat::kZip);
    ASSERT_EQ(walk.members.size(), 1U);
    const Member& m = walk.members[0].member;
    EXPECT_TRUE(m.nameCut);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(m.rawName), static_cast<size_t>(m.rawNameLength)),
        c.kept);
    EXPECT_EQ(walk.members[0].result.failure.kind, FailureKind::kNone);
    EXPECT_EQ(walk.members[0].data, TextBytes("x"));
  }
  // The decoded name ends as the bytes kept do.
  const Walk walk =
      WalkArchive(d88test::BuildZip({{sjis + ".d88", TextBytes("x"), 0}}), ForeignFormat::kZip);
  ASSERT_EQ(walk.members.size(), 1U);
  std::string shown = "x";
  for (int i = 0; i < 509; ++i) shown += "\xE3\x82\xB2";
  EXPECT_STREQ(walk.members[0].member.name, (shown + ".d88").c_str());
}

void Patch16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A field that reaches past the room it is given is damage, never a member read from bytes that
// are not its own: a zip64 block longer than the extra field that holds it, a local extra field
// that puts the data past the file's end (even for an empty member), a deflated member whose packed
// size is 5 bytes short.
TEST_F(ArchiveTest, ZipFieldsThatReachPastTheirRoomAreDamage) {
  const Bytes data = d88test::SampleData(20000, 5);
  ZipMember wide{"a.d88", data, 8};
  wide.zip64 = true;
  Bytes zip64Block = d88test::BuildZip({wide});
  // The central entry's zip64 block: 46 bytes of entry, the name, then the block's id and size.
  Patch16(zip64Block, DirectoryAt(zip64Block) + 46 + 5 + 2, 24 + 8);
  Bytes localExtra = d88test::BuildZip({{"a.d88", data, 8}});
  Patch16(localExtra, 28, 0xFFFF);
  Bytes storedExtra = d88test::BuildZip({{"a.d88", data, 0}});
  Patch16(storedExtra, 28, 0xFFFF);
  // An empty member copies nothing, so nothing after the local header stops it.
  Bytes emptyExtra = d88test::BuildZip({{"a.d88", {}, 0}});
  Patch16(emptyExtra, 28, 0xFFFF);
  Bytes packedShort = d88test::BuildZip({{"a.d88", data, 8}});
  const size_t directory = DirectoryAt(packedShort);
  const uint32_t packed = packedShort[18] | (packedShort[19] << 8) | (packedShort[20] << 16) |
                          (static_cast<uint32_t>(packedShort[21]) << 24);
  Patch32(packedShort, 18, packed - 5);
  Patch32(packedShort, directory + 20, packed - 5);
  const struct {
    const char* what;
    Bytes zip;
  } cases[] = {
      {"a zip64 block past its extra field", zip64Block},
      {"a local extra field past the end", localExtra},
      {"a stored member's local extra field past the end", storedExtra},
      {"an empty member's local extra field past the end", emptyExtra},
      {"a packed size 5 bytes short", packedShort},
  };
  for (const auto& c : cases) {
    const Walk walk = WalkArchive(c.zip, ForeignFormat::kZip);
    const archive::Result& first = walk.members.empty() ? walk.failure : walk.members[0].result;
    EXPECT_EQ(first.failure.kind, FailureKind::kDamagedArchive) << c.what;
    EXPECT_TRUE(walk.members.empty() || walk.members[0].data != data) << c.what;
  }
}

// The `zip` program as an independent writer: stored, deflated, and streamed from a pipe
// (a data descriptor, and zip64 extra fields for a size it cannot know).
TEST_F(ArchiveTest, ZipProgramArchivesReadBack) {
  if (!d88test::HaveProgram("zip")) GTEST_SKIP() << "no zip program";
  const std::string folder = d88test::TemporaryFolder();
  const Bytes disk = d88test::SampleData(200000, 5);
  d88test::WriteFile(folder + "/disk.d88", disk);
  d88test::WriteFile(folder + "/note.txt", TextBytes("a note\n"));
  const struct {
    const char* what;
    const char* command;
  } cases[] = {
      {"deflated", "zip -q -X a.zip disk.d88 note.txt"},
      {"stored", "zip -q -X -0 a.zip disk.d88 note.txt"},
      {"streamed", "cat disk.d88 | zip -q -X - - > a.zip"},
  };
  for (const auto& c : cases) {
    const std::string command = "cd '" + folder + "' && rm -f a.zip && " + c.command;
    ASSERT_EQ(std::system(command.c_str()), 0) << c.what;
    const Walk walk = WalkArchive(d88test::ReadFile(folder + "/a.zip"), ForeignFormat::kZip);
    ASSERT_EQ(walk.end, Step::kEnd) << c.what;
    ASSERT_GE(walk.members.size(), 1U) << c.what;
    EXPECT_EQ(walk.members[0].result.failure.kind, FailureKind::kNone) << c.what;
    EXPECT_EQ(walk.members[0].data, disk) << c.what;
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

// A full disk under the output: the write error with the system's text, never "written".
TEST_F(ArchiveTest, AFailedWriteIsAWriteErrorWithItsReason) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  const Bytes data = d88test::SampleData(100000, 17);
  const struct {
    ForeignFormat format;
    Bytes archive;
  } cases[] = {
      {ForeignFormat::kZip, d88test::BuildZip({{"a.d88", data, 8}})},
      {ForeignFormat::kGzip, d88test::Gzip(data)},
      {ForeignFormat::kLzh, d88test::BuildLzh({{"A.D88", data, "-lh5-", 1}})},
  };
  static ArchiveReader reader;
  for (const auto& c : cases) {
    std::FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    std::fwrite(c.archive.data(), 1, c.archive.size(), input);
    std::rewind(input);
    ASSERT_EQ(reader.Open(input, c.format, "a.gz"), Step::kMember);
    ASSERT_EQ(reader.Next(), Step::kMember);
    const Result result = reader.Extract(full, 1 << 20);
    EXPECT_EQ(result.failure.kind, FailureKind::kCannotBuffer) << static_cast<int>(c.format);
    EXPECT_EQ(result.failure.doing, Doing::kCopying) << static_cast<int>(c.format);
    EXPECT_STRNE(result.failure.error.text, "") << static_cast<int>(c.format);
    std::clearerr(full);
    reader.Close();
    std::fclose(input);
  }
  std::fclose(full);
}

// An archive on a stream that cannot be read (opened only to write): the read's failure with
// the system's reason, never damage, for the walk stops there.
TEST_F(ArchiveTest, AFailedReadIsAReadFailureWithItsReason) {
  const Bytes data = d88test::SampleData(5000, 18);
  const struct {
    ForeignFormat format;
    Bytes archive;
  } cases[] = {
      {ForeignFormat::kZip, d88test::BuildZip({{"a.d88", data, 8}})},
      {ForeignFormat::kGzip, d88test::Gzip(data)},
      {ForeignFormat::kLzh, d88test::BuildLzh({{"A.D88", data, "-lh5-", 1}})},
  };
  static ArchiveReader reader;
  const char* const path = "archive_test-unreadable";
  for (const auto& c : cases) {
    std::FILE* input = std::fopen(path, "wb");
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(std::fwrite(c.archive.data(), 1, c.archive.size(), input), c.archive.size());
    ASSERT_EQ(std::fseek(input, 0, SEEK_SET), 0);
    unsigned char probe = 0;
    if (std::fread(&probe, 1, 1, input) == 0 && std::ferror(input) == 0) {
      std::fclose(input);
      std::remove(path);
      GTEST_SKIP() << "this C library reads a write-only stream as empty, not as failed";
    }
    std::clearerr(input);
    ASSERT_EQ(std::fseek(input, 0, SEEK_SET), 0);
    Step step = reader.Open(input, c.format, "a.gz");
    if (step == Step::kMember) step = reader.Next();
    EXPECT_EQ(step, Step::kFailed) << static_cast<int>(c.format);
    EXPECT_EQ(reader.Failure().failure.kind, FailureKind::kCannotRead)
        << static_cast<int>(c.format);
    EXPECT_EQ(reader.Failure().failure.doing, Doing::kWalking) << static_cast<int>(c.format);
    EXPECT_STRNE(reader.Failure().failure.error.text, "") << static_cast<int>(c.format);
    reader.Close();
    std::fclose(input);
  }
  std::remove(path);
}

// A medium that fails part way is a read error wherever the failing byte lies, never damage:
// inside a stored member's data, inside a level 2 LZH header, inside a deflated member.
TEST_F(ArchiveTest, AReadThatFailsPartWayIsAReadError) {
  if (!d88test::CanFailReads()) GTEST_SKIP() << "no custom streams in this C library";
  const Bytes data = d88test::SampleData(5000, 19);
  const struct {
    const char* what;
    ForeignFormat format;
    Bytes archive;
    int64_t failFrom;
  } cases[] = {
      // 30 bytes of local header and the 5 of the name, then the data.
      {"in a stored member", ForeignFormat::kZip, d88test::BuildZip({{"a.d88", data, 0}}),
       35 + 100},
      {"in a deflated member", ForeignFormat::kZip, d88test::BuildZip({{"a.d88", data, 8}}),
       35 + 10},
      // Past the 22 bytes every level's header starts with, before the 26 of level 2's own.
      {"in a level 2 LZH header", ForeignFormat::kLzh,
       d88test::BuildLzh({{"A.D88", data, "-lh0-", 2}}), 24},
      {"in a level 2 LZH header's extension", ForeignFormat::kLzh,
       d88test::BuildLzh({{"A.D88", data, "-lh0-", 2}}), 30},
      {"in the first bytes of an LZH header", ForeignFormat::kLzh,
       d88test::BuildLzh({{"A.D88", data, "-lh0-", 2}}), 10},
      {"in a level 2 LZH member", ForeignFormat::kLzh,
       d88test::BuildLzh({{"A.D88", data, "-lh0-", 2}}), 100},
  };
  for (const auto& c : cases) {
    const Walk walk = d88test::WalkFailingArchive(c.archive, c.format, c.failFrom);
    const archive::Result& first = walk.members.empty() ? walk.failure : walk.members[0].result;
    EXPECT_EQ(first.failure.kind, FailureKind::kCannotRead) << c.what;
    EXPECT_STRNE(first.failure.error.text, "") << c.what;
  }
  // The same archives read whole, as a check of the offsets above.
  for (const auto& c : cases) {
    const Walk walk = d88test::WalkFailingArchive(c.archive, c.format, INT64_MAX);
    ASSERT_EQ(walk.members.size(), 1U) << c.what;
    EXPECT_EQ(walk.members[0].data, data) << c.what;
  }
}

// An archive that cannot be opened (gzip reads its header at once; zip and LZH find damage at
// their first member), or whose signature no reader takes, has no member to move to or copy.
TEST_F(ArchiveTest, AnArchiveThatCannotBeOpenedHasNoMember) {
  static ArchiveReader reader;
  for (const ForeignFormat format :
       {ForeignFormat::kGzip, ForeignFormat::kBzip2, ForeignFormat::kNone}) {
    std::FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    std::fputs("no archive at all", input);
    std::rewind(input);
    EXPECT_EQ(reader.Open(input, format, "a.gz"), Step::kFailed) << static_cast<int>(format);
    EXPECT_EQ(reader.Failure().failure.kind, FailureKind::kDamagedArchive)
        << static_cast<int>(format);
    EXPECT_EQ(reader.Failure().failure.doing, Doing::kWalking) << static_cast<int>(format);
    EXPECT_EQ(reader.Next(), Step::kFailed) << static_cast<int>(format);
    EXPECT_EQ(reader.Extract(input, 1 << 20).failure.kind, FailureKind::kDamagedArchive)
        << static_cast<int>(format);
    reader.Close();
    std::fclose(input);
  }
}

TEST_F(ArchiveTest, GzipIsOneMemberNamedAfterTheFile) {
  const Bytes data = d88test::SampleData(100000, 6);
  const Bytes gz = d88test::Gzip(data, "stored-name.d88");
  const struct {
    const char* fileName;
    const char* name;
  } cases[] = {
      {"game.d88.gz", "game.d88"},  {"some/folder/GAME.D88.GZ", "GAME.D88"},
      {"disks.tgz", "disks.tar"},   {"plain", "plain"},
      {nullptr, "stored-name.d88"}, {"", "stored-name.d88"},
  };
  for (const auto& c : cases) {
    const Walk walk = WalkArchive(gz, ForeignFormat::kGzip, c.fileName);
    ASSERT_EQ(walk.members.size(), 1U) << c.name;
    EXPECT_STREQ(walk.members[0].member.name, c.name);
    EXPECT_EQ(walk.members[0].result.failure.kind, FailureKind::kNone) << c.name;
    EXPECT_EQ(walk.members[0].data, data) << c.name;
    EXPECT_EQ(walk.end, Step::kEnd) << c.name;
  }
  // A stored name longer than is read keeps its first bytes: its end, and so its extension, is
  // not at hand, and no dot among the bytes read is taken for one.
  const std::string longName = std::string(1000, 'a') + ".x" + std::string(1000, 'a') + ".d88";
  const Walk cut = WalkArchive(d88test::Gzip(data, longName), ForeignFormat::kGzip, nullptr);
  ASSERT_EQ(cut.members.size(), 1U);
  EXPECT_TRUE(cut.members[0].member.nameCut);
  EXPECT_EQ(cut.members[0].member.name, longName.substr(0, kMaxRawName));
  // No name anywhere: an empty one, for the run to name after the archive.
  const Walk nameless = WalkArchive(d88test::Gzip(data), ForeignFormat::kGzip, nullptr);
  ASSERT_EQ(nameless.members.size(), 1U);
  EXPECT_STREQ(nameless.members[0].member.name, "");
}

TEST_F(ArchiveTest, ConcatenatedGzipMembersReadAsOneStream) {
  const Bytes first = d88test::SampleData(70000, 7);
  const Bytes second = d88test::SampleData(30000, 8);
  Bytes gz = d88test::Gzip(first, "one");
  const Bytes more = d88test::Gzip(second);
  gz.insert(gz.end(), more.begin(), more.end());
  Bytes expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  const Walk walk = WalkArchive(gz, ForeignFormat::kGzip, "x.gz");
  ASSERT_EQ(walk.members.size(), 1U);
  EXPECT_EQ(walk.members[0].result.failure.kind, FailureKind::kNone);
  EXPECT_EQ(walk.members[0].data, expected);
}

TEST_F(ArchiveTest, DamagedGzipStreamsAreDamagedArchives) {
  const Bytes data = d88test::SampleData(50000, 9);
  const Bytes good = d88test::Gzip(data);
  Bytes badCrc = good;
  badCrc[badCrc.size() - 8] ^= 1;
  Bytes badLength = good;
  badLength[badLength.size() - 4] ^= 1;
  Bytes cut(good.begin(), good.end() - 100);
  Bytes secondBroken = good;
  const Bytes another = d88test::Gzip(data);
  secondBroken.insert(secondBroken.end(), another.begin(), another.end() - 3);
  Bytes trailingZeros = good;  // as tape blocks pad them: ignored, as gunzip ignores them
  trailingZeros.resize(good.size() + 512, 0);
  const struct {
    const char* what;
    Bytes gz;
    FailureKind failure;
  } cases[] = {
      {"a wrong CRC", badCrc, FailureKind::kDamagedArchive},
      {"a wrong length", badLength, FailureKind::kDamagedArchive},
      {"a cut stream", cut, FailureKind::kDamagedArchive},
      {"a cut second member", secondBroken, FailureKind::kDamagedArchive},
      {"trailing zeros", trailingZeros, FailureKind::kNone},
  };
  for (const auto& c : cases) {
    const Walk walk = WalkArchive(c.gz, ForeignFormat::kGzip, "x.gz");
    ASSERT_EQ(walk.members.size(), 1U) << c.what;
    EXPECT_EQ(walk.members[0].result.failure.kind, c.failure) << c.what;
  }
  const Walk tooLarge = WalkArchive(good, ForeignFormat::kGzip, "x.gz", 49999);
  ASSERT_EQ(tooLarge.members.size(), 1U);
  EXPECT_EQ(tooLarge.members[0].result.failure.kind, FailureKind::kMemberTooLarge);
  EXPECT_LE(tooLarge.members[0].result.written, 49999);
  const Walk notGzip = WalkArchive(TextBytes("\x1F\x8B\x07 not deflate"), ForeignFormat::kGzip);
  EXPECT_EQ(notGzip.open, Step::kFailed);
}

TEST_F(ArchiveTest, GzipProgramFilesReadBack) {
  if (!d88test::HaveProgram("gzip")) GTEST_SKIP() << "no gzip program";
  const std::string folder = d88test::TemporaryFolder();
  const Bytes disk = d88test::SampleData(150000, 10);
  d88test::WriteFile(folder + "/disk.d88", disk);
  const std::string command = "cd '" + folder + "' && gzip -9 disk.d88";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Walk walk =
      WalkArchive(d88test::ReadFile(folder + "/disk.d88.gz"), ForeignFormat::kGzip, nullptr);
  ASSERT_EQ(walk.members.size(), 1U);
  EXPECT_STREQ(walk.members[0].member.name, "disk.d88");
  EXPECT_EQ(walk.members[0].data, disk);
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace d88music::archive
