// Windows: placement, centring, drawing a screen's contents, saving and
// restoring what a window covers, drawing inside it, and the status-line
// output on the bare display.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "screen/keys.h"
#include "screen/picture.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/var.h"
#include "screen/window.h"
#include "store/fields.h"
#include "support/screen_expect.h"

namespace {

using namespace screen;
using testing_support::attr_run;
using testing_support::attrs_are;
using testing_support::current;
using testing_support::rows_are;
using testing_support::ScreenTest;
using testing_support::text_at;

// The row or column asked for, how many rows or columns the window has, and where its first one
// must land. Both placement tests use it, against a display of 25 rows or 80 columns.
struct PlaceCase {
  int asked, size, placed;
};

// The asked row is kept when asked + size - 1 is at most 25. Otherwise the window goes above it at
// asked - size - 1, which leaves one row free: asked 20 with 10 rows gives 9, so the window covers
// rows 9 to 18. If that falls below 1, as with 5 - 22 - 1, the window is centred with the half
// rounded down.
TEST(Placement, RowRule) {
  const PlaceCase cases[] = {
      {1, 25, 1},   // full size
      {1, 12, 1},   // the report menus
      {16, 6, 16},  // fits from the row asked for
      {20, 6, 20},  // fits exactly to row 25
      {20, 10, 9},  // does not fit below, fits above: R - 1 - r
      {25, 2, 22},
      {5, 22, 2},   // fits neither way: centred, (25 - 22) / 2 + 1
      {12, 24, 1},  // (25 - 24) / 2 + 1
      {25, 1, 25},
  };
  for (const auto& c : cases) EXPECT_EQ(place_row(c.asked, c.size), c.placed) << c.asked << " " << c.size;
}

// Unlike the row rule, a window that does not fit to the right ends on the asked column itself: 75
// with 10 columns gives 66, covering 66 to 75. The asked column is first brought into 1 to 80, so
// 90 acts as 80 and gives 71.
TEST(Placement, ColumnRule) {
  const PlaceCase cases[] = {
      {1, 80, 1},  {5, 60, 5},    // fits from the column asked for
      {21, 60, 21},               // fits exactly to column 80
      {75, 10, 66},               // C - c + 1
      {30, 60, 11},               // C < c: centred, (80 - 60) / 2 + 1
      {0, 10, 1},  {-5, 80, 1},   // below 1 counts as 1
      {90, 10, 71},               // above 80 counts as 80
      {80, 1, 80},
  };
  for (const auto& c : cases) EXPECT_EQ(place_col(c.asked, c.size), c.placed) << c.asked << " " << c.size;
}

// Both rules at once: row 20 - 10 - 1 = 9 and column 70 - 20 + 1 = 51, so the window covers rows 9
// to 18 and columns 51 to 70. Row 19 must therefore keep the bare display's 0x07.
TEST_F(ScreenTest, WindowThatDoesNotFitIsMoved) {
  const ScreenDef def{.rows = 10, .cols = 20, .row = 20, .col = 70, .attr = 0x4F};
  Window w(def);
  EXPECT_EQ(w.top(), 9);
  EXPECT_EQ(w.left(), 51);
  EXPECT_TRUE(attr_run(9, 51, 20, 0x4F));
  EXPECT_TRUE(attr_run(18, 51, 20, 0x4F));
  EXPECT_TRUE(attr_run(19, 51, 20, 0x07));
  w.show(1, 1, "corner");
  EXPECT_TRUE(text_at(9, 51, "corner"));
  // Window column 18 is display column 51 + 18 - 1 = 68, so three characters fit before the edge
  // at 70. Reading back is clipped in the same way: ten characters are asked for and three come
  // back.
  w.show(1, 18, "cut at the edge");
  EXPECT_TRUE(text_at(9, 68, "cut"));
  EXPECT_TRUE(text_at(9, 71, " "));
  EXPECT_EQ(w.text_at(1, 18, 10), "cut");
}

TEST(Centring, Rule) {
  // The 21 characters leave 59 blanks, 30 before and 29 after. The result is padded to the full
  // width, so writing it over a row also replaces whatever stood beside the text.
  EXPECT_EQ(centre("OPENING FILE: STAFFER", 80), std::string(30, ' ') + "OPENING FILE: STAFFER" + std::string(29, ' '));
  EXPECT_EQ(centre("OPENING FILE: PACK", 80), std::string(31, ' ') + "OPENING FILE: PACK" + std::string(31, ' '));
  EXPECT_EQ(centre("   ", 5), "     ");
  EXPECT_EQ(centre("", 3), "   ");
  EXPECT_EQ(centre("  ab    ", 5), "  ab ");  // only the non-blank part counts
  EXPECT_EQ(centre("abc", 6), "  abc ");    // the odd blank goes before
  EXPECT_EQ(centre("toolong", 4), "tool");
  EXPECT_EQ(centre("Record will be Added", 30), "     Record will be Added     ");
}

TEST(Pictures, FormatNumber) {
  struct Case {
    Picture picture;
    // The value 5551234567 is above 4294967295, so 32 bits would not hold it.
    std::int64_t value;
    const char* shown;
  };
  // Overflow depends on the kind of picture: digits drop the high places, so 123 in two places
  // shows 23, while number and money fill their width with stars. Money also shows stars for a
  // negative value, and its dollar sign stands directly before the first digit.
  const Case cases[] = {
      {pic::digits("999"), 7, "007"},
      {pic::digits("999"), 0, "000"},
      {pic::digits("99"), 123, "23"},
      {pic::digits("99999-9999"), 606141234, "60614-1234"},
      {pic::digits("(999)999-9999"), 5551234567, "(555)123-4567"},
      {pic::number(3), 0, "  0"},
      {pic::number(3), 42, " 42"},
      {pic::number(3), 999, "999"},
      {pic::number(3), 1000, "***"},
      {pic::money(), 35, " $35"},
      {pic::money(), 150, "$150"},
      {pic::money(), 0, "  $0"},
      {pic::money(), 1000, "****"},
      {pic::money(), -1, "****"},
      {pic::date(), 940315, "940315"},
      {pic::date(), 50101, "050101"},
      {pic::time(), 905, "0905"},
      {pic::text(5), 42, "42   "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.picture, c.value), c.shown) << c.shown;
}

TEST(Pictures, FormatTextVariables) {
  store::Text<6> date;
  date = "940315";
  EXPECT_EQ(format(pic::date(), text_var(date)), "940315");
  // An empty text gives blanks over the picture's whole width, not the zeros that a number of 0
  // gets from a digits picture.
  date = "";
  EXPECT_EQ(format(pic::date(), text_var(date)), "      ");
  store::Text<10> name;
  name = "Jo";
  EXPECT_EQ(format(pic::text(4), text_var(name)), "Jo  ");
  name = "abcdefghij";
  // The picture's width decides the length, not the variable's: ten characters are cut to four
  // here and padded to twelve below.
  EXPECT_EQ(format(pic::text(4), text_var(name)), "abcd");
  EXPECT_EQ(format(pic::text(12), text_var(name)), "abcdefghij  ");
}

// ---------------------------------------------------------------------------
// A screen's contents.

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 6, .cols = 20, .style = FrameStyle::kDouble, .attr = 0x1F, .gap_col = 8,
     .gap_len = 7},
    {.row = 2, .col = 24, .rows = 4, .cols = 8, .style = FrameStyle::kSingle, .attr = 0x4F, .bottom_gap_col = 26,
     .bottom_gap_len = 3},
};
// The first rule spans the whole width of the double frame, and its end characters replace the
// frame's sides on row 4 with tees. The second names no ends, so its middle character runs through
// all five columns.
constexpr RuleDef kRules[] = {
    {.row = 4, .col = 1, .len = 20, .mid = 205, .attr = 0x1F, .left = 204, .right = 185},
    {.row = 5, .col = 3, .len = 5, .mid = 196, .attr = 0x1E},
};
// Covers rows 2 and 3, columns 3 to 6. The text "ab" starts inside it, which shows whose attribute
// a text without its own takes.
constexpr FillDef kFills[] = {{.row = 2, .col = 3, .rows = 2, .cols = 4, .attr = 0x0F}};
// "Title" fills columns 9 to 13 of the frame's gap at 8 to 14, leaving a blank on each side. The
// frame does not colour its gap, so the title appears in the screen's 0x1E and not the frame's
// 0x1F.
constexpr TextDef kTexts[] = {
    {.row = 1, .col = 9, .text = "Title"},
    {.row = 2, .col = 10, .text = "red", .attr = 0x4E},
    {.row = 3, .col = 3, .text = "ab"},
};
// The order of drawing matters because the parts overlap: rules must come after boxes for the tees
// to survive, and texts after fills for "ab" to find 0x0F under it.
constexpr ScreenDef kContents{.rows = 7, .cols = 34, .row = 1, .col = 1, .attr = 0x1E, .fills = kFills,
                              .boxes = kBoxes, .rules = kRules, .texts = kTexts};

// Repeats a string rather than a char, because a line-drawing character takes several bytes in
// UTF-8.
std::string times(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(ScreenTest, ScreenContentsAreDrawnInTheirOrder) {
  // Dots across row 1 make the window's extent visible: its 34 columns must cover them, blank
  // cells included, and the other 46 must remain.
  show_text(1, 1, std::string(80, '.'));
  Window w(kContents);
  const std::string dots(46, '.');
  const std::string row1 = "╔" + times("═", 6) + " Title " + times("═", 5) + "╗" + std::string(14, ' ') + dots;
  const std::string row2 = "║" + std::string(8, ' ') + "red" + std::string(7, ' ') + "║   ┌" + times("─", 6) + "┐   ";
  const std::string row3 = "║ ab" + std::string(15, ' ') + "║   │      │   ";
  const std::string row4 = "╠" + times("═", 18) + "╣   │      │   ";
  // The second box ends on this row, 2 + 4 - 1 = 5, and its bottom gap leaves columns 26 to 28
  // blank between the two pieces of the edge.
  const std::string row5 = "║ " + times("─", 5) + std::string(12, ' ') + "║   └─   ──┘   ";
  const std::string row6 = "╚" + times("═", 18) + "╝";
  EXPECT_TRUE(rows_are(1, {row1, row2, row3, row4, row5, row6, ""}));
  // Each letter stands for one column's attribute, so a string has the window's 34 letters.
  EXPECT_TRUE(attrs_are(1,
                        {"wwwwwwwyyyyyyywwwwwwyyyyyyyyyyyyyy",
                         "wyhhhhyyyrrryyyyyyywyyyRRRRRRRRyyy",
                         "wyhhhhyyyyyyyyyyyyywyyyRyyyyyyRyyy",
                         "wwwwwwwwwwwwwwwwwwwwyyyRyyyyyyRyyy",
                         "wyyyyyyyyyyyyyyyyyywyyyRRyyyRRRyyy"},
                        {{'w', 0x1F}, {'y', 0x1E}, {'h', 0x0F}, {'r', 0x4E}, {'R', 0x4F}}));
  // A text in screen colour takes the attribute under it: "ab" in the fill.
  EXPECT_TRUE(attr_run(3, 3, 2, 0x0F));
  EXPECT_TRUE(attr_run(1, 35, 46, 0x07));  // beside the window the display is as it was
}

TEST_F(ScreenTest, EntryFieldsShowTheirVariablesWhenOpened) {
  store::Text<5> text;
  text = "abc";
  store::Packed<2, 3> number;
  number = 7;
  const FieldDef fields[] = {
      {.kind = FieldKind::kEntry, .row = 2, .col = 2, .var = text_var(text), .picture = pic::text(5), .attr = 0x1F},
      {.kind = FieldKind::kEntry, .row = 3, .col = 2, .var = number_var(number), .picture = pic::digits("999")},
  };
  const ScreenDef def{.rows = 5, .cols = 10, .attr = 0x1E, .fields = fields};
  // Opening the window is enough to show the values; accept is not called. No row or column is
  // given, so the window starts at 1, 1 and its positions equal those of the display.
  Window w(def);
  EXPECT_TRUE(text_at(2, 2, "abc  "));
  EXPECT_TRUE(attr_run(2, 2, 5, 0x1F));
  EXPECT_TRUE(text_at(3, 2, "007"));
  EXPECT_TRUE(attr_run(3, 2, 3, 0x1E));  // screen colour
}

// Nested windows come off in order and leave the display exactly as it was.
TEST_F(ScreenTest, NestedWindowsRestoreExactly) {
  set_colour(7, 0);
  clear_area();
  show_text(25, 1, centre("OPENING FILE: PACK", 80));
  Display bare = current();
  // Declared outside the blocks so that each snapshot outlives the window opened after it and can
  // be compared once that window is gone.
  std::optional<Display> after_top, after_reports;
  {
    constexpr BoxDef full[] = {{.row = 1, .col = 1, .rows = 25, .cols = 80, .style = FrameStyle::kDouble, .attr = 0x1F}};
    const ScreenDef top{.attr = 0x1E, .boxes = full};
    Window a(top);
    a.show(12, 35, " Applications ", 0x0F);
    after_top = current();
    {
      constexpr BoxDef box[] = {{.row = 1, .col = 1, .rows = 12, .cols = 50, .style = FrameStyle::kDouble, .attr = 0x1E}};
      const ScreenDef reports{.rows = 12, .cols = 50, .attr = 0x1E, .boxes = box};
      Window b(reports);
      after_reports = current();
      {
        constexpr BoxDef red[] = {{.row = 1, .col = 1, .rows = 12, .cols = 50, .style = FrameStyle::kDouble, .attr = 0x4F}};
        const ScreenDef campers{.rows = 12, .cols = 50, .attr = 0x4E, .boxes = red};
        Window c(campers);
        c.show(2, 19, "Camper Reports");
        EXPECT_TRUE(text_at(2, 19, "Camper Reports"));
        EXPECT_TRUE(attr_run(1, 1, 50, 0x4F));
      }
      // The inner block's end has just destroyed the red window, which restores what it covered.
      // Only the cells are compared, not the cursor members that Display also has.
      EXPECT_TRUE(std::memcmp(current().cells, after_reports->cells, sizeof bare.cells) == 0);
    }
    EXPECT_TRUE(std::memcmp(current().cells, after_top->cells, sizeof bare.cells) == 0);
  }
  EXPECT_TRUE(std::memcmp(current().cells, bare.cells, sizeof bare.cells) == 0);
  EXPECT_TRUE(attr_run(25, 1, 80, 0x07));
}

TEST_F(ScreenTest, BlankAndScrollInsideAWindow) {
  const ScreenDef def{.rows = 5, .cols = 10, .row = 3, .col = 3, .attr = 0x1E};
  Window w(def);
  // Each row is filled with its own digit, so after a scroll the text shows which row it came
  // from.
  for (int r = 1; r <= 5; ++r) w.show(r, 1, std::string(10, static_cast<char>('0' + r)));
  // Row, column, rows, columns: this blanks rows 2 and 3, columns 2 to 4. With the window at 3, 3
  // its cell 2, 2 is display cell 4, 4, where the attribute is checked.
  w.blank(2, 2, 2, 3, 0x70);
  EXPECT_EQ(w.text_at(2, 1, 10), "2   222222");
  EXPECT_TRUE(attr_run(4, 4, 3, 0x70));
  w.blank(5, 9, 3, 5);  // clipped to the window, attributes kept
  EXPECT_EQ(w.text_at(5, 1, 10), "55555555  ");
  EXPECT_TRUE(attr_run(7, 11, 2, 0x1E));
  // Moves the contents up two lines. Row 3 arrives in row 1 with the gap blanked earlier, row 5
  // arrives in row 3, and the two rows left at the bottom become blank.
  w.scroll(1, 1, 5, 10, 2);
  EXPECT_EQ(w.text_at(1, 1, 10), "3   333333");
  EXPECT_EQ(w.text_at(3, 1, 10), "55555555  ");
  EXPECT_EQ(w.text_at(4, 1, 10), "          ");
  EXPECT_EQ(w.text_at(5, 1, 10), "          ");
  w.scroll(1, 1, 5, 10, 9);  // more lines than the rectangle: all blank
  EXPECT_EQ(w.text_at(1, 1, 10), "          ");
}

// ---------------------------------------------------------------------------
// Status output on the bare display and over windows.

TEST_F(ScreenTest, StatusLineColours) {
  set_colour(7, 0);
  clear_area();
  EXPECT_TRUE(attr_run(1, 1, 80, 0x07));
  show_text(25, 1, centre("OPENING FILE: STAFFER", 80));
  // Sent to the terminal at once: nothing waits for a key while files open.
  EXPECT_EQ(term.row_text(25).substr(30, 21), "OPENING FILE: STAFFER");
  EXPECT_TRUE(rows_are(25, {"                              OPENING FILE: STAFFER"}));
  set_colour(0, 7);
  show_text(25, 1, centre("REBUILDING KEY FILES FOR CAMPER", 80));
  EXPECT_TRUE(attr_run(25, 1, 80, 0x70));
  set_colour(7, 0);
  clear_area(25, 1, 1, 80);
  EXPECT_TRUE(rows_are(25, {""}));
  EXPECT_TRUE(attr_run(25, 1, 80, 0x07));
  // The attribute is background * 16 + foreground: 9 * 16 + 14 = 158, or 0x9E. Its top bit is the
  // blink and the remaining background is 1.
  set_colour(14, 9);  // a background above 7 blinks
  show_text(1, 79, "cut");
  EXPECT_TRUE(text_at(1, 79, "cu"));
  EXPECT_TRUE(attr_run(1, 79, 2, 0x9E));
  // Without arguments the chosen colour is dropped and output takes the default of wherever it
  // goes: 0x07 on the bare display, the window's 0x1E once one is open.
  set_colour();
  show_text(2, 1, "x");
  EXPECT_TRUE(attr_run(2, 1, 1, 0x07));
  const ScreenDef def{.rows = 5, .cols = 10, .attr = 0x1E};
  Window w(def);
  show_text(2, 1, "y");  // the current screen's own colour
  EXPECT_TRUE(attr_run(2, 1, 1, 0x1E));
}

// The terminal is sent the display only when something changed.
TEST_F(ScreenTest, PresentOnlyWhenChanged) {
  // Sends whatever is still pending, so that the count taken next starts from an unchanged
  // display.
  refresh();
  int before = term.presents();
  refresh();
  refresh();
  EXPECT_EQ(term.presents(), before);
  // show_text already presents its change, so the refresh after it must add nothing and the count
  // rises by exactly one.
  show_text(1, 1, "x");
  refresh();
  EXPECT_EQ(term.presents(), before + 1);
  EXPECT_EQ(term.row_text(1).substr(0, 2), "x ");
  // Each cell gives two hex digits and a space, so six characters cover two cells.
  EXPECT_EQ(term.row_attrs(1).substr(0, 6), "07 07 ");
}

TEST_F(ScreenTest, CursorOffHidesItOutsideEntryFields) {
  // Opening the window puts the cursor on the first field: with the window at 2, 2, field position
  // 3, 7 is display row 2 + 3 - 1 = 4 and column 2 + 7 - 1 = 8.
  const FieldDef fields[] = {{.kind = FieldKind::kHidden, .row = 3, .col = 7}, {.kind = FieldKind::kHidden}};
  const ScreenDef def{.rows = 5, .cols = 10, .row = 2, .col = 2, .fields = fields};
  Window w(def);
  EXPECT_TRUE(current().cursor_visible);
  EXPECT_EQ(current().cursor_row, 4);
  EXPECT_EQ(current().cursor_col, 8);
  w.cursor_off();
  EXPECT_FALSE(current().cursor_visible);
}

// No key is sent here: accept returns at once on a hidden field, giving its number counted from 1,
// and the next call goes on to the following field. Numbers outside the range are brought to the
// nearest end, so 9 selects field 2 and 0 selects field 1.
TEST_F(ScreenTest, SelectBeyondTheLastFieldIsTheLast) {
  const FieldDef fields[] = {{.kind = FieldKind::kHidden}, {.kind = FieldKind::kHidden}};
  const ScreenDef def{.fields = fields};
  Window w(def);
  w.select(9);
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(w.accept(), 2);  // after the last field, the last again
  w.select(0);
  EXPECT_EQ(w.accept(), 1);
  set_last_key(key::kEsc);
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), key::kEsc);  // a hidden field reports the key that brought input
}

}  // namespace
