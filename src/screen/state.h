// Internal to the screen services: the one display, the stack of open
// windows and the program-wide keyboard state, shared by the service files.
// Procedures never include this header; they use window.h and services.h.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/backend.h"
#include "screen/screen_def.h"
#include "screen/window.h"

namespace screen {

// Per-field state of an open screen.
struct FieldState {
  // Entry fields: the text on screen (picture width), kept apart from the
  // variable until the field is completed or update() copies it.
  std::string edit;
  // Choice fields: 0-based item whose text the variable holds (-1: none),
  // and the item the highlight is on (-1: none shown).
  int chosen = -1;
  int hilite = -1;
  // List fields: the bar row (1..rows), and the attributes the bar covers.
  int bar = 1;
  bool bar_drawn = false;
  bool wait_when_blank = false;  // see Window::set_wait_when_blank()
  std::vector<std::uint8_t> under;
};

struct Window::Impl {
  const ScreenDef* def = nullptr;
  int top = 1, left = 1, rows = 0, cols = 0;  // placed and clipped to the display
  std::vector<Cell> saved;                      // the display cells the window covers
  int saved_cursor_row = 1, saved_cursor_col = 1;
  bool saved_cursor_visible = false;
  bool cursor_on = true;
  int next = 1;       // field where the next accept starts
  int completed = 0;  // field accept last completed
  int choice = 0;     // item chosen in the choice field just completed
  int active = 0;     // field that has the input now (0: none)
  int keys_taken = 0; // keys the last accept read
  int cursor_row = 0, cursor_col = 0;  // display place of the text cursor in an entry field
  std::vector<FieldState> fields;

  int field_count() const { return static_cast<int>(def->fields.size()); }
  const FieldDef& field(int n) const { return def->fields[static_cast<std::size_t>(n - 1)]; }
  FieldState& state(int n) { return fields[static_cast<std::size_t>(n - 1)]; }

  // Window coordinates to display cells, clipped to the window.
  bool inside(int row, int col) const { return row >= 1 && row <= rows && col >= 1 && col <= cols; }
  Cell* cell(int row, int col);  // nullptr outside the window

  // Cells: `attr` kScreenColour keeps each cell's attribute.
  void put(int row, int col, std::string_view text, int attr);
  void paint(int row, int col, int rows, int cols, std::uint8_t ch, int attr);

  // List bars: lifted (the covered attributes put back) around every change
  // of the cells, and drawn again after it.
  void lift_bars();
  void draw_bars();
  bool row_blank(int field, int row) const;

  // Fields shown from their state.
  void draw_field(int n);
  void draw_entry(int n, bool selected);
  void draw_item(int n, int item, bool highlighted);
};

struct State {
  Display display;
  Backend* backend = nullptr;
  bool dirty = true;  // the display changed since the last present
  std::vector<Window::Impl*> windows;
  std::vector<std::pair<int, int>> alerts;  // key ranges, at most 16
  int last_key = 0;
  int colour = -1;  // set_colour attribute; -1: each screen's own
  std::string help_file;
  bool insert_mode = false;  // program-wide Ins mode; overtype at start
  long keys_read = 0;        // keys wait_key() has given out
  std::deque<int> given_back;  // keys put_back_key() gave back, read first
};

State& state();

// The window that is current (nullptr when none is open).
Window::Impl* top_window();
// Marks the display changed.
inline void touch() { state().dirty = true; }
// Present what changed, then wait for a key (terminal resizes are skipped).
// Without a terminal every wait reads Esc, so that nothing can hang.
int wait_key();
bool alerted(int key);
// The attribute an explicit `attr` or the current colour gives at a cell.
std::uint8_t attr_or(int attr, std::uint8_t under);

// The item of a choice field whose text (without its surrounding blanks)
// the variable holds, or -1.
int matching_item(const FieldDef& f);
// Stores the text of a choice field's item (without its surrounding blanks)
// into the field's variable.
void store_choice(const FieldDef& f, int item);

// Stores an entry field's text into its variable (left-justified when the
// field is marked so) and shows the stored value again.
void store_entry(Window::Impl& w, int n);

// Help and the two help boxes (help.cpp).
// F1 in a field: shows the topic of the field, or the screen's when the
// field has none; false when neither has one (the key is then an ordinary
// key to the field).
bool field_help(const Window::Impl& w, int field);
// A small box of 3 x 40 at row 9, column 20 with a centred text; beeps and
// waits for a key.
void message_box(std::string_view text);

// Code page 437 characters of the frames.
namespace glyph {
constexpr std::uint8_t kDoubleTopLeft = 201, kDoubleHorizontal = 205, kDoubleTopRight = 187,
                       kDoubleVertical = 186, kDoubleBottomLeft = 200, kDoubleBottomRight = 188;
constexpr std::uint8_t kSingleTopLeft = 218, kSingleHorizontal = 196, kSingleTopRight = 191,
                       kSingleVertical = 179, kSingleBottomLeft = 192, kSingleBottomRight = 217;
}  // namespace glyph

}  // namespace screen
