// The entries of the DATs and software lists read for a run, held compactly, and what a reader
// gives for one game before its fields are checked: the one place where the text of a size, a
// CRC-32, a SHA-1, an MD5 and a status is read, whatever the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace d88music::dat {

enum class Status : uint8_t { kNone, kGood, kBadDump, kNoDump, kVerified };

// The word a DAT writes for a status ("" for none).
const char* StatusName(Status status);

// One rom of one game of one list. Its texts are offsets into the set's pool (a game's name and
// description are there once for all its roms, the list's name once for its file): 72 bytes an
// entry, plus its rom name and a share of its game's texts in the pool.
struct Entry {
  uint64_t size = 0;
  uint32_t crc32 = 0;
  uint32_t list = 0;
  uint32_t software = 0;
  uint32_t description = 0;
  uint32_t rom = 0;
  uint32_t line = 0;  // where the rom stands in its file
  uint8_t sha1[platform::kSha1Size] = {};
  uint8_t md5[platform::kMd5Size] = {};
  Status status = Status::kNone;
  uint8_t given = 0;  // which of kHasSize, kHasCrc32, kHasSha1, kHasMd5 the DAT states
  uint16_t file = 0;  // the list file it came from, by its place among the set's lists
};

inline constexpr uint8_t kHasSize = 1;
inline constexpr uint8_t kHasCrc32 = 2;
inline constexpr uint8_t kHasSha1 = 4;
inline constexpr uint8_t kHasMd5 = 8;

inline bool Has(const Entry& entry, uint8_t field) { return (entry.given & field) != 0; }

// Why a DAT cannot be used. The run stops on any of them before it reads a disk, but for the
// faults of one rom's fields (kBadSize to kBadStatus), which leave that entry out and are kept
// as warnings, and kNoEntries, which is a warning only.
enum class Fault {
  kNone,
  kCannotOpen,        // detail: the system's reason
  kCannotRead,        // detail: the system's reason
  kXml,               // detail: the XML parser's message
  kXmlStalled,        // the system's XML parser made no progress at the line
  kNotADat,           // detail: the root element's name
  kUnclosedString,    // clrmamepro: a quoted string runs to the line's end
  kUnclosedBlock,     // clrmamepro: a '(' is never closed; the line of the '('
  kStrayParenthesis,  // clrmamepro: a ')' closes nothing, or a '(' stands where a key must
  kMissingValue,      // clrmamepro: a key has no value; detail: the key
  kBadSize,           // detail: the text given
  kBadCrc32,          // detail: the text given (not 1 to 8 hexadecimal digits)
  kBadSha1,           // detail: the text given (not 40 hexadecimal digits)
  kBadMd5,            // detail: the text given (not 32 hexadecimal digits)
  kBadStatus,         // detail: the text given
  kTooLarge,          // the names of the DATs passed 4 GiB
  kBadArchive,        // the archive, or its DAT member, cannot be taken out whole
  kNoDatInArchive,    // the archive holds no member named *.dat or *.xml
  kPastLimit,         // the list holds more bytes than one is read within; detail: that limit
  kTooDeep,           // XML: elements nest deeper than a list's are read; detail: that depth
  kNoEntries,         // a warning only: the file gives no entry at all
};

// A DAT that cannot be used: which file (as its path was given), which line (0: the whole
// file), what is wrong and the text or message behind it.
struct Error {
  Fault fault = Fault::kNone;
  std::string file;
  uint64_t line = 0;
  std::string detail;
};

// A field of a rom as the DAT wrote it, and where.
struct Field {
  bool given = false;
  std::string text;
  uint64_t line = 0;
};

struct RomText {
  Field name;
  Field size;
  Field crc32;
  Field sha1;
  Field md5;
  Field status;
};

// One game (a software, a machine, a resource) as read, before its fields are checked.
struct GameText {
  std::string name;
  std::string description;
  std::vector<RomText> roms;
};

// One list file as read: its name, the file it came from, and what it gave. Its entries carry
// its place among the set's lists in their `file`.
struct ListSummary {
  std::string name;
  std::string file;         // as its path was given
  uint32_t entries = 0;     // entries kept
  uint32_t skipped = 0;     // malformed entries left out, each named as it was read
  uint32_t neverMatch = 0;  // of the kept entries, those with no hash the tool computes
};

// The entries of every DAT read, in the order read.
class Set {
 public:
  Set();

  const std::vector<Entry>& entries() const { return entries_; }
  // Each list file read, in the order read.
  const std::vector<ListSummary>& lists() const { return lists_; }
  // What the files read so far warn about (entries left out, a file with no entry), in the
  // order read; taken out by the caller, which names them.
  std::vector<Error> TakeWarnings() {
    std::vector<Error> taken;
    taken.swap(warnings_);
    return taken;
  }
  // A text of an entry, by its offset.
  const char* Text(uint32_t offset) const { return pool_.data() + offset; }

  // For the readers: the entries of one file go between BeginFile and EndFile, which gives them
  // the list's name (a DAT may name itself after its first game).
  size_t BeginFile();
  // Checks the game's roms and adds one entry for each rom with a name (a rom without one
  // continues the one before it). A rom with a malformed field is left out, counted and kept
  // as a warning with its line. False, with the fault, only when the names pass 4 GiB.
  bool AddGame(const GameText& game, const std::string& file, Error& error);
  // An entry that cannot be read at all (a clrmamepro game block whose structure breaks): left
  // out and counted as one, and `why` kept as a warning.
  void LeaveOut(Error why);
  bool EndFile(size_t first, const std::string& listName, const std::string& file, Error& error);

  // Takes the entries and the lists out, for the index.
  std::vector<Entry> TakeEntries() { return std::move(entries_); }
  std::vector<ListSummary> TakeLists() { return std::move(lists_); }
  std::vector<char> TakePool() { return std::move(pool_); }

 private:
  bool Intern(const std::string& text, uint32_t& offset);

  std::vector<char> pool_;
  std::vector<Entry> entries_;
  std::vector<ListSummary> lists_;
  std::vector<Error> warnings_;
  uint32_t skipped_ = 0;     // the entries of the file being read that were left out
  uint32_t neverMatch_ = 0;  // the entries of the file being read that no hash can match
};

// Whether a disk can ever match `entry`: it gives a hash the tool computes (a size and a
// CRC-32 together, a SHA-1 or an MD5).
bool CanMatch(const Entry& entry);

// The fields' grammar, shared by every format:
//   size   = a number as C's strtol(text, nullptr, 0) reads one, the whole text, at most
//            2^64 - 1: decimal digits, "0x" or "0X" and hexadecimal digits, or a "0" and
//            octal digits (software lists are read so by the emulator that ships them; their
//            offsets, written alike, are not read: no match needs them)
//   crc32  = 1 to 8 hexadecimal digits, either case, the leading zeros left out or not
//   sha1   = exactly 40 hexadecimal digits, either case
//   md5    = exactly 32 hexadecimal digits, either case
//   status = "good" | "baddump" | "nodump" | "verified"
bool ParseSize(const std::string& text, uint64_t& size);
bool ParseCrc32(const std::string& text, uint32_t& crc32);
bool ParseSha1(const std::string& text, uint8_t (&sha1)[platform::kSha1Size]);
bool ParseMd5(const std::string& text, uint8_t (&md5)[platform::kMd5Size]);
bool ParseStatus(const std::string& text, Status& status);

// The list's name a file gives when it names none: its file name without the folder and the
// last extension.
std::string NameFromPath(const std::string& path);

}  // namespace d88music::dat
