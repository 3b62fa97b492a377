// Helpers for tests that look at what the user saw: a terminal that keeps
// the display each time the program waited for a key, and a comparison of a
// display region with expected text rows and attribute-letter rows that
// names the row and column of the first difference.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "screen/backend.h"
#include "screen/cp437.h"
#include "screen/memory_terminal.h"

namespace screen_check {

// The in-memory terminal, also keeping every display the program showed
// when it asked for a key (seen) and every display it presented (frames).
class SnapshotTerminal : public screen::MemoryTerminal {
 public:
  int read_key() override {
    seen.push_back(shown());
    return MemoryTerminal::read_key();
  }
  void present(const screen::Display& display) override {
    MemoryTerminal::present(display);
    frames.push_back(display);
  }
  std::vector<screen::Display> seen;
  std::vector<screen::Display> frames;
};

// One letter per attribute used in expected attribute rows.
using Legend = std::vector<std::pair<char, int>>;

inline char letter_for(const Legend& legend, int attr) {
  for (const auto& [letter, a] : legend)
    if (a == attr) return letter;
  return '?';
}

// `len` cells of a display row from `col` as UTF-8.
inline std::string text(const screen::Display& d, int row, int col, int len) {
  std::string bytes;
  for (int c = col; c < col + len; ++c) bytes.push_back(static_cast<char>(d.cells[row - 1][c - 1].ch));
  return screen::cp437_to_utf8(bytes);
}

// `len` cells of a display row from `col` as attribute letters ('?' for an
// attribute not in the legend).
inline std::string attrs(const screen::Display& d, int row, int col, int len, const Legend& legend) {
  std::string out;
  for (int c = col; c < col + len; ++c) out.push_back(letter_for(legend, d.cells[row - 1][c - 1].attr));
  return out;
}

// Whether a text appears anywhere on a display row.
inline bool row_has(const screen::Display& d, int row, const std::string& utf8) {
  return text(d, row, 1, 80).find(utf8) != std::string::npos;
}

inline std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Compares the region whose top-left cell is (top, left) with expected text
// rows (UTF-8) and attribute rows (legend letters) of equal count.
inline void expect_region(const screen::Display& d, int top, int left,
                          const std::vector<std::string>& text_rows,
                          const std::vector<std::string>& attr_rows, const Legend& legend) {
  ASSERT_EQ(text_rows.size(), attr_rows.size());
  for (std::size_t i = 0; i < text_rows.size(); ++i) {
    const int row = top + static_cast<int>(i);
    const int len = static_cast<int>(utf8_length(text_rows[i]));
    ASSERT_EQ(static_cast<std::size_t>(len), attr_rows[i].size()) << "expected rows of row " << row;
    const std::string got_text = text(d, row, left, len);
    EXPECT_EQ(text_rows[i], got_text) << "text of display row " << row;
    const std::string got_attrs = attrs(d, row, left, len, legend);
    if (got_attrs != attr_rows[i]) {
      std::size_t c = 0;
      while (c < got_attrs.size() && got_attrs[c] == attr_rows[i][c]) ++c;
      ADD_FAILURE() << "attributes of display row " << row << " differ from column "
                    << left + static_cast<int>(c) << " (attribute "
                    << std::hex << int(d.cells[row - 1][left - 1 + c].attr) << ")\n  expected: "
                    << attr_rows[i] << "\n  actual:   " << got_attrs;
    }
  }
}

}  // namespace screen_check
