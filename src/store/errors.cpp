// The fixed texts of the store's error codes.
#include "store/errors.h"

namespace store {

// Maps a store error code to its fixed text through one switch, keeping no state. The views
// returned point at string literals, so they stay valid for the whole run and callers need not
// copy them.
std::string_view error_text_for(int code) {
  switch (code) {
    // Success needs its own case, or it would fall to the default and read as an unknown error.
    case 0: return "";
    case err::kFileNotFound: return "FILE NOT FOUND";
    case err::kPathNotFound: return "PATH NOT FOUND";
    case err::kTooManyOpenFiles: return "TOO MANY OPEN FILES";
    case err::kAccessDenied: return "ACCESS DENIED";
    case err::kInsufficientMemory: return "INSUFFICIENT MEMORY";
    case err::kLayoutMismatch: return "DATA FILE DOES NOT MATCH PROGRAM";
    case err::kWriteFault: return "WRITE FAULT";
    case err::kReadFault: return "READ FAULT";
    case err::kFileLocked: return "FILE IS ALREADY LOCKED";
    case err::kRecordNotAvailable: return "RECORD NOT AVAILABLE";
    case err::kRecordNotFound: return "RECORD NOT FOUND";
    case err::kInvalidDataFile: return "INVALID DATA FILE";
    case err::kFileNotOpen: return "FILE NOT OPEN";
    case err::kInvalidKeyFile: return "INVALID KEY FILE";
    // The POSIX Env also gives this code for EDQUOT and EFBIG, so the disk itself may still have
    // room.
    case err::kDiskFull: return "DISK FULL";
    case err::kDuplicateKey: return "CREATES DUPLICATE KEY";
    case err::kRecordHeld: return "RECORD IS ALREADY HELD";
    case err::kKeyFileMustBeRebuilt: return "KEY FILE MUST BE REBUILT";
    case err::kInvalidRecordDecl: return "INVALID RECORD DECLARATION";
    case err::kFileAlreadyOpen: return "FILE ALREADY OPEN";
    case err::kNoCreateAttribute: return "NO CREATE ATTRIBUTE";
    case err::kExclusiveAccess: return "EXCLUSIVE ACCESS REQUIRED";
    case err::kSharingViolation: return "SHARING VIOLATION";
    // kNotAFile (90) has no case and lands here unless it was turned into 36 or 38 first.
    default: return "UNKNOWN ERROR";
  }
}

}  // namespace store
