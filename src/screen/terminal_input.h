// Internal to the real terminal: the input. Bytes are read from the
// terminal directly and decoded by KeyDecoder (screen/keydecode.h) into key
// codes, queued until the back end hands them out. A lone Esc, or a
// sequence begun, is held for a short while for the rest to come.
#pragma once

#include <chrono>
#include <deque>

#include "screen/keydecode.h"

namespace screen::tty {

class ConsoleLights;

class KeyInput {
 public:
  // Reads keys of a terminal of `kind` from `fd`, a lone Esc waiting
  // `esc_wait_ms` for the rest of a sequence and a started sequence
  // `rest_wait_ms` for its end. The console's Num Lock light, if `lights`
  // has one, follows the Num Lock key.
  void open(int fd, KeyboardKind kind, int esc_wait_ms, int rest_wait_ms, const ConsoleLights* lights);

  KeyDecoder& decoder() { return decoder_; }
  const KeyDecoder& decoder() const { return decoder_; }
  // The key codes decoded and not yet handed out.
  std::deque<int>& keys() { return queue_; }

  // Waits for bytes of the terminal, or for `wake_fd` to become readable,
  // or for held bytes to be due, and decodes what came. Returns false when
  // the terminal is gone.
  bool wait(int wake_fd);
  // Decodes what the terminal has sent already, without waiting; false when
  // the terminal is gone.
  bool take_without_waiting();
  // Gives held bytes up when nothing more came in time (a lone Esc is the
  // Esc key).
  void expire_if_due();

 private:
  using Clock = std::chrono::steady_clock;

  bool read();  // false when the terminal is gone
  int wait_ms() const;

  int fd_ = -1;
  int esc_wait_ms_ = 0;
  int rest_wait_ms_ = 0;
  const ConsoleLights* lights_ = nullptr;
  KeyDecoder decoder_;
  std::deque<int> queue_;
  Clock::time_point held_since_{};
};

}  // namespace screen::tty
