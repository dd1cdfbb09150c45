// Everything that differs between POSIX systems and Windows, behind one interface: files by
// UTF-8 name, file identity, anonymous and exclusive temporary files, the replacing rename,
// interrupts, the console and the system's error texts. The rest of the tool never asks which
// system it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace d88music::platform {

// The system's own text for a failure, in UTF-8.
struct SystemError {
  char text[512] = "";
};

// The text of a C library error number.
void DescribeErrno(int error, SystemError& out);

// The tool's own text for a path longer than its buffers take (kMaxOutputPath).
void DescribeTooLong(SystemError& out);

// --- Files -------------------------------------------------------------------------------------

// Opens `path` (UTF-8) for binary reading. Null on failure, with the reason in `error`.
std::FILE* OpenForReading(const char* path, SystemError& error);

// Standard input, switched to binary where the system tells text from binary.
std::FILE* StandardInput();

enum class StreamKind { kSeekable, kDirectory, kSequential };

// What an open stream reads: a file or device that can be read at any offset, a directory, or a
// stream that can only be read once from its start (a pipe, a FIFO, a terminal).
StreamKind KindOfStream(std::FILE* stream);

// A new anonymous file for reading and writing, in the system's temporary folder; it is gone
// when closed, or when the process ends, and no interrupt can leave it behind.
std::FILE* CreateAnonymousFile(SystemError& error);

// The folder CreateAnonymousFile last used or tried, in UTF-8, for messages.
const char* AnonymousFileFolder();

// The size of a stream that can be read at any offset; the stream is left at its start.
bool SizeOfStream(std::FILE* stream, int64_t& size);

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

// The identity of the file at `path`, unknown when there is none. A symbolic link is followed:
// what counts is the file that would be replaced through it.
FileIdentity IdentifyPath(const char* path);

// True when `path` names an existing folder; otherwise the reason is in `error`.
bool IsDirectory(const char* path, SystemError& error);

// --- Output files ------------------------------------------------------------------------------

// Longest path of an output file or its temporary file, terminator included.
inline constexpr size_t kMaxOutputPath = 4096;

// Writes the path of `name` in `directory` (null: the bare name, in the current directory) into
// `out`; false when it does not fit.
bool JoinPath(const char* directory, const char* name, char* out, size_t outSize);

// Creates a new hidden file ".NAME.XXXXXX" beside `finalPath` (which ends in NAME) for binary
// writing: created exclusively, never through an existing file or symbolic link. Until it is
// committed or discarded, an interrupt removes it. One such file exists at a time.
std::FILE* CreateOutputTemporary(const char* finalPath, SystemError& error);

// The path of the temporary file being written, for messages.
const char* OutputTemporaryPath();

// Renames the temporary file (already closed) over `finalPath`, replacing a file there.
bool CommitOutputTemporary(const char* finalPath, SystemError& error);

// Removes the temporary file (already closed).
void DiscardOutputTemporary();

// --- Process -----------------------------------------------------------------------------------

// Random bits for hash keys and names, from a generator seeded once by the system.
uint64_t RandomBits();

// Which standard streams the process was started without.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Reopens each standard stream the process was started without on the null device (read for
// input, write for the others), so that no file the tool opens can take its place. Call first.
ClosedStreams ReopenClosedStandardStreams();

// Windows: calls `run` with the UTF-16 command line converted to UTF-8, so paths in any script
// reach the tool whatever the ANSI code page.
int RunWithWideArguments(int argc, wchar_t** argv, int (*run)(int, const char* const*));

// Interrupts (every catchable signal whose default action ends the process: HUP INT QUIT TERM
// ALRM USR1 USR2 VTALRM PROF XCPU, and POLL and IO where they exist; Ctrl-C and Ctrl-Break on
// Windows) remove the temporary file being written and then end the process as the signal
// would. A signal ignored at start stays ignored. A closed standard output and a file size limit
// no longer end the process: the failed write is seen by the stream instead.
void InstallInterruptHandlers();

// --- Console -----------------------------------------------------------------------------------

enum class TextEncoding { kUtf8, kShiftJis };

// POSIX: Shift_JIS for the names a Shift_JIS character set of the locale goes by (any case),
// UTF-8 for every other name, null included.
TextEncoding EncodingForCodeset(const char* codeset);

// Takes the console's character set from the system. Call once before any output. Gives the
// encoding in which the tool hands its texts to WriteToConsole.
TextEncoding InitConsole();

// Writes `length` bytes of text to standard output or standard error; true when they were
// taken. Windows converts the tool's UTF-8 for the console or the redirection there.
bool WriteToConsole(std::FILE* stream, const char* text, size_t length);

// Decodes one character of code page 932 (Shift_JIS as the PCs that made these disks wrote
// it), one or two bytes, into its Unicode code point. False when the bytes are not exactly one
// assigned character.
bool DecodeCp932(const unsigned char* bytes, size_t length, uint32_t& codePoint);

}  // namespace d88music::platform
