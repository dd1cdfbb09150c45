// The platform interface on Windows: wide-character file APIs under the C streams, the console's
// Unicode interface and console control handlers, CNG's SHA-1 and XmlLite's XML, both loaded at
// run time. The tool's texts and paths are UTF-8 inside; they are converted here, at the edge.
// Buffers are static and sized for the longest path.
#include "platform/platform_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <xmllite.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace d88music::platform {

namespace {

// The longest path Windows takes, in UTF-16 units, terminator included.
constexpr int kMaxWidePath = 32768;
static_assert(kMaxPathBytes == 3 * kMaxWidePath, "each UTF-16 unit takes up to three bytes");

// Held while the pending file and its name change, and for good by the console control handler.
SRWLOCK pendingLock = SRWLOCK_INIT;

}  // namespace

// The output folder as the system takes it: its full path, with the long-path prefix when the
// paths in it would reach MAX_PATH, and a closing backslash. It stays open for the run without
// delete sharing, so it cannot be renamed or moved away while files are written into it.
struct FolderHold {
  wchar_t outputFolder[kMaxWidePath];
  size_t outputFolderLength = 0;
  HANDLE outputFolderHandle = INVALID_HANDLE_VALUE;
  // The folder the files go to now: the output folder, or a disk's folder inside it, held open
  // as the output folder is. outputPath is built from it.
  wchar_t currentFolder[kMaxWidePath];
  size_t currentFolderLength = 0;
  HANDLE subfolderHandle = INVALID_HANDLE_VALUE;
  // The output folder as opened, while outputFolder is a folder nested in it, and the nested
  // folders held open as it is.
  wchar_t rootFolder[kMaxWidePath];
  size_t rootFolderLength = 0;
  HANDLE nestedHandles[kMaxNestedFolders];
};

namespace {

// A path in the output folder, built under pendingLock (the control handler holds it too).
wchar_t outputPath[kMaxWidePath];

// Redirected output is written in the console's code page when that is Shift_JIS.
TextEncoding redirectedEncoding = TextEncoding::kUtf8;
constexpr UINT kShiftJisCodePage = 932;

// The system's message for a Win32 error code, in UTF-8, without its closing line end.
void DescribeWin32(DWORD code, SystemError& out) {
  wchar_t wide[sizeof out.text];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     wide, static_cast<DWORD>(sizeof wide / sizeof wide[0]), nullptr);
  DWORD end = length;
  while (end > 0 && (wide[end - 1] == L'\r' || wide[end - 1] == L'\n' || wide[end - 1] == L' ')) {
    --end;
  }
  if (end == 0) {
    (void)std::snprintf(out.text, sizeof out.text, "system error %lu",
                        static_cast<unsigned long>(code));
    return;
  }
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(end), out.text,
                                        static_cast<int>(sizeof out.text) - 1, nullptr, nullptr);
  out.text[bytes > 0 ? bytes : 0] = '\0';
}

// UTF-8 to UTF-16 into `wide` (kMaxWidePath units); false, with the reason, when it does not fit
// or is not UTF-8.
bool WidePath(const char* path, wchar_t* wide, SystemError& error) {
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kMaxWidePath) == 0) {
    DescribeWin32(GetLastError(), error);
    return false;
  }
  return true;
}

wchar_t fullPathScratch[kMaxWidePath];

// The full form of `path` in `out`, with the long-path prefix ("\\?\", or "\\?\UNC\" for a
// share) when `reserve` more units after it would reach MAX_PATH: the one form every path
// length works in without the system's long-path setting. The length in units, or 0.
size_t SystemPath(const wchar_t* path, size_t reserve, wchar_t* out) {
  if (std::wcsncmp(path, L"\\\\?\\", 4) == 0) {
    const size_t length = std::wcslen(path);
    std::memcpy(out, path, (length + 1) * sizeof(wchar_t));
    return length;
  }
  const DWORD full = GetFullPathNameW(path, kMaxWidePath, fullPathScratch, nullptr);
  if (full == 0) return 0;
  if (full >= static_cast<DWORD>(kMaxWidePath)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  const wchar_t* prefix = L"";
  const wchar_t* rest = fullPathScratch;
  if (full + reserve >= MAX_PATH) {
    const bool share = std::wcsncmp(fullPathScratch, L"\\\\", 2) == 0;
    prefix = share ? L"\\\\?\\UNC\\" : L"\\\\?\\";
    rest = share ? fullPathScratch + 2 : fullPathScratch;
  }
  const size_t length = std::wcslen(prefix) + std::wcslen(rest);
  if (length >= static_cast<size_t>(kMaxWidePath)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  std::wcscpy(out, prefix);
  std::wcscat(out, rest);
  return length;
}

wchar_t utf16Scratch[kMaxWidePath];

// WidePath, then SystemPath: a path from the command line as the system takes it.
bool LongWidePath(const char* path, size_t reserve, wchar_t* wide, SystemError& error) {
  if (!WidePath(path, utf16Scratch, error)) return false;
  if (SystemPath(utf16Scratch, reserve, wide) == 0) {
    DescribeWin32(GetLastError() != 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE, error);
    return false;
  }
  return true;
}

// The path of NAME in the folder the files go to now, in outputPath.
bool OutputPathOf(const FolderHold& hold, const char* name) {
  const size_t length = hold.currentFolderLength;
  std::memcpy(outputPath, hold.currentFolder, length * sizeof(wchar_t));
  const int units =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, outputPath + length,
                          kMaxWidePath - static_cast<int>(length));
  return units > 0;
}

// Makes `folder` (its first `length` units, with a closing backslash) the folder the files go
// to, while no interrupt can build a path from it.
void SetCurrentFolder(FolderHold& hold, const wchar_t* folder, size_t length) {
  HoldInterrupts();
  std::memmove(hold.currentFolder, folder, length * sizeof(wchar_t));
  hold.currentFolder[length] = L'\0';
  hold.currentFolderLength = length;
  ReleaseInterrupts();
}

// Opens `path` as a folder held for the run: listing access, with a share mode that leaves out
// deletion so that it cannot be moved away. INVALID_HANDLE_VALUE, with the reason, when it is no
// folder or cannot be opened.
// With `link` set, a reparse point (a symbolic link or a junction) is opened itself, not
// followed, and refused: `link` then stays true.
HANDLE HoldFolder(const wchar_t* path, SystemError& error, bool* link = nullptr) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (link != nullptr ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE handle = CreateFileW(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DescribeWin32(GetLastError(), error);
    return handle;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  if (link != nullptr) {
    *link = known && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (*link) {
      DescribeWin32(ERROR_CANT_ACCESS_FILE, error);
      CloseHandle(handle);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (!known || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DescribeWin32(ERROR_DIRECTORY, error);
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

wchar_t scratchWidePath[kMaxWidePath];

// The folder of the anonymous copy of a stream, for messages.
char anonymousFolder[kMaxPathBytes];

HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// A C stream over a Win32 handle; the handle is closed on failure.
std::FILE* StreamOver(HANDLE handle, int flags, const char* mode, SystemError& error) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    DescribeErrno(errno, error);
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) {
    DescribeErrno(errno, error);
    _close(fd);
  }
  return stream;
}

FileIdentity IdentityOf(HANDLE handle) {
  FileIdentity identity;
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) {
    return identity;
  }
  identity.known = true;
  identity.volume = information.dwVolumeSerialNumber;
  identity.index =
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return identity;
}

// Creates a file that did not exist before (CREATE_NEW also refuses a symbolic link there); the
// random part of `path` starts at `randomAt`.
HANDLE CreateExclusively(wchar_t* path, size_t randomAt, DWORD access, DWORD share, DWORD flags) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char random[kRandomCharacters];
    DrawNameCharacters(random);
    for (int i = 0; i < kRandomCharacters; ++i) path[randomAt + i] = random[i];
    handle = CreateFileW(path, access, share, nullptr, CREATE_NEW, flags, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return handle;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // Held for good: the main thread stops at its next step, and the default handler ends the
  // process.
  AcquireSRWLockExclusive(&pendingLock);
  if (pendingExists != 0) RemoveInFolder(*pendingFolder, pendingName);
  pendingExists = 0;
  return FALSE;
}

// The console's output code page; a process with no console at all takes the ANSI code page.
UINT OutputCodePage() {
  const UINT codePage = GetConsoleOutputCP();
  return codePage != 0 ? codePage : GetACP();
}

// Console text leaves in UTF-16; the buffers hold the longest text WriteToConsole is given.
constexpr int kMaxText = static_cast<int>(kMaxConsoleText);
wchar_t wideText[kMaxText];
char codePageText[2 * kMaxText];

}  // namespace

void HoldInterrupts() { AcquireSRWLockExclusive(&pendingLock); }

void ReleaseInterrupts() { ReleaseSRWLockExclusive(&pendingLock); }

void ClearStreamError() {
  errno = 0;
  _doserrno = 0;
}

// The C runtime maps the system's error to an errno and keeps the original in _doserrno; a write
// the disk took nothing of sets ENOSPC alone.
void DescribeStreamError(SystemError& out) {
  if (_doserrno != 0) {
    DescribeWin32(static_cast<DWORD>(_doserrno), out);
  } else if (errno == ENOSPC) {
    DescribeWin32(ERROR_DISK_FULL, out);
  } else {
    DescribeErrno(errno != 0 ? errno : EIO, out);
  }
}

uint64_t SystemSeed() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  int onTheStack = 0;
  // The stack's place differs from run to run as well as the clock.
  return (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
         static_cast<uint64_t>(now.QuadPart) ^ GetTickCount64() ^
         static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&onTheStack));
}

std::FILE* OpenForReading(const char* path, SystemError& error) {
  if (!LongWidePath(path, 0, scratchWidePath, error)) return nullptr;
  HANDLE handle = CreateFileW(scratchWidePath, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DescribeWin32(GetLastError(), error);
    return nullptr;
  }
  return StreamOver(handle, _O_RDONLY | _O_BINARY, "rb", error);
}

std::FILE* StandardInput() {
  (void)_setmode(_fileno(stdin), _O_BINARY);
  return stdin;
}

namespace {

StreamKind KindOfStream(std::FILE* stream) {
  HANDLE handle = HandleOf(stream);
  if (handle == INVALID_HANDLE_VALUE) return StreamKind::kSequential;
  if (GetFileType(handle) != FILE_TYPE_DISK) return StreamKind::kSequential;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) != 0 &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return StreamKind::kDirectory;
  }
  return StreamKind::kSeekable;
}

}  // namespace

std::FILE* CreateAnonymousFile(SystemError& error) {
  const DWORD folderLength = GetTempPathW(kMaxWidePath, scratchWidePath);
  anonymousFolder[0] = '\0';
  if (folderLength > 0 && folderLength < static_cast<DWORD>(kMaxWidePath)) {
    // Without its closing backslash, as a folder is named in messages.
    const int units = static_cast<int>(folderLength) - 1;
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, scratchWidePath, units, anonymousFolder,
                            static_cast<int>(sizeof anonymousFolder) - 1, nullptr, nullptr);
    anonymousFolder[bytes > 0 ? bytes : 0] = '\0';
  }
  constexpr wchar_t kName[] = L"d88music-XXXXXX";
  constexpr size_t kNameLength = sizeof kName / sizeof kName[0] - 1;
  if (folderLength == 0 || folderLength + kNameLength >= static_cast<DWORD>(kMaxWidePath)) {
    DescribeWin32(folderLength == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE, error);
    return nullptr;
  }
  std::memcpy(scratchWidePath + folderLength, kName, sizeof kName);
  // Deleted on close by the system, whatever ends the process.
  HANDLE handle = CreateExclusively(scratchWidePath, folderLength + kNameLength - kRandomCharacters,
                                    GENERIC_READ | GENERIC_WRITE, 0,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  if (handle == INVALID_HANDLE_VALUE) {
    DescribeWin32(GetLastError(), error);
    return nullptr;
  }
  return StreamOver(handle, _O_RDWR | _O_BINARY, "w+b", error);
}

const char* AnonymousFileFolder() { return anonymousFolder; }

bool ExtentOfStream(std::FILE* stream, int64_t& start, int64_t& end) {
  const int64_t here = _ftelli64(stream);
  if (here < 0 || _fseeki64(stream, 0, SEEK_END) != 0) return false;
  const int64_t last = _ftelli64(stream);
  if (last < 0 || _fseeki64(stream, here, SEEK_SET) != 0) return false;
  start = here;
  end = last;
  return true;
}

ClosedStreams ReopenClosedStandardStreams() {
  ClosedStreams closed;
  struct Standard {
    DWORD id;
    std::FILE* stream;
    const char* mode;
    bool* flag;  // null: no one asks
  };
  const Standard standards[] = {{STD_INPUT_HANDLE, stdin, "rb", &closed.input},
                                {STD_OUTPUT_HANDLE, stdout, "wb", &closed.output},
                                {STD_ERROR_HANDLE, stderr, "wb", nullptr}};
  for (const Standard& standard : standards) {
    const HANDLE handle = GetStdHandle(standard.id);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    if (standard.flag != nullptr) *standard.flag = true;
    (void)std::freopen("NUL", standard.mode, standard.stream);
  }
  return closed;
}

bool SeekTo(std::FILE* stream, int64_t offset) { return _fseeki64(stream, offset, SEEK_SET) == 0; }

FileIdentity IdentifyStream(std::FILE* stream) { return IdentityOf(HandleOf(stream)); }

bool ExamineStream(std::FILE* stream, StreamFacts& facts) {
  facts = StreamFacts{};
  facts.identity = IdentifyStream(stream);
  facts.kind = KindOfStream(stream);
  return facts.kind != StreamKind::kSeekable || ExtentOfStream(stream, facts.start, facts.end);
}

FileIdentity IdentifyPath(const char* path) {
  SystemError ignored;
  if (!LongWidePath(path, 0, scratchWidePath, ignored)) return FileIdentity{};
  // No access is asked for: this only reads the file's identity, even of a file open elsewhere.
  HANDLE handle =
      CreateFileW(scratchWidePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileIdentity{};
  const FileIdentity identity = IdentityOf(handle);
  CloseHandle(handle);
  return identity;
}

namespace {

// True when `path` is not there and can still be made: the nearest folder above it that is
// there is a folder, not a file.
bool IsMissing(const wchar_t* path) {
  static wchar_t above[kMaxWidePath];
  std::wcscpy(above, path);
  for (;;) {
    const DWORD attributes = GetFileAttributesW(above);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      return std::wcscmp(above, path) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    const DWORD reason = GetLastError();
    if (reason != ERROR_FILE_NOT_FOUND && reason != ERROR_PATH_NOT_FOUND) return false;
    wchar_t* cut = std::wcsrchr(above, L'\\');
    if (cut == nullptr) return false;
    *cut = L'\0';
  }
}

// Where the `count` components of `path` from `from` end, past their separator.
size_t AfterComponents(const wchar_t* path, size_t from, int count) {
  size_t at = from;
  for (int k = 0; k < count && path[at] != L'\0'; ++k) {
    while (path[at] != L'\0' && path[at] != L'\\') ++at;
    if (path[at] == L'\\') ++at;
  }
  return at;
}

// The length of the part of a full path that no folder can be made in: its drive or share,
// with the long-path prefix where it has one.
size_t RootLength(const wchar_t* path) {
  if (std::wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) return AfterComponents(path, 8, 2);
  if (std::wcsncmp(path, L"\\\\?\\", 4) == 0) return AfterComponents(path, 4, 1);
  if (std::wcsncmp(path, L"\\\\", 2) == 0) return AfterComponents(path, 2, 2);
  return AfterComponents(path, 0, 1);
}

// Makes each folder of the full `path` below its root, the last one included; one already
// there is used as it is, and what is no folder shows in the next one's own reason.
bool MakeFolders(wchar_t* path, SystemError& error) {
  const size_t length = std::wcslen(path);
  for (size_t end = RootLength(path); end <= length; ++end) {
    if (end < length && path[end] != L'\\') continue;
    // The root's own separator, or a doubled one: no folder ends there.
    if (end == 0 || path[end - 1] == L'\\') continue;
    const wchar_t kept = path[end];
    path[end] = L'\0';
    bool made = CreateDirectoryW(path, nullptr) != 0;
    const DWORD reason = GetLastError();
    if (!made) {
      const DWORD attributes = GetFileAttributesW(path);
      made = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    path[end] = kept;
    if (!made) {
      DescribeWin32(reason, error);
      return false;
    }
  }
  return true;
}

// The system's path of the folder NAME in the output folder, in `out` (`length` units), with
// the long-path prefix when the paths in it would reach MAX_PATH.
bool SubfolderPath(const FolderHold& hold, const char* name, wchar_t* out, size_t& length,
                   SystemError& error) {
  static wchar_t wideName[kMaxWidePath];
  static wchar_t joined[kMaxWidePath];
  if (!WidePath(name, wideName, error)) return false;
  const size_t nameLength = std::wcslen(wideName);
  const size_t outputFolderLength = hold.outputFolderLength;
  if (outputFolderLength + nameLength >= static_cast<size_t>(kMaxWidePath)) {
    DescribeWin32(ERROR_FILENAME_EXCED_RANGE, error);
    return false;
  }
  // The output folder of "." is the current one: its full path comes from the system.
  if (outputFolderLength == 0) {
    std::wcscpy(joined, wideName);
  } else {
    std::memcpy(joined, hold.outputFolder, outputFolderLength * sizeof(wchar_t));
    std::memcpy(joined + outputFolderLength, wideName, (nameLength + 1) * sizeof(wchar_t));
  }
  // Room for a backslash and the longest temporary name after the folder, as for the output
  // folder.
  const size_t reserve = 1 + kMaxTemporaryName - 1;
  length = SystemPath(joined, reserve, out);
  if (length == 0 || length + reserve >= static_cast<size_t>(kMaxWidePath) - 1) {
    DescribeWin32(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE, error);
    return false;
  }
  return true;
}

}  // namespace

bool IsFolder(const char* path) {
  SystemError ignored;
  if (!LongWidePath(path, 0, scratchWidePath, ignored)) return false;
  const DWORD attributes = GetFileAttributesW(scratchWidePath);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The path of NAME in the folder a walk holds, as the system gives the folder's own path now
// (with the long-path prefix), in `out`.
bool EntryPath(const WalkFolder& folder, const char* name, wchar_t* out, SystemError& error) {
  static wchar_t wideName[kMaxWidePath];
  if (!WidePath(name, wideName, error)) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(folder.handle);
  DWORD length = GetFinalPathNameByHandleW(handle, out, kMaxWidePath - 1,
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  const size_t nameLength = std::wcslen(wideName);
  if (length == 0 || length + 1 + nameLength >= static_cast<size_t>(kMaxWidePath)) {
    DescribeWin32(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE, error);
    return false;
  }
  if (out[length - 1] != L'\\') out[length++] = L'\\';
  std::memcpy(out + length, wideName, (nameLength + 1) * sizeof(wchar_t));
  return true;
}

// True when the open handle is still what the listing saw: no reparse point, a folder or a file
// on disk as wanted, of the same identity.
bool IsListed(HANDLE handle, bool folder, const FileIdentity& listed) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) return false;
  const DWORD attributes = information.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  if (((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return false;
  if (!folder && GetFileType(handle) != FILE_TYPE_DISK) return false;
  return SameFile(IdentityOf(handle), listed);
}

// Opens the entry at `path` itself, a reparse point never followed. INVALID_HANDLE_VALUE with
// the reason; `changed` when what stands there now is not a `folder` (or a file) as asked, or is
// a reparse point: the system refuses such an open with a reason of its own.
HANDLE OpenEntry(const wchar_t* path, DWORD access, DWORD flags, bool folder, SystemError& error,
                 bool& changed) {
  HANDLE handle = CreateFileW(path, access, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
  changed = false;
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD reason = GetLastError();
    DescribeWin32(reason, error);
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      changed = isFolder != folder || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }
  }
  return handle;
}

EntryKind KindOfAttributes(DWORD attributes) {
  // A reparse point (a symbolic link, a junction) is never followed.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kFolder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::kOther;
  return EntryKind::kFile;
}

wchar_t entryPathScratch[kMaxWidePath];

}  // namespace

bool OpenWalkFolder(const char* path, WalkFolder& folder, SystemError& error) {
  if (!LongWidePath(path, 0, scratchWidePath, error)) return false;
  HANDLE handle = CreateFileW(scratchWidePath, FILE_LIST_DIRECTORY, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DescribeWin32(GetLastError(), error);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DescribeWin32(ERROR_DIRECTORY, error);
    CloseHandle(handle);
    return false;
  }
  folder.handle = reinterpret_cast<intptr_t>(handle);
  folder.identity = IdentityOf(handle);
  return true;
}

Reached OpenWalkSubfolder(const WalkFolder& parent, const char* name, const FileIdentity& listed,
                          WalkFolder& folder, SystemError& error) {
  if (!EntryPath(parent, name, entryPathScratch, error)) return Reached::kFailed;
  bool changed = false;
  HANDLE handle = OpenEntry(entryPathScratch, FILE_LIST_DIRECTORY, FILE_FLAG_BACKUP_SEMANTICS, true,
                            error, changed);
  if (handle == INVALID_HANDLE_VALUE) return changed ? Reached::kChanged : Reached::kFailed;
  if (!IsListed(handle, true, listed)) {
    CloseHandle(handle);
    return Reached::kChanged;
  }
  folder.handle = reinterpret_cast<intptr_t>(handle);
  folder.identity = listed;
  return Reached::kOpened;
}

void CloseWalkFolder(WalkFolder& folder) {
  if (folder.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(folder.handle));
  folder.handle = -1;
}

bool ListWalkFolder(const WalkFolder& folder, FolderEntries& entries, SystemError& error) {
  // The listing by handle gives each entry's file ID beside its name and attributes.
  alignas(8) static unsigned char buffer[65536];
  static char name[kMaxPathBytes];
  HANDLE handle = reinterpret_cast<HANDLE>(folder.handle);
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(handle, kind, buffer, sizeof buffer) != 0) {
    kind = FileIdBothDirectoryInfo;
    for (size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      const int units = static_cast<int>(entry->FileNameLength / sizeof(wchar_t));
      const wchar_t* wide = entry->FileName;
      const bool dots =
          (units == 1 && wide[0] == L'.') || (units == 2 && wide[0] == L'.' && wide[1] == L'.');
      const int bytes =
          dots ? 0
               : WideCharToMultiByte(CP_UTF8, 0, wide, units, name,
                                     static_cast<int>(sizeof name) - 1, nullptr, nullptr);
      if (bytes > 0) {
        name[bytes] = '\0';
        if (entries.Wants(name)) {
          EntryFacts facts;
          facts.known = true;
          facts.kind = KindOfAttributes(entry->FileAttributes);
          facts.identity.known = true;
          facts.identity.volume = folder.identity.volume;
          facts.identity.index = static_cast<uint64_t>(entry->FileId.QuadPart);
          entries.Take(name, facts);
        }
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  const DWORD reason = GetLastError();
  if (reason != ERROR_NO_MORE_FILES && reason != ERROR_FILE_NOT_FOUND) {
    DescribeWin32(reason, error);
    return false;
  }
  return true;
}

void DescribeEntry(const WalkFolder& folder, const char* name, EntryFacts& facts) {
  facts = EntryFacts{};
  facts.known = true;
  SystemError ignored;
  if (!EntryPath(folder, name, entryPathScratch, ignored)) return;
  bool changed = false;
  HANDLE handle =
      OpenEntry(entryPathScratch, 0, FILE_FLAG_BACKUP_SEMANTICS, true, ignored, changed);
  if (handle == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) != 0) {
    facts.kind = KindOfAttributes(information.dwFileAttributes);
    facts.identity = IdentityOf(handle);
  }
  CloseHandle(handle);
}

Reached OpenWalkFile(const WalkFolder& folder, const char* name, const FileIdentity& listed,
                     std::FILE*& stream, SystemError& error) {
  stream = nullptr;
  if (!EntryPath(folder, name, entryPathScratch, error)) return Reached::kFailed;
  bool changed = false;
  HANDLE handle =
      OpenEntry(entryPathScratch, GENERIC_READ, FILE_ATTRIBUTE_NORMAL, false, error, changed);
  if (handle == INVALID_HANDLE_VALUE) return changed ? Reached::kChanged : Reached::kFailed;
  if (!IsListed(handle, false, listed)) {
    CloseHandle(handle);
    return Reached::kChanged;
  }
  stream = StreamOver(handle, _O_RDONLY | _O_BINARY, "rb", error);
  return stream != nullptr ? Reached::kOpened : Reached::kFailed;
}

OutputFolder::OutputFolder() {
  static_assert(sizeof(FolderHold) <= kHoldSize && alignof(FolderHold) <= 8,
                "the hold fits its room");
  new (hold_) FolderHold;
}

OutputFolder::~OutputFolder() {
  LeaveNested();
  FolderHold& hold = Hold();
  if (hold.outputFolderHandle != INVALID_HANDLE_VALUE) CloseHandle(hold.outputFolderHandle);
  HoldInterrupts();
  if (pendingFolder == &hold) pendingFolder = nullptr;
  ReleaseInterrupts();
}

FolderHold& OutputFolder::Hold() { return *std::launder(reinterpret_cast<FolderHold*>(hold_)); }

FolderOpened OutputFolder::Open(const char* directory, SystemError& error) {
  LeaveNested();
  LeaveSubfolder();
  FolderHold& hold = Hold();
  wchar_t* outputFolder = hold.outputFolder;
  if (hold.outputFolderHandle != INVALID_HANDLE_VALUE) CloseHandle(hold.outputFolderHandle);
  hold.outputFolderHandle = INVALID_HANDLE_VALUE;
  hold.outputFolderLength = 0;
  SetCurrentFolder(hold, outputFolder, 0);
  // Room for a backslash and the longest temporary name after the folder.
  const size_t reserve = 1 + kMaxTemporaryName - 1;
  if (!WidePath(directory != nullptr ? directory : ".", utf16Scratch, error)) {
    return FolderOpened::kFailed;
  }
  size_t length = SystemPath(utf16Scratch, reserve, outputFolder);
  if (length == 0 && GetLastError() != ERROR_FILENAME_EXCED_RANGE) {
    DescribeWin32(GetLastError(), error);
    return FolderOpened::kFailed;
  }
  if (length == 0 || length + reserve >= static_cast<size_t>(kMaxWidePath) - 1) {
    return FolderOpened::kTooLong;
  }
  HANDLE handle = HoldFolder(outputFolder, error);
  if (handle == INVALID_HANDLE_VALUE) {
    return IsMissing(outputFolder) ? FolderOpened::kMissing : FolderOpened::kFailed;
  }
  hold.outputFolderHandle = handle;
  if (outputFolder[length - 1] != L'\\') outputFolder[length++] = L'\\';
  outputFolder[length] = L'\0';
  hold.outputFolderLength = length;
  SetCurrentFolder(hold, outputFolder, length);
  return FolderOpened::kOpened;
}

FolderOpened OutputFolder::Make(const char* directory, SystemError& error) {
  static wchar_t path[kMaxWidePath];
  if (directory != nullptr && LongWidePath(directory, 0, path, error) &&
      !MakeFolders(path, error)) {
    return FolderOpened::kFailed;
  }
  const FolderOpened opened = Open(directory, error);
  return opened == FolderOpened::kMissing ? FolderOpened::kFailed : opened;
}

Entered OutputFolder::EnterSubfolder(const char* name, FileIdentity& identity, SystemError& error) {
  static wchar_t folder[kMaxWidePath];
  LeaveSubfolder();
  FolderHold& hold = Hold();
  size_t length = 0;
  if (!SubfolderPath(hold, name, folder, length, error)) return Entered::kFailed;
  const bool made = CreateDirectoryW(folder, nullptr) != 0;
  if (!made && GetLastError() != ERROR_ALREADY_EXISTS) {
    DescribeWin32(GetLastError(), error);
    return Entered::kFailed;
  }
  bool link = false;
  HANDLE handle = HoldFolder(folder, error, &link);
  if (handle == INVALID_HANDLE_VALUE) {
    if (link) return Entered::kLink;
    const DWORD attributes = GetFileAttributesW(folder);
    const bool other =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return other ? Entered::kNotFolder : Entered::kFailed;
  }
  identity = IdentityOf(handle);
  hold.subfolderHandle = handle;
  if (folder[length - 1] != L'\\') folder[length++] = L'\\';
  SetCurrentFolder(hold, folder, length);
  return made ? Entered::kMade : Entered::kEntered;
}

void NestSubfolder(FolderHold& folder, int32_t depth) {
  if (depth == 0) {
    std::memcpy(folder.rootFolder, folder.outputFolder,
                (folder.outputFolderLength + 1) * sizeof(wchar_t));
    folder.rootFolderLength = folder.outputFolderLength;
  }
  folder.nestedHandles[depth] = folder.subfolderHandle;
  folder.subfolderHandle = INVALID_HANDLE_VALUE;
  std::memcpy(folder.outputFolder, folder.currentFolder,
              (folder.currentFolderLength + 1) * sizeof(wchar_t));
  folder.outputFolderLength = folder.currentFolderLength;
}

void DescribeTooDeep(SystemError& error) { DescribeWin32(ERROR_FILENAME_EXCED_RANGE, error); }

void OutputFolder::LeaveNested() {
  LeaveSubfolder();
  if (nested_ == 0) return;
  FolderHold& hold = Hold();
  std::memcpy(hold.outputFolder, hold.rootFolder, (hold.rootFolderLength + 1) * sizeof(wchar_t));
  hold.outputFolderLength = hold.rootFolderLength;
  SetCurrentFolder(hold, hold.outputFolder, hold.outputFolderLength);
  while (nested_ > 0) CloseHandle(hold.nestedHandles[--nested_]);
}

bool OutputFolder::RemoveEmptySubfolder(const char* name) {
  static wchar_t folder[kMaxWidePath];
  LeaveSubfolder();
  size_t length = 0;
  SystemError ignored;
  if (!SubfolderPath(Hold(), name, folder, length, ignored)) return false;
  // RemoveDirectoryW would remove a link itself: only a folder is removed.
  const DWORD attributes = GetFileAttributesW(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return false;
  }
  return RemoveDirectoryW(folder) != 0;
}

bool FitsNameLimit(const char* name, size_t length) {
  // Counted as the system counts it: in UTF-16 units.
  const int units = MultiByteToWideChar(CP_UTF8, 0, name, static_cast<int>(length), nullptr, 0);
  return units >= 0 && units <= 255;
}

void OutputFolder::LeaveSubfolder() {
  FolderHold& hold = Hold();
  if (hold.subfolderHandle == INVALID_HANDLE_VALUE) return;
  SetCurrentFolder(hold, hold.outputFolder, hold.outputFolderLength);
  CloseHandle(hold.subfolderHandle);
  hold.subfolderHandle = INVALID_HANDLE_VALUE;
}

FileIdentity OutputFolder::Identify(const char* name) {
  HoldInterrupts();
  FileIdentity identity;
  // No access is asked for: this only reads the file's identity, even of a file open elsewhere.
  HANDLE handle =
      OutputPathOf(Hold(), name)
          ? CreateFileW(outputPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
          : INVALID_HANDLE_VALUE;
  if (handle != INVALID_HANDLE_VALUE) {
    identity = IdentityOf(handle);
    CloseHandle(handle);
  }
  ReleaseInterrupts();
  return identity;
}

FileIdentity OutputFolder::IdentifyOutput() { return IdentityOf(Hold().outputFolderHandle); }

Created CreateNewInFolder(FolderHold& folder, const char* name, NativeFile& file,
                          SystemError& error) {
  if (!OutputPathOf(folder, name)) {
    DescribeWin32(GetLastError(), error);
    return Created::kFailed;
  }
  // Shared for deletion, so the control handler can remove it while it is still open.
  HANDLE handle = CreateFileW(outputPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    file.value = reinterpret_cast<intptr_t>(handle);
    return Created::kCreated;
  }
  const DWORD code = GetLastError();
  DescribeWin32(code, error);
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Created::kNameTaken;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_NOT_READY:
      return Created::kRefused;
    default:
      return Created::kFailed;
  }
}

bool WriteNative(NativeFile file, const unsigned char* data, size_t length, SystemError& error) {
  HANDLE handle = reinterpret_cast<HANDLE>(file.value);
  while (length > 0) {
    const DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
    DWORD written = 0;
    if (WriteFile(handle, data, chunk, &written, nullptr) == 0 || written == 0) {
      DescribeWin32(
          written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError(),
          error);
      return false;
    }
    data += written;
    length -= written;
  }
  return true;
}

bool CloseNative(NativeFile file, SystemError& error) {
  HANDLE handle = reinterpret_cast<HANDLE>(file.value);
  // The rename keeps the attributes: the finished file must not stay hidden.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  const bool shown = SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
  const DWORD showError = GetLastError();
  if (CloseHandle(handle) == 0) {
    DescribeWin32(GetLastError(), error);
    return false;
  }
  if (!shown) DescribeWin32(showError, error);
  return shown;
}

bool RenameInFolder(FolderHold& folder, const char* from, const char* to, SystemError& error) {
  static wchar_t source[kMaxWidePath];
  if (!OutputPathOf(folder, from)) {
    DescribeWin32(GetLastError(), error);
    return false;
  }
  std::memcpy(source, outputPath, sizeof source);
  if (!OutputPathOf(folder, to) ||
      MoveFileExW(source, outputPath, MOVEFILE_REPLACE_EXISTING) == 0) {
    DescribeWin32(GetLastError(), error);
    return false;
  }
  return true;
}

bool RemoveInFolder(FolderHold& folder, const char* name) {
  return OutputPathOf(folder, name) && DeleteFileW(outputPath) != 0;
}

void InstallInterruptHandlers() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

TextEncoding InitConsole() {
  redirectedEncoding =
      OutputCodePage() == kShiftJisCodePage ? TextEncoding::kShiftJis : TextEncoding::kUtf8;
  // The C runtime would buffer standard error into a file; each message is flushed as it is.
  (void)std::setvbuf(stderr, nullptr, _IONBF, 0);
  // Texts are handed over in UTF-8 and converted as they leave.
  return TextEncoding::kUtf8;
}

// Texts are handed over in UTF-8 and converted as they leave.
TextEncoding ConsoleEncoding() { return TextEncoding::kUtf8; }

bool ConsoleIsJapanese() { return OutputCodePage() == kShiftJisCodePage; }

bool StartedAlone() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  // A handle elsewhere than the console: the tool was started by a script or a program.
  const DWORD standardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD id : standardHandles) {
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(id), &mode) == 0) return false;
  }
  return true;
}

void TitleWindow(const char* title) {
  wchar_t wide[256];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, title, -1, wide, 256) == 0) return;
  (void)SetConsoleTitleW(wide);
}

void WaitForEnter() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // Keys pressed while the tool ran must not close the window before it is read.
  (void)FlushConsoleInputBuffer(input);
  wchar_t key = 0;
  DWORD read = 0;
  while (ReadConsoleW(input, &key, 1, &read, nullptr) != 0 && read == 1) {
    if (key == L'\r' || key == L'\n') return;
  }
}

bool ReadConsoleLine(char* out, size_t size) {
  static wchar_t wide[kMaxWidePath];
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // The console hands over a line at a time, in UTF-16, up to the room given; the rest of a
  // longer line waits for the next read.
  DWORD length = 0;
  bool ended = false;
  while (!ended) {
    DWORD read = 0;
    const DWORD room = static_cast<DWORD>(kMaxWidePath - 1) - length;
    wchar_t scratch[256];
    wchar_t* target = room > 0 ? wide + length : scratch;
    const DWORD ask = room > 0 ? room : static_cast<DWORD>(sizeof scratch / sizeof scratch[0]);
    if (ReadConsoleW(input, target, ask, &read, nullptr) == 0 || read == 0) {
      if (length == 0) return false;
      break;
    }
    for (DWORD k = 0; k < read; ++k) {
      if (target[k] == L'\n') ended = true;
    }
    if (room > 0) length += read;
  }
  while (length > 0 && (wide[length - 1] == L'\r' || wide[length - 1] == L'\n')) --length;
  static char utf8[kMaxPathBytes];
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8,
                                        static_cast<int>(sizeof utf8), nullptr, nullptr);
  size_t kept = bytes > 0 ? static_cast<size_t>(bytes) : 0;
  // A line longer than `out` is cut at a whole character.
  if (kept >= size) {
    kept = size - 1;
    while (kept > 0 && (static_cast<unsigned char>(utf8[kept]) & 0xC0) == 0x80) --kept;
  }
  std::memcpy(out, utf8, kept);
  out[kept] = '\0';
  return true;
}

bool AsksForHelpTheSystemsWay(const char* argument) { return std::strcmp(argument, "/?") == 0; }

bool IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

char PathSeparator() { return '\\'; }

const char* ProgramNameOf(const char* argv0) {
  static char name[kMaxPathBytes];
  const char* base = argv0;
  for (const char* p = argv0; *p != '\0'; ++p) {
    if (IsPathSeparator(*p)) base = p + 1;
  }
  size_t length = std::strlen(base);
  if (length > 4 && _stricmp(base + length - 4, ".exe") == 0) length -= 4;
  if (length == 0 || length >= sizeof name) return argv0;
  std::memcpy(name, base, length);
  name[length] = '\0';
  return name;
}

const char* HelpOptionName() { return "/?"; }

bool UsesExplorer() { return true; }

bool WriteUtf8ToConsole(std::FILE* stream, const char* text, size_t length) {
  DWORD mode = 0;
  const HANDLE handle = HandleOf(stream);
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
    return WriteToConsole(stream, text, length);
  }
  return std::fwrite(text, 1, length, stream) == length;
}

bool WriteToConsole(std::FILE* stream, const char* text, size_t length) {
  if (length == 0) return true;
  if (length > static_cast<size_t>(kMaxText)) length = kMaxText;
  HANDLE handle = HandleOf(stream);
  DWORD mode = 0;
  const bool isConsole = handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
  if (!isConsole && redirectedEncoding == TextEncoding::kUtf8) {
    return std::fwrite(text, 1, length, stream) == length;
  }
  const int wideLength =
      MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wideText, kMaxText);
  if (wideLength <= 0) return false;
  if (isConsole) {
    (void)std::fflush(stream);
    DWORD written = 0;
    return WriteConsoleW(handle, wideText, static_cast<DWORD>(wideLength), &written, nullptr) !=
               0 &&
           written == static_cast<DWORD>(wideLength);
  }
  const int bytes = WideCharToMultiByte(kShiftJisCodePage, 0, wideText, wideLength, codePageText,
                                        static_cast<int>(sizeof codePageText), nullptr, nullptr);
  if (bytes <= 0) return false;
  return std::fwrite(codePageText, 1, static_cast<size_t>(bytes), stream) ==
         static_cast<size_t>(bytes);
}

bool PrefersJapanese() {
  bool japanese = false;
  if (LanguageFromEnvironment(japanese)) return japanese;
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

// Texts stay UTF-8 up to WriteToConsole, which converts them as they leave.
bool Utf8ToConsole(const char* text, char* out, size_t outSize, size_t& length) {
  const size_t size = std::strlen(text);
  if (size >= outSize) return false;
  std::memcpy(out, text, size + 1);
  length = size;
  return true;
}

// The code page is the system's own: nothing to make ready.
bool PrepareCp932Decoder(SystemError& /*error*/) { return true; }

bool DecodeCp932(const unsigned char* bytes, size_t length, uint32_t& codePoint) {
  wchar_t wide[4];
  const int wideLength =
      MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS,
                          reinterpret_cast<const char*>(bytes), static_cast<int>(length), wide, 4);
  // Every character of the code page is one UTF-16 unit. Windows alone maps the byte 0x80 to
  // the control U+0080: Shift_JIS has no such character, as iconv's table says.
  if (wideLength != 1 || (wide[0] >= 0x80 && wide[0] <= 0x9F)) return false;
  codePoint = wide[0];
  return true;
}

int RunWithWideArguments(int argc, wchar_t** argv, int (*run)(int, const char* const*)) {
  // The whole command line is at most 32767 UTF-16 units, each at most 3 bytes of UTF-8.
  static char text[3 * kMaxWidePath + kMaxWidePath];
  static const char* arguments[kMaxWidePath / 2 + 2];
  size_t used = 0;
  int count = 0;
  for (; count < argc && count < kMaxWidePath / 2; ++count) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, argv[count], -1, text + used,
                                          static_cast<int>(sizeof text - used), nullptr, nullptr);
    if (bytes <= 0) break;
    arguments[count] = text + used;
    used += static_cast<size_t>(bytes);
  }
  arguments[count] = nullptr;
  return run(count, arguments);
}

namespace {

// A function of a system DLL loaded at run time, in the type it has: GetProcAddress gives every
// function one type, and the cast through void (*)() is the one the compilers take unwarned.
template <typename Function>
Function SystemFunction(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A DLL from the system folder only, never one beside the tool or in the working folder.
HMODULE SystemModule(const wchar_t* name) {
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// CNG: Windows' own SHA-1 and MD5. Loaded at run time, so the tool still imports nothing beyond
// kernel32 and msvcrt, and links no hash code of its own.
using OpenAlgorithm = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using CreateHash = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR,
                                     ULONG, ULONG);
using HashData = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using FinishHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using DestroyHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

struct Cng {
  bool tried = false;
  BCRYPT_ALG_HANDLE sha1 = nullptr;
  BCRYPT_ALG_HANDLE md5 = nullptr;
  CreateHash createHash = nullptr;
  HashData hashData = nullptr;
  FinishHash finishHash = nullptr;
  DestroyHash destroyHash = nullptr;
};

// The SHA-1 and MD5 providers, opened once for the process and kept; one that cannot be opened
// is null, and its hashes fail.
const Cng& LoadCng() {
  static Cng cng;
  if (cng.tried) return cng;
  cng.tried = true;
  HMODULE module = SystemModule(L"bcrypt.dll");
  const auto open = SystemFunction<OpenAlgorithm>(module, "BCryptOpenAlgorithmProvider");
  cng.createHash = SystemFunction<CreateHash>(module, "BCryptCreateHash");
  cng.hashData = SystemFunction<HashData>(module, "BCryptHashData");
  cng.finishHash = SystemFunction<FinishHash>(module, "BCryptFinishHash");
  cng.destroyHash = SystemFunction<DestroyHash>(module, "BCryptDestroyHash");
  if (open == nullptr || cng.createHash == nullptr || cng.hashData == nullptr ||
      cng.finishHash == nullptr || cng.destroyHash == nullptr) {
    return cng;
  }
  if (!BCRYPT_SUCCESS(open(&cng.sha1, BCRYPT_SHA1_ALGORITHM, nullptr, 0))) cng.sha1 = nullptr;
  if (!BCRYPT_SUCCESS(open(&cng.md5, BCRYPT_MD5_ALGORITHM, nullptr, 0))) cng.md5 = nullptr;
  return cng;
}

// The hash's own memory is left to CNG (no object buffer), as Windows 7 and later allow.
struct CngHash {
  BCRYPT_HASH_HANDLE handle = nullptr;
  bool failed = false;
};

void EndHash(CngHash& hash) {
  if (hash.handle != nullptr) (void)LoadCng().destroyHash(hash.handle);
  hash.handle = nullptr;
}

// A new hash of the algorithm `provider` in place of the one `hash` held.
void BeginHash(CngHash& hash, BCRYPT_ALG_HANDLE provider) {
  EndHash(hash);
  hash.failed = provider == nullptr || !BCRYPT_SUCCESS(LoadCng().createHash(
                                           provider, &hash.handle, nullptr, 0, nullptr, 0, 0));
  if (hash.failed) hash.handle = nullptr;
}

void FeedHash(CngHash& hash, const void* data, size_t length) {
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  // CNG takes at most a ULONG of bytes at once.
  constexpr size_t kPiece = size_t{1} << 30;
  while (length > 0 && !hash.failed) {
    const size_t piece = length < kPiece ? length : kPiece;
    hash.failed =
        !BCRYPT_SUCCESS(LoadCng().hashData(hash.handle, bytes, static_cast<ULONG>(piece), 0));
    bytes += piece;
    length -= piece;
  }
}

bool TakeDigest(CngHash& hash, uint8_t* digest, size_t size) {
  return !hash.failed &&
         BCRYPT_SUCCESS(LoadCng().finishHash(hash.handle, digest, static_cast<ULONG>(size), 0));
}

}  // namespace

Sha1::Sha1() : state_{} {
  static_assert(sizeof(CngHash) <= kStateSize, "the handle fits in place");
  new (state_) CngHash{};
  Start();
}

Sha1::~Sha1() { EndHash(*reinterpret_cast<CngHash*>(state_)); }

void Sha1::Start() { BeginHash(*reinterpret_cast<CngHash*>(state_), LoadCng().sha1); }

void Sha1::Update(const void* data, size_t length) {
  FeedHash(*reinterpret_cast<CngHash*>(state_), data, length);
}

bool Sha1::Finish(uint8_t (&digest)[kSha1Size]) {
  const bool made = TakeDigest(*reinterpret_cast<CngHash*>(state_), digest, kSha1Size);
  Start();
  return made;
}

Md5::Md5() : state_{} {
  static_assert(sizeof(CngHash) <= kStateSize, "the handle fits in place");
  new (state_) CngHash{};
  Start();
}

Md5::~Md5() { EndHash(*reinterpret_cast<CngHash*>(state_)); }

void Md5::Start() { BeginHash(*reinterpret_cast<CngHash*>(state_), LoadCng().md5); }

void Md5::Update(const void* data, size_t length) {
  FeedHash(*reinterpret_cast<CngHash*>(state_), data, length);
}

bool Md5::Finish(uint8_t (&digest)[kMd5Size]) {
  const bool made = TakeDigest(*reinterpret_cast<CngHash*>(state_), digest, kMd5Size);
  Start();
  return made;
}

namespace {

// XmlLite: Windows' own XML reader. Loaded at run time: mingw has no import library for it, and
// the tool imports nothing beyond kernel32 and msvcrt.
using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

HMODULE XmlLiteModule() {
  static HMODULE module = SystemModule(L"xmllite.dll");
  return module;
}

// Blanks the internal subset of a document type ("[" to its "]", quotes heeded) in the bytes
// that pass, keeping the line ends: for the XmlLite of wine, which parses no internal subset.
// Its declarations are then not applied (a default attribute value, an entity declared there).
class SubsetBlanker {
 public:
  void Pass(unsigned char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) Pass(bytes[i]);
  }

 private:
  void Pass(unsigned char& byte) {
    static constexpr char kDoctype[] = "<!DOCTYPE";
    switch (state_) {
      case State::kBefore:
        matched_ = byte == static_cast<unsigned char>(kDoctype[matched_]) ? matched_ + 1
                                                                          : (byte == '<' ? 1 : 0);
        if (matched_ == sizeof kDoctype - 1) state_ = State::kDoctype;
        return;
      case State::kDoctype:
        if (quote_ != 0) {
          if (byte == quote_) quote_ = 0;
        } else if (byte == '"' || byte == '\'') {
          quote_ = byte;
        } else if (byte == '>') {
          state_ = State::kAfter;
        } else if (byte == '[') {
          state_ = State::kSubset;
          byte = ' ';
        }
        return;
      case State::kSubset:
        if (quote_ != 0) {
          if (byte == quote_) quote_ = 0;
        } else if (byte == '"' || byte == '\'') {
          quote_ = byte;
        } else if (byte == ']') {
          state_ = State::kDoctype;
        }
        if (byte != '\n' && byte != '\r') byte = ' ';
        return;
      case State::kAfter:
        return;
    }
  }

  enum class State { kBefore, kDoctype, kSubset, kAfter };
  State state_ = State::kBefore;
  size_t matched_ = 0;
  unsigned char quote_ = 0;
};

// Whether a piece handed to XmlLite may end after `byte` when more of the file follows. The
// XmlLite of wine loses what a piece's edge cuts: a "-->", "]]>" or "?>" split there is never
// found (the reading fails at the next comment, or goes on at the file's end without end), and
// a piece that ends in a byte of a UTF-8 character has its last characters garbled. A piece that
// ends after an ASCII byte that begins none of those endings reads as a whole file does.
bool MayEndAPiece(unsigned char byte) {
  return byte < 0x80 && byte != '-' && byte != ']' && byte != '?';
}

// The file under the reader, as the one stream interface XmlLite reads. Each piece fills what
// the reader asks, less the bytes after its last byte that may end it: those are held for the
// next piece, so that every piece but the file's last ends where MayEndAPiece allows.
class FileStream final : public ISequentialStream {
 public:
  FileStream(std::FILE* file, bool blankSubset, uint64_t limit)
      : file_(file), blankSubset_(blankSubset), limit_(limit) {}
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  virtual ~FileStream() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(ISequentialStream)) {
      *object = static_cast<ISequentialStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The stream lives on the reading's stack and outlives the reader.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
    auto* bytes = static_cast<unsigned char*>(buffer);
    const size_t held = TakeHeld(bytes, size);
    const size_t got = ReadFromFile(bytes + held, size - held);
    size_t length = held + got;
    // Past the limit the file is refused, however much of it the reader holds already.
    if ((length == 0 && error_ != 0) || pastLimit_) {
      if (read != nullptr) *read = 0;
      return STG_E_READFAULT;
    }
    if (length == size) length = HoldBack(bytes, length);
    handed_ += length;
    if (read != nullptr) *read = static_cast<ULONG>(length);
    // Fewer bytes than asked, with none held back: the file's end.
    return length == size || !held_.empty() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* /*data*/, ULONG /*size*/,
                                  ULONG* /*written*/) override {
    return STG_E_ACCESSDENIED;
  }

  int error() const { return error_; }
  // True when the file holds more than the limit: the bytes past it are never handed over.
  bool pastLimit() const { return pastLimit_; }
  // The bytes handed to the reader so far.
  uint64_t handed() const { return handed_; }
  // True when the reader has had every byte of the file.
  bool ended() const { return std::feof(file_) != 0 && held_.empty(); }

 private:
  // The bytes held from the piece before, as many as fit, at the start of `bytes`.
  size_t TakeHeld(unsigned char* bytes, size_t size) {
    const size_t taken = held_.size() < size ? held_.size() : size;
    if (taken == 0) return 0;
    std::memcpy(bytes, held_.data(), taken);
    held_.erase(held_.begin(), held_.begin() + static_cast<Held::difference_type>(taken));
    return taken;
  }
  size_t ReadFromFile(unsigned char* bytes, size_t size) {
    if (size == 0 || pastLimit_) return 0;
    errno = 0;
    const size_t got = std::fread(bytes, 1, size, file_);
    if (got == 0 && std::ferror(file_) != 0) error_ = errno != 0 ? errno : EIO;
    read_ += got;
    if (read_ > limit_) {
      pastLimit_ = true;
      return 0;
    }
    if (blankSubset_) blanker_.Pass(bytes, got);
    return got;
  }
  // The length of the piece once the bytes after its last allowed end are held, ahead of any
  // held already; the whole piece when no byte of it may end it.
  size_t HoldBack(const unsigned char* bytes, size_t length) {
    size_t end = length;
    while (end > 0 && !MayEndAPiece(bytes[end - 1])) --end;
    if (end == 0) return length;
    held_.insert(held_.begin(), bytes + end, bytes + length);
    return end;
  }

  std::FILE* file_;
  bool blankSubset_;
  uint64_t limit_;
  uint64_t read_ = 0;  // the bytes taken from the file so far
  bool pastLimit_ = false;
  SubsetBlanker blanker_;
  using Held = std::vector<unsigned char>;
  Held held_;
  uint64_t handed_ = 0;
  ULONG references_ = 1;
  int error_ = 0;
};

// XmlLite's own text for its error codes, from its message table, or the code.
void DescribeXmlLite(HRESULT code, SystemError& out) {
  wchar_t wide[sizeof out.text];
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, XmlLiteModule(),
                     static_cast<DWORD>(code), 0, wide, sizeof wide / sizeof wide[0], nullptr);
  while (length > 0 && (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' ||
                        wide[length - 1] == L' ' || wide[length - 1] == L'.')) {
    --length;
  }
  if (length == 0) {
    DescribeWin32(static_cast<DWORD>(code), out);
    if (std::strncmp(out.text, "system error", 12) == 0) {
      (void)std::snprintf(out.text, sizeof out.text, "XML error 0x%08lX",
                          static_cast<unsigned long>(code));
    }
    return;
  }
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), out.text,
                                        static_cast<int>(sizeof out.text) - 1, nullptr, nullptr);
  out.text[bytes > 0 ? bytes : 0] = '\0';
}

void AssignUtf8(const WCHAR* text, UINT length, std::string& out) {
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  out.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
  if (bytes > 0) {
    (void)WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], bytes, nullptr,
                              nullptr);
  }
}

// One reading's converted names and values, kept between nodes to spare allocations.
struct XmlLiteReading {
  IXmlReader* reader = nullptr;
  XmlEvents* events = nullptr;
  std::string name;
  std::vector<std::string> texts;
  std::vector<const char*> attributes;
};

bool ReportElement(XmlLiteReading& reading) {
  IXmlReader& reader = *reading.reader;
  const bool empty = reader.IsEmptyElement() != FALSE;
  UINT line = 0;
  (void)reader.GetLineNumber(&line);
  const WCHAR* text = nullptr;
  UINT length = 0;
  (void)reader.GetQualifiedName(&text, &length);
  AssignUtf8(text, length, reading.name);
  size_t count = 0;
  for (HRESULT at = reader.MoveToFirstAttribute(); at == S_OK; at = reader.MoveToNextAttribute()) {
    if (reading.texts.size() < count + 2) reading.texts.resize(count + 2);
    (void)reader.GetQualifiedName(&text, &length);
    AssignUtf8(text, length, reading.texts[count]);
    (void)reader.GetValue(&text, &length);
    AssignUtf8(text, length, reading.texts[count + 1]);
    count += 2;
  }
  (void)reader.MoveToElement();
  reading.attributes.clear();
  for (size_t i = 0; i < count; ++i) reading.attributes.push_back(reading.texts[i].c_str());
  reading.attributes.push_back(nullptr);
  if (!reading.events->StartElement(reading.name.c_str(), reading.attributes.data(), line)) {
    return false;
  }
  // An empty element has no end node of its own.
  return !empty || reading.events->EndElement(reading.name.c_str());
}

bool ReportNode(XmlLiteReading& reading, XmlNodeType type) {
  const WCHAR* text = nullptr;
  UINT length = 0;
  switch (type) {
    case XmlNodeType_Element:
      return ReportElement(reading);
    case XmlNodeType_EndElement:
      (void)reading.reader->GetQualifiedName(&text, &length);
      AssignUtf8(text, length, reading.name);
      return reading.events->EndElement(reading.name.c_str());
    case XmlNodeType_Text:
    case XmlNodeType_CDATA:
    case XmlNodeType_Whitespace:
      (void)reading.reader->GetValue(&text, &length);
      AssignUtf8(text, length, reading.name);
      return reading.events->Text(reading.name.data(), reading.name.size());
    default:
      return true;
  }
}

// Where a node starts, to tell a reader that goes on from one that stands still.
struct NodePlace {
  XmlNodeType type = XmlNodeType_None;
  UINT line = 0;
  UINT column = 0;
  bool operator==(const NodePlace& other) const {
    return type == other.type && line == other.line && column == other.column;
  }
};

NodePlace PlaceOf(IXmlReader& reader, XmlNodeType type) {
  NodePlace place;
  place.type = type;
  (void)reader.GetLineNumber(&place.line);
  (void)reader.GetLinePosition(&place.column);
  return place;
}

// Whether the reader stands still: every node takes at least one byte, so there are never more
// nodes than bytes handed over, and once the file is all read no node starts where the one
// before it did.
bool Stalled(const FileStream& stream, uint64_t nodes, const NodePlace& place,
             const NodePlace& before) {
  return nodes > stream.handed() || (stream.ended() && place == before);
}

XmlRead ReadWithXmlLite(IXmlReader* reader, FileStream& stream, XmlEvents& events,
                        XmlFailure& failure, HRESULT& status) {
  // Software lists carry their document type inline; XmlLite refuses any unless told.
  status = reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
  if (SUCCEEDED(status)) status = reader->SetInput(&stream);
  XmlLiteReading reading;
  reading.reader = reader;
  reading.events = &events;
  XmlNodeType type = XmlNodeType_None;
  uint64_t nodes = 0;
  NodePlace before;
  while (SUCCEEDED(status) && (status = reader->Read(&type)) == S_OK) {
    const NodePlace place = PlaceOf(*reader, type);
    // Past the limit the reader may go on over what it holds, or stand still at its end.
    if (stream.pastLimit()) {
      failure.line = place.line;
      failure.pastLimit = true;
      return XmlRead::kFailed;
    }
    if (Stalled(stream, ++nodes, place, before)) {
      failure.line = place.line;
      failure.stalled = true;
      return XmlRead::kFailed;
    }
    before = place;
    if (!ReportNode(reading, type)) return XmlRead::kStopped;
  }
  if (SUCCEEDED(status)) return XmlRead::kRead;
  UINT line = 0;
  (void)reader->GetLineNumber(&line);
  failure.line = line;
  if (stream.pastLimit()) {
    failure.pastLimit = true;
  } else if (stream.error() != 0) {
    DescribeErrno(stream.error(), failure.message);
  } else {
    DescribeXmlLite(status, failure.message);
  }
  return XmlRead::kFailed;
}

// One reading of `file` from where it stands with a new reader, `limit` bytes of it at the most;
// `status` tells why it failed.
XmlRead ReadOnce(std::FILE* file, bool blankSubset, uint64_t limit, XmlEvents& events,
                 XmlFailure& failure, HRESULT& status) {
  failure = XmlFailure{};
  status = S_OK;
  const auto create = SystemFunction<CreateReader>(XmlLiteModule(), "CreateXmlReader");
  if (create == nullptr) {
    DescribeWin32(GetLastError(), failure.message);
    return XmlRead::kFailed;
  }
  FileStream stream(file, blankSubset, limit);
  IXmlReader* reader = nullptr;
  const HRESULT made = create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader), nullptr);
  if (FAILED(made) || reader == nullptr) {
    DescribeXmlLite(made, failure.message);
    return XmlRead::kFailed;
  }
  const XmlRead result = ReadWithXmlLite(reader, stream, events, failure, status);
  (void)reader->Release();
  return result;
}

// Counts the events, so a reading that failed before the first can be made again unseen.
class CountedEvents final : public XmlEvents {
 public:
  explicit CountedEvents(XmlEvents& events) : events_(events) {}
  bool StartElement(const char* name, const char* const* attributes, uint64_t line) override {
    ++count_;
    return events_.StartElement(name, attributes, line);
  }
  bool EndElement(const char* name) override { return events_.EndElement(name); }
  bool Text(const char* text, size_t length) override { return events_.Text(text, length); }
  uint64_t count() const { return count_; }

 private:
  XmlEvents& events_;
  uint64_t count_ = 0;
};

// One reading of `file` from its first byte.
XmlRead ReadStreamOnce(std::FILE* file, bool blankSubset, uint64_t limit, XmlEvents& events,
                       XmlFailure& failure, HRESULT& status) {
  failure = XmlFailure{};
  status = S_OK;
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    DescribeErrno(errno != 0 ? errno : EIO, failure.message);
    return XmlRead::kFailed;
  }
  return ReadOnce(file, blankSubset, limit, events, failure, status);
}

// Reads through `once` (given whether to blank the internal subset out).
template <typename Once>
XmlRead ReadEitherWay(XmlEvents& events, XmlFailure& failure, Once once) {
  CountedEvents counted(events);
  HRESULT status = S_OK;
  const XmlRead result = once(false, counted, failure, status);
  // An XmlLite without internal subsets (wine's) stops at the document type, before any element:
  // read again with the subset blanked out.
  if (result == XmlRead::kFailed && status == E_NOTIMPL && counted.count() == 0) {
    return once(true, events, failure, status);
  }
  return result;
}

}  // namespace

XmlRead ReadXmlStream(std::FILE* file, uint64_t limit, XmlEvents& events, XmlFailure& failure) {
  return ReadEitherWay(events, failure,
                       [file, limit](bool blank, XmlEvents& to, XmlFailure& why, HRESULT& status) {
                         return ReadStreamOnce(file, blank, limit, to, why, status);
                       });
}

}  // namespace d88music::platform
