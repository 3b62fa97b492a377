// The browse table: a window that lists one file in one key order a page at
// a time, with a highlight bar on one row of the page.
//
// Every table of the program is this one engine run by a TableDef: the file,
// its browse key, the page size, the window, the columns of a list row, the
// update form (or none) and, for the camper table, its own Ins: the hook
// that presets a new record. The engine keeps no copy of the records: the page on the
// screen is the only record of what is shown, and between key presses the
// file's reading position rests on the record of the last used list row
// (row ROWSUSED). Each key moves the position from there by skipping, reads
// at most one page, and puts the position back on the last used row before
// the next key is taken.
//
// Window fields: field 1 is a hidden placeholder, field 2 the list field
// (FieldKind::kList) of PAGESIZE rows whose bar the screen moves inside the
// page on its own; input ends on the list field for the keys the table acts
// on.
//
// Find by typing: printable characters typed on the list build a text that
// goes into the first field of the browse key, and the page opens on the
// first record at or after it, as a lookup's start is found. Backspace
// takes the last character back. A pause of over a second ends the text,
// and so does every other key, also one the list field handles itself
// (the bar moved): the next character then starts a new text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "screen/keys.h"
#include "screen/layout_check.h"
#include "screen/picture.h"
#include "screen/screen_def.h"
#include "screen/var.h"
#include "screen/window.h"
#include "store/records.h"
#include "store/store.h"

namespace tables {

// One display column of a list row: a record field shown through a picture,
// or a text made from several fields (cut or padded to the picture's width).
struct Column {
  int col;                                // window column of the first cell
  screen::Picture picture;                // width and form of the value
  screen::Var var{};                      // the record field shown
  std::string (*compose)() = nullptr;     // instead of var: the text to show
};

// The constants of one table.
struct TableDef {
  store::File* file;                      // the file listed
  store::Key* key;                        // the browse key: the order of the list
  // The window's numbers; on_window() fills them from the table's layout.
  int PAGESIZE = 0;                       // list rows, records on one page
  int list_row = 0, list_col = 0;         // window place of the bar's first row
  int bar_width = 0;                      // columns the bar covers; rows blank over it
  const screen::ScreenDef* window = nullptr;  // field 1 placeholder, field 2 the list
  std::span<const Column> columns;        // what FILLROW writes
  const char* form = nullptr;             // update form called by name; none for pure lookups
  // The camper table's own Ins: prepares the cleared buffer for an add (the
  // registration number). Returns false when no record can be added; Ins
  // then beeps. The preset may read the file in another order, so the
  // highlighted record is read before it.
  bool (*preset)() = nullptr;
  // After an Ins that added nothing, the page starts at the record that was
  // highlighted, bar on it (the camper table); otherwise page and bar stay
  // as they were.
  bool unadded_starts_page = false;
};

// The numbers of a table window. Every table window has the same parts:
// its frame in 0x1F, two rules of 196s in 0x1F enclosing the list area, the
// list area painted 0x0F, field 1 the placeholder and field 2 the list with
// its bar (0x70) on the row after the top rule. Only the texts differ.
struct TableLayout {
  int rows, cols;                        // window size
  int row, col;                          // asked-for place on the screen
  int attr;                              // window colour
  const char* help;                      // help identifier of the window
  screen::FrameStyle frame;
  int top_rule, bottom_rule;             // rows of the rules; the list lies between
  int area_col, area_last_col;           // columns of the rules and the list area
  int placeholder_row, placeholder_col;  // field 1
  int list_col, bar_width;               // field 2: the bar's first column and width
  std::span<const screen::TextDef> texts;
  // The bottom frame line left open (blank in the window colour) over these
  // columns, where a closing text sits on it; 0 for a closed frame.
  int bottom_gap_col = 0, bottom_gap_len = 0;

  constexpr int PAGESIZE() const { return bottom_rule - top_rule - 1; }
  constexpr int list_row() const { return top_rule + 1; }
  constexpr int area_cols() const { return area_last_col - area_col + 1; }
};

// The screen of a table window, built once from its layout.
template <const TableLayout& L>
struct TableWindow {
  static constexpr screen::BoxDef boxes[] = {
      {.row = 1, .col = 1, .rows = L.rows, .cols = L.cols, .style = L.frame, .attr = 0x1F,
       .bottom_gap_col = L.bottom_gap_col, .bottom_gap_len = L.bottom_gap_len},
  };
  static constexpr screen::RuleDef rules[] = {
      {.row = L.top_rule, .col = L.area_col, .len = L.area_cols(), .mid = 196, .attr = 0x1F},
      {.row = L.bottom_rule, .col = L.area_col, .len = L.area_cols(), .mid = 196, .attr = 0x1F},
  };
  static constexpr screen::FillDef fills[] = {
      {.row = L.list_row(), .col = L.area_col, .rows = L.PAGESIZE(), .cols = L.area_cols(),
       .attr = 0x0F},
  };
  static constexpr screen::FieldDef fields[] = {
      {.kind = screen::FieldKind::kHidden, .row = L.placeholder_row, .col = L.placeholder_col},
      {.kind = screen::FieldKind::kList, .row = L.list_row(), .col = L.list_col,
       .rows = L.PAGESIZE(), .width = L.bar_width, .bar_attr = 0x70},
  };
  static constexpr screen::ScreenDef screen{
      .rows = L.rows, .cols = L.cols, .row = L.row, .col = L.col, .attr = L.attr,
      .help = L.help, .fills = fills, .boxes = boxes, .rules = rules, .texts = L.texts,
      .fields = fields,
  };
};

// A table's definition (a TableDef, or a pick list's) with its window's
// numbers filled in from the layout.
template <const TableLayout& L, class Def = TableDef>
constexpr Def on_window(Def t) {
  t.PAGESIZE = L.PAGESIZE();
  t.list_row = L.list_row();
  t.list_col = L.list_col;
  t.bar_width = L.bar_width;
  t.window = &TableWindow<L>::screen;
  return t;
}

// The keys both table engines act on when input ended on the list field:
// Ins, Enter and Ctrl+Enter, Del, Down and Up at the edges of the page and
// the four page keys; any other key does nothing. Returns true when the
// table is to be left (a pick). `Table` is BrowseTable or the pick list.
template <class Table>
bool act_on_list_key(Table& table, int k) {
  switch (k) {
    case screen::key::kIns:
      table.insert();
      return false;
    case screen::key::kEnter:
    case screen::key::kCtrlEnter:
      return table.change_or_pick(k);
    case screen::key::kDel:
      table.remove();
      return false;
    case screen::key::kDown:
      table.line_down();
      return false;
    case screen::key::kUp:
      table.line_up();
      return false;
    case screen::key::kPgDn:
      table.page_down();
      return false;
    case screen::key::kCtrlPgDn:
      table.last_page();
      return false;
    case screen::key::kPgUp:
      table.page_up();
      return false;
    case screen::key::kCtrlPgUp:
      table.first_page();
      return false;
    default:
      return false;
  }
}

// One call of a table: the window it opened and the per-call state.
class BrowseTable {
 public:
  // Start, step 1: keeps WRK.ACTION as SAVEDACTION, opens the window, hides
  // the cursor, puts the bar on row 1.
  explicit BrowseTable(const TableDef& def);
  BrowseTable(const BrowseTable&) = delete;
  BrowseTable& operator=(const BrowseTable&) = delete;

  // Start, step 2: in lookup mode (WRK.ACTION 4) opens the page on the
  // buffer's key value, otherwise on the first page.
  void start();
  // Takes turns until the user leaves the table.
  void run();
  // Turn, step 1: ROWSUSED from the key's entries, WRK.ACTION put back to
  // SAVEDACTION, HILITEPTR 0.
  void begin_turn();
  // Acts on a key that ended input on the list field, with BARROW on the
  // bar's row. Returns true when the table is to be left (a pick).
  bool act(int key);

  // Writes the display columns of list row BARROW from the record buffer.
  void FILLROW();
  // Rebuilds the page from the reading position; the bar goes to the row of
  // HILITEPTR when that record is on the page.
  void FILLPAGE();
  // Reads the record of row BARROW; the position then rests on it.
  void FETCHROW();
  // Opens the page on the first entry not below the buffer's key value.
  void LOCATE();

  screen::Window& window() { return window_; }
  bool has_form() const { return has_form_; }

  std::int16_t SAVEDACTION;
  std::uint8_t BARROW = 1;
  std::int32_t ROWSUSED = 0;
  std::int32_t HILITEPTR = 0;

 private:
  template <class Table>
  friend bool act_on_list_key(Table& table, int k);

  void fill_row(int row);
  bool read_next();
  bool read_previous();
  bool key_ok();
  void blank_row(int row);
  bool fetch_highlighted();
  bool empty_file_step();
  void insert();
  bool change_or_pick(int key);
  void remove();
  void line_down();
  void line_up();
  void page_down();
  void last_page();
  void page_up();
  void first_page();
  void rebuild_at_current();
  void rebuild_around(store::Position record, int rows_before);
  void back_to_last_row();
  void find_typed(int key);
  void find_back();

  const TableDef& def_;
  store::File& file_;
  store::Key& key_;
  screen::Window window_;
  bool has_form_;
  std::string find_text_;           // typed on the list so far
  std::int64_t find_typed_at_ = 0;  // the find clock at its last key
};

// True when the store's last call failed.
inline bool failed() { return store::error_code() != store::err::kOk; }

// Runs a table from its start until the user leaves it.
void browse(const TableDef& def);

// The clock that times the pause between keys typed to find: milliseconds
// that never go back. Tests put in their own so that a pause takes no real
// time; nullptr puts the steady clock back.
using FindClock = std::int64_t (*)();
void set_find_clock(FindClock clock);

// Puts `text` into the buffer as the value to find in `key`: its first field
// holds the text (a number field the number its digits make), the key's
// other fields their lowest value, so that the first entry not below the
// buffer is the first record at or after the text. Returns false and leaves
// the buffer as it was when the text does not fit the field (longer than a
// text field, more digits than a number field holds, or anything but digits
// for a number).
bool put_find_value(store::Key& key, std::string_view text);

// After a read of the table's file (a record, or its key while paging):
// true when it failed with anything but "RECORD NOT AVAILABLE", a damaged
// record or key page. The first such error of each file and code in a
// session is shown in the stop message, "CAMPER: INVALID DATA FILE", so that
// the user knows; later ones stay quiet.
bool tell_damage(const store::File& file);

// ---------------------------------------------------------------------------
// Compile-time checks of a table's constants.

// The first rule the window breaks, if any: it has the placeholder and the
// list field the engine works with, the list field agrees with the table's
// constants, every column lies inside the bar, and all the window draws lies
// inside it. Shared by both table engines; well_formed() is the browse
// table's.
template <class Def>
constexpr screen::LayoutVerdict list_window_well_formed(const Def& t) {
  using screen::broken;
  // The file, key and window are globals, whose addresses a sanitizer build
  // does not fold at compile time: they are not compared with null (a
  // missing window fails here all the same, as it cannot be read).
  const screen::ScreenDef& s = *t.window;
  if (s.help == nullptr) return broken("the table window has no help identifier");
  if (s.fields.size() != 2) return broken("a table window has two fields: a placeholder and the list");
  const screen::FieldDef& list = s.fields[1];
  if (s.fields[0].kind != screen::FieldKind::kHidden) return broken("field", 1, "is not hidden");
  if (list.kind != screen::FieldKind::kList) return broken("field", 2, "is not a list field");
  if (list.rows != t.PAGESIZE || list.row != t.list_row || list.col != t.list_col ||
      list.width != t.bar_width)
    return broken("field", 2, "does not agree with PAGESIZE, the list place and the bar width");
  if (t.PAGESIZE < 2) return broken("PAGESIZE is below 2");
  if (t.columns.empty()) return broken("the table has no columns");
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const Column& c = t.columns[i];
    const int n = static_cast<int>(i + 1);
    if (c.col < t.list_col || c.col + c.picture.width > t.list_col + t.bar_width)
      return broken("column", n, "runs outside the bar");
    if ((c.compose == nullptr) == (c.var.type == screen::VarType::kNone))
      return broken("column", n, "shows neither only a field nor only a composed text");
  }
  return screen::well_formed(s);
}

constexpr screen::LayoutVerdict well_formed(const TableDef& t) {
  return list_window_well_formed(t);
}

}  // namespace tables
