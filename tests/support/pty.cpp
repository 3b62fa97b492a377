/*
 * Gives tests a pseudo-terminal: a thread collects what is written to the slave side, while the
 * test types and resizes through the master. The output only grows, so offsets into it stay valid,
 * and a mutex guards it between the thread and the test. A child process can be run against the
 * terminal with a time limit.
 */
#include "support/pty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace testing_support {

using namespace std::chrono_literals;

Pty::Pty(int rows, int cols, Reading reading) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    master_ = slave_ = -1;
    return;
  }
  if (reading == kReadNow) start_reading();
}

Pty::~Pty() {
  close_master();
  if (slave_ >= 0) ::close(slave_);
}

void Pty::start_reading() {
  if (!reader_.joinable()) reader_ = std::thread([this] { read_loop(); });
}

void Pty::close_master() {
  // The order matters: the thread still uses master_ until it has been joined. Its poll waits at
  // most 20 ms, so it soon sees stop_.
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

std::string Pty::output() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_;
}

bool Pty::wait_for(std::string_view text, std::size_t from,
                   std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Searches all the output since from, so text that arrived in several reads is found.
      if (output_.size() >= from && output_.find(text, from) != std::string::npos) return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

std::size_t Pty::mark() {
  const std::string m = "<<mark" + std::to_string(++marks_) + ">>";
  const std::size_t before = size();
  // Bytes come through in order, so once the marker is read, everything written to the slave
  // before it has been collected. The result is the offset just after the marker.
  [[maybe_unused]] ssize_t n = ::write(slave_, m.data(), m.size());
  wait_for(m, before);
  const std::string out = output();
  const std::size_t at = out.find(m, before);
  return at == std::string::npos ? out.size() : at + m.size();
}

void Pty::type(std::string_view bytes) {
  [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
}

void Pty::resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The kernel sends SIGWINCH to the terminal's foreground process group when the size changes.
  ioctl(master_, TIOCSWINSZ, &ws);
}

void Pty::read_loop() {
  char buf[4096];
  while (!stop_) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // Linux reports EIO while no slave is open. Waiting instead of stopping lets a later opening
      // be read too.
      if (n < 0 && errno == EIO) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      if (n == 0) break;
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    output_.append(buf, static_cast<std::size_t>(n));
  }
}

// Returns the raw status of waitpid, to be taken apart with WIFEXITED and its like, or -1 when the
// start failed or the limit passed.
int run_in_child(Pty& pty, const std::function<void()>& child,
                 const std::function<void(pid_t)>& parent, std::chrono::milliseconds limit) {
  if (!pty.ok()) return -1;
  // Otherwise the child would inherit unwritten stdio output and could print it a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(pty.master());
    child();
    // Reached when child() returns; _exit skips the exit handlers and static destructors copied
    // from the test program.
    _exit(91);
  }
  if (pid < 0) return -1;
  pty.start_reading();
  parent(pid);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child so that no zombie is left.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(5ms);
  }
  return status;
}

}  // namespace testing_support
