// What went wrong, as every room below the front end hands it up: the kind of failure, what was
// being done when it happened, and the system's own reason. A failure is made where it happens
// and carried unchanged to the words; nothing translates it on the way.
#pragma once

namespace d88music {

// The system's own text for a failure, in UTF-8.
struct SystemError {
  char text[512] = "";
};

enum class FailureKind {
  kNone,
  kCannotOpen,        // missing, unreadable, or a folder
  kCannotBuffer,      // a stream or a member that could not be copied to a temporary file
  kNoStandardInput,   // "-", and the process was started without standard input
  kCannotRead,        // a read failed (as opposed to reaching the end): given up there
  kNotD88,            // the file holds no disk image: another format's, or no D88 writer's
  kNoDiskInFolder,    // a folder given holds no disk image beneath it
  kTooCostly,         // reading on would cost more than the read budget: given up too
  kDamagedArchive,    // an archive's layout, a member's data or its check value is broken
  kEncryptedMember,   // a member that is encrypted
  kUnreadMethod,      // a member packed by a method the tool does not read
  kMemberTooLarge,    // a member that holds more than any image can reach
  kPastArchiveBound,  // a member that would take its archive past what its size may give
  kCannotWrite,       // an output file could not be created, written or put in place
  kChangedMidRun,     // a file found in a folder is no longer the regular file the walk listed
};

// What was being done when the failure happened.
enum class Doing {
  kNothing,
  kOpening,     // opening a file given or found
  kReading,     // reading a disk's bytes
  kCopying,     // copying a stream, or a member's bytes, to a temporary file
  kWalking,     // reading an archive's layout, member to member
  kExtracting,  // decoding a member's bytes
  kCreating,    // creating an output file
  kWriting,     // writing its bytes
  kReplacing,   // putting it in place of the file of its name
};

struct Failure {
  FailureKind kind = FailureKind::kNone;
  Doing doing = Doing::kNothing;
  SystemError error;  // the system's reason, when there is one
};

inline bool Failed(const Failure& failure) { return failure.kind != FailureKind::kNone; }

inline Failure FailureOf(FailureKind kind, Doing doing) {
  Failure failure;
  failure.kind = kind;
  failure.doing = doing;
  return failure;
}

inline Failure FailureOf(FailureKind kind, Doing doing, const SystemError& error) {
  Failure failure = FailureOf(kind, doing);
  failure.error = error;
  return failure;
}

}  // namespace d88music
