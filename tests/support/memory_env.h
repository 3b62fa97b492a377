// Files in memory for the store's tests, through the store's Env seam
// (store/env.h): MemoryEnv keeps them in memory, FaultEnv also fails the Nth
// write or sync and simulates power loss by dropping or tearing unsynced
// writes. Every operation returns a store error code (err::kOk on success).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/env.h"

namespace store {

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
