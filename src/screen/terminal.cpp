// The real terminal back end: ncursesw for output, our own decoder for input.
#include "screen/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string_view>
#include <vector>

#include "screen/cp437.h"
#include "screen/keydecode.h"
#include "screen/keys.h"

// ncurses without its function-like macros, which would take over names such
// as refresh() and beep() of the screen services; its opaque struct screen
// is renamed, as the name is our namespace's.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#define screen ncurses_screen_struct
#include <curses.h>
#undef screen

// From ncurses' term.h, which is not included for the many short macros it
// defines (lines, columns, bell ...).
extern "C" int tputs(const char* str, int affcnt, int (*putc)(int));

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps a small block from each newterm() for the life of the
// process (delscreen() does not free it). LeakSanitizer is told so, and still
// reports every other leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace screen {

namespace {

// ---------------------------------------------------------------------------
// What the signal handlers need to put the terminal back. Filled while the
// terminal opens, before any handler can run; read only by handlers.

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

SignalRestore g_restore;
volatile sig_atomic_t g_open = 0;        // program mode is in force
volatile sig_atomic_t g_resized = 0;     // SIGWINCH arrived
volatile sig_atomic_t g_resumed = 0;     // continued after a stop
volatile sig_atomic_t g_end_signal = 0;  // SIGINT/SIGTERM/SIGHUP arrived

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: only write, tcsetattr and ioctl.
void restore_from_signal() {
  if (!g_open) return;
  write_all(g_restore.out_fd, g_restore.leave, g_restore.leave_length);
  if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.original);
  if (g_restore.console_led) ioctl(g_restore.in_fd, KDSKBLED, g_restore.led_flags);
}

void wake() {
  if (g_restore.wake_fd >= 0) {
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(g_restore.wake_fd, &c, 1);
  }
}

void on_resize(int) {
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
  const bool was_open = g_open;
  restore_from_signal();
  raise(SIGSTOP);
  // Continued: back into program mode; the key wait redraws everything.
  if (was_open) {
    if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.raw);
    write_all(g_restore.out_fd, g_restore.enter, g_restore.enter_length);
    if (g_restore.console_led) ioctl(g_restore.in_fd, KDSKBLED, g_restore.led_flags);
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
constexpr std::size_t kHandlerCount = std::size(kHandlers);

// A stack for the fatal handlers, so that a stack overflow still restores
// the terminal.
void ensure_signal_stack() {
  static bool done = false;
  if (done) return;
  done = true;
  stack_t old{};
  if (sigaltstack(nullptr, &old) == 0 && (old.ss_flags & SS_DISABLE) == 0) return;
  static std::vector<char> area(64 * 1024);
  stack_t ss{};
  ss.ss_sp = area.data();
  ss.ss_size = area.size();
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);
}

// ---------------------------------------------------------------------------
// Colours.

// PC colour number (0-7) to the curses colour of the same name.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How one PC attribute is shown.
struct Look {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool blank = false;  // the text cannot be seen (foreground = background): show a blank
};

// What ncurses' own output (tputs) sends for a terminal string: delays such
// as "$<50>" of a vt100 are carried out (as padding, or a wait while the
// string is taken), never written as they stand. The strings are taken once
// and later written with write(), as a signal handler must.
std::string* g_taken = nullptr;
int take_char(int c) {
  g_taken->push_back(static_cast<char>(c));
  return c;
}
std::string as_output(const char* s) {
  if (s == nullptr) return {};
  std::string out;
  g_taken = &out;
  tputs(s, 1, take_char);
  g_taken = nullptr;
  return out;
}

// The raw string of a capability, before parameters and delays.
std::string raw_capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

std::string capability(const char* name) { return as_output(raw_capability(name).c_str()); }

std::string with_parameter(const std::string& cap, int value) {
  if (cap.empty()) return {};
  return as_output(tparm(const_cast<char*>(cap.c_str()), value, 0, 0, 0, 0, 0, 0, 0, 0));
}

bool utf8_locale() {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) return true;
  if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  return false;
}

using Clock = std::chrono::steady_clock;

class Terminal;
Terminal* g_terminal = nullptr;

void close_open_terminal();

// ---------------------------------------------------------------------------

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
  bool num_lock() const override { return decoder_.num_lock(); }

 private:
  bool fail(std::string* error, std::string why);
  void install_handlers();
  void remove_handlers();
  void set_up_colours();
  void build_sequences();
  void emit(std::string_view bytes) const { write_all(out_fd_, bytes.data(), bytes.size()); }

  void draw();
  void draw_small();
  void end_if_asked_while_small(int k);
  void put_cell(int row, int col, Cell cell);
  void show_cursor(bool visible, bool insert_mode);
  void measure();

  // Signals and input.
  bool service();  // true when the terminal was resized
  void check_end();
  [[noreturn]] void hang_up();
  bool read_input();
  void take_input_without_waiting();
  void expire_if_due();
  int wait_ms() const;
  void update_light();

  bool open_ = false;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int wake_[2] = {-1, -1};
  TerminalOptions options_;
  FILE* out_file_ = nullptr;
  FILE* in_file_ = nullptr;
  SCREEN* screen_ = nullptr;
  termios original_{};
  termios raw_{};
  bool have_termios_ = false;
  struct sigaction saved_[kHandlerCount] = {};
  bool handlers_installed_ = false;

  KeyboardKind kind_ = KeyboardKind::kXterm;
  KeyDecoder decoder_;
  std::deque<int> queue_;
  Clock::time_point held_since_{};

  bool console_led_ = false;
  unsigned long led_flags_ = 0;

  // Output state.
  Look looks_[256];
  wchar_t glyphs_[256] = {};
  Display wanted_{};
  Display shown_{};
  bool have_wanted_ = false;
  bool full_redraw_ = true;
  int rows_ = kRows;
  int cols_ = kCols;
  bool too_small_ = false;
  int cursor_visible_ = -1;  // -1: unknown
  int cursor_shape_ = -1;    // -1: unknown, 0 underline (overtype), 1 block (insert)
  bool alternate_screen_ = false;

  // Sequences.
  std::string keyboard_on_;
  std::string keyboard_off_;
  std::string cursor_normal_;
  std::string cursor_hidden_;
  std::string shape_block_;
  std::string shape_underline_;
  std::string shape_reset_;
  std::string clear_;
};

bool Terminal::fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  close();
  return false;
}

bool Terminal::open(const TerminalOptions& options, std::string* error) {
  options_ = options;
  if (g_terminal != nullptr) return fail(error, "the terminal is already open in this program");
  if (isatty(options.in_fd) == 0 || isatty(options.out_fd) == 0)
    return fail(error, "Hollowfield must run in a terminal: its input and output cannot be redirected");
  std::string term = options.term;
  if (term.empty()) {
    const char* env = std::getenv("TERM");
    term = env != nullptr ? env : "";
  }
  if (term.empty()) return fail(error, "the terminal type is unknown: the TERM environment variable is not set");
  if (!utf8_locale())
    return fail(error, "no UTF-8 locale is installed (C.UTF-8), which the screen needs for its line-drawing characters");

  in_fd_ = options.in_fd;
  out_fd_ = options.out_fd;
  have_termios_ = tcgetattr(in_fd_, &original_) == 0;
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return fail(error, std::string("cannot open a pipe: ") + std::strerror(errno));

  // Our handlers go in before ncurses starts, so that it installs none of
  // its own.
  install_handlers();

  const int out_copy = dup(out_fd_);
  const int in_copy = dup(in_fd_);
  if (out_copy >= 0) out_file_ = fdopen(out_copy, "w");
  if (in_copy >= 0) in_file_ = fdopen(in_copy, "r");
  if (out_file_ == nullptr || in_file_ == nullptr) {
    if (out_file_ == nullptr && out_copy >= 0) ::close(out_copy);
    if (in_file_ == nullptr && in_copy >= 0) ::close(in_copy);
    return fail(error, std::string("cannot open the terminal: ") + std::strerror(errno));
  }
  screen_ = newterm(term.c_str(), out_file_, in_file_);
  if (screen_ == nullptr) return fail(error, "the terminal type \"" + term + "\" is not in the terminal database");
  set_term(screen_);
  if (capability("cup").empty()) return fail(error, "the terminal type \"" + term + "\" cannot place the cursor");

  raw();
  noecho();
  nonl();
  typeahead(-1);  // ncurses leaves the input alone: we read and decode it
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  if (have_termios_) {
    // Raw input exactly: no signals from keys, no flow control (Ctrl+S and
    // Ctrl+Q are keys), no CR/LF translation.
    termios t{};
    tcgetattr(in_fd_, &t);
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, TCSANOW, &t);
    raw_ = t;
    def_prog_mode();
  }

  kind_ = term.starts_with("linux") ? KeyboardKind::kLinuxConsole : KeyboardKind::kXterm;
  decoder_ = KeyDecoder(kind_);
  char flags = 0;
  if (ioctl(in_fd_, KDGKBLED, &flags) == 0) {
    console_led_ = true;
    led_flags_ = static_cast<unsigned char>(flags);
    decoder_.set_num_lock((flags & K_NUMLOCK) != 0);
  }

  set_up_colours();
  for (int b = 0; b < 256; ++b) {
    char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(b));
    wchar_t wc = b == 0 ? L' ' : static_cast<wchar_t>(u);
    // A glyph the terminal would not draw in exactly one column would shift
    // the rest of the row.
    if (wcwidth(wc) != 1) wc = L'?';
    glyphs_[b] = wc;
  }
  build_sequences();

  // From here on a signal handler can put the terminal back.
  g_restore.in_fd = in_fd_;
  g_restore.out_fd = out_fd_;
  g_restore.wake_fd = wake_[1];
  g_restore.original = original_;
  g_restore.raw = raw_;
  g_restore.have_termios = have_termios_;
  g_restore.console_led = console_led_;
  g_restore.led_flags = led_flags_;
  g_end_signal = 0;
  g_resized = 0;
  g_resumed = 0;
  g_terminal = this;
  open_ = true;
  g_open = 1;

  static bool registered = false;
  if (!registered) {
    registered = true;
    at_end_program(close_open_terminal);
    std::atexit(close_open_terminal);
  }

  measure();
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();  // the alternate screen, cleared
  emit(keyboard_on_);
  show_cursor(false, false);
  return true;
}

void Terminal::build_sequences() {
  const bool linux_console = kind_ == KeyboardKind::kLinuxConsole;
  // Keypad application mode and cursor key mode everywhere; the extended
  // keyboard protocols where a terminal emulator may speak them (the Linux
  // console would take some of them for other controls).
  keyboard_on_ = "\x1b=\x1b[?1h";
  keyboard_off_.clear();
  if (!linux_console) {
    keyboard_on_ += "\x1b[>4;2m";     // xterm modifyOtherKeys level 2
    keyboard_on_ += "\x1b[?1035l";    // xterm: keypad keys distinct with Num Lock on
    keyboard_on_ += "\x1b[>25u";      // kitty: push flags 1 + 8 + 16
    keyboard_off_ += "\x1b[<u";       // kitty: pop
    keyboard_off_ += "\x1b[?1035h";
    keyboard_off_ += "\x1b[>4m";
  }
  keyboard_off_ += "\x1b[?1l\x1b>";

  cursor_normal_ = capability("cnorm");
  cursor_hidden_ = capability("civis");
  const std::string ss = raw_capability("Ss");
  if (!ss.empty()) {
    shape_block_ = with_parameter(ss, 1);      // blinking block
    shape_underline_ = with_parameter(ss, 3);  // blinking underline
    shape_reset_ = capability("Se");
    if (shape_reset_.empty()) shape_reset_ = with_parameter(ss, 0);
  } else if (linux_console) {
    shape_block_ = "\x1b[?6c";
    shape_underline_ = "\x1b[?2c";
    shape_reset_ = "\x1b[?0c";
  }
  const std::string smcup = capability("smcup");
  const std::string rmcup = capability("rmcup");
  alternate_screen_ = !rmcup.empty();
  clear_ = capability("clear");

  std::string leave = keyboard_off_ + shape_reset_ + cursor_normal_ + capability("sgr0");
  leave += alternate_screen_ ? rmcup : clear_;
  std::string enter = smcup + keyboard_on_;
  g_restore.leave_length = std::min(leave.size(), sizeof g_restore.leave);
  std::memcpy(g_restore.leave, leave.data(), g_restore.leave_length);
  g_restore.enter_length = std::min(enter.size(), sizeof g_restore.enter);
  std::memcpy(g_restore.enter, enter.data(), g_restore.enter_length);
}

void Terminal::set_up_colours() {
  for (Look& l : looks_) l = Look{};
  enum { kMono, kEight64, kEight, kSixteen } mode = kMono;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS > 128)
      mode = kSixteen;
    else if (COLORS >= 8 && COLOR_PAIRS > 64)
      mode = kEight;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
      mode = kEight64;
  }
  if (mode == kSixteen) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(1 + bg * 16 + fg),
                  static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0)), kCursesColour[bg]);
  } else if (mode == kEight) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        init_pair(static_cast<short>(1 + bg * 8 + fg), kCursesColour[fg], kCursesColour[bg]);
  } else if (mode == kEight64) {
    // Pair 0 shows the terminal's own default colours, which may not be
    // black: black on black is the one pair left out (below).
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (bg * 8 + fg != 0) init_pair(static_cast<short>(bg * 8 + fg), kCursesColour[fg], kCursesColour[bg]);
  }
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 0x0F;
    const int bg = (a >> 4) & 0x07;
    Look& l = looks_[a];
    if (a & 0x80) l.attrs |= A_BLINK;
    l.blank = fg == bg;
    switch (mode) {
      case kSixteen:
        l.pair = static_cast<short>(1 + bg * 16 + fg);
        break;
      case kEight:
        l.pair = static_cast<short>(1 + bg * 8 + (fg & 7));
        if (fg >= 8) l.attrs |= A_BOLD;
        break;
      case kEight64:
        if (bg == 0 && (fg & 7) == 0) {
          // Black or dark grey on black: light grey on black, blank or dim.
          l.pair = 7;
          if (fg == 8) l.attrs |= A_DIM;
        } else {
          l.pair = static_cast<short>(bg * 8 + (fg & 7));
          if (fg >= 8) l.attrs |= A_BOLD;
        }
        break;
      case kMono:
        // Light backgrounds in reverse video, bright foregrounds in bold.
        if (bg != 0) l.attrs |= A_REVERSE;
        if (fg >= 8) l.attrs |= A_BOLD;
        break;
    }
  }
}

void Terminal::close() {
  if (open_) {
    open_ = false;
    g_open = 0;
    emit(keyboard_off_);
    emit(shape_reset_);
    emit(cursor_normal_);
    endwin();  // leaves the alternate screen and restores the terminal modes
    if (!alternate_screen_) emit(clear_);
    if (have_termios_) tcsetattr(in_fd_, TCSADRAIN, &original_);
    if (console_led_) ioctl(in_fd_, KDSKBLED, led_flags_);
  }
  if (screen_ != nullptr) {
    if (open_ == false && !isendwin()) endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (out_file_ != nullptr) std::fclose(out_file_);
  if (in_file_ != nullptr) std::fclose(in_file_);
  out_file_ = in_file_ = nullptr;
  remove_handlers();
  if (g_terminal == this) {
    g_terminal = nullptr;
    g_restore.wake_fd = -1;
  }
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void Terminal::install_handlers() {
  ensure_signal_stack();
  for (std::size_t i = 0; i < kHandlerCount; ++i) {
    struct sigaction sa {};
    sa.sa_handler = kHandlers[i].handler;
    sa.sa_flags = kHandlers[i].flags;
    sigemptyset(&sa.sa_mask);
    sigaction(kHandlers[i].signo, &sa, &saved_[i]);
  }
  handlers_installed_ = true;
}

void Terminal::remove_handlers() {
  if (!handlers_installed_) return;
  for (std::size_t i = 0; i < kHandlerCount; ++i) sigaction(kHandlers[i].signo, &saved_[i], nullptr);
  handlers_installed_ = false;
}

// ---------------------------------------------------------------------------
// Output.

void Terminal::measure() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
    if (rows_ != LINES || cols_ != COLS) resizeterm(rows_, cols_);
  } else {
    rows_ = LINES;
    cols_ = COLS;
  }
  too_small_ = rows_ < kRows || cols_ < kCols;
}

void Terminal::put_cell(int row, int col, Cell cell) {
  const Look& look = looks_[cell.attr];
  wchar_t text[2] = {look.blank ? L' ' : glyphs_[cell.ch], L'\0'};
  cchar_t cc;
  setcchar(&cc, text, look.attrs, look.pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cc);
}

void Terminal::present(const Display& display) {
  if (!open_) return;
  service();
  wanted_ = display;
  have_wanted_ = true;
  draw();
}

void Terminal::draw() {
  if (too_small_) {
    draw_small();
    return;
  }
  const bool full = full_redraw_;
  if (full) {
    // What lies beyond the 80 x 25 display on a larger terminal: blank, in
    // light grey on black.
    cchar_t bg;
    const wchar_t blank[2] = {L' ', L'\0'};
    setcchar(&bg, blank, looks_[0x07].attrs, looks_[0x07].pair, nullptr);
    wbkgrndset(stdscr, &bg);
    werase(stdscr);
  }
  if (have_wanted_) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (full || wanted_.cells[r][c] != shown_.cells[r][c]) put_cell(r, c, wanted_.cells[r][c]);
    shown_ = wanted_;
  }
  full_redraw_ = false;
  const bool visible = have_wanted_ && wanted_.cursor_visible;
  leaveok(stdscr, visible ? FALSE : TRUE);
  if (visible)
    wmove(stdscr, std::clamp(wanted_.cursor_row, 1, kRows) - 1, std::clamp(wanted_.cursor_col, 1, kCols) - 1);
  wnoutrefresh(stdscr);
  doupdate();
  show_cursor(visible, have_wanted_ && wanted_.insert_mode);
}

void Terminal::draw_small() {
  cchar_t bg;
  const wchar_t blank[2] = {L' ', L'\0'};
  setcchar(&bg, blank, looks_[0x07].attrs, looks_[0x07].pair, nullptr);
  wbkgrndset(stdscr, &bg);
  werase(stdscr);
  const std::string lines[] = {
      "Hollowfield needs a window of at least 80 x 25.",
      "This one is " + std::to_string(cols_) + " x " + std::to_string(rows_) + ": please make it larger,",
      "or press Esc to leave the program.",
  };
  int r = 0;
  for (const std::string& line : lines) {
    if (r >= rows_) break;
    mvwaddnstr(stdscr, r++, 0, line.c_str(), cols_);
  }
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  show_cursor(false, false);
  full_redraw_ = true;  // the display is drawn whole once there is room
}

// The message of a too small terminal is no trap: the keys that leave the
// main menu (Esc, Ctrl+Esc and its stand-in F3) and the usual ways to quit
// a terminal program (Ctrl+Q, Ctrl+C) end the program there, through
// end_program, so the files are closed and the terminal given back.
void Terminal::end_if_asked_while_small(int k) {
  if (k == key::kEsc || k == key::kCtrlEsc || k == key::f(3) || k == key::kCtrlQ) end_program(0);
  if (k == key::ctrl('C')) end_program(128 + SIGINT);  // as the interrupt would
}

void Terminal::wait_for_room() {
  if (!open_) return;
  measure();
  if (!too_small_) return;
  draw();
  while (too_small_) read_key();  // returns on every change of size
}

void Terminal::show_cursor(bool visible, bool insert_mode) {
  if (static_cast<int>(visible) != cursor_visible_) {
    emit(visible ? cursor_normal_ : cursor_hidden_);
    cursor_visible_ = visible;
    cursor_shape_ = -1;  // cnorm may have reset it
  }
  if (visible && static_cast<int>(insert_mode) != cursor_shape_) {
    emit(insert_mode ? shape_block_ : shape_underline_);
    cursor_shape_ = insert_mode;
  }
}

void Terminal::beep() {
  if (open_) ::beep();
}

void Terminal::set_num_lock(bool on) {
  decoder_.set_num_lock(on);
  update_light();
}

void Terminal::update_light() {
  if (!console_led_ || !open_) return;
  char flags = 0;
  if (ioctl(in_fd_, KDGKBLED, &flags) != 0) return;
  unsigned long f = static_cast<unsigned char>(flags);
  f = decoder_.num_lock() ? (f | K_NUMLOCK) : (f & ~static_cast<unsigned long>(K_NUMLOCK));
  ioctl(in_fd_, KDSKBLED, f);
}

// ---------------------------------------------------------------------------
// Signals and input.

bool Terminal::service() {
  char buf[64];
  while (::read(wake_[0], buf, sizeof buf) > 0) {
  }
  if (g_resumed) {
    g_resumed = 0;
    if (have_termios_) tcsetattr(in_fd_, TCSANOW, &raw_);
    clearok(curscr, TRUE);
    full_redraw_ = true;
    cursor_visible_ = -1;
    cursor_shape_ = -1;
    measure();
    draw();
  }
  if (g_resized) {
    g_resized = 0;
    measure();
    clearok(curscr, TRUE);
    full_redraw_ = true;
    draw();
    return true;
  }
  return false;
}

void Terminal::check_end() {
  if (g_end_signal != 0) end_program(128 + g_end_signal);
}

void Terminal::hang_up() {
  // The terminal is gone: end as the user would, files closed.
  end_program(1);
}

bool Terminal::read_input() {
  char buf[4096];
  const ssize_t n = ::read(in_fd_, buf, sizeof buf);
  if (n > 0) {
    std::vector<int> codes;
    decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), codes);
    queue_.insert(queue_.end(), codes.begin(), codes.end());
    if (decoder_.waiting() != KeyDecoder::Wait::kNothing) held_since_ = Clock::now();
    if (decoder_.take_num_lock_change()) update_light();
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  return false;
}

int Terminal::wait_ms() const {
  switch (decoder_.waiting()) {
    case KeyDecoder::Wait::kNothing:
      return -1;
    case KeyDecoder::Wait::kAfterEsc:
      return options_.esc_wait_ms;
    case KeyDecoder::Wait::kRest:
      return options_.rest_wait_ms;
  }
  return -1;
}

void Terminal::expire_if_due() {
  const int wait = wait_ms();
  if (wait < 0) return;
  if (Clock::now() - held_since_ >= std::chrono::milliseconds(wait)) {
    std::vector<int> codes;
    decoder_.expire(codes);
    queue_.insert(queue_.end(), codes.begin(), codes.end());
  }
}

void Terminal::take_input_without_waiting() {
  for (;;) {
    pollfd p{in_fd_, POLLIN, 0};
    const int n = poll(&p, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if ((p.revents & POLLIN) != 0) {
      if (!read_input()) hang_up();
      continue;
    }
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hang_up();
    return;
  }
}

int Terminal::read_key() {
  for (;;) {
    if (!open_) return key::kEsc;
    check_end();
    if (service()) return key::kResize;
    while (!queue_.empty()) {
      const int k = queue_.front();
      queue_.pop_front();
      if (k == kUntypable) {
        beep();
        continue;
      }
      if (too_small_) {
        end_if_asked_while_small(k);
        continue;  // any other key is dropped: the user cannot see what it would do
      }
      return k;
    }
    int timeout = -1;
    const int wait = wait_ms();
    if (wait >= 0) {
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - held_since_).count();
      if (waited >= wait) {
        expire_if_due();
        continue;
      }
      timeout = static_cast<int>(wait - waited);
    }
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int n = poll(fds, 2, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      hang_up();
    }
    if (n == 0) continue;
    if ((fds[0].revents & POLLIN) != 0) {
      if (!read_input()) hang_up();
    } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      hang_up();
    }
  }
}

bool Terminal::key_waiting() {
  if (!open_) return false;
  check_end();
  service();
  take_input_without_waiting();
  expire_if_due();
  while (!queue_.empty() && (queue_.front() == kUntypable || too_small_)) {
    if (queue_.front() == kUntypable) beep();
    else end_if_asked_while_small(queue_.front());
    queue_.pop_front();
  }
  return !queue_.empty();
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
