// Everything that differs between POSIX systems and Windows, behind one interface: files by
// UTF-8 name, file identity, the anonymous copy of a stream, the output folder and its
// complete-or-nothing files, the walk of a folder entry by entry, interrupts, how the tool was
// started, the console, the system's error texts, SHA-1 and the reading of XML. The rest of the
// tool never asks which system it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "failure/failure.h"

namespace d88music::platform {

// The system's own text for a failure (see failure/failure.h).
using SystemError = d88music::SystemError;

// The text of a C library error number.
void DescribeErrno(int error, SystemError& out);

// The reason the last C stream call failed (after ClearStreamError): errno on POSIX; on
// Windows, the system's own error behind it where the C runtime kept one.
void ClearStreamError();
void DescribeStreamError(SystemError& out);

// The longest text the console writers take at once, in bytes: a message around the longest
// path a system takes. Longer messages are cut to it.
inline constexpr size_t kMaxConsoleText = size_t{1} << 16;

// The longest path the tool handles, in UTF-8 bytes: Windows' 32,767 UTF-16 units, each at most
// three bytes (POSIX paths are far shorter).
inline constexpr size_t kMaxPathBytes = size_t{3} * 32768;

// --- Files -------------------------------------------------------------------------------------

// Opens `path` (UTF-8) for binary reading. Null on failure, with the reason in `error`.
std::FILE* OpenForReading(const char* path, SystemError& error);

// Standard input, switched to binary where the system tells text from binary.
std::FILE* StandardInput();

// What an open stream reads: a file or device that can be read at any offset, a directory, or a
// stream that can only be read once from its start (a pipe, a FIFO, a terminal).
enum class StreamKind { kSeekable, kDirectory, kSequential };

// A new anonymous file for reading and writing, in the system's temporary folder; it is gone
// when closed, or when the process ends, and no interrupt can leave it behind.
std::FILE* CreateAnonymousFile(SystemError& error);

// The folder CreateAnonymousFile last used or tried, in UTF-8, for messages.
const char* AnonymousFileFolder();

// Where a stream that can be read at any offset stands now (`start`: 0 for a file just opened,
// and for standard input wherever the shell left it) and where it ends; the stream is left at
// `start`.
bool ExtentOfStream(std::FILE* stream, int64_t& start, int64_t& end);

// Positions a stream at an absolute offset of any size.
bool SeekTo(std::FILE* stream, int64_t offset);

// Identifies a file whatever name or link it is reached by: device and file number on POSIX,
// volume serial number and file index on Windows.
struct FileIdentity {
  bool known = false;
  uint64_t volume = 0;
  uint64_t index = 0;
};

inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.index == b.index;
}

FileIdentity IdentifyStream(std::FILE* stream);

// What an open stream is, in one look where the system gives it so: its identity and kind, and
// for a stream read at any offset, where it stands and where it ends, as ExtentOfStream gives
// them. False when that extent cannot be had.
struct StreamFacts {
  FileIdentity identity;
  StreamKind kind = StreamKind::kSequential;
  int64_t start = 0;
  int64_t end = 0;
};
bool ExamineStream(std::FILE* stream, StreamFacts& facts);

// The identity of the file `path` (UTF-8) leads to, links followed; unknown when there is none.
FileIdentity IdentifyPath(const char* path);

// True when `path` (UTF-8) leads to a folder, links followed: a folder given as a disk.
bool IsFolder(const char* path);

// What an entry of a folder is, as the entry itself says: a symbolic link (on Windows, any
// reparse point) is a link, never what it leads to.
enum class EntryKind { kFile, kFolder, kLink, kOther };

// What a listing saw of one entry: its kind and identity. `known` is false where the listing
// gives names alone (POSIX): DescribeEntry then looks.
struct EntryFacts {
  bool known = false;
  EntryKind kind = EntryKind::kOther;
  FileIdentity identity;
};

// Takes the entries of a folder as ListWalkFolder reads them.
class FolderEntries {
 public:
  // `name`: UTF-8, one component, never "." or "..". True to be given the entry (Take follows).
  virtual bool Wants(const char* name) = 0;
  virtual void Take(const char* name, const EntryFacts& facts) = 0;

 protected:
  FolderEntries() = default;
  ~FolderEntries() = default;
  FolderEntries(const FolderEntries&) = default;
  FolderEntries& operator=(const FolderEntries&) = default;
};

// A folder a walk holds open while it lists and reads what is in it: a descriptor on POSIX, a
// handle on Windows (-1: none), and its identity. Every entry is opened relative to it, so that
// a folder above it renamed or swapped for a link cannot lead the walk elsewhere.
struct WalkFolder {
  intptr_t handle = -1;
  FileIdentity identity;
};

// What opening an entry a walk listed gave.
enum class Reached {
  kOpened,
  // It is no longer what the listing saw: another file, a link, a folder, a FIFO or a device.
  // Nothing of it was read.
  kChanged,
  kFailed,  // it could not be opened: `error` says why
};

// Opens the folder `path` (UTF-8) that a walk starts from, links followed as for any path
// given. False, with the reason, when it is no folder or cannot be opened.
bool OpenWalkFolder(const char* path, WalkFolder& folder, SystemError& error);

// Opens the folder NAME of `parent` that a listing saw as `listed`, never through a link.
Reached OpenWalkSubfolder(const WalkFolder& parent, const char* name, const FileIdentity& listed,
                          WalkFolder& folder, SystemError& error);

// Lets go of the folder; safe on one never opened.
void CloseWalkFolder(WalkFolder& folder);

// Gives `entries` every entry of the folder, in the system's order, from its first; each call
// reads the folder anew. No link is followed. False, with the reason, when it cannot be read.
bool ListWalkFolder(const WalkFolder& folder, FolderEntries& entries, SystemError& error);

// The kind and identity of the entry NAME of the folder, the entry itself (a link is a link).
void DescribeEntry(const WalkFolder& folder, const char* name, EntryFacts& facts);

// Opens the file NAME of the folder for binary reading, never through a link and never waiting
// on what is no regular file (a FIFO, a device): kChanged unless it is the regular file `listed`.
Reached OpenWalkFile(const WalkFolder& folder, const char* name, const FileIdentity& listed,
                     std::FILE*& stream, SystemError& error);

// --- Output files ------------------------------------------------------------------------------

// Longest name of a file the tool writes ("MUS" and a number of up to 11 digits).
inline constexpr size_t kMaxOutputName = 15;

// ".NAME.XXXXXX" for the longest NAME, terminator included.
inline constexpr size_t kMaxTemporaryName = 1 + kMaxOutputName + 1 + 6 + 1;

enum class FolderOpened { kOpened, kMissing, kFailed, kTooLong };

enum class Entered { kMade, kEntered, kLink, kNotFolder, kFailed };

// The deepest a folder can be entered below the output folder by EnterNested.
inline constexpr int32_t kMaxNestedFolders = 128;

// The longest name of one path component: 255 bytes on POSIX systems, 255 UTF-16 units on
// Windows. True when the first `length` bytes of the UTF-8 `name` fit.
bool FitsNameLimit(const char* name, size_t length);

// How an output file failed: `cause` is a FailureKind::kCannotWrite, doing kCreating, kWriting
// or kReplacing, with the system's reason.
struct WriteFailure {
  Failure cause;
  // The reason holds for every file of the folder (permission, a read-only file system, a
  // folder that is gone), not for this file alone (a name taken by a folder, no space left).
  bool wholeFolder = false;
  // The temporary file that could not be removed after the failure, or empty: it is left in
  // the folder, and the user must know it is there.
  char leftBehind[kMaxTemporaryName] = "";
};

// What each system holds of an output folder: descriptors on POSIX, handles and full paths on
// Windows. Defined by each system's source.
struct FolderHold;

// The folder the output files go to, held open for the run: every file is then created, renamed
// and removed relative to it, so a folder moved mid-run still gets whole files and keeps no
// temporary. Beneath it, the folder the files go to now: the output folder itself, a folder
// entered in it (EnterSubfolder), or one below a path of nested folders (EnterNested). An
// interrupt removes the temporary file being written, relative to the folder that writes it.
class OutputFolder {
 public:
  OutputFolder();
  // Lets go of every folder held.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Opens the output folder (null: the current one), letting go of the one held before.
  // kTooLong when the folder, a separator and the temporary name of the longest output name
  // would pass the system's limit on a path; kMissing, with the reason in `error`, when it or a
  // folder above it does not exist (Make can make it); kFailed with the reason when it is no
  // folder or cannot be opened.
  FolderOpened Open(const char* directory, SystemError& error);

  // Open for a folder that may be missing: makes it first, and every missing folder above it,
  // as mkdir -p does (each folder already there is used as it is).
  FolderOpened Make(const char* directory, SystemError& error);

  // Makes the folder NAME (one path component, never "." or "..") in the output folder unless
  // it is there, holds it open and sends the output files into it from now on, until
  // LeaveSubfolder or the next Open: kMade when it was made now, kEntered when it was there and
  // is used as it is. A symbolic link (on Windows, any reparse point) is never followed: kLink.
  // kNotFolder when something else that is no folder holds the name; kFailed with the reason
  // when NAME cannot be made or opened. The files then still go to the output folder itself.
  // `identity` tells the folder apart from any other.
  Entered EnterSubfolder(const char* name, FileIdentity& identity, SystemError& error);

  // Makes the folder NAME (one component, never "." or "..") in the folder the output goes to
  // unless it is there, never following a link, and makes it the output folder for every later
  // call (EnterSubfolder, the files, EnterNested again) until LeaveNested: the path of folders
  // a disk's files go to below the output folder. Results as EnterSubfolder's; kFailed past
  // kMaxNestedFolders levels.
  Entered EnterNested(const char* name, SystemError& error);

  // Back to the output folder as Open opened it, every nested folder let go.
  void LeaveNested();

  // Removes the folder NAME from the output folder if it is empty, after LeaveSubfolder; a link
  // there is never followed, nor removed. False when it stays.
  bool RemoveEmptySubfolder(const char* name);

  // Sends the output files to the output folder itself again.
  void LeaveSubfolder();

  // The identity of the file NAME in the folder the files go to, unknown when there is none. A
  // symbolic link is followed: what counts is the file that would be replaced through it.
  FileIdentity Identify(const char* name);

  // The identity of the output folder as Open opened it, whatever folder the files go to now;
  // unknown while it is missing.
  FileIdentity IdentifyOutput();

  // Writes `length` bytes to the file NAME in the folder the files go to, complete or not at
  // all. The bytes go to a new hidden file ".NAME.XXXXXX" beside it, created exclusively (never
  // through an existing file or link), which is renamed over NAME only after every byte was
  // written and the file closed without error. On any failure the temporary file is removed
  // (or, when even that fails, named in `failure.leftBehind`) and a file at NAME is left as it
  // was; an interrupt meanwhile removes it too.
  bool WriteFile(const char* name, const unsigned char* data, size_t length, WriteFailure& failure);

  // What the system holds, for the primitives of the platform layer and their tests: incomplete
  // everywhere else.
  FolderHold& Hold();

 private:
  // Room for the larger of the two systems' holds: Windows keeps three full paths of up to
  // 32,768 UTF-16 units and the nested folders' handles. Only what a system uses is touched.
  static constexpr size_t kHoldSize = size_t{3} * 65536 + 2048;
  alignas(8) unsigned char hold_[kHoldSize];
  int32_t nested_ = 0;  // the folders entered by EnterNested, still held
};

// --- Process -----------------------------------------------------------------------------------

// Random bits for hash keys and names, from a generator seeded once by the system.
uint64_t RandomBits();

// Which standard streams the process was started without.
// (Without standard error the run is as any other: its messages reach no one.)
struct ClosedStreams {
  bool input = false;
  bool output = false;
};

// Reopens each standard stream the process was started without on the null device (read for
// input, write for the others), so that no file the tool opens can take its place. Call first.
ClosedStreams ReopenClosedStandardStreams();

// Interrupts (every signal the system has that can be caught and whose default action ends the
// process, as the system numbers them up to its last real-time signal: HUP, INT, TERM, the
// real-time signals, and the ones that dump core, ABRT, SEGV and the rest, among them; Ctrl-C and
// Ctrl-Break on Windows) remove the temporary file being written and then end the process as the
// signal would, with a core dump where that is its default. A signal ignored at start stays
// ignored. A closed standard output and a file size limit
// no longer end the process: the failed write is seen by the stream instead.
void InstallInterruptHandlers();

// --- Start -------------------------------------------------------------------------------------

// True when the tool has a console window of its own, which closes as it ends: it was started
// from Explorer (a double-click, or a disk image dropped on the exe), not from a shell or a
// script. On Windows: the only process attached to its console, with every standard handle on
// that console. Never on POSIX.
bool StartedAlone();

// Names the console window of the tool's own (see StartedAlone) in its title bar, `title` in
// UTF-8; a title too long for the room, or not UTF-8, leaves the title as it is.
void TitleWindow(const char* title);

// Waits until Enter is pressed on the console, or its input ends. Keys pressed before the call
// do not count.
void WaitForEnter();

// Reads one line typed (or dropped, as a path) into the console, in UTF-8 and without its line
// end, into `out` (`size` bytes, terminator included; a longer line is cut at a whole
// character). False once the input has ended.
bool ReadConsoleLine(char* out, size_t size);

// True for an argument that asks for the help in the system's own way: "/?" on Windows.
bool AsksForHelpTheSystemsWay(const char* argument);

// True for a character that ends a folder in a path: '/' on POSIX; '/', '\\' and the ':' of a
// drive on Windows.
bool IsPathSeparator(char c);

// The separator the system writes between a folder and a name.
char PathSeparator();

// The program's name as its usage line shows it, from argv[0]: as given on POSIX systems, as
// shells show it; on Windows the exe's name without its folder or ".exe", as Explorer does.
const char* ProgramNameOf(const char* argv0);

// The option that shows the help the way the system's users know it: "--help", or "/?".
const char* HelpOptionName();

// True where users open archives in Explorer rather than with commands: Windows.
bool UsesExplorer();

// --- Console -----------------------------------------------------------------------------------

// The encoding the tool hands its texts to WriteToConsole in: UTF-8, Shift_JIS (code page 932),
// or another codeset of the locale (EUC-JP, or the C locale's ASCII), which texts are converted
// into through iconv where it holds them.
enum class TextEncoding { kUtf8, kShiftJis, kConverted };

// Takes the console's character set from the system, and makes ready the converter into it.
// Call once before any output, and before the run opens any file.
TextEncoding InitConsole();

// The encoding InitConsole chose, for the rest of the run.
TextEncoding ConsoleEncoding();

// True when the console shows Japanese: code page 932 on Windows; on POSIX a Shift_JIS locale,
// or one of another codeset that holds kana and kanji (EUC-JP).
bool ConsoleIsJapanese();

// Writes `length` bytes of text to standard output or standard error; true when they were
// taken. Windows converts the tool's UTF-8 for the console or the redirection there.
bool WriteToConsole(std::FILE* stream, const char* text, size_t length);

// WriteToConsole for text that stays UTF-8 whatever the console's code page when redirected
// (JSON for scripts); a console still shows it through its Unicode interface.
bool WriteUtf8ToConsole(std::FILE* stream, const char* text, size_t length);

// True when the user reads Japanese: on POSIX, when the first of LC_ALL, LC_MESSAGES and LANG
// that is set starts with "ja"; on Windows the same when one of them is set (as shells from
// Unix set them), else when the user's UI language is Japanese.
bool PrefersJapanese();

// Converts UTF-8 text (NUL-terminated) into the console's encoding at `out`, terminated, with
// its length in `length`. False when a character does not convert or the text does not fit in
// `outSize`: never half a text.
bool Utf8ToConsole(const char* text, char* out, size_t outSize, size_t& length);

// Makes ready what DecodeCp932 needs (iconv's converter on POSIX), before the run opens any
// file: under a low limit on open files it may find no room later. False, with the reason, when
// it cannot be had; DecodeCp932 then decodes nothing.
bool PrepareCp932Decoder(SystemError& error);

// Decodes one character of code page 932 (Shift_JIS as the PCs that made these disks wrote
// it), one or two bytes, into its Unicode code point. False when the bytes are not exactly one
// assigned character.
bool DecodeCp932(const unsigned char* bytes, size_t length, uint32_t& codePoint);

// --- SHA-1 -------------------------------------------------------------------------------------

inline constexpr size_t kSha1Size = 20;

// A SHA-1 over bytes given in pieces: Start, any number of Update, Finish. Held in place, with
// no allocation: nettle's context on POSIX, a CNG hash handle on Windows.
class Sha1 {
 public:
  Sha1();
  // NOLINTNEXTLINE(performance-trivially-destructible): on Windows it releases CNG's hash.
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;

  void Start();
  void Update(const void* data, size_t length);
  // The digest of everything given since Start; the context then starts again. False when the
  // system gave no SHA-1 (on Windows, CNG could not be loaded).
  bool Finish(uint8_t (&digest)[kSha1Size]);

 private:
  // Room for the larger of the two systems' contexts (nettle's takes 104 bytes).
  static constexpr size_t kStateSize = 128;
  alignas(8) unsigned char state_[kStateSize];
};

// --- MD5 ---------------------------------------------------------------------------------------

inline constexpr size_t kMd5Size = 16;

// An MD5 over bytes given in pieces, as Sha1 is (the digest DATs give beside SHA-1 and CRC-32):
// nettle's context on POSIX, a CNG hash handle on Windows.
class Md5 {
 public:
  Md5();
  // NOLINTNEXTLINE(performance-trivially-destructible): on Windows it releases CNG's hash.
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Start();
  void Update(const void* data, size_t length);
  // The digest of everything given since Start; the context then starts again. False when the
  // system gave no MD5 (on Windows, CNG could not be loaded).
  bool Finish(uint8_t (&digest)[kMd5Size]);

 private:
  // Room for the larger of the two systems' contexts (nettle's takes 96 bytes).
  static constexpr size_t kStateSize = 128;
  alignas(8) unsigned char state_[kStateSize];
};

// --- XML ---------------------------------------------------------------------------------------

// What an XML reader reports, in document order. Names and texts are UTF-8, entities and
// character references already replaced; comments, processing instructions and the document
// type are not reported. Each call gives false to stop the reading there.
class XmlEvents {
 public:
  // `attributes`: name, value, name, value, ..., then null. `line`: where the element starts.
  virtual bool StartElement(const char* name, const char* const* attributes, uint64_t line) = 0;
  virtual bool EndElement(const char* name) = 0;
  // Character data of the element open now, in any number of pieces.
  virtual bool Text(const char* text, size_t length) = 0;

 protected:
  XmlEvents() = default;
  ~XmlEvents() = default;
  XmlEvents(const XmlEvents&) = default;
  XmlEvents& operator=(const XmlEvents&) = default;
};

enum class XmlRead { kRead, kStopped, kFailed };

// Why a document could not be read: the line the parser stopped at (0 when the file could not
// be opened) and its message or the system's. `stalled`: the system's parser went on reporting
// one place without reading on (the XmlLite of wine, at a comment, CDATA section, processing
// instruction or text that the file's end leaves open) and was stopped; the line is that
// place's, and there is no message.
// `pastLimit`: the document holds more bytes than the reading was given, and was stopped there
// (a source that never ends among them); the line is where it stood, and there is no message.
struct XmlFailure {
  uint64_t line = 0;
  SystemError message;
  bool stalled = false;
  bool pastLimit = false;
};

// Reads the XML in `file` from its first byte through `events`, `limit` bytes of it at the most:
// kRead when it was read to its end, kStopped when an event asked to stop, kFailed with the
// reason in `failure` (its line 0 when the reading could not start). An external document type
// is never fetched. The caller keeps and closes the file.
XmlRead ReadXmlStream(std::FILE* file, uint64_t limit, XmlEvents& events, XmlFailure& failure);

}  // namespace d88music::platform
