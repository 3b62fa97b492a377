// The seam between the screen services and a terminal: the display cells
// they keep, and the back end that shows them and delivers key codes.
#pragma once

#include <cstdint>

#include "screen/screen_def.h"

namespace screen {

struct Cell {
  std::uint8_t ch = ' ';      // code page 437
  std::uint8_t attr = 0x07;   // PC attribute
  bool operator==(const Cell&) const = default;
};

struct Display {
  Cell cells[kRows][kCols];   // [row - 1][column - 1]
  int cursor_row = 1;         // 1-based
  int cursor_col = 1;
  bool cursor_visible = false;
  bool insert_mode = false;   // cursor shape: insert mode shows a block
};

// The display as the screen services hold it now.
const Display& display();

// A terminal: the real one or the in-memory one of the tests. Procedures
// cannot tell them apart.
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the display; only what changed since the last call need be sent.
  virtual void present(const Display& display) = 0;
  // Waits for and returns the next key code.
  virtual int read_key() = 0;
  // True when a key is waiting (does not wait).
  virtual bool key_waiting() = 0;
  virtual void beep() = 0;
  // The Num Lock state the program keeps for keypad keys.
  virtual void set_num_lock(bool on) = 0;
  virtual bool num_lock() const = 0;
};

// Makes `backend` the terminal (not owned); nullptr detaches it.
void install(Backend* backend);
Backend* installed();

// Clears the display, the window stack and the program-wide state (alerted
// keys, last key, colour, help file name, Ins mode): a fresh start for a
// test or for the program.
void reset();

}  // namespace screen
