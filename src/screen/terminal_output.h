// Internal to the real terminal: the output, through ncursesw.
//
// ncursesw knows each terminal's capabilities and sends only the cells that
// changed; code page 437 characters are shown as their Unicode forms and PC
// attributes as the nearest colours the terminal has (16, 8 with bold, 8 in
// 64 pairs, or none: reverse and bold). Beyond the 80 x 25 display a larger
// terminal is blank; a smaller one shows a short message instead.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "screen/backend.h"
#include "screen/ncurses.h"

namespace screen::tty {

// Sets a UTF-8 locale for the wide characters of ncursesw (C.UTF-8, or the
// user's own when it is UTF-8); false when there is none.
bool use_utf8_locale();

// What a window of `cols` x `rows`, too small for the display, shows: that
// it needs 80 x 25 and how large it is, wrapped at word boundaries to its
// width, a size never split; in fewer than 20 columns only "80x25".
std::vector<std::string> small_window_lines(int cols, int rows);

class CursesOutput {
 public:
  // Starts ncurses for terminal type `term` on copies of the two
  // descriptors, in raw mode without echo. Returns false with the reason in
  // *error when the copies cannot be made, the type is not in the terminal
  // database or it cannot place the cursor (stop() then cleans up).
  bool start(const std::string& term, int in_fd, int out_fd, std::string* error);
  // Keeps the terminal modes now in force as the program's, for ncurses to
  // switch between them and the user's.
  void keep_program_modes();
  // Sets up the colours, the glyphs and the sequences of program mode; the
  // Linux console takes no extended keyboard modes and has cursor shapes of
  // its own.
  void prepare(bool linux_console);
  // The bytes that leave program mode and enter it again after a stop, as
  // the signal handlers write them.
  const std::string& leave_sequence() const { return leave_; }
  const std::string& enter_sequence() const { return enter_; }

  // Enters program mode: the (alternate) screen cleared, the keyboard modes
  // on, the cursor hidden.
  void enter();
  // Leaves program mode: keyboard modes off, the cursor as the terminal
  // had it, ncurses ended (off the alternate screen, or the screen cleared).
  void leave();
  // Frees ncurses' screen and closes the descriptor copies.
  void stop();

  // Reads the terminal's size; too_small() when under 80 x 25.
  void measure();
  bool too_small() const { return too_small_; }

  // Shows the display: only the cells that changed, or the message of a too
  // small terminal.
  void present(const Display& display);
  void draw();
  // Draws everything again: after a stop, when the terminal may show
  // anything; after a change of size.
  void redraw_after_stop();
  void redraw_after_resize();
  void beep();

 private:
  // How one PC attribute is shown.
  struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool blank = false;  // the text cannot be seen (foreground = background): show a blank
  };

  void set_up_colours();
  void build_sequences(bool linux_console);
  void emit(std::string_view bytes) const;
  void draw_small();
  void put_cell(int row, int col, Cell cell);
  void show_cursor(bool visible, bool insert_mode);

  int out_fd_ = -1;
  FILE* out_file_ = nullptr;
  FILE* in_file_ = nullptr;
  SCREEN* screen_ = nullptr;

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
  std::string leave_;
  std::string enter_;
};

}  // namespace screen::tty
