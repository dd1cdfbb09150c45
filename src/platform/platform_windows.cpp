// The platform interface on Windows: wide-character file APIs under the C streams, the console's
// Unicode interface and console control handlers. The tool's texts and paths are UTF-8 inside;
// they are converted here, at the edge. Buffers are static and sized for the longest path.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace d88music::platform {

namespace {

// The longest path Windows takes, in UTF-16 units, terminator included.
constexpr int kMaxWidePath = 32768;

// The temporary output file being written, for the console control handler.
wchar_t pendingWidePath[kMaxWidePath];
char pendingPath[kMaxOutputPath];
bool pathPending = false;
SRWLOCK pendingLock = SRWLOCK_INIT;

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

wchar_t scratchWidePath[kMaxWidePath];

// The folder of the anonymous copy of a stream, for messages.
char anonymousFolder[kMaxOutputPath];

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

void FillRandomSuffix(wchar_t* suffix) {
  for (int i = 0; i < kRandomCharacters; ++i) {
    suffix[i] = static_cast<wchar_t>(NextNameCharacter());
  }
}

// Creates a file that did not exist before (CREATE_NEW also refuses a symbolic link there); the
// random part of `path` starts at `randomAt`.
HANDLE CreateExclusively(wchar_t* path, size_t randomAt, DWORD access, DWORD share, DWORD flags) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    FillRandomSuffix(path + randomAt);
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
  if (pathPending) DeleteFileW(pendingWidePath);
  pathPending = false;
  return FALSE;
}

// The console's output code page; a process with no console at all takes the ANSI code page.
UINT OutputCodePage() {
  const UINT codePage = GetConsoleOutputCP();
  return codePage != 0 ? codePage : GetACP();
}

// Console text leaves in UTF-16; the buffers hold the longest text WriteToConsole is given.
constexpr int kMaxText = 1 << 16;
wchar_t wideText[kMaxText];
char codePageText[2 * kMaxText];

}  // namespace

const char kPathSeparator[] = "\\";

uint64_t SystemSeed() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  int onTheStack = 0;
  // The stack's place differs from run to run as well as the clock.
  return (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
         static_cast<uint64_t>(now.QuadPart) ^ GetTickCount64() ^
         static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&onTheStack));
}

// Both slashes separate folders, and a drive letter's colon ends one too ("C:NAME").
bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

std::FILE* OpenForReading(const char* path, SystemError& error) {
  if (!WidePath(path, scratchWidePath, error)) return nullptr;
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

bool SizeOfStream(std::FILE* stream, int64_t& size) {
  if (_fseeki64(stream, 0, SEEK_END) != 0) return false;
  const int64_t end = _ftelli64(stream);
  if (end < 0 || _fseeki64(stream, 0, SEEK_SET) != 0) return false;
  size = end;
  return true;
}

ClosedStreams ReopenClosedStandardStreams() {
  ClosedStreams closed;
  struct Standard {
    DWORD id;
    std::FILE* stream;
    const char* mode;
    bool* flag;
  };
  const Standard standards[] = {{STD_INPUT_HANDLE, stdin, "rb", &closed.input},
                                {STD_OUTPUT_HANDLE, stdout, "wb", &closed.output},
                                {STD_ERROR_HANDLE, stderr, "wb", &closed.error}};
  for (const Standard& standard : standards) {
    const HANDLE handle = GetStdHandle(standard.id);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    *standard.flag = true;
    (void)std::freopen("NUL", standard.mode, standard.stream);
  }
  return closed;
}

bool SeekTo(std::FILE* stream, int64_t offset) { return _fseeki64(stream, offset, SEEK_SET) == 0; }

FileIdentity IdentifyStream(std::FILE* stream) { return IdentityOf(HandleOf(stream)); }

FileIdentity IdentifyPath(const char* path) {
  SystemError ignored;
  if (!WidePath(path, scratchWidePath, ignored)) return FileIdentity{};
  // No access is asked for: this only reads the file's identity, even of a file open elsewhere.
  HANDLE handle =
      CreateFileW(scratchWidePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileIdentity{};
  const FileIdentity identity = IdentityOf(handle);
  CloseHandle(handle);
  return identity;
}

bool IsDirectory(const char* path, SystemError& error) {
  if (!WidePath(path, scratchWidePath, error)) return false;
  const DWORD attributes = GetFileAttributesW(scratchWidePath);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DescribeWin32(GetLastError(), error);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DescribeWin32(ERROR_DIRECTORY, error);
    return false;
  }
  return true;
}

std::FILE* CreateOutputTemporary(const char* finalPath, SystemError& error) {
  AcquireSRWLockExclusive(&pendingLock);
  const size_t randomAt = TemporaryNameFor(finalPath, pendingPath, sizeof pendingPath);
  if (randomAt == 0) {
    ReleaseSRWLockExclusive(&pendingLock);
    DescribeTooLong(error);
    return nullptr;
  }
  if (!WidePath(pendingPath, pendingWidePath, error)) {
    ReleaseSRWLockExclusive(&pendingLock);
    return nullptr;
  }
  // The random part stands at the end of both forms of the name.
  const size_t wideRandomAt = std::wcslen(pendingWidePath) - kRandomCharacters;
  // Shared for deletion, so the control handler can remove it while it is still open.
  HANDLE handle = CreateExclusively(pendingWidePath, wideRandomAt, GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) {
    DescribeWin32(GetLastError(), error);
    ReleaseSRWLockExclusive(&pendingLock);
    return nullptr;
  }
  for (int i = 0; i < kRandomCharacters; ++i) {
    pendingPath[randomAt + i] = static_cast<char>(pendingWidePath[wideRandomAt + i]);
  }
  pathPending = true;
  std::FILE* stream = StreamOver(handle, _O_WRONLY | _O_BINARY, "wb", error);
  if (stream == nullptr) {
    DeleteFileW(pendingWidePath);
    pathPending = false;
  }
  ReleaseSRWLockExclusive(&pendingLock);
  return stream;
}

const char* OutputTemporaryPath() { return pendingPath; }

bool CommitOutputTemporary(const char* finalPath, SystemError& error) {
  if (!WidePath(finalPath, scratchWidePath, error)) return false;
  AcquireSRWLockExclusive(&pendingLock);
  const bool moved = MoveFileExW(pendingWidePath, scratchWidePath, MOVEFILE_REPLACE_EXISTING) != 0;
  if (moved) {
    pathPending = false;
  } else {
    DescribeWin32(GetLastError(), error);
  }
  ReleaseSRWLockExclusive(&pendingLock);
  return moved;
}

void DiscardOutputTemporary() {
  AcquireSRWLockExclusive(&pendingLock);
  if (pathPending) DeleteFileW(pendingWidePath);
  pathPending = false;
  ReleaseSRWLockExclusive(&pendingLock);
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

bool DecodeCp932(const unsigned char* bytes, size_t length, uint32_t& codePoint) {
  wchar_t wide[4];
  const int wideLength =
      MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS,
                          reinterpret_cast<const char*>(bytes), static_cast<int>(length), wide, 4);
  // Every character of the code page is one UTF-16 unit.
  if (wideLength != 1) return false;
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

}  // namespace d88music::platform
