// The seam through which the record store reaches files: every read, write,
// sync, rename and lock of a data, key or log file goes through an Env.
//
// The program uses the POSIX one (which serves small reads of data and key
// files from a read-only mapping of the file, and writes logs through a
// shared one); the tests' support library adds an in-memory one and a
// fault-injecting one (tests/support/memory_env.h).
// Every operation returns a store error code (err::kOk on success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace store {

// One open file. Closing it (destroying it) releases its lock.
class EnvFile {
 public:
  virtual ~EnvFile() = default;
  // Reads up to n bytes at offset; got is below n only at the end of the file.
  [[nodiscard]] virtual int read(std::uint64_t offset, void* data, std::size_t n,
                                 std::size_t& got) = 0;
  // Writes all n bytes at offset, extending the file as needed.
  [[nodiscard]] virtual int write(std::uint64_t offset, const void* data, std::size_t n) = 0;
  // Makes everything written so far durable (fdatasync).
  [[nodiscard]] virtual int sync() = 0;
  [[nodiscard]] virtual int truncate(std::uint64_t size) = 0;
  [[nodiscard]] virtual int size(std::uint64_t& size) = 0;
  // Takes an exclusive lock held until the file is closed; err::kFileLocked
  // when another open file (in this or another process) holds it.
  [[nodiscard]] virtual int lock() = 0;
  // True when reads of up to a page cost a memory copy rather than a system
  // call (the file is mapped), so that caching what was read gains nothing.
  virtual bool cheap_reads() const { return false; }
  // Tells that the n bytes at offset are about to be read, so that a mapped
  // file can have them fetched into the processor's cache meanwhile.
  virtual void prefetch(std::uint64_t offset, std::size_t n) {
    (void)offset;
    (void)n;
  }
};

class Env {
 public:
  enum class Mode {
    kExisting,  // the file must exist: err::kFileNotFound otherwise
    kCreate,    // created empty, or emptied when it exists
    kCreateNew, // created empty; err::kSharingViolation when it exists
    kReadOnly,  // the file must exist, and is only read (writes fail with
                // err::kAccessDenied); it can still be locked
  };
  // Every mode opens only regular files: a folder, FIFO or device at the
  // path gives err::kNotAFile and is left as it is (never read or written).
  virtual ~Env() = default;
  [[nodiscard]] virtual int open(const std::string& path, Mode mode,
                                 std::unique_ptr<EnvFile>& file) = 0;
  // Opens a file that is written from its start onwards, a record after the
  // last, as a log is. Reads, writes and syncs keep their meaning, and what
  // was written survives the program being killed, but the file may be
  // longer than what was written, the rest zeros. The operating system's Env
  // serves such writes from a mapping of the file, one memory copy each.
  [[nodiscard]] virtual int open_log(const std::string& path, Mode mode,
                                     std::unique_ptr<EnvFile>& file) {
    return open(path, mode, file);
  }
  virtual bool exists(const std::string& path) = 0;
  // Removes a file; a missing file is not an error.
  [[nodiscard]] virtual int remove(const std::string& path) = 0;
  // Renames over an existing file atomically.
  [[nodiscard]] virtual int rename(const std::string& from, const std::string& to) = 0;
  // Makes the folder's entries (files created, renamed, removed) durable.
  [[nodiscard]] virtual int sync_dir(const std::string& dir) = 0;
};

// The whole of an open file as it is on disk.
[[nodiscard]] int read_whole(EnvFile& file, std::vector<std::uint8_t>& bytes);

// The operating system's files.
Env& posix_env();

// The Env the store uses; nullptr restores the POSIX one. Set it while no
// file is open.
void set_env(Env* env);
Env& env();

}  // namespace store
