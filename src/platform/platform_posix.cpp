// The platform interface on POSIX systems: file descriptors under the C streams, signals, the
// locale's character set and iconv, nettle's SHA-1 and expat's XML.
#include "platform/platform_posix.h"

#include <dirent.h>
#include <expat.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace d88music::platform {

// A name of the folder the files go to, as its listing gave it.
struct ListedName {
  char name[kMaxOutputName + 1];
  unsigned char type;  // DT_REG, DT_LNK, ...
  uint64_t index;      // the inode number
};

// The names of the folder the files go to that a file of the tool could take, from one listing
// taken at the first file: on a file system whose listing gives each file's own inode number, a
// plain file found there is known without a look-up of its own, and a name missing from it is
// free. A link, or anything but a plain file, is still looked up (and followed) by name.
struct FolderListing {
  static constexpr int32_t kNames = 64;
  bool taken = false;   // of the folder folderFd is now
  bool usable = false;  // taken whole, on a file system whose listing can be trusted
  int32_t count = 0;
  uint64_t volume = 0;
  // folderFd was just opened, on `volume`: it lists from its start with no seek or look-up.
  bool fresh = false;
  ListedName names[kNames];
  // The file system last checked, by the folder's volume, and whether it can be trusted.
  bool checked = false;
  uint64_t checkedVolume = 0;
  bool trusted = false;
};

// The output folder, open for the run, and the folder the files go to now: the output folder
// itself or a disk's folder inside it. The interrupt handler removes the pending file relative
// to folderFd, with nothing that is not async-signal-safe.
struct FolderHold {
  int outputFd = AT_FDCWD;
  int folderFd = AT_FDCWD;
  // The output folder as opened, when outputFd is a folder nested in it, and the nested ones.
  int rootFd = AT_FDCWD;
  int nestedFds[kMaxNestedFolders];
  FolderListing listing;
};

namespace {

// The longest path the system takes, terminator included.
constexpr size_t kMaxPath = PATH_MAX;

// The f_type statfs gives of the file systems whose listing ListsTrueInodes trusts.
constexpr uint64_t kTmpfsMagic = 0x01021994;
constexpr uint64_t kExt4Magic = 0xEF53;  // ext2 and ext3 too
constexpr uint64_t kXfsMagic = 0x58465342;
constexpr uint64_t kBtrfsMagic = 0x9123683E;

// The signals whose default action does not end the process, and those that cannot be caught;
// every other signal the system has, from 1 up to the last real-time one, ends it, and so is an
// interrupt. SIGPIPE and SIGXFSZ are ignored instead (see InstallInterruptHandlers).
bool EndsTheProcess(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
    case SIGPIPE:
    case SIGXFSZ:
      return false;
    default:
      return true;
  }
}

// The highest signal number there is: the last real-time signal.
int LastSignal() {
#ifdef SIGRTMAX
  return SIGRTMAX;
#else
  return NSIG - 1;
#endif
}

// The interrupts the handler was installed for, as HoldInterrupts blocks them.
sigset_t interrupts;

TextEncoding consoleEncoding = TextEncoding::kUtf8;

// What iconv_open gives when it fails.
iconv_t NoConverter() {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open reports failure as (iconv_t)-1.
  return reinterpret_cast<iconv_t>(-1);
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
  }
  return *a == *b;
}

FileIdentity IdentityOf(const struct stat& status) {
  FileIdentity identity;
  identity.known = true;
  identity.volume = static_cast<uint64_t>(status.st_dev);
  identity.index = static_cast<uint64_t>(status.st_ino);
  return identity;
}

// Above zero while the pending file and its name change together: an interrupt that comes then
// waits in deferredSignal until ReleaseInterrupts, so a hold costs no system call.
volatile std::sig_atomic_t holding = 0;
volatile std::sig_atomic_t deferredSignal = 0;

// Removes the pending file and ends the process as `signal` would; every other interrupt is
// blocked by then (the handler's mask, or ReleaseInterrupts), so only one acts.
void EndBy(int signal) {
  if (pendingExists != 0 && pendingFolder != nullptr) {
    (void)unlinkat(pendingFolder->folderFd, pendingName, 0);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  (void)sigaction(signal, &fallback, nullptr);
  (void)raise(signal);
  // Outside the handler the signal is blocked with the others: it is delivered here.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  (void)sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// A fault of the tool's own code: returning from the handler would run the faulting
// instruction again, which then meets the default action.
bool IsOwnFault(int signal, const siginfo_t* info) {
  const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL ||
                     signal == SIGFPE || signal == SIGTRAP || signal == SIGSYS;
  return fault && info != nullptr && info->si_code > 0 && info->si_code != SI_KERNEL;
}

extern "C" void OnInterrupt(int signal, siginfo_t* info, void* /*context*/) {
  if (holding > 0) {
    if (IsOwnFault(signal, info)) {
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      (void)sigaction(signal, &fallback, nullptr);
      return;
    }
    if (deferredSignal == 0) deferredSignal = signal;
    return;
  }
  // Delivered with the default action as soon as the handler returns.
  EndBy(signal);
}

// Creates a file by a new name at `path` (its random part at `randomAt`) and unlinks it at once.
int CreateUnnamed(char* path, size_t randomAt, SystemError& error) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    DrawNameCharacters(path + randomAt);
    const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)unlink(path);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  DescribeErrno(errno, error);
  return -1;
}

// File systems whose listing gives each file the inode number a look-up of it gives: not a
// union or network one, where the two may differ.
bool ListsTrueInodes(int fd) {
#ifdef __linux__
  struct statfs facts {};
  if (fstatfs(fd, &facts) != 0) return false;
  switch (static_cast<uint64_t>(facts.f_type)) {
    case kTmpfsMagic:
    case kExt4Magic:
    case kXfsMagic:
    case kBtrfsMagic:
      return true;
    default:
      return false;
  }
#else
  (void)fd;
  return false;
#endif
}

// Keeps one entry of a listing; false when the listing holds more names than it keeps.
bool KeepListed(FolderListing& listing, const char* name, unsigned char type, uint64_t index) {
  const size_t length = std::strlen(name);
  if (length > kMaxOutputName) return true;
  if (listing.count >= FolderListing::kNames) return false;
  ListedName& kept = listing.names[listing.count++];
  std::memcpy(kept.name, name, length + 1);
  kept.type = type;
  kept.index = index;
  return true;
}

// Reads the listing of the folder `fd`, which stands at its start; false when it could not be
// read whole or holds more names than it keeps.
bool ReadListing(int fd, FolderListing& listing) {
  alignas(8) unsigned char buffer[8192];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) return false;
    for (ssize_t at = 0; at < got;) {
      uint64_t index = 0;
      unsigned short length = 0;
      unsigned char type = DT_UNKNOWN;
      const unsigned char* entry = buffer + at;
      std::memcpy(&index, entry + offsetof(struct dirent64, d_ino), sizeof index);
      std::memcpy(&length, entry + offsetof(struct dirent64, d_reclen), sizeof length);
      std::memcpy(&type, entry + offsetof(struct dirent64, d_type), sizeof type);
      const char* name = reinterpret_cast<const char*>(entry + offsetof(struct dirent64, d_name));
      if (length == 0 || !KeepListed(listing, name, type, index)) return false;
      at += length;
    }
  }
}

// Lists the folder the files go to once, at its first file.
void TakeListing(FolderHold& hold) {
  FolderListing& listing = hold.listing;
  listing.taken = true;
  listing.usable = false;
  listing.count = 0;
  const int fd = hold.folderFd;
  const bool fresh = listing.fresh;
  listing.fresh = false;
  if (fd == AT_FDCWD) return;
  if (!fresh) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || lseek(fd, 0, SEEK_SET) != 0) return;
    listing.volume = static_cast<uint64_t>(status.st_dev);
  }
  if (!listing.checked || listing.checkedVolume != listing.volume) {
    listing.checked = true;
    listing.checkedVolume = listing.volume;
    listing.trusted = ListsTrueInodes(fd);
  }
  if (!listing.trusted) return;
  listing.usable = ReadListing(fd, listing);
}

// The identity of NAME as the listing has it: true for a plain file it holds (by its inode
// number) or a name it lacks (none); false when NAME must be looked up.
bool FromListing(FolderHold& hold, const char* name, FileIdentity& identity) {
  if (!hold.listing.taken) TakeListing(hold);
  const FolderListing& listing = hold.listing;
  if (!listing.usable) return false;
  for (int32_t i = 0; i < listing.count; ++i) {
    const ListedName& kept = listing.names[i];
    if (std::strcmp(kept.name, name) != 0) continue;
    if (kept.type != DT_REG) return false;
    identity.known = true;
    identity.volume = listing.volume;
    identity.index = kept.index;
    return true;
  }
  identity = FileIdentity{};
  return true;
}

// A name the run renamed a file onto is looked up again if it is needed: the listing knows it
// by the inode it replaced, or not at all.
void ForgetListed(FolderHold& hold, const char* name) {
  FolderListing& listing = hold.listing;
  if (!listing.usable) return;
  for (int32_t i = 0; i < listing.count; ++i) {
    if (std::strcmp(listing.names[i].name, name) != 0) continue;
    listing.names[i].type = DT_UNKNOWN;
    return;
  }
  if (!KeepListed(listing, name, DT_UNKNOWN, 0)) listing.usable = false;
}

// The folder of the anonymous copy of a stream, for messages.
char anonymousFolder[kMaxPath];

}  // namespace

void HoldInterrupts() {
  holding = holding + 1;
  // What the hold covers stays after it, as the handler sees it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ReleaseInterrupts() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  holding = holding - 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (holding > 0 || deferredSignal == 0) return;
  (void)sigprocmask(SIG_BLOCK, &interrupts, nullptr);
  EndBy(deferredSignal);
}

void ClearStreamError() { errno = 0; }

void DescribeStreamError(SystemError& out) { DescribeErrno(errno != 0 ? errno : EIO, out); }

uint64_t SystemSeed() {
  uint64_t seed = 0;
  if (getentropy(&seed, sizeof seed) == 0) return seed;
  // No entropy source: the process and the clock still differ from run to run.
  timespec now{};
  (void)clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(now.tv_nsec) ^
         (static_cast<uint64_t>(now.tv_sec) << 20);
}

std::FILE* OpenForReading(const char* path, SystemError& error) {
  std::FILE* stream = std::fopen(path, "rb");
  if (stream == nullptr) DescribeErrno(errno != 0 ? errno : EIO, error);
  return stream;
}

std::FILE* StandardInput() { return stdin; }

// Made unnamed (O_TMPFILE) where the system can; otherwise named and unlinked at once, with
// interrupts held, so that no interrupt can leave the copy behind.
namespace {

bool namedAnonymousFiles = false;
int unnamedRefusal = EOPNOTSUPP;

}  // namespace

void UseNamedAnonymousFiles(bool named, int refusal) {
  namedAnonymousFiles = named;
  unnamedRefusal = refusal;
}

namespace {

bool countingHeld = false;
int32_t heldAtMost = -1;

// Whether the open file `link` (as /proc names it) is an anonymous file of `folder`: one of its
// names, gone from it.
bool IsAnonymousFileOf(const char* link, const char* folder) {
  constexpr char kGone[] = " (deleted)";
  const size_t folderLength = std::strlen(folder);
  const size_t length = std::strlen(link);
  return length > folderLength + sizeof kGone && std::strncmp(link, folder, folderLength) == 0 &&
         link[folderLength] == '/' && std::strcmp(link + length - (sizeof kGone - 1), kGone) == 0;
}

// The anonymous files of `folder` the process holds open; -1 when the system cannot tell.
int32_t AnonymousFilesHeld(const char* folder) {
  DIR* open = opendir("/proc/self/fd");
  if (open == nullptr) return -1;
  int32_t held = 0;
  char entry[kMaxPath];
  char link[kMaxPath];
  while (const dirent* each = readdir(open)) {
    (void)std::snprintf(entry, sizeof entry, "/proc/self/fd/%s", each->d_name);
    const ssize_t length = readlink(entry, link, sizeof link - 1);
    if (length <= 0) continue;
    link[length] = '\0';
    held += IsAnonymousFileOf(link, folder) ? 1 : 0;
  }
  (void)closedir(open);
  return held;
}

void CountHeld(const char* folder) {
  if (!countingHeld) return;
  const int32_t held = AnonymousFilesHeld(folder);
  // Once the system could not tell, the count says so to the end.
  if (held < 0) {
    heldAtMost = -1;
  } else if (heldAtMost >= 0 && held > heldAtMost) {
    heldAtMost = held;
  }
}

}  // namespace

void CountAnonymousFilesHeld(bool on) {
  countingHeld = on;
  heldAtMost = on ? 0 : -1;
}

int32_t AnonymousFilesHeldAtMost() { return heldAtMost; }

std::FILE* CreateAnonymousFile(SystemError& error) {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || folder[0] == '\0') folder = "/tmp";
  (void)std::snprintf(anonymousFolder, sizeof anonymousFolder, "%s", folder);
  CountHeld(folder);
  int fd = -1;
#ifdef O_TMPFILE
  if (namedAnonymousFiles) {
    errno = unnamedRefusal;
  } else {
    fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  }
  // A file system without unnamed files says so in one of these; any other error is the
  // folder's own.
  if (fd < 0 && errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL) {
    DescribeErrno(errno, error);
    return nullptr;
  }
#endif
  if (fd < 0) {
    char path[kMaxPath];
    const int length = std::snprintf(path, sizeof path, "%s/d88music-XXXXXX", folder);
    if (length < 0 || static_cast<size_t>(length) >= sizeof path) {
      DescribeErrno(ENAMETOOLONG, error);
      return nullptr;
    }
    // Unlinked at once, with interrupts held: the file lives only as long as the descriptor.
    HoldInterrupts();
    fd = CreateUnnamed(path, static_cast<size_t>(length) - kRandomCharacters, error);
    ReleaseInterrupts();
    if (fd < 0) return nullptr;
  }
  std::FILE* stream = fdopen(fd, "w+b");
  if (stream == nullptr) {
    DescribeErrno(errno, error);
    (void)close(fd);
  }
  return stream;
}

const char* AnonymousFileFolder() { return anonymousFolder; }

bool ExtentOfStream(std::FILE* stream, int64_t& start, int64_t& end) {
  const off_t here = ftello(stream);
  if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return false;
  const off_t last = ftello(stream);
  if (last < 0 || fseeko(stream, here, SEEK_SET) != 0) return false;
  start = static_cast<int64_t>(here);
  end = static_cast<int64_t>(last);
  return true;
}

ClosedStreams ReopenClosedStandardStreams() {
  ClosedStreams closed;
  bool ignored = false;
  bool* flags[] = {&closed.input, &closed.output, &ignored};
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    // The lowest free descriptor is this one, as the lower ones are open by now.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      (void)dup2(opened, fd);
      (void)close(opened);
    }
  }
  return closed;
}

bool SeekTo(std::FILE* stream, int64_t offset) {
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

FileIdentity IdentifyStream(std::FILE* stream) {
  struct stat status {};
  if (fstat(fileno(stream), &status) != 0) return FileIdentity{};
  return IdentityOf(status);
}

namespace {

StreamKind StreamKindOf(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return StreamKind::kDirectory;
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return StreamKind::kSeekable;
  return StreamKind::kSequential;
}

}  // namespace

bool ExamineStream(std::FILE* stream, StreamFacts& facts) {
  facts = StreamFacts{};
  struct stat status {};
  if (fstat(fileno(stream), &status) != 0) return true;
  facts.identity = IdentityOf(status);
  facts.kind = StreamKindOf(status);
  if (facts.kind != StreamKind::kSeekable) return true;
  // A file's size came with the look; a device's is found at its end.
  if (!S_ISREG(status.st_mode)) return ExtentOfStream(stream, facts.start, facts.end);
  const off_t here = ftello(stream);
  if (here < 0) return false;
  facts.start = static_cast<int64_t>(here);
  facts.end = static_cast<int64_t>(status.st_size);
  return true;
}

FileIdentity IdentifyPath(const char* path) {
  struct stat status {};
  if (stat(path, &status) != 0) return FileIdentity{};
  return IdentityOf(status);
}

bool IsFolder(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

EntryKind KindOf(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return EntryKind::kLink;
  if (S_ISDIR(status.st_mode)) return EntryKind::kFolder;
  if (S_ISREG(status.st_mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

// True when the open descriptor is still what the listing saw, of the kind wanted.
bool IsListed(int fd, EntryKind wanted, const FileIdentity& listed) {
  struct stat status {};
  return fstat(fd, &status) == 0 && KindOf(status) == wanted &&
         SameFile(IdentityOf(status), listed);
}

// What an open that refused to follow a link or to wait says: the entry is no longer the file
// or folder listed. Anything else is a failure of its own.
bool IsSwapped(int error) { return error == ELOOP || error == ENOTDIR || error == ENXIO; }

}  // namespace

bool OpenWalkFolder(const char* path, WalkFolder& folder, SystemError& error) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    DescribeErrno(errno, error);
    if (fd >= 0) (void)close(fd);
    return false;
  }
  folder.handle = fd;
  folder.identity = IdentityOf(status);
  return true;
}

Reached OpenWalkSubfolder(const WalkFolder& parent, const char* name, const FileIdentity& listed,
                          WalkFolder& folder, SystemError& error) {
  const int fd = openat(static_cast<int>(parent.handle), name,
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int reason = errno;
    DescribeErrno(reason, error);
    return IsSwapped(reason) ? Reached::kChanged : Reached::kFailed;
  }
  if (!IsListed(fd, EntryKind::kFolder, listed)) {
    (void)close(fd);
    return Reached::kChanged;
  }
  folder.handle = fd;
  folder.identity = listed;
  return Reached::kOpened;
}

void CloseWalkFolder(WalkFolder& folder) {
  if (folder.handle >= 0) (void)close(static_cast<int>(folder.handle));
  folder.handle = -1;
}

bool ListWalkFolder(const WalkFolder& folder, FolderEntries& entries, SystemError& error) {
  // A descriptor of its own, so that each listing starts from the folder's first entry.
  const int fd = openat(static_cast<int>(folder.handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
  if (listing == nullptr) {
    DescribeErrno(errno, error);
    if (fd >= 0) (void)close(fd);
    return false;
  }
  const EntryFacts unknown;
  for (;;) {
    errno = 0;
    const struct dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (entries.Wants(name)) entries.Take(name, unknown);
  }
  const int reason = errno;
  (void)closedir(listing);
  if (reason != 0) {
    DescribeErrno(reason, error);
    return false;
  }
  return true;
}

void DescribeEntry(const WalkFolder& folder, const char* name, EntryFacts& facts) {
  struct stat status {};
  facts = EntryFacts{};
  facts.known = true;
  if (fstatat(static_cast<int>(folder.handle), name, &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  facts.kind = KindOf(status);
  facts.identity = IdentityOf(status);
}

Reached OpenWalkFile(const WalkFolder& folder, const char* name, const FileIdentity& listed,
                     std::FILE*& stream, SystemError& error) {
  stream = nullptr;
  // O_NONBLOCK: a FIFO put in the file's place opens at once instead of waiting for a writer.
  const int fd =
      openat(static_cast<int>(folder.handle), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int reason = errno;
    DescribeErrno(reason, error);
    return IsSwapped(reason) ? Reached::kChanged : Reached::kFailed;
  }
  if (!IsListed(fd, EntryKind::kFile, listed)) {
    (void)close(fd);
    return Reached::kChanged;
  }
  // A regular file's reads then wait as any file's do.
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* opened =
      flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (opened == nullptr) {
    DescribeErrno(errno != 0 ? errno : EIO, error);
    (void)close(fd);
    return Reached::kFailed;
  }
  stream = opened;
  return Reached::kOpened;
}

OutputFolder::OutputFolder() {
  static_assert(sizeof(FolderHold) <= kHoldSize && alignof(FolderHold) <= 8,
                "the hold fits its room");
  new (hold_) FolderHold;
}

OutputFolder::~OutputFolder() {
  LeaveNested();
  FolderHold& hold = Hold();
  if (hold.outputFd != AT_FDCWD) (void)close(hold.outputFd);
  HoldInterrupts();
  if (pendingFolder == &hold) pendingFolder = nullptr;
  ReleaseInterrupts();
}

FolderHold& OutputFolder::Hold() { return *std::launder(reinterpret_cast<FolderHold*>(hold_)); }

FolderOpened OutputFolder::Open(const char* directory, SystemError& error) {
  LeaveNested();
  FolderHold& hold = Hold();
  if (hold.outputFd != AT_FDCWD) (void)close(hold.outputFd);
  hold.outputFd = AT_FDCWD;
  hold.folderFd = AT_FDCWD;
  hold.listing.taken = false;
  hold.listing.fresh = false;
  hold.rootFd = AT_FDCWD;
  if (directory == nullptr) return FolderOpened::kOpened;
  // The folder, a separator and the longest temporary name, as one path.
  if (std::strlen(directory) + 1 + kMaxTemporaryName > kMaxPath) return FolderOpened::kTooLong;
  const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int reason = errno;
    DescribeErrno(reason, error);
    return reason == ENOENT ? FolderOpened::kMissing : FolderOpened::kFailed;
  }
  hold.outputFd = fd;
  hold.folderFd = fd;
  hold.listing.taken = false;
  hold.listing.fresh = false;
  hold.rootFd = fd;
  return FolderOpened::kOpened;
}

FolderOpened OutputFolder::Make(const char* directory, SystemError& error) {
  if (directory != nullptr && std::strlen(directory) < kMaxPath) {
    char path[kMaxPath];
    (void)std::snprintf(path, sizeof path, "%s", directory);
    // Each folder down the path, the last one included; one already there is used as it is, and
    // what is no folder shows in the next mkdir's or the open's own reason.
    for (size_t end = 1; path[end - 1] != '\0'; ++end) {
      if (path[end] != '/' && path[end] != '\0') continue;
      const char kept = path[end];
      path[end] = '\0';
      const bool made = mkdir(path, 0777) == 0 || errno == EEXIST;
      path[end] = kept;
      if (!made) {
        DescribeErrno(errno, error);
        return FolderOpened::kFailed;
      }
    }
  }
  const FolderOpened opened = Open(directory, error);
  return opened == FolderOpened::kMissing ? FolderOpened::kFailed : opened;
}

Entered OutputFolder::EnterSubfolder(const char* name, FileIdentity& identity, SystemError& error) {
  LeaveSubfolder();
  FolderHold& hold = Hold();
  const bool made = mkdirat(hold.outputFd, name, 0777) == 0;
  if (!made && errno != EEXIST) {
    DescribeErrno(errno, error);
    return Entered::kFailed;
  }
  // A link there could lead anywhere: only the folder itself is entered.
  const int fd = openat(hold.outputFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    const int reason = errno;
    if (fd >= 0) (void)close(fd);
    struct stat there {};
    if (fstatat(hold.outputFd, name, &there, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(there.st_mode)) {
        DescribeErrno(ELOOP, error);
        return Entered::kLink;
      }
      if (!S_ISDIR(there.st_mode)) {
        DescribeErrno(ENOTDIR, error);
        return Entered::kNotFolder;
      }
    }
    DescribeErrno(reason, error);
    return Entered::kFailed;
  }
  identity = IdentityOf(status);
  // No temporary file is pending between two files, but the handler reads folderFd.
  HoldInterrupts();
  hold.folderFd = fd;
  hold.listing.taken = false;
  hold.listing.fresh = false;
  hold.listing.fresh = true;
  hold.listing.volume = identity.volume;
  ReleaseInterrupts();
  return made ? Entered::kMade : Entered::kEntered;
}

void NestSubfolder(FolderHold& folder, int32_t depth) {
  HoldInterrupts();
  folder.nestedFds[depth] = folder.folderFd;
  folder.outputFd = folder.folderFd;
  ReleaseInterrupts();
}

void DescribeTooDeep(SystemError& error) { DescribeErrno(ENAMETOOLONG, error); }

void OutputFolder::LeaveNested() {
  LeaveSubfolder();
  if (nested_ == 0) return;
  FolderHold& hold = Hold();
  HoldInterrupts();
  hold.outputFd = hold.rootFd;
  hold.folderFd = hold.rootFd;
  hold.listing.taken = false;
  hold.listing.fresh = false;
  ReleaseInterrupts();
  while (nested_ > 0) (void)close(hold.nestedFds[--nested_]);
}

bool OutputFolder::RemoveEmptySubfolder(const char* name) {
  LeaveSubfolder();
  // Removes a folder only, never a link, and only when it holds nothing.
  return unlinkat(Hold().outputFd, name, AT_REMOVEDIR) == 0;
}

bool FitsNameLimit(const char* /*name*/, size_t length) { return length <= NAME_MAX; }

void OutputFolder::LeaveSubfolder() {
  FolderHold& hold = Hold();
  if (hold.folderFd == hold.outputFd) return;
  const int fd = hold.folderFd;
  HoldInterrupts();
  hold.folderFd = hold.outputFd;
  hold.listing.taken = false;
  hold.listing.fresh = false;
  ReleaseInterrupts();
  (void)close(fd);
}

FileIdentity OutputFolder::Identify(const char* name) {
  FileIdentity listed;
  if (FromListing(Hold(), name, listed)) return listed;
  struct stat status {};
  if (fstatat(Hold().folderFd, name, &status, 0) != 0) return FileIdentity{};
  return IdentityOf(status);
}

FileIdentity OutputFolder::IdentifyOutput() {
  struct stat status {};
  const int fd = Hold().rootFd;
  if ((fd == AT_FDCWD ? stat(".", &status) : fstat(fd, &status)) != 0) return FileIdentity{};
  return IdentityOf(status);
}

Created CreateNewInFolder(FolderHold& folder, const char* name, NativeFile& file,
                          SystemError& error) {
  // 0666 less the umask: the file ends up with the permissions any new file would get.
  const int fd =
      openat(folder.folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    file.value = fd;
    return Created::kCreated;
  }
  const int reason = errno;
  DescribeErrno(reason, error);
  switch (reason) {
    case EEXIST:
      return Created::kNameTaken;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
      return Created::kRefused;
    default:
      return Created::kFailed;
  }
}

bool WriteNative(NativeFile file, const unsigned char* data, size_t length, SystemError& error) {
  const int fd = static_cast<int>(file.value);
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that takes nothing and names no error: the file system is full.
      DescribeErrno(written < 0 ? errno : ENOSPC, error);
      return false;
    }
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool CloseNative(NativeFile file, SystemError& error) {
  // After EINTR the descriptor is gone on the systems this builds for; the data was taken.
  if (close(static_cast<int>(file.value)) == 0 || errno == EINTR) return true;
  DescribeErrno(errno, error);
  return false;
}

bool RenameInFolder(FolderHold& folder, const char* from, const char* to, SystemError& error) {
  if (renameat(folder.folderFd, from, folder.folderFd, to) == 0) {
    ForgetListed(folder, to);
    return true;
  }
  DescribeErrno(errno, error);
  return false;
}

bool RemoveInFolder(FolderHold& folder, const char* name) {
  return unlinkat(folder.folderFd, name, 0) == 0;
}

void InstallInterruptHandlers() {
  sigemptyset(&interrupts);
  for (int signal = 1; signal <= LastSignal(); ++signal) {
    if (!EndsTheProcess(signal)) continue;
    struct sigaction previous {};
    // A number the system does not have, or keeps for itself (the C library's own real-time
    // signals), is left alone.
    if (sigaction(signal, nullptr, &previous) != 0) continue;
    // A shell starts background jobs with INT ignored; they stay ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    sigaddset(&interrupts, signal);
  }
  // One interrupt at a time: a second waits until the first has ended the process.
  struct sigaction action {};
  action.sa_sigaction = OnInterrupt;
  action.sa_mask = interrupts;
  // A call that an interrupt held back came in the middle of goes on as if none had.
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  for (int signal = 1; signal <= LastSignal(); ++signal) {
    if (sigismember(&interrupts, signal) != 1) continue;
    if (sigaction(signal, &action, nullptr) != 0) sigdelset(&interrupts, signal);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  (void)sigaction(SIGPIPE, &ignore, nullptr);
  // A file size limit then fails the write with EFBIG, reported as any failed write, and the
  // run goes on with the files that fit.
  (void)sigaction(SIGXFSZ, &ignore, nullptr);
}

TextEncoding EncodingForCodeset(const char* codeset) {
  static const char* const kShiftJisNames[] = {"SJIS",  "SHIFT_JIS",   "SHIFT-JIS",
                                               "CP932", "WINDOWS-31J", "MS_KANJI"};
  static const char* const kUtf8Names[] = {"UTF-8", "UTF8"};
  if (codeset == nullptr) return TextEncoding::kUtf8;
  for (const char* name : kShiftJisNames) {
    if (SameNameIgnoringCase(codeset, name)) return TextEncoding::kShiftJis;
  }
  for (const char* name : kUtf8Names) {
    if (SameNameIgnoringCase(codeset, name)) return TextEncoding::kUtf8;
  }
  return TextEncoding::kConverted;
}

namespace {

// The converter from the tool's UTF-8 into the console's encoding, when that is not UTF-8.
iconv_t encoder = NoConverter();
bool japaneseConsole = false;

// Opened once, before the run opens any file: iconv may need files of its own.
void OpenEncoder(const char* codeset) {
  if (encoder != NoConverter()) (void)iconv_close(encoder);
  encoder = iconv_open(codeset, "UTF-8");
  // A codeset that holds kana and kanji can show the Japanese texts and names.
  char probe[32];
  size_t length = 0;
  japaneseConsole = Utf8ToConsole(u8"かなカナ漢字", probe, sizeof probe, length);
}

}  // namespace

TextEncoding InitConsole() {
  // Where the locale is not there, the console is the C locale's, and its codeset says so.
  (void)std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  consoleEncoding = EncodingForCodeset(codeset);
  if (consoleEncoding == TextEncoding::kShiftJis) OpenEncoder("CP932");
  if (consoleEncoding == TextEncoding::kConverted) OpenEncoder(codeset);
  return consoleEncoding;
}

TextEncoding ConsoleEncoding() { return consoleEncoding; }

bool ConsoleIsJapanese() { return japaneseConsole; }

bool StartedAlone() { return false; }

// A terminal's title belongs to its shell: the tool has no window of its own to name.
void TitleWindow(const char* /*title*/) {}

void WaitForEnter() {
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

bool ReadConsoleLine(char* out, size_t size) {
  size_t length = 0;
  int c = std::getchar();
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getchar()) {
    if (length + 1 < size) out[length++] = static_cast<char>(c);
  }
  // A cut line ends on a whole character.
  if (length + 1 >= size) {
    while (length > 0 && (static_cast<unsigned char>(out[length - 1]) & 0xC0) == 0x80) --length;
    if (length > 0 && static_cast<unsigned char>(out[length - 1]) >= 0xC0) --length;
  }
  if (length > 0 && out[length - 1] == '\r') --length;
  if (size > 0) out[length] = '\0';
  return true;
}

bool AsksForHelpTheSystemsWay(const char* /*argument*/) { return false; }

bool IsPathSeparator(char c) { return c == '/'; }

char PathSeparator() { return '/'; }

const char* ProgramNameOf(const char* argv0) { return argv0; }

const char* HelpOptionName() { return "--help"; }

bool UsesExplorer() { return false; }

bool WriteToConsole(std::FILE* stream, const char* text, size_t length) {
  return std::fwrite(text, 1, length, stream) == length;
}

bool WriteUtf8ToConsole(std::FILE* stream, const char* text, size_t length) {
  return std::fwrite(text, 1, length, stream) == length;
}

namespace {

iconv_t decoder = NoConverter();
bool decoderTried = false;

}  // namespace

bool PrefersJapanese() {
  bool japanese = false;
  return LanguageFromEnvironment(japanese) && japanese;
}

bool Utf8ToConsole(const char* text, char* out, size_t outSize, size_t& length) {
  const size_t size = std::strlen(text);
  if (consoleEncoding == TextEncoding::kUtf8) {
    if (size >= outSize) return false;
    std::memcpy(out, text, size + 1);
    length = size;
    return true;
  }
  if (encoder == NoConverter() || outSize == 0) return false;
  char* in = const_cast<char*>(text);
  size_t inLeft = size;
  char* to = out;
  size_t toLeft = outSize - 1;
  (void)iconv(encoder, nullptr, nullptr, nullptr, nullptr);
  // A character the codeset lacks fails the call: iconv substitutes nothing without //TRANSLIT.
  if (iconv(encoder, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
      iconv(encoder, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1)) {
    return false;
  }
  *to = '\0';
  length = static_cast<size_t>(to - out);
  return true;
}

bool PrepareCp932Decoder(SystemError& error) {
  if (!decoderTried) {
    decoderTried = true;
    decoder = iconv_open("UTF-32LE", "CP932");
    if (decoder == NoConverter()) {
      DescribeErrno(errno, error);
      return false;
    }
  }
  return decoder != NoConverter();
}

bool DecodeCp932(const unsigned char* bytes, size_t length, uint32_t& codePoint) {
  SystemError ignored;
  if (!PrepareCp932Decoder(ignored)) return false;
  unsigned char utf32[8];
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t inLeft = length;
  char* to = reinterpret_cast<char*>(utf32);
  size_t toLeft = sizeof utf32;
  (void)iconv(decoder, nullptr, nullptr, nullptr, nullptr);
  // One character, whole: anything else is no character of the code page.
  if (iconv(decoder, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
      sizeof utf32 - toLeft != 4) {
    return false;
  }
  codePoint = static_cast<uint32_t>(utf32[0]) | (static_cast<uint32_t>(utf32[1]) << 8) |
              (static_cast<uint32_t>(utf32[2]) << 16) | (static_cast<uint32_t>(utf32[3]) << 24);
  return true;
}

// nettle: the distributions' own SHA-1, small and already on every system that has GnuTLS, so
// the tool carries no hash code of its own.
Sha1::Sha1() : state_{} {
  static_assert(sizeof(sha1_ctx) <= kStateSize, "nettle's context fits in place");
  static_assert(alignof(sha1_ctx) <= 8, "nettle's context fits the alignment");
  new (state_) sha1_ctx{};
  Start();
}

Sha1::~Sha1() = default;

void Sha1::Start() { sha1_init(reinterpret_cast<sha1_ctx*>(state_)); }

void Sha1::Update(const void* data, size_t length) {
  sha1_update(reinterpret_cast<sha1_ctx*>(state_), length, static_cast<const uint8_t*>(data));
}

bool Sha1::Finish(uint8_t (&digest)[kSha1Size]) {
  static_assert(kSha1Size == SHA1_DIGEST_SIZE, "nettle's digest size");
  // nettle starts the context again after the digest.
  sha1_digest(reinterpret_cast<sha1_ctx*>(state_), kSha1Size, digest);
  return true;
}

// nettle's MD5, as its SHA-1.
Md5::Md5() : state_{} {
  static_assert(sizeof(md5_ctx) <= kStateSize, "nettle's context fits in place");
  static_assert(alignof(md5_ctx) <= 8, "nettle's context fits the alignment");
  new (state_) md5_ctx{};
  Start();
}

Md5::~Md5() = default;

void Md5::Start() { md5_init(reinterpret_cast<md5_ctx*>(state_)); }

void Md5::Update(const void* data, size_t length) {
  md5_update(reinterpret_cast<md5_ctx*>(state_), length, static_cast<const uint8_t*>(data));
}

bool Md5::Finish(uint8_t (&digest)[kMd5Size]) {
  static_assert(kMd5Size == MD5_DIGEST_SIZE, "nettle's digest size");
  // nettle starts the context again after the digest.
  md5_digest(reinterpret_cast<md5_ctx*>(state_), kMd5Size, digest);
  return true;
}

namespace {

// expat: the XML parser of the distributions, which replaces entities and skips comments and
// the document type itself, and fetches no external entity unless asked to.
struct ExpatReading {
  XML_Parser parser = nullptr;
  XmlEvents* events = nullptr;
  bool stopped = false;
};

void Stop(ExpatReading& reading) {
  reading.stopped = true;
  (void)XML_StopParser(reading.parser, XML_FALSE);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& reading = *static_cast<ExpatReading*>(data);
  if (!reading.events->StartElement(name, attributes, XML_GetCurrentLineNumber(reading.parser))) {
    Stop(reading);
  }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto& reading = *static_cast<ExpatReading*>(data);
  if (!reading.events->EndElement(name)) Stop(reading);
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto& reading = *static_cast<ExpatReading*>(data);
  if (!reading.events->Text(text, static_cast<size_t>(length))) Stop(reading);
}

XmlRead ExpatFailure(XML_Parser parser, XmlFailure& failure) {
  failure.line = XML_GetCurrentLineNumber(parser);
  (void)std::snprintf(failure.message.text, sizeof failure.message.text, "%s",
                      XML_ErrorString(XML_GetErrorCode(parser)));
  return XmlRead::kFailed;
}

XmlRead ParseStream(std::FILE* file, uint64_t limit, XML_Parser parser, const ExpatReading& reading,
                    XmlFailure& failure) {
  constexpr int kChunk = 1 << 16;
  uint64_t total = 0;
  for (;;) {
    void* buffer = XML_GetBuffer(parser, kChunk);
    if (buffer == nullptr) return ExpatFailure(parser, failure);
    errno = 0;
    const size_t got = std::fread(buffer, 1, kChunk, file);
    if (got == 0 && std::ferror(file) != 0) {
      failure.line = XML_GetCurrentLineNumber(parser);
      DescribeErrno(errno != 0 ? errno : EIO, failure.message);
      return XmlRead::kFailed;
    }
    // The piece past the limit is never parsed: the parser's memory stays what the limit allows.
    total += got;
    if (total > limit) {
      failure.line = XML_GetCurrentLineNumber(parser);
      failure.pastLimit = true;
      return XmlRead::kFailed;
    }
    const bool last = got == 0;
    if (XML_ParseBuffer(parser, static_cast<int>(got), last ? XML_TRUE : XML_FALSE) ==
        XML_STATUS_ERROR) {
      return reading.stopped ? XmlRead::kStopped : ExpatFailure(parser, failure);
    }
    if (last) return XmlRead::kRead;
  }
}

// The XML of `file` from where it stands, `limit` bytes of it at the most.
XmlRead ParseFile(std::FILE* file, uint64_t limit, XmlEvents& events, XmlFailure& failure) {
  ExpatReading reading;
  reading.events = &events;
  reading.parser = XML_ParserCreate(nullptr);
  if (reading.parser == nullptr) {
    DescribeErrno(ENOMEM, failure.message);
    return XmlRead::kFailed;
  }
  XML_SetUserData(reading.parser, &reading);
  XML_SetElementHandler(reading.parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(reading.parser, OnText);
  const XmlRead result = ParseStream(file, limit, reading.parser, reading, failure);
  XML_ParserFree(reading.parser);
  return result;
}

}  // namespace

XmlRead ReadXmlStream(std::FILE* file, uint64_t limit, XmlEvents& events, XmlFailure& failure) {
  failure = XmlFailure{};
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    DescribeErrno(errno != 0 ? errno : EIO, failure.message);
    return XmlRead::kFailed;
  }
  return ParseFile(file, limit, events, failure);
}

}  // namespace d88music::platform
