// An open screen. Opening a Window draws its ScreenDef over what is on the
// display and saves what it covers; destroying the Window restores that area
// exactly, so the calling screen reappears as it was.
#pragma once

#include <string>
#include <string_view>

#include "screen/screen_def.h"

namespace screen {

class Window {
 public:
  // Open screen: saves the covered area, draws the screen with its fields
  // showing their variables, makes field 1 the field input starts at, and
  // sets the last key code to 0.
  explicit Window(const ScreenDef& def);
  // The procedure's return: restores the covered area.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int top() const;   // display row of window row 1
  int left() const;  // display column of window column 1
  const ScreenDef& def() const;

  // Hides the text cursor while this screen is current.
  void cursor_off();

  // Lets the user work in the fields from the current one on; returns the
  // completed field: when a field is completed forward, when input arrives
  // on a hidden field, when the user backs out of a choice or list field
  // into a hidden one, or when an alerted key is pressed. The next accept
  // starts at the field after the completed one (the last field at most)
  // unless select() chose another.
  int accept();
  int field() const;   // the field accept last completed
  int choice() const;  // 1-based item chosen in the choice field just completed
  // The keys the last accept read, the one that ended it included; more
  // than one when the fields handled keys of their own first (a list's bar
  // moved, help shown), none when input arrived on a hidden field.
  int keys_taken() const;
  // Makes field n the field where the next accept starts (beyond the last
  // field: the last field).
  void select(int n);

  // update: fields to variables; display: variables to fields; erase: blank
  // both. No arguments: all fields; one: that field; two: that range.
  void update(int first = 0, int last = 0);
  void display(int first = 0, int last = 0);
  void erase(int first = 0, int last = 0);

  // Drawing inside the window, in window coordinates.
  void show(int row, int col, std::string_view text, int attr = kScreenColour);
  // Blanks a rectangle in an attribute (kScreenColour keeps each cell's).
  void blank(int row, int col, int rows, int cols, int attr = kScreenColour);
  // Moves a rectangle's cells `lines` rows up (negative: down); the rows
  // uncovered are blanked in their attributes.
  void scroll(int row, int col, int rows, int cols, int lines);
  // The text of `len` cells at a place (code page 437 bytes).
  std::string text_at(int row, int col, int len) const;

  // List fields: the row (1..rows) the bar is on.
  int bar(int field) const;
  void set_bar(int field, int row);
  // With every row blank a list field is passed without stopping; set to
  // wait, it then waits for a key with no bar shown, and the keys that end
  // input on it end it as they would on its top or bottom row. A table
  // whose page holds only records that cannot be read sets it, so that the
  // user can page on past them or leave. Off when the window opens.
  void set_wait_when_blank(int field, bool wait);

  struct Impl;
  Impl* impl() const { return impl_; }

 private:
  Impl* impl_;
};

}  // namespace screen
