/*
 * Compares what a screen procedure drew with what a test expects, one cell at a time, and sets up
 * the screen state such tests run in. Expected UTF-8 text is first turned into code page 437,
 * where one byte is one cell, so string lengths can be used as column counts. Rows and columns
 * count from 1 in the interface and from 0 in the cell arrays. The forms without a display
 * argument refresh the live one through current() and pass it on. The comparisons stop at the
 * first difference and report it through failure(), which adds a dump of the whole screen.
 */
#include "support/screen_expect.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "screen/cp437.h"
#include "screen/procedures.h"
#include "screen/screen_def.h"
#include "screen/services.h"

namespace testing_support {

namespace {

// The mask keeps the low byte, so the result has two digits: 7 gives "0x07".
std::string hex(int attr) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", attr & 0xFF);
  return buf;
}

// Letters for the attributes of a dump, in order of first appearance.
std::map<int, char> letters_for(const screen::Display& d) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Keyed by attribute. The right side of the assignment below is evaluated before the new entry
  // is inserted, so the first attribute found gets 'a', the second 'b'. Once the 62 letters are
  // used up, further attributes get no entry.
  std::map<int, char> out;
  for (const auto& row : d.cells)
    for (const auto& c : row)
      if (!out.count(c.attr) && out.size() < kLetters.size()) out[c.attr] = kLetters[out.size()];
  return out;
}

// Puts a backslash before quotes and backslashes so that a dumped row can be pasted as a C++
// string literal. Going byte by byte does no harm to UTF-8, whose multi-byte characters contain no
// ASCII bytes.
std::string escaped(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

::testing::AssertionResult failure(const screen::Display& d, int row, int col, const std::string& what,
                                   const std::string& expected, const std::string& actual) {
  return ::testing::AssertionFailure() << what << " differs at row " << row << ", column " << col << "\n"
                                       << "  expected: \"" << expected << "\"\n"
                                       << "  actual:   \"" << actual << "\"\n"
                                       << "Screen now:\n"
                                       << screen_dump(d);
}

std::string attr_row(const screen::Display& d, int r, const std::map<int, char>& letters) {
  std::string out;
  for (const auto& c : d.cells[r - 1]) {
    auto it = letters.find(c.attr);
    // An attribute without a letter becomes '?', which attrs_are reads as "any attribute", so a
    // pasted row still matches there.
    out += it != letters.end() ? it->second : '?';
  }
  return out;
}

}  // namespace

// The exception unwinds the running procedure back to the test. run_procedure does not catch it,
// so a test that expects the program to end has to catch ProgramEnded itself.
void end_by_throwing(int status) { throw ProgramEnded{status}; }

bool same_cells(const screen::Display& a, const screen::Display& b, int row, int col, int rows,
                int cols) {
  // The rectangle must lie within the display, since the cells are indexed without a range check.
  // One with no rows or no columns counts as equal.
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c)
      if (!(a.cells[r - 1][c - 1] == b.cells[r - 1][c - 1])) return false;
  return true;
}

// Strips spaces only, not tabs; a text of nothing but spaces gives an empty string.
std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

ScreenSession::ScreenSession() {
  // Any terminal left from before is detached first, so the reset runs with none installed; this
  // session's terminal goes in only once the state is fresh.
  screen::install(nullptr);
  screen::reset();
  screen::clear_procedures();
  screen::install(&term);
  screen::set_end_handler(&end_by_throwing);
}

ScreenSession::~ScreenSession() {
  // The end handler and the pointer to term are taken out here, while term still exists: members
  // are destroyed after this body, and the screen must not keep a pointer to a dead terminal.
  screen::set_end_handler(nullptr);
  screen::install(nullptr);
  screen::reset();
  screen::clear_procedures();
}

const screen::Display& current() {
  screen::refresh();
  return screen::display();
}

std::string row_utf8(const screen::Display& d, int r) { return screen::MemoryTerminal::row_text(d, r); }

std::string cells(const screen::Display& d, int row, int col, int len) {
  std::string bytes;
  if (row < 1 || row > screen::kRows) return bytes;
  // Columns off the display are dropped but still count towards len: column -1 with length 5
  // yields columns 1 to 3, and column 78 with length 5 yields 78 to 80.
  for (int c = std::max(col, 1); c < col + len && c <= screen::kCols; ++c)
    bytes += static_cast<char>(d.cells[row - 1][c - 1].ch);
  return screen::cp437_to_utf8(bytes);
}

namespace {
// Turns only a script that ran out of keys into false. Other exceptions, ProgramEnded among them,
// pass through to the caller.
template <class Run>
bool returned(Run run) {
  try {
    run();
    return true;
  } catch (const screen::ScriptExhausted&) {
    return false;
  }
}
}  // namespace

bool run_procedure(void (*procedure)()) { return returned(procedure); }
bool run_procedure(std::string_view name) { return returned([name] { screen::call(name); }); }

std::string screen_dump(const screen::Display& d) {
  std::string out = "  text rows:\n";
  for (int r = 1; r <= screen::kRows; ++r) out += "    \"" + escaped(row_utf8(d, r)) + "\",\n";
  // The letters are chosen once for the whole screen, so a letter means the same attribute in each
  // row and in the legend.
  auto letters = letters_for(d);
  out += "  attribute rows:\n";
  for (int r = 1; r <= screen::kRows; ++r) out += "    \"" + attr_row(d, r, letters) + "\",\n";
  out += "  legend: {";
  bool first = true;
  // The map is ordered by attribute, not by letter: if 0x1E appears first on the screen and 0x07
  // second, the legend reads {'b', 0x07}, {'a', 0x1E}.
  for (const auto& [attr, letter] : letters) {
    out += std::string(first ? "" : ", ") + "{'" + letter + "', " + hex(attr) + "}";
    first = false;
  }
  out += "}\n";
  if (d.cursor_visible)
    out += "  cursor at row " + std::to_string(d.cursor_row) + ", column " + std::to_string(d.cursor_col) + "\n";
  return out;
}

::testing::AssertionResult text_at(const screen::Display& d, int row, int col, std::string_view utf8) {
  const std::string want = screen::utf8_to_cp437(utf8);
  // The size is that of the translated text: "╔═╗" is nine bytes in UTF-8 but three cells, so it
  // fits at column 78 (78 + 3 - 1 = 80) and not at 79.
  if (row < 1 || row > screen::kRows || col < 1 || col + static_cast<int>(want.size()) - 1 > screen::kCols)
    return ::testing::AssertionFailure() << "text \"" << utf8 << "\" at row " << row << ", column " << col
                                         << " does not fit the display";
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto& cell = d.cells[row - 1][col - 1 + static_cast<int>(i)];
    // The cast matters where char is signed: '╔' is 0xC9, which would otherwise compare as -55 and
    // not as 201.
    if (cell.ch != static_cast<unsigned char>(want[i])) {
      // The actual text covers the full expected length, while the reported column is that of the
      // first differing cell.
      std::string actual;
      for (std::size_t j = 0; j < want.size(); ++j)
        actual += static_cast<char>(d.cells[row - 1][col - 1 + static_cast<int>(j)].ch);
      return failure(d, row, col + static_cast<int>(i), "Text", std::string(utf8), screen::cp437_to_utf8(actual));
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult text_at(int row, int col, std::string_view utf8) {
  return text_at(current(), row, col, utf8);
}

::testing::AssertionResult rows_are(const screen::Display& d, int first_row, std::vector<std::string_view> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = first_row + static_cast<int>(i);
    std::string want = screen::utf8_to_cp437(rows[i]);
    if (r < 1 || r > screen::kRows || want.size() > static_cast<std::size_t>(screen::kCols))
      return ::testing::AssertionFailure() << "expected row " << r << " does not fit the display";
    // Padding makes leftover text to the right of a short row a failure; an empty string demands a
    // blank row. A row that is too long has already failed above, so nothing is cut off here.
    want.resize(screen::kCols, ' ');
    for (int c = 1; c <= screen::kCols; ++c) {
      if (d.cells[r - 1][c - 1].ch != static_cast<unsigned char>(want[static_cast<std::size_t>(c - 1)]))
        return failure(d, r, c, "Text", screen::cp437_to_utf8(want), row_utf8(d, r));
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult rows_are(int first_row, std::vector<std::string_view> rows) {
  return rows_are(current(), first_row, std::move(rows));
}

::testing::AssertionResult attrs_are(const screen::Display& d, int first_row, std::vector<std::string_view> rows,
                                     const Legend& legend) {
  // If the legend names a letter twice, the first entry counts.
  std::map<char, int> by_letter(legend.begin(), legend.end());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = first_row + static_cast<int>(i);
    if (r < 1 || r > screen::kRows || rows[i].size() > static_cast<std::size_t>(screen::kCols))
      return ::testing::AssertionFailure() << "expected attribute row " << r << " does not fit the display";
    for (std::size_t c = 0; c < rows[i].size(); ++c) {
      const char letter = rows[i][c];
      // Skipped before the legend is searched, so '?' needs no entry there, and an entry for it
      // would have no effect.
      if (letter == '?') continue;
      auto it = by_letter.find(letter);
      if (it == by_letter.end())
        return ::testing::AssertionFailure() << "letter '" << letter << "' in attribute row " << r
                                             << " is not in the legend";
      const int actual = d.cells[r - 1][c].attr;
      if (actual != (it->second & 0xFF)) {
        // The legend turned round, so that the actual row is printed in the test's own letters;
        // attributes the legend lacks show as '?'. Where two letters share an attribute, the first
        // is used.
        std::map<int, char> letters;
        for (const auto& [l, a] : legend) letters.emplace(a & 0xFF, l);
        return failure(d, r, static_cast<int>(c) + 1,
                       "Attribute (" + hex(it->second) + " expected, " + hex(actual) + " found)",
                       std::string(rows[i]), attr_row(d, r, letters).substr(0, rows[i].size()));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult attrs_are(int first_row, std::vector<std::string_view> rows, const Legend& legend) {
  return attrs_are(current(), first_row, std::move(rows), legend);
}

::testing::AssertionResult attr_run(const screen::Display& d, int row, int col, int len, int attr) {
  for (int i = 0; i < len; ++i) {
    const int c = col + i;
    // Checked cell by cell, so a run that leaves the display reports a wrong attribute before the
    // edge if there is one. A length of zero or less succeeds without looking at a cell.
    if (row < 1 || row > screen::kRows || c < 1 || c > screen::kCols)
      return ::testing::AssertionFailure() << "attribute run at row " << row << ", column " << c
                                           << " is outside the display";
    const int actual = d.cells[row - 1][c - 1].attr;
    if (actual != (attr & 0xFF))
      return failure(d, row, c, "Attribute", hex(attr) + " x " + std::to_string(len),
                     hex(actual) + " at column " + std::to_string(c));
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult attr_run(int row, int col, int len, int attr) {
  return attr_run(current(), row, col, len, attr);
}

::testing::AssertionResult region_is(const screen::Display& d, int top, int left,
                                     const std::vector<std::string>& text_rows,
                                     const std::vector<std::string>& attr_rows, const Legend& legend) {
  if (text_rows.size() != attr_rows.size())
    return ::testing::AssertionFailure() << text_rows.size() << " text rows but " << attr_rows.size()
                                         << " attribute rows";
  std::vector<std::string> shifted;  // attribute rows from column 1: '?' left of the region
  for (std::size_t i = 0; i < text_rows.size(); ++i) {
    const int row = top + static_cast<int>(i);
    if (screen::utf8_to_cp437(text_rows[i]).size() != attr_rows[i].size())
      return ::testing::AssertionFailure() << "expected rows of row " << row << " differ in length";
    if (auto r = text_at(d, row, left, text_rows[i]); !r) return r;
    // attrs_are compares from column 1, so the row is moved into place with wildcards: with left =
    // 10, nine '?' come before the region's letters.
    shifted.push_back(std::string(static_cast<std::size_t>(std::max(left - 1, 0)), '?') + attr_rows[i]);
  }
  // The views are made only now that shifted is complete; growing the vector could move its
  // strings and leave earlier views dangling. Attributes are compared after the text of all rows
  // has matched.
  return attrs_are(d, top, std::vector<std::string_view>(shifted.begin(), shifted.end()), legend);
}

}  // namespace testing_support
