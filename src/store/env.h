// The seam through which the record store reaches files: every read, write,
// sync, rename and lock of a data, key or log file goes through an Env.
//
// Three implementations: the POSIX one the program uses (which serves small
// reads of data and key files from a read-only mapping of the file, and
// writes logs through a shared one), an in-memory one, and a fault-injecting
// in-memory one for tests that fails the Nth write or sync and simulates
// power loss by dropping or tearing unsynced writes.
// Every operation returns a store error code (err::kOk on success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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

// The operating system's files.
Env& posix_env();

// The Env the store uses; nullptr restores the POSIX one. Set it while no
// file is open.
void set_env(Env* env);
Env& env();

// Files kept in memory. Folders need not exist; a path is just a name.
class MemoryEnv : public Env {
 public:
  MemoryEnv();
  ~MemoryEnv() override;
  [[nodiscard]] int open(const std::string& path, Mode mode,
                         std::unique_ptr<EnvFile>& file) override;
  bool exists(const std::string& path) override;
  [[nodiscard]] int remove(const std::string& path) override;
  [[nodiscard]] int rename(const std::string& from, const std::string& to) override;
  [[nodiscard]] int sync_dir(const std::string& dir) override;

  // The current bytes of a file (empty when missing), and replacing them,
  // for tests that damage files.
  std::vector<std::uint8_t> contents(const std::string& path);
  void set_contents(const std::string& path, std::vector<std::uint8_t> bytes);

  struct Inode;
  struct State;

 protected:
  // Hooks for the fault-injecting Env: called before each write and sync;
  // a non-zero result fails the operation with nothing written.
  [[nodiscard]] virtual int before_write() { return 0; }
  [[nodiscard]] virtual int before_sync() { return 0; }

  // Shared with the open files, which may outlive the Env.
  std::shared_ptr<State> state_;
  friend class MemoryFile;
};

// An in-memory Env that injects faults and simulates power loss.
class FaultEnv : public MemoryEnv {
 public:
  enum class Crash {
    kDropUnsynced,  // every write since the last sync of its file is lost
    kKeepSome,      // each unsynced write is kept, lost or torn at random
    kKeepAll,       // the process died, the machine did not: nothing is lost
  };
  // The nth write (1 = the next one) fails with code; sticky: so does every
  // later one until cleared. 0 clears.
  void fail_write(std::uint64_t nth, int code, bool sticky = false);
  // The same for syncs.
  void fail_sync(std::uint64_t nth, int code, bool sticky = false);
  void clear_faults();
  std::uint64_t writes() const { return writes_; }
  std::uint64_t syncs() const { return syncs_; }

  // Simulates the machine stopping: file contents and folder entries go back
  // to what was synced, plus whatever unsynced writes the mode keeps. Every
  // file open before the crash is dead from now on: its operations fail with
  // err::kWriteFault and change nothing, and its lock is gone.
  void crash(Crash mode, std::uint64_t seed = 1);

 protected:
  [[nodiscard]] int before_write() override;
  [[nodiscard]] int before_sync() override;

 private:
  struct Rule {
    std::uint64_t countdown = 0;  // 0: off
    int code = 0;
    bool sticky = false;
    bool fired = false;
  };
  [[nodiscard]] static int apply(Rule& rule);
  Rule write_rule_;
  Rule sync_rule_;
  std::uint64_t writes_ = 0;
  std::uint64_t syncs_ = 0;
};

}  // namespace store
