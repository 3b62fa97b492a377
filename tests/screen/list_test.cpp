// List fields: the bar's moves over a table's rows, the keys that end
// input, and the bar staying right while rows are written and scrolled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/window.h"
#include "support/screen_expect.h"

namespace {

using namespace screen;
using testing_support::attr_run;
using testing_support::ScreenTest;
using testing_support::text_at;
namespace k = screen::key;

// A list of 5 rows, bar 10 wide at window (3, 4), in a painted area 0x0F.
constexpr FillDef kFills[] = {{.row = 3, .col = 3, .rows = 5, .cols = 12, .attr = 0x0F}};
// Fields count from 1 in this order, so the list is field 2 in the calls below. The hidden field 1
// is where input ends on Esc, and on Shift+Tab or Left from the top row.
constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 10, .col = 10},
    {.kind = FieldKind::kList, .row = 3, .col = 4, .rows = 5, .width = 10, .bar_attr = 0x70},
};
// The window's corner is at display (2, 2), so window (r, c) is display (r + 1, c + 1): list rows
// 3 to 7 show on display rows 4 to 8, and bar columns 4 to 13 on display columns 5 to 14.
constexpr ScreenDef kTable{.rows = 12, .cols = 20, .row = 2, .col = 2, .attr = 0x1E, .help = "TABLES",
                           .fills = kFills, .fields = kFields};

// Writes the rows marked 'x' in `filled` (row 1 first) and blanks the rest.
void fill_rows(Window& w, std::string_view filled) {
  // `filled` must hold at least 5 characters, since it is indexed without a check.
  for (int r = 1; r <= 5; ++r) {
    std::string text = filled[static_cast<std::size_t>(r - 1)] == 'x' ? "row " + std::to_string(r) : "";
    // Padding to the bar's width makes a blank row overwrite whatever stood there, and a short
    // text leaves no remains behind it.
    text.resize(10, ' ');
    w.show(2 + r, 4, text);
  }
}

// One run of input on the list: the rows and bar it starts from, the keys typed, and what must
// hold once accept returns.
struct ListCase {
  const char* name;
  const char* filled;
  int bar;  // before input
  std::vector<int> keys;
  int field;  // where input ended
  // What last_key() gives afterwards; 0 when the list was passed without a key.
  int key;
  int bar_after;
  int beeps;
};

class ListMoves : public ScreenTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListMoves, InputEndsWithTheBarOnItsRow) {
  const ListCase& c = GetParam();
  Window w(kTable);
  fill_rows(w, c.filled);
  // The bar may be put on a blank row here; it is accept that then moves it to the first row with
  // text.
  w.set_bar(2, c.bar);
  w.select(2);
  // The whole script is queued before accept runs, because reading past its end throws instead of
  // waiting.
  for (int key : c.keys) term.key(key);
  EXPECT_EQ(w.accept(), c.field);
  EXPECT_EQ(last_key(), c.key);
  EXPECT_EQ(w.bar(2), c.bar_after);
  EXPECT_EQ(term.beeps(), c.beeps);
}

// Read a case as rows, starting bar, keys, then field, key, bar and beeps. With "x x  " and the
// bar on 1, Down skips blank row 2 and stops on 3. With "xxx  " and the bar on 3 no text lies
// below, so Down ends input with the bar on blank row 5. With no text at all the list is passed:
// no key is read and the bar stays on 2.
INSTANTIATE_TEST_SUITE_P(
    List, ListMoves,
    ::testing::Values(
        ListCase{"DownThenEnter", "xxxxx", 1, {k::kDown, k::kDown, k::kEnter}, 2, k::kEnter, 3, 0},
        ListCase{"DownOnBottomEnds", "xxxxx", 5, {k::kDown}, 2, k::kDown, 5, 0},
        ListCase{"UpOnTopEnds", "xxxxx", 1, {k::kUp}, 2, k::kUp, 1, 0},
        ListCase{"UpMoves", "xxxxx", 4, {k::kUp, k::kIns}, 2, k::kIns, 3, 0},
        ListCase{"DownPassesBlankRowsToTheBottom", "xxx  ", 3, {k::kDown}, 2, k::kDown, 5, 0},
        ListCase{"DownPassesABlankRowBetween", "x x  ", 1, {k::kDown, k::kDel}, 2, k::kDel, 3, 0},
        ListCase{"UpPassesABlankRowBetween", "x x  ", 3, {k::kUp, k::kDel}, 2, k::kDel, 1, 0},
        ListCase{"StartOnBlankRowGoesToFirst", "xxx  ", 5, {k::kEnter}, 2, k::kEnter, 1, 0},
        ListCase{"StartOnBlankRowFirstNonBlank", "  xx ", 1, {k::kEnter}, 2, k::kEnter, 3, 0},
        ListCase{"TabAndRightMoveDown", "xxxxx", 1, {k::kTab, k::kRight, k::kEnter}, 2, k::kEnter, 3, 0},
        ListCase{"TabOnBottomEnds", "xxxxx", 5, {k::kTab}, 2, k::kTab, 5, 0},
        ListCase{"RightOnBottomEnds", "xxxxx", 5, {k::kRight}, 2, k::kRight, 5, 0},
        ListCase{"ShiftTabAndLeftMoveUp", "xxxxx", 4, {k::kShiftTab, k::kLeft, k::kEnter}, 2, k::kEnter, 2, 0},
        ListCase{"ShiftTabOnTopGoesToFieldOne", "xxxxx", 1, {k::kShiftTab}, 1, k::kShiftTab, 1, 0},
        ListCase{"LeftOnTopGoesToFieldOne", "xxxxx", 1, {k::kLeft}, 1, k::kLeft, 1, 0},
        ListCase{"EscGoesToFieldOne", "xxxxx", 3, {k::kEsc}, 1, k::kEsc, 3, 0},
        ListCase{"HomeAndEnd", "x xx ", 1, {k::kEnd, k::kCtrlEnter}, 2, k::kCtrlEnter, 4, 0},
        ListCase{"Home", "  xx ", 4, {k::kHome, k::kPgUp}, 2, k::kPgUp, 3, 0},
        ListCase{"PgDn", "xxxxx", 2, {k::kPgDn}, 2, k::kPgDn, 2, 0},
        ListCase{"CtrlPgUp", "xxxxx", 2, {k::kCtrlPgUp}, 2, k::kCtrlPgUp, 2, 0},
        ListCase{"CtrlPgDn", "xxxxx", 2, {k::kCtrlPgDn}, 2, k::kCtrlPgDn, 2, 0},
        ListCase{"Backspace", "xxxxx", 2, {k::kBackspace}, 2, k::kBackspace, 2, 0},
        ListCase{"PrintableCharacter", "xxxxx", 2, {'a'}, 2, 'a', 2, 0},
        ListCase{"OtherSpecialKeysBeep", "xxxxx", 2, {k::kCtrlHome, k::f(3), k::kKeypadStar, k::kEnter}, 2,
                 k::kEnter, 2, 3},
        ListCase{"AllBlankIsPassed", "     ", 2, {}, 2, 0, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, ThreeRowsDownOnTheLastPassesToTheBottomThenBackToTheTop) {
  Window w(kTable);
  fill_rows(w, "xxx  ");
  w.accept();  // the placeholder
  // PgDn ends input without moving the bar, which leaves the list as the current field for the
  // accepts that follow.
  term.keys({k::kPgDn});
  w.accept();
  w.set_bar(2, 3);  // what the table does at end of file
  term.keys({k::kDown});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(w.bar(2), 5);
  term.keys({k::kEnter});
  w.accept();
  // Row 5 is blank, so the next accept first moves the bar to row 1, and Enter then ends input
  // there.
  EXPECT_EQ(w.bar(2), 1);
}

TEST_F(ScreenTest, AlertedKeyEndsTheList) {
  // Without this entry Ctrl+Esc would beep and input would go on. Down comes first in the script
  // to show that the bar keeps its move when the alerted key ends input.
  alert(k::kCtrlEsc);
  Window w(kTable);
  fill_rows(w, "xxxxx");
  w.select(2);
  term.keys({k::kDown, k::kCtrlEsc});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kCtrlEsc);
  EXPECT_EQ(w.bar(2), 2);
}

TEST_F(ScreenTest, BarIsDrawnAndMovesWithItsAttributes) {
  Window w(kTable);
  fill_rows(w, "xxxxx");
  // The bar shows from the start on row 1: window (3, 4) = display (4, 5).
  EXPECT_TRUE(attr_run(4, 5, 10, 0x70));
  // Columns 4 and 15 are painted by the fill but lie just outside the bar, so they must keep 0x0F.
  EXPECT_TRUE(attr_run(4, 4, 1, 0x0F));
  EXPECT_TRUE(attr_run(4, 15, 1, 0x0F));
  // set_bar redraws at once, without an accept: the old row gets its own attributes back.
  w.set_bar(2, 3);
  EXPECT_TRUE(attr_run(4, 5, 10, 0x0F));
  EXPECT_TRUE(attr_run(6, 5, 10, 0x70));
  // Text written under the bar keeps the bar; its own colour shows after.
  w.show(5, 4, "in 0x1A", 0x1A);
  EXPECT_TRUE(text_at(6, 5, "in 0x1A"));
  EXPECT_TRUE(attr_run(6, 5, 10, 0x70));
  w.set_bar(2, 4);
  // The text has 7 characters, so columns 5 to 11 take 0x1A and the remaining 3 cells keep the
  // 0x0F they had before.
  EXPECT_TRUE(attr_run(6, 5, 7, 0x1A));
  EXPECT_TRUE(attr_run(6, 12, 3, 0x0F));
}

TEST_F(ScreenTest, ScrollMovesRowsUnderAStillBar) {
  Window w(kTable);
  fill_rows(w, "xxxxx");
  w.set_bar(2, 5);
  // A positive count moves the rows up: row 1 is lost and the bottom row comes in blank.
  w.scroll(3, 4, 5, 10, 1);
  EXPECT_TRUE(text_at(4, 5, "row 2     "));
  EXPECT_TRUE(text_at(7, 5, "row 5     "));
  EXPECT_TRUE(text_at(8, 5, "          "));
  EXPECT_TRUE(attr_run(8, 5, 10, 0x70));  // the bar stays on the bottom row
  EXPECT_TRUE(attr_run(7, 5, 10, 0x0F));  // and no bar colour moved up with the rows
  w.show(7, 4, "row 6");
  // A negative count moves them down. Rows 2 to 6 become blank, blank, 2, 3, 4, so rows 5 and 6
  // are lost.
  w.scroll(3, 4, 5, 10, -2);
  EXPECT_TRUE(text_at(4, 5, "          "));
  EXPECT_TRUE(text_at(5, 5, "          "));
  EXPECT_TRUE(text_at(6, 5, "row 2     "));
  EXPECT_TRUE(text_at(8, 5, "row 4     "));
  EXPECT_TRUE(attr_run(8, 5, 10, 0x70));
  EXPECT_TRUE(attr_run(4, 5, 10, 0x0F));
  EXPECT_TRUE(attr_run(4, 4, 1, 0x0F));  // outside the rectangle nothing moved
}

}  // namespace
