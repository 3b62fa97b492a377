// A pseudo-terminal for tests of the real terminal back end, and a child
// process run on it, for the ways out of the program (signals, hang-up,
// stop and continue) that end or stop the process they happen in.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

// A pseudo-terminal whose output side is read all the time, so that the
// back end never blocks writing. The terminal side is slave(), for the
// back end; what it writes collects in output().
class Pty {
 public:
  // A pty for a child process starts reading only after the fork, so that
  // no other thread can hold a lock the child would need.
  enum Reading { kReadNow, kReadLater };
  explicit Pty(int rows = 25, int cols = 80, Reading reading = kReadNow);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // False when no pseudo-terminal could be opened.
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  int master() const { return master_; }

  void start_reading();
  // Stops reading and closes the user's side: the terminal hangs up.
  void close_master();

  std::string output() const;
  std::size_t size() const { return output().size(); }

  // Waits (at most `limit`) until `text` has been written at or after `from`.
  bool wait_for(std::string_view text, std::size_t from = 0,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) const;

  // Writes a marker after whatever the back end wrote so far and returns
  // where the output after it starts.
  std::size_t mark();

  // Types bytes as the user's terminal would send them.
  void type(std::string_view bytes);

  void resize(int rows, int cols);

 private:
  void read_loop();

  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string output_;
  int marks_ = 0;
};

// Runs `child` in a child process that holds only the terminal side of the
// pty, as a program would, and `parent(pid)` in this one meanwhile (the
// pty starts reading after the fork). Returns the child's wait status, or
// -1 when it could not start or did not end within `limit` (it is killed).
// A child whose body returns exits with status 91.
int run_in_child(Pty& pty, const std::function<void()>& child,
                 const std::function<void(pid_t)>& parent,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

}  // namespace testing_support
