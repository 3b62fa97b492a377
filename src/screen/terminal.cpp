// The real terminal back end: ncursesw for output, our own decoder for input.
//
// The parts, each in its own file: the signals and the ways out
// (terminal_signals), the output through ncurses (terminal_output), the
// input (terminal_input) and the Linux console's lights (linux_console).
// This file opens and closes them in order, keeps the terminal's modes, and
// runs the wait for a key that ties them together.
#include "screen/terminal.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "screen/keys.h"
#include "screen/linux_console.h"
#include "screen/terminal_input.h"
#include "screen/terminal_output.h"
#include "screen/terminal_signals.h"

namespace screen {

namespace {

using tty::g_end_signal;
using tty::g_open;
using tty::g_restore;
using tty::g_resized;
using tty::g_resumed;

class Terminal;
Terminal* g_terminal = nullptr;

void close_open_terminal();

class Terminal final : public Backend {
 public:
  Terminal() = default;
  ~Terminal() override { close(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool open(const TerminalOptions& options, std::string* error);
  void close();
  void wait_for_room();

  void present(const Display& display) override;
  int read_key() override;
  bool key_waiting() override;
  void beep() override;
  void set_num_lock(bool on) override;
  bool num_lock() const override { return input_.decoder().num_lock(); }

 private:
  bool fail(std::string* error, std::string why);
  void make_raw();
  bool service();  // true when the terminal was resized
  void update_light();

  bool open_ = false;
  int in_fd_ = -1;
  int out_fd_ = -1;
  termios original_{};
  termios raw_{};
  bool have_termios_ = false;

  tty::SignalHandlers handlers_;
  tty::WakePipe wake_;
  tty::CursesOutput output_;
  tty::KeyInput input_;
  tty::ConsoleLights lights_;
};

bool Terminal::fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  close();
  return false;
}

bool Terminal::open(const TerminalOptions& options, std::string* error) {
  if (g_terminal != nullptr) return fail(error, "the terminal is already open in this program");
  if (isatty(options.in_fd) == 0 || isatty(options.out_fd) == 0)
    return fail(error, "Hollowfield must run in a terminal: its input and output cannot be redirected");
  std::string term = options.term;
  if (term.empty()) {
    const char* env = std::getenv("TERM");
    term = env != nullptr ? env : "";
  }
  if (term.empty()) return fail(error, "the terminal type is unknown: the TERM environment variable is not set");
  if (!tty::use_utf8_locale())
    return fail(error, "no UTF-8 locale is installed (C.UTF-8), which the screen needs for its line-drawing characters");

  in_fd_ = options.in_fd;
  out_fd_ = options.out_fd;
  have_termios_ = tcgetattr(in_fd_, &original_) == 0;
  if (!wake_.open()) return fail(error, std::string("cannot open a pipe: ") + std::strerror(errno));

  // Our handlers go in before ncurses starts, so that it installs none of
  // its own.
  handlers_.install();

  std::string why;
  if (!output_.start(term, in_fd_, out_fd_, &why)) return fail(error, why);
  if (have_termios_) {
    make_raw();
    output_.keep_program_modes();
  }

  const bool linux_console = tty::is_linux_console(term);
  input_.open(in_fd_, linux_console ? KeyboardKind::kLinuxConsole : KeyboardKind::kXterm, options.esc_wait_ms,
              options.rest_wait_ms, &lights_);
  if (lights_.open(in_fd_)) input_.decoder().set_num_lock(lights_.num_lock_at_open());

  output_.prepare(linux_console);
  tty::keep_restore_sequences(output_.leave_sequence(), output_.enter_sequence());

  // From here on a signal handler can put the terminal back.
  g_restore.in_fd = in_fd_;
  g_restore.out_fd = out_fd_;
  g_restore.wake_fd = wake_.write_fd();
  g_restore.original = original_;
  g_restore.raw = raw_;
  g_restore.have_termios = have_termios_;
  g_restore.console_led = lights_.present();
  g_restore.led_flags = lights_.flags_at_open();
  g_end_signal = 0;
  g_resized = 0;
  g_resumed = 0;
  g_terminal = this;
  open_ = true;
  g_open = 1;

  tty::close_on_every_way_out(close_open_terminal);

  output_.enter();
  return true;
}

// Raw input exactly: no signals from keys, no flow control (Ctrl+S and
// Ctrl+Q are keys), no CR/LF translation.
void Terminal::make_raw() {
  termios t{};
  tcgetattr(in_fd_, &t);
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSANOW, &t);
  raw_ = t;
}

void Terminal::close() {
  if (open_) {
    open_ = false;
    g_open = 0;
    output_.leave();
    if (have_termios_) tcsetattr(in_fd_, TCSADRAIN, &original_);
    lights_.restore();
  }
  output_.stop();
  handlers_.remove();
  if (g_terminal == this) {
    g_terminal = nullptr;
    g_restore.wake_fd = -1;
  }
  wake_.close();
}

void Terminal::present(const Display& display) {
  if (!open_) return;
  service();
  output_.present(display);
}

void Terminal::wait_for_room() {
  if (!open_) return;
  output_.measure();
  if (!output_.too_small()) return;
  output_.draw();
  while (output_.too_small()) read_key();  // returns on every change of size
}

void Terminal::beep() {
  if (open_) output_.beep();
}

void Terminal::set_num_lock(bool on) {
  input_.decoder().set_num_lock(on);
  update_light();
}

void Terminal::update_light() {
  if (open_) lights_.show_num_lock(input_.decoder().num_lock());
}

bool Terminal::service() {
  wake_.drain();
  if (g_resumed) {
    g_resumed = 0;
    if (have_termios_) tcsetattr(in_fd_, TCSANOW, &raw_);
    output_.redraw_after_stop();
  }
  if (g_resized) {
    g_resized = 0;
    output_.redraw_after_resize();
    return true;
  }
  return false;
}

int Terminal::read_key() {
  std::deque<int>& keys = input_.keys();
  for (;;) {
    if (!open_) return key::kEsc;
    tty::end_if_signalled();
    if (service()) return key::kResize;
    while (!keys.empty()) {
      const int k = keys.front();
      keys.pop_front();
      if (k == kUntypable) {
        beep();
        continue;
      }
      if (output_.too_small()) {
        tty::end_if_asked_while_small(k);
        continue;  // any other key is dropped: the user cannot see what it would do
      }
      return k;
    }
    if (!input_.wait(wake_.read_fd())) tty::hang_up();
  }
}

bool Terminal::key_waiting() {
  if (!open_) return false;
  tty::end_if_signalled();
  service();
  if (!input_.take_without_waiting()) tty::hang_up();
  input_.expire_if_due();
  std::deque<int>& keys = input_.keys();
  while (!keys.empty() && (keys.front() == kUntypable || output_.too_small())) {
    if (keys.front() == kUntypable) beep();
    else tty::end_if_asked_while_small(keys.front());
    keys.pop_front();
  }
  return !keys.empty();
}

void close_open_terminal() {
  if (g_terminal != nullptr) g_terminal->close();
}

}  // namespace

void wait_for_room() {
  if (g_terminal != nullptr) g_terminal->wait_for_room();
}

std::unique_ptr<Backend> open_terminal(const TerminalOptions& options, std::string* error) {
  auto t = std::make_unique<Terminal>();
  if (!t->open(options, error)) return nullptr;
  return t;
}

std::unique_ptr<Backend> open_terminal(std::string* error) { return open_terminal(TerminalOptions{}, error); }

}  // namespace screen
