// Screen tests: a fixture that runs procedures on the in-memory terminal, and
// expectations that compare the display cell by cell.
//
//   TEST_F(ScreenTest, TypedLetterMovesTheHighlight) {  // or: ScreenSession s;
//     term.type("s").key(screen::key::kEsc);             // the key script
//     menus::TOP();                                      // runs until Esc
//     EXPECT_TRUE(rows_are(1, {"╔══════════ ... ═╗"}));   // display now
//     EXPECT_TRUE(attr_run(term.waits()[1], 14, 38, 7, 0x0F));  // after "s"
//   }
//
// Rows are written in UTF-8 as the user sees them (box characters included:
// "╔═╗║"); they are translated to code page 437 and compared with the display
// as it stands now (screen::display(), after refresh()), or with a display
// recorded by the terminal at a wait for a key (term.waits()[i]).
//  - rows_are(first, {...}): whole rows from `first` on; a row shorter than 80
//    columns is padded with blanks, so it says the rest of the row is blank.
//  - text_at(row, col, "text"): just those cells.
//  - attrs_are(first, {...}, legend): one letter per column for the
//    attribute, the legend naming each letter's attribute byte; '?' means any
//    attribute; columns after the end of a string are not compared.
//  - attr_run(row, col, len, 0x1E): `len` cells of one attribute.
//  - region_is(d, top, left, text_rows, attr_rows, legend): a window's
//    rectangle, text and attribute letters, wherever it stands.
// A failure names the first differing row and column, shows the expected and
// the actual row, and prints the whole screen (text rows, then attribute
// rows with a legend) ready to paste into the test.
//
// ScreenSession (or the ScreenTest fixture, which holds one as `s` with its
// terminal as `term`) starts from a fresh screen state with the terminal
// installed and end_program() throwing ProgramEnded, and detaches it all
// afterwards; procedures are cleared at both ends.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/backend.h"
#include "screen/memory_terminal.h"
#include "screen/screen_def.h"

namespace testing_support {

// What end_program() throws while a ScreenSession is alive, or wherever a
// fixture installs end_by_throwing as the end handler.
struct ProgramEnded {
  int status;
};
[[noreturn]] void end_by_throwing(int status);

class ScreenSession {
 public:
  ScreenSession();
  ~ScreenSession();
  ScreenSession(const ScreenSession&) = delete;
  ScreenSession& operator=(const ScreenSession&) = delete;
  screen::MemoryTerminal term;
};

class ScreenTest : public ::testing::Test {
 protected:
  ScreenSession s;
  screen::MemoryTerminal& term = s.term;
};

using Legend = std::vector<std::pair<char, int>>;

// The display now (after screen::refresh()).
const screen::Display& current();

::testing::AssertionResult rows_are(int first_row, std::vector<std::string_view> rows);
::testing::AssertionResult rows_are(const screen::Display& d, int first_row, std::vector<std::string_view> rows);
::testing::AssertionResult text_at(int row, int col, std::string_view utf8);
::testing::AssertionResult text_at(const screen::Display& d, int row, int col, std::string_view utf8);
::testing::AssertionResult attrs_are(int first_row, std::vector<std::string_view> rows, const Legend& legend);
::testing::AssertionResult attrs_are(const screen::Display& d, int first_row, std::vector<std::string_view> rows,
                                     const Legend& legend);
::testing::AssertionResult attr_run(int row, int col, int len, int attr);
// A rectangle whose top-left cell is (top, left): text rows (UTF-8) and
// attribute rows (legend letters) of equal count and length.
::testing::AssertionResult region_is(const screen::Display& d, int top, int left,
                                     const std::vector<std::string>& text_rows,
                                     const std::vector<std::string>& attr_rows, const Legend& legend);
::testing::AssertionResult attr_run(const screen::Display& d, int row, int col, int len, int attr);

// Whether two displays hold the same cells (characters and attributes) in a
// rectangle; by default the whole display.
bool same_cells(const screen::Display& a, const screen::Display& b, int row = 1, int col = 1,
                int rows = screen::kRows, int cols = screen::kCols);

// The text without its leading blanks.
std::string trimmed(std::string text);

// Row r as UTF-8 text, and the whole screen ready to paste.
std::string row_utf8(const screen::Display& d, int r);
std::string screen_dump(const screen::Display& d);
// `len` cells of row `row` from column `col`, as UTF-8 text.
std::string cells(const screen::Display& d, int row, int col, int len);

// Runs a procedure (or the one registered under `name`) on the queued keys;
// false when it was still waiting for a key when the script ran out.
bool run_procedure(void (*procedure)());
bool run_procedure(std::string_view name);

}  // namespace testing_support
