// Screen services: the 25 x 80 display, screens described as data, field
// input and the program-wide keyboard state that every menu, table, form and
// selection window is written against.
//
// A screen is a ScreenDef: window size and asked-for place, its attribute,
// its help identifier, texts, frames, rules, painted areas and numbered
// fields. Opening a Window draws it over what is on the display and saves
// what it covers; destroying the Window restores that area exactly, so the
// calling screen reappears as it was. Rows and columns inside a window count
// from 1 at its top-left corner.
//
// Texts are code page 437 bytes. Attributes are PC text attributes: bits 0-3
// foreground, 4-6 background, 7 blink. kScreenColour keeps the attribute
// already on the display under the text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "screen/keys.h"

namespace screen {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kScreenColour = -1;

// ---------------------------------------------------------------------------
// Variables that fields show and edit.

enum class VarType : std::uint8_t { kNone, kText, kNumber };

// A field's variable: a blank-padded text of `size` bytes, or a number read
// and written through two functions (packed decimal record fields).
struct Var {
  VarType type = VarType::kNone;
  void* p = nullptr;
  std::uint16_t size = 0;
  std::int64_t (*get_number)(const void*) = nullptr;
  void (*set_number)(void*, std::int64_t) = nullptr;
};

// A text variable: anything with `bytes` and a static `size()`
// (store::Text<N>).
template <class T>
constexpr Var text_var(T& t) {
  return Var{VarType::kText, t.bytes, static_cast<std::uint16_t>(T::size()), nullptr, nullptr};
}
// A number variable: anything with get() and set() (store::Packed<B, D>).
template <class T>
constexpr Var number_var(T& t) {
  return Var{VarType::kNumber, &t, static_cast<std::uint16_t>(T::size()),
             +[](const void* p) -> std::int64_t { return static_cast<const T*>(p)->get(); },
             +[](void* p, std::int64_t v) { static_cast<T*>(p)->set(v); }};
}

// ---------------------------------------------------------------------------
// Pictures: the width and form of an entry field or a shown number.

enum class PictureKind : std::uint8_t {
  kText,    // text of `width`, left-aligned, cut at the width
  kDigits,  // digit pattern: '9' marks a digit position, other characters stand fixed
  kNumber,  // right-aligned, leading zeros blank, zero as one 0 ("number, leading zeros blank")
  kMoney,   // width 4: "$" just left of up to three right-aligned digits
  kDate,    // width 6, yymmdd (a number variable holds yymmdd as a number)
  kTime,    // width 4, hhmm (a number variable holds hhmm as a number)
};

struct Picture {
  PictureKind kind = PictureKind::kText;
  int width = 0;
  const char* pattern = nullptr;  // kDigits only, e.g. "(999)999-9999"
};

namespace pic {
constexpr Picture text(int width) { return {PictureKind::kText, width, nullptr}; }
constexpr int pattern_width(const char* p) {
  int n = 0;
  while (p[n]) ++n;
  return n;
}
constexpr Picture digits(const char* pattern) {
  return {PictureKind::kDigits, pattern_width(pattern), pattern};
}
constexpr Picture number(int width) { return {PictureKind::kNumber, width, nullptr}; }
constexpr Picture money() { return {PictureKind::kMoney, 4, nullptr}; }
constexpr Picture date() { return {PictureKind::kDate, 6, nullptr}; }
constexpr Picture time() { return {PictureKind::kTime, 4, nullptr}; }
}  // namespace pic

// The text a picture shows for a number, exactly `picture.width` wide.
std::string format_number(const Picture& picture, std::int64_t value);
// The text a picture shows for a variable's value.
std::string format(const Picture& picture, const Var& var);

// ---------------------------------------------------------------------------
// Screen contents as data.

enum class FrameStyle : std::uint8_t { kDouble, kSingle };

// A constant text.
struct TextDef {
  int row, col;
  const char* text;  // code page 437 bytes
  int attr = kScreenColour;
};

// A frame around the rectangle; the top line (and the bottom line) may leave
// a gap (blank, in the window's attribute) for a title or a closing text.
struct BoxDef {
  int row, col, rows, cols;
  FrameStyle style;
  int attr;
  int gap_col = 0;  // first column of the gap in the top line, 0 for none
  int gap_len = 0;
  int bottom_gap_col = 0;  // first column of the gap in the bottom line, 0 for none
  int bottom_gap_len = 0;
};

// A horizontal line of `len` cells: `left`, then `mid` repeated, then
// `right` (a divider such as the tee line of a form, or a rule of 196s).
// A left or right of 0 means mid.
struct RuleDef {
  int row, col, len;
  std::uint8_t mid;
  int attr;
  std::uint8_t left = 0;
  std::uint8_t right = 0;
};

// A rectangle painted with blanks in an attribute (a table's list area).
struct FillDef {
  int row, col, rows, cols;
  int attr;
};

enum class FieldKind : std::uint8_t {
  kHidden,  // no width; completes at once, reporting the key that brought input to it
  kChoice,  // a menu: items at their own places, one highlighted
  kEntry,   // text or number entry through a picture
  kList,    // a table's list: `rows` rows with a highlight bar `width` wide
};

// How the fields behave beyond the key tables of the screen conventions:
//  - Backing out (Esc, Up, a choice field's Shift+Tab before its first item,
//    a list's Shift+Tab or Left on its top row) moves to the field `back`
//    names, or the one before; that field is entered with the backing key
//    as the key that brought input to it. Field 1 with nowhere to go beeps
//    and goes on.
//  - Choice fields: the highlight is drawn only while the field has input,
//    and stays on the item chosen by Enter (or Down at the bottom of a
//    wrapping menu) until the field is entered again; any other way out
//    puts the items back in their normal colour. A variable (forms) is shown
//    in the field's own cell in `attr`; Enter stores the item's text without
//    its surrounding blanks, and the highlight starts on the item equal to
//    the variable (blanks round either ignored). Completing without a choice
//    (Down or Tab past the end of a field that does not wrap) leaves the
//    variable and gives choice() 0; an alerted key leaves the variable and
//    choice() gives the previous choice. update() stores only a choice made.
//  - Entry fields keep their text apart from the variable: Enter and Down
//    store it (the field then shows the stored value through its picture);
//    update() stores it the same way, left-justifying where marked.
//    Number pictures: digit patterns with fixed characters (ZIP code,
//    telephone), dates and times move the cursor over the digit positions
//    only and always overtype; a digit fills the position and moves on, the
//    fixed characters are skipped, Backspace empties the digit before the
//    cursor, Del takes out the digit under it (the later digits move left),
//    Ctrl+Home and Ctrl+End empty all or the rest, Tab and Shift+Tab go to
//    the end and the start; an emptied digit shows 0 for a number variable
//    and a blank for a text one. Numbers with leading zeros blank, money,
//    and number variables under a pattern of digits only (pack, den, age)
//    take digits from the right like an adding machine (the cursor stays on
//    the last cell), so 7 typed into a pack number is 007: the first digit
//    typed starts a new number, later digits are added at the right,
//    Backspace and Del take the last one off (and then digits add on to the
//    number shown), Ctrl+Home and Ctrl+End clear to 0. Anything but a digit
//    or an editing key beeps. A date or time field leaves only with a real
//    date or time or none (blank; 0 for a number variable): otherwise
//    Enter, Down and the alerted keys other than Ctrl+Esc beep and the
//    cursor stays; Up and Esc give the text back as usual.
//  - A list field whose rows are all blank is passed: it completes at once
//    like a hidden field. Otherwise input starts with the bar on its row, or
//    on the first non-blank row when its row is blank; a move that runs
//    over blank rows to the top or bottom row ends input there as Up on the
//    top row or Down on the bottom row would.
//  - A window's list bars are drawn from the moment it opens; show(),
//    blank() and scroll() keep them on their rows, and the colours under a
//    bar come back when it moves.

// Marks of an entry field.
enum EntryMark : std::uint8_t {
  kOvertype = 1,     // starts in overtype mode and gives the old mode back on leaving
  kLeftJustify = 2,  // loses its leading blanks when completed
  kUpper = 4,        // letters a to z typed become A to Z
  kNumLock = 8,      // Num Lock on while the cursor is in the field
};

struct ChoiceItem {
  int row, col;
  const char* text;
  int attr;    // normal
  int hilite;  // highlighted
};

struct FieldDef {
  FieldKind kind = FieldKind::kHidden;
  int row = 1, col = 1;
  const char* help = nullptr;  // help identifier of the field
  Var var{};                   // entry: edited value; choice: the chosen item's text
  // Entry fields.
  Picture picture{};
  int attr = kScreenColour;         // display attribute (choice: the field's own cell)
  int select_attr = kScreenColour;  // while the cursor is in it
  std::uint8_t marks = 0;           // EntryMark bits
  // Choice fields.
  std::span<const ChoiceItem> items{};
  bool wrap = false;
  // Up and Down go to the nearest item on the next (previous) row that has
  // items, wrapping from the bottom row to the top one and back, so that
  // every item is reached (the menus); otherwise they follow the items
  // whose columns overlap the current one's.
  bool by_row = false;
  // List fields: rows of the list, bar width, bar attribute.
  int rows = 0;
  int width = 0;
  int bar_attr = 0x70;
  // The field that Esc and Up (and a choice field's backing out) move back
  // to; 0: the field before this one. A form's delete field names its start
  // field here, so that Esc there never lands on the write field.
  int back = 0;
};

struct ScreenDef {
  int rows = kRows, cols = kCols;
  int row = 1, col = 1;  // asked-for place; see the window placement rule
  int attr = 0x07;       // the screen's own attribute, filling the window
  const char* help = nullptr;
  std::span<const FillDef> fills{};
  std::span<const BoxDef> boxes{};
  std::span<const RuleDef> rules{};
  std::span<const TextDef> texts{};
  std::span<const FieldDef> fields{};
};

// Window placement: the top row and left column (1-based) of a window of
// `rows` x `cols` asked for at `row`, `col`.
int place_row(int row, int rows);
int place_col(int col, int cols);

// ---------------------------------------------------------------------------
// An open screen.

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

// ---------------------------------------------------------------------------
// Program-wide services.

// Alerted keys: an alerted key ends input at once (inside a field it acts
// like Enter, but an entry field's variable is left unchanged) and is then
// the last key code. Up to 16 entries.
void alert_clear();
void alert(int key);
void alert(int first, int last);

// The code of the key that ended the last input.
int last_key();
void set_last_key(int code);

// The attribute used by show_text() and clear_area(); no arguments return to
// each screen's own colours (light grey on black for the bare display).
void set_colour(int foreground, int background);
void set_colour();
// Blanks a rectangle of the display (row, column, rows, columns), or with no
// arguments the whole display, in the current colour.
void clear_area(int row, int col, int rows, int cols);
void clear_area();
// Writes a text at a display row and column in the current colour.
void show_text(int row, int col, std::string_view text);

// The text's non-blank part centred in `width` columns (an odd blank before).
std::string centre(std::string_view text, int width);

// Shows the stop box with `text` and waits: Esc, Ctrl+Esc or Ctrl+Q end the
// program (end_program(1)); Enter or Ctrl+Enter close the box, restore the
// screen and the last key code, and return.
void stop_message(std::string_view text);

// Names the help file (looked for in the current directory, then along PATH).
void help_file(std::string_view name);
// Shows a help topic, or the box saying why it cannot.
void show_help(std::string_view id);

void beep();

// Keyboard for reports: whether a key is waiting, and reading one (which
// becomes the last key code).
bool key_waiting();
int read_key();
// Gives back a key that read_key() took: the next reads take the keys
// given back first, in the order they were given. For a wait that looks
// for one key (Ctrl+Esc while a print command is slow) and leaves the
// others for whatever reads keys next.
void put_back_key(int key);

// Sends what changed on the display to the terminal.
void refresh();

// Ends the program: runs the registered clean-ups (files closed, terminal
// restored) in reverse order, then exits with `status`.
[[noreturn]] void end_program(int status);
void at_end_program(void (*cleanup)());
// For a clean-up that finds the end went wrong (a file it could not
// close): the program then exits with `status` where it was to exit with
// 0. A clean-up may also end the program again (the stop message's Esc):
// the clean-ups not run yet then run, and the program exits with that
// call's status.
void raise_end_status(int status);
// Replaces the exit of end_program (the clean-ups are then not run); the
// handler must not return. Tests install one that throws.
void set_end_handler(void (*handler)(int status));

}  // namespace screen
