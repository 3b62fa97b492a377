// The real terminal's input: reading, waiting and decoding the keys.
#include "screen/terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "screen/linux_console.h"

namespace screen::tty {

// Bytes read from the terminal pass through the decoder into one queue of key codes, which the
// caller empties through keys(). While the decoder holds an unfinished sequence, the time of the
// last read decides when it is given up. wait() does that itself on a later call; after
// take_without_waiting() the caller runs expire_if_due().
void KeyInput::open(int fd, KeyboardKind kind, int esc_wait_ms, int rest_wait_ms, const ConsoleLights* lights) {
  fd_ = fd;
  esc_wait_ms_ = esc_wait_ms;
  rest_wait_ms_ = rest_wait_ms;
  lights_ = lights;
  decoder_ = KeyDecoder(kind);
}

bool KeyInput::read() {
  char buf[4096];
  const ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    std::vector<int> codes;
    decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), codes);
    queue_.insert(queue_.end(), codes.begin(), codes.end());
    // Each read that leaves bytes held restarts the time limit.
    if (decoder_.waiting() != KeyDecoder::Wait::kNothing) held_since_ = Clock::now();
    if (decoder_.take_num_lock_change() && lights_ != nullptr) lights_->show_num_lock(decoder_.num_lock());
    return true;
  }
  // An interrupted or empty read is no failure; end of file (0) is.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  return false;
}

int KeyInput::wait_ms() const {
  switch (decoder_.waiting()) {
    case KeyDecoder::Wait::kNothing:
      return -1;
    case KeyDecoder::Wait::kAfterEsc:
      return esc_wait_ms_;
    case KeyDecoder::Wait::kRest:
      return rest_wait_ms_;
  }
  return -1;
}

void KeyInput::expire_if_due() {
  const int wait = wait_ms();
  if (wait < 0) return;
  if (Clock::now() - held_since_ >= std::chrono::milliseconds(wait)) {
    std::vector<int> codes;
    decoder_.expire(codes);
    queue_.insert(queue_.end(), codes.begin(), codes.end());
  }
}

bool KeyInput::take_without_waiting() {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int n = poll(&p, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    // Input is tested before hang-up, so bytes sent just before the terminal went are still
    // decoded.
    if ((p.revents & POLLIN) != 0) {
      if (!read()) return false;
      continue;
    }
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
  }
}

// True does not promise a key: a signal, the wake pipe or a timeout also returns it, so callers
// check the queue and call again.
bool KeyInput::wait(int wake_fd) {
  int timeout = -1;
  const int wait = wait_ms();
  if (wait >= 0) {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - held_since_).count();
    if (waited >= wait) {
      expire_if_due();
      return true;
    }
    // With a 40 ms limit and 15 ms gone, poll gets 25; the next call then finds the bytes due.
    timeout = static_cast<int>(wait - waited);
  }
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int n = poll(fds, 2, timeout);
  if (n < 0) return errno == EINTR;
  if (n == 0) return true;
  if ((fds[0].revents & POLLIN) != 0) return read();
  return (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

}  // namespace screen::tty
