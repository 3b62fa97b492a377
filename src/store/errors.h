// The store's error codes and their fixed texts. Every store operation, and
// every lower part of the store (the Env, the page cache, the key trees),
// reports one of these codes; err::kOk is success.
#pragma once

#include <string_view>

namespace store {

// Error codes the store reports (the texts are in error_text_for()).
namespace err {
constexpr int kOk = 0;
constexpr int kFileNotFound = 2;        // "FILE NOT FOUND"
constexpr int kPathNotFound = 3;        // "PATH NOT FOUND"
constexpr int kTooManyOpenFiles = 4;    // "TOO MANY OPEN FILES"
constexpr int kAccessDenied = 5;        // "ACCESS DENIED"
constexpr int kInsufficientMemory = 8;  // "INSUFFICIENT MEMORY"
constexpr int kLayoutMismatch = 27;     // "DATA FILE DOES NOT MATCH PROGRAM"
constexpr int kWriteFault = 29;         // "WRITE FAULT"
constexpr int kReadFault = 30;          // "READ FAULT"
constexpr int kFileLocked = 32;         // "FILE IS ALREADY LOCKED"
constexpr int kRecordNotAvailable = 33; // "RECORD NOT AVAILABLE"
constexpr int kRecordNotFound = 35;     // "RECORD NOT FOUND"
constexpr int kInvalidDataFile = 36;    // "INVALID DATA FILE"
constexpr int kFileNotOpen = 37;        // "FILE NOT OPEN"
constexpr int kInvalidKeyFile = 38;     // "INVALID KEY FILE"
constexpr int kDiskFull = 39;           // "DISK FULL"
constexpr int kDuplicateKey = 40;       // "CREATES DUPLICATE KEY"
constexpr int kRecordHeld = 43;         // "RECORD IS ALREADY HELD"
constexpr int kKeyFileMustBeRebuilt = 46;  // "KEY FILE MUST BE REBUILT"
constexpr int kInvalidRecordDecl = 47;  // "INVALID RECORD DECLARATION"
constexpr int kFileAlreadyOpen = 51;    // "FILE ALREADY OPEN"
constexpr int kNoCreateAttribute = 54;  // "NO CREATE ATTRIBUTE"
constexpr int kExclusiveAccess = 63;    // "EXCLUSIVE ACCESS REQUIRED"
constexpr int kSharingViolation = 64;   // "SHARING VIOLATION"
// Between the Env and the store only: the path is a folder, FIFO, device or
// the like. The store tells it as 36 (a data file or log) or 38 (a key).
constexpr int kNotAFile = 90;
}  // namespace err

// The fixed text of a code; a code without a text of its own above 67 reads
// "UNKNOWN ERROR".
std::string_view error_text_for(int code);

}  // namespace store
