// Screens described as data: a ScreenDef is a window size and asked-for
// place, its attribute, its help identifier, texts, frames, rules, painted
// areas and numbered fields. Rows and columns inside a window count from 1
// at its top-left corner.
//
// Texts are code page 437 bytes. Attributes are PC text attributes: bits 0-3
// foreground, 4-6 background, 7 blink. kScreenColour keeps the attribute
// already on the display under the text.
#pragma once

#include <cstdint>
#include <span>

#include "screen/picture.h"
#include "screen/var.h"

namespace screen {

// The display: 25 rows of 80 columns.
constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kScreenColour = -1;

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
//    date or time or none (blank; 0 for a number variable), and, once its
//    text has changed, only when every digit position was typed since the
//    cursor arrived or since it was emptied: otherwise Enter, Down and the
//    alerted keys other than Ctrl+Esc beep and the cursor stays; Up and Esc
//    give the text back as usual.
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

}  // namespace screen
