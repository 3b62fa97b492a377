// The real terminal's signal handlers and ways out.
#include "screen/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "screen/keys.h"
#include "screen/linux_console.h"
#include "screen/services.h"

namespace screen::tty {

// Gives the terminal back when a signal ends, stops or crashes the program, and passes the other
// signals on to ordinary code. The handlers share g_restore and the flags below: a resize, a
// continue or a first request to end just sets its flag and writes to the wake pipe, and
// end_if_signalled() later turns the recorded signal into an orderly end. g_restore has to be
// filled before g_open is set, because restore_from_signal() does nothing while g_open is 0 and
// uses the stored descriptors and bytes once it is not.
SignalRestore g_restore;
volatile sig_atomic_t g_open = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_end_signal = 0;

// The bytes go into fixed arrays so that a handler needs no std::string. Each array holds 1024: of
// a sequence of 1100 bytes the last 76 are dropped.
void keep_restore_sequences(std::string_view leave, std::string_view enter) {
  g_restore.leave_length = std::min(leave.size(), sizeof g_restore.leave);
  std::memcpy(g_restore.leave, leave.data(), g_restore.leave_length);
  g_restore.enter_length = std::min(enter.size(), sizeof g_restore.enter);
  std::memcpy(g_restore.enter, enter.data(), g_restore.enter_length);
}

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    // A write may take only part of the bytes: when 10 of 30 go out, p moves on by 10 and the loop
    // sends the other 20.
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

namespace {

// Async-signal-safe: only write, tcsetattr and ioctl.
void restore_from_signal() {
  if (!g_open) return;
  write_all(g_restore.out_fd, g_restore.leave, g_restore.leave_length);
  if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.original);
  if (g_restore.console_led) set_console_flags(g_restore.in_fd, g_restore.led_flags);
}

void wake() {
  if (g_restore.wake_fd >= 0) {
    const char c = 0;
    // The byte's value means nothing. The pipe does not block, so a full one refuses the byte at
    // no loss: those still unread wake the reader anyway.
    [[maybe_unused]] ssize_t n = ::write(g_restore.wake_fd, &c, 1);
  }
}

void on_resize(int) {
  // The interrupted code may be about to read errno, which write() can change, so it is put back
  // on return.
  const int saved = errno;
  g_resized = 1;
  wake();
  errno = saved;
}

void on_continue(int) {
  const int saved = errno;
  g_resumed = 1;
  wake();
  errno = saved;
}

void on_end(int signo) {
  const int saved = errno;
  if (g_end_signal != 0) {
    // The second request: the program did not reach a key wait; end now.
    restore_from_signal();
    g_open = 0;
    signal(signo, SIG_DFL);
    // signo stays blocked while its own handler runs, so the default action set above takes effect
    // when this handler returns.
    raise(signo);
  } else {
    g_end_signal = signo;
    wake();
  }
  errno = saved;
}

void on_fatal(int signo) {
  restore_from_signal();
  g_open = 0;
  signal(signo, SIG_DFL);
  raise(signo);
}

void on_stop(int) {
  const int saved = errno;
  // Read before the stop, so that program mode is entered again only if it was in force.
  const bool was_open = g_open;
  restore_from_signal();
  raise(SIGSTOP);
  // Continued: back into program mode; the key wait redraws everything.
  if (was_open) {
    if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.raw);
    write_all(g_restore.out_fd, g_restore.enter, g_restore.enter_length);
    if (g_restore.console_led) set_console_flags(g_restore.in_fd, g_restore.led_flags);
  }
  g_resumed = 1;
  wake();
  errno = saved;
}

struct Handler {
  int signo;
  void (*handler)(int);
  int flags;
};

// SA_ONSTACK runs these handlers on the alternate stack; SA_RESETHAND restores the default action
// on entry, so a second fault inside the handler ends the process instead of looping.
constexpr int kFatalFlags = static_cast<int>(SA_RESETHAND | SA_ONSTACK);

constexpr Handler kHandlers[] = {
    {SIGINT, on_end, SA_RESTART},
    {SIGTERM, on_end, SA_RESTART},
    {SIGHUP, on_end, SA_RESTART},
    {SIGWINCH, on_resize, SA_RESTART},
    {SIGCONT, on_continue, SA_RESTART},
    {SIGTSTP, on_stop, SA_RESTART},
    {SIGSEGV, on_fatal, kFatalFlags},
    {SIGBUS, on_fatal, kFatalFlags},
    {SIGFPE, on_fatal, kFatalFlags},
    {SIGILL, on_fatal, kFatalFlags},
    {SIGABRT, on_fatal, kFatalFlags},
    {SIGQUIT, on_fatal, kFatalFlags},
    {SIGSYS, on_fatal, kFatalFlags},
    {SIGXCPU, on_fatal, kFatalFlags},
    {SIGXFSZ, on_fatal, kFatalFlags},
};
static_assert(std::size(kHandlers) == kHandledSignals, "one saved handler a handled signal");

// A stack for the fatal handlers, so that a stack overflow still restores
// the terminal.
void ensure_signal_stack() {
  static bool done = false;
  if (done) return;
  done = true;
  stack_t old{};
  // An alternate stack that is already in place is kept.
  if (sigaltstack(nullptr, &old) == 0 && (old.ss_flags & SS_DISABLE) == 0) return;
  static std::vector<char> area(64 * 1024);
  stack_t ss{};
  ss.ss_sp = area.data();
  ss.ss_size = area.size();
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);
}

}  // namespace

void SignalHandlers::install() {
  ensure_signal_stack();
  for (std::size_t i = 0; i < kHandledSignals; ++i) {
    struct sigaction sa {};
    sa.sa_handler = kHandlers[i].handler;
    sa.sa_flags = kHandlers[i].flags;
    sigemptyset(&sa.sa_mask);
    // saved_[i] belongs to row i of kHandlers, and remove() relies on the same order. Call
    // remove() before installing again, or these handlers would be saved as the replaced ones.
    sigaction(kHandlers[i].signo, &sa, &saved_[i]);
  }
  installed_ = true;
}

void SignalHandlers::remove() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kHandledSignals; ++i) sigaction(kHandlers[i].signo, &saved_[i], nullptr);
  installed_ = false;
}

// Non-blocking matters at both ends: a handler must not hang on a full pipe, and drain() ends when
// the empty pipe makes read() fail.
bool WakePipe::open() { return pipe2(fds_, O_CLOEXEC | O_NONBLOCK) == 0; }

void WakePipe::close() {
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
    // With -1 in place a second close() does nothing.
    fd = -1;
  }
}

void WakePipe::drain() {
  char buf[64];
  while (::read(fds_[0], buf, sizeof buf) > 0) {
  }
}

void close_on_every_way_out(void (*close)()) {
  // The first call alone registers, so a different function passed later is ignored.
  static bool registered = false;
  if (!registered) {
    registered = true;
    at_end_program(close);
    std::atexit(close);
  }
}

void end_if_signalled() {
  // SIGTERM, 15, gives status 143, as a shell reports a program killed by it.
  if (g_end_signal != 0) end_program(128 + g_end_signal);
}

void hang_up() { end_program(1); }

// The keys that leave the main menu (Esc, Ctrl+Esc and its stand-in F3) and
// the usual ways to quit a terminal program (Ctrl+Q, Ctrl+C) end the program
// through end_program, so the files are closed and the terminal given back.
void end_if_asked_while_small(int k) {
  if (k == key::kEsc || k == key::kCtrlEsc || k == key::f(3) || k == key::kCtrlQ) end_program(0);
  if (k == key::ctrl('C')) end_program(128 + SIGINT);  // as the interrupt would
}

}  // namespace screen::tty
