// Internal to the real terminal: the signals and the ways out.
//
// While the terminal is open it is put back as it was on every way out:
// closing, end_program, exit, SIGINT/SIGTERM/SIGHUP (the program ends
// through end_program at its next wait for a key; a second such signal ends
// it at once), and fatal signals (restored, then the signal is raised
// again). SIGTSTP gives the terminal back while stopped; SIGWINCH and
// SIGCONT wake the key wait, which redraws.
//
// The handlers see only what SignalRestore holds, filled while the terminal
// opens and before program mode is in force; they use only async-signal-safe
// calls (write, tcsetattr, ioctl).
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace screen::tty {

struct SignalRestore {
  int in_fd = -1;
  int out_fd = -1;
  int wake_fd = -1;  // write end of the pipe that wakes the key wait
  termios original{};
  termios raw{};
  bool have_termios = false;
  char leave[1024];  // bytes that leave program mode
  std::size_t leave_length = 0;
  char enter[1024];  // bytes that enter it again after a stop
  std::size_t enter_length = 0;
  bool console_led = false;
  unsigned long led_flags = 0;  // the console's keyboard flags at start
};

extern SignalRestore g_restore;
extern volatile sig_atomic_t g_open;        // program mode is in force
extern volatile sig_atomic_t g_resized;     // SIGWINCH arrived
extern volatile sig_atomic_t g_resumed;     // continued after a stop
extern volatile sig_atomic_t g_end_signal;  // SIGINT/SIGTERM/SIGHUP arrived

// Keeps the bytes that leave program mode and enter it again (cut to the
// room g_restore has for them).
void keep_restore_sequences(std::string_view leave, std::string_view enter);

// Writes all of the bytes to fd, as a signal handler may: write() only,
// again after EINTR; gives up on any other error.
void write_all(int fd, const char* p, std::size_t n);

// The signals the terminal handles, one row each.
inline constexpr std::size_t kHandledSignals = 15;

// The handlers of the terminal's signals, and the ones they replaced.
class SignalHandlers {
 public:
  // Installs them (with an alternate stack for the fatal ones, so that a
  // stack overflow still restores the terminal).
  void install();
  // Puts back the handlers install() replaced; nothing when not installed.
  void remove();

 private:
  struct sigaction saved_[kHandledSignals] = {};
  bool installed_ = false;
};

// The pipe the handlers write to, so that the key wait, polling it beside
// the terminal, wakes at once.
class WakePipe {
 public:
  // Opens the pipe (non-blocking, closed on exec); false with errno set.
  bool open();
  void close();
  // Reads away what the handlers wrote.
  void drain();
  int read_fd() const { return fds_[0]; }
  int write_fd() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

// Makes end_program and exit call `close` (registered once per program).
void close_on_every_way_out(void (*close)());
// Ends the program through end_program, with status 128 + the signal, when
// SIGINT, SIGTERM or SIGHUP arrived.
void end_if_signalled();
// The terminal is gone: ends as the user would, files closed (status 1).
[[noreturn]] void hang_up();
// The message of a too small terminal is no trap: Esc, Ctrl+Esc, F3 and
// Ctrl+Q end the program there with status 0, Ctrl+C with 130.
void end_if_asked_while_small(int key);

}  // namespace screen::tty
