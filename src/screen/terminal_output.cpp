// The real terminal's output through ncursesw: colours, glyphs, the
// sequences of program mode, and drawing the display.
#include "screen/terminal_output.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/linux_console.h"
#include "screen/terminal_signals.h"

// From ncurses' term.h, which is not included for the many short macros it
// defines (lines, columns, bell ...).
extern "C" int tputs(const char* str, int affcnt, int (*putc)(int));

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps a small block from each newterm() for the life of the
// process (delscreen() does not free it), and fontconfig (the PDF printer's
// fonts) a few blocks of the configuration it reads once. LeakSanitizer is
// told so, and still reports every other leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:new_prescr\nleak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace screen::tty {

namespace {

// PC colour number (0-7) to the curses colour of the same name.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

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

}  // namespace

std::vector<std::string> small_window_lines(int cols, int rows) {
  constexpr int kNarrowest = 20;  // below this the sizes alone are shown
  if (cols < kNarrowest) return {"80x25"};
  const std::size_t width = static_cast<std::size_t>(cols);
  // The message's three lines as paragraphs of words; a size is one word,
  // so that it is never split over two lines.
  const std::string size = std::to_string(cols) + " x " + std::to_string(rows) + ":";
  const std::vector<std::vector<std::string>> paragraphs = {
      {"Hollowfield", "needs", "a", "window", "of", "at", "least", "80 x 25."},
      {"This", "one", "is", size, "please", "make", "it", "larger,"},
      {"or", "press", "Esc", "to", "leave", "the", "program."},
  };
  std::vector<std::string> lines;
  for (const auto& words : paragraphs) {
    std::string line;
    for (std::string word : words) {
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      // A word wider than the window (a size of many digits) is cut.
      while (word.size() > width) {
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
      }
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool use_utf8_locale() {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) return true;
  if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  return false;
}

bool CursesOutput::start(const std::string& term, int in_fd, int out_fd, std::string* error) {
  out_fd_ = out_fd;
  const int out_copy = dup(out_fd);
  const int in_copy = dup(in_fd);
  if (out_copy >= 0) out_file_ = fdopen(out_copy, "w");
  if (in_copy >= 0) in_file_ = fdopen(in_copy, "r");
  if (out_file_ == nullptr || in_file_ == nullptr) {
    if (out_file_ == nullptr && out_copy >= 0) ::close(out_copy);
    if (in_file_ == nullptr && in_copy >= 0) ::close(in_copy);
    *error = std::string("cannot open the terminal: ") + std::strerror(errno);
    return false;
  }
  screen_ = newterm(term.c_str(), out_file_, in_file_);
  if (screen_ == nullptr) {
    *error = "the terminal type \"" + term + "\" is not in the terminal database";
    return false;
  }
  set_term(screen_);
  if (capability("cup").empty()) {
    *error = "the terminal type \"" + term + "\" cannot place the cursor";
    return false;
  }

  raw();
  noecho();
  nonl();
  typeahead(-1);  // ncurses leaves the input alone: we read and decode it
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  return true;
}

void CursesOutput::keep_program_modes() { def_prog_mode(); }

void CursesOutput::prepare(bool linux_console) {
  set_up_colours();
  for (int b = 0; b < 256; ++b) {
    char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(b));
    wchar_t wc = b == 0 ? L' ' : static_cast<wchar_t>(u);
    // A glyph the terminal would not draw in exactly one column would shift
    // the rest of the row.
    if (wcwidth(wc) != 1) wc = L'?';
    glyphs_[b] = wc;
  }
  build_sequences(linux_console);
}

void CursesOutput::enter() {
  measure();
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();  // the alternate screen, cleared
  emit(keyboard_on_);
  show_cursor(false, false);
}

void CursesOutput::leave() {
  emit(keyboard_off_);
  emit(shape_reset_);
  emit(cursor_normal_);
  endwin();  // leaves the alternate screen and restores the terminal modes
  if (!alternate_screen_) emit(clear_);
}

void CursesOutput::stop() {
  if (screen_ != nullptr) {
    if (!isendwin()) endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (out_file_ != nullptr) std::fclose(out_file_);
  if (in_file_ != nullptr) std::fclose(in_file_);
  out_file_ = in_file_ = nullptr;
}

void CursesOutput::emit(std::string_view bytes) const { write_all(out_fd_, bytes.data(), bytes.size()); }

void CursesOutput::build_sequences(bool linux_console) {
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
    shape_block_ = kConsoleBlockCursor;
    shape_underline_ = kConsoleUnderlineCursor;
    shape_reset_ = kConsoleDefaultCursor;
  }
  const std::string smcup = capability("smcup");
  const std::string rmcup = capability("rmcup");
  alternate_screen_ = !rmcup.empty();
  clear_ = capability("clear");

  leave_ = keyboard_off_ + shape_reset_ + cursor_normal_ + capability("sgr0");
  leave_ += alternate_screen_ ? rmcup : clear_;
  enter_ = smcup + keyboard_on_;
}

void CursesOutput::set_up_colours() {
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

void CursesOutput::measure() {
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

void CursesOutput::put_cell(int row, int col, Cell cell) {
  const Look& look = looks_[cell.attr];
  wchar_t text[2] = {look.blank ? L' ' : glyphs_[cell.ch], L'\0'};
  cchar_t cc;
  setcchar(&cc, text, look.attrs, look.pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cc);
}

void CursesOutput::present(const Display& display) {
  wanted_ = display;
  have_wanted_ = true;
  draw();
}

void CursesOutput::draw() {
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

void CursesOutput::draw_small() {
  cchar_t bg;
  const wchar_t blank[2] = {L' ', L'\0'};
  setcchar(&bg, blank, looks_[0x07].attrs, looks_[0x07].pair, nullptr);
  wbkgrndset(stdscr, &bg);
  werase(stdscr);
  int r = 0;
  const std::vector<std::string> lines = small_window_lines(cols_, rows_);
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

void CursesOutput::show_cursor(bool visible, bool insert_mode) {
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

void CursesOutput::beep() { ::beep(); }

void CursesOutput::redraw_after_stop() {
  clearok(curscr, TRUE);
  full_redraw_ = true;
  cursor_visible_ = -1;
  cursor_shape_ = -1;
  measure();
  draw();
}

void CursesOutput::redraw_after_resize() {
  measure();
  clearok(curscr, TRUE);
  full_redraw_ = true;
  draw();
}

}  // namespace screen::tty
