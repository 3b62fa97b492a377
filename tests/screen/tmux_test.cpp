// End to end on a real terminal: a small program on the screen services and
// the terminal back end runs in a tmux pane; keys are sent as tmux sends
// them, the screen is read back with its colours, and after the program ends
// the pane must be as it was before (alternate screen left, cursor shown,
// keypad mode off, the same terminal modes).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "screen/cp437.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

using namespace std::chrono_literals;

using testing_support::shell_quote;
using testing_support::Tmux;

// One cell of the pane as capture-pane -e shows it.
struct PaneCell {
  std::string ch;  // UTF-8
  int fg = -1;     // 0-15 (ANSI numbering), -1 default
  int bg = -1;
  bool bold = false;
  bool blink = false;
};

// The pane as rows of cells; SGR state carries on from row to row, as
// capture-pane writes it.
std::vector<std::vector<PaneCell>> parse_capture(const std::string& text) {
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell pen;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<int> params;
        std::stringstream ss(text.substr(i + 2, end - i - 2));
        std::string item;
        while (std::getline(ss, item, ';')) params.push_back(item.empty() ? 0 : std::stoi(item));
        if (params.empty()) params.push_back(0);
        for (std::size_t k = 0; k < params.size(); ++k) {
          const int p = params[k];
          if (p == 0) {
            pen = PaneCell{};
          } else if (p == 1) {
            pen.bold = true;
          } else if (p == 22) {
            pen.bold = false;
          } else if (p == 5) {
            pen.blink = true;
          } else if (p == 25) {
            pen.blink = false;
          } else if (p >= 30 && p <= 37) {
            pen.fg = p - 30;
          } else if (p >= 90 && p <= 97) {
            pen.fg = p - 90 + 8;
          } else if (p == 39) {
            pen.fg = -1;
          } else if (p >= 40 && p <= 47) {
            pen.bg = p - 40;
          } else if (p >= 100 && p <= 107) {
            pen.bg = p - 100 + 8;
          } else if (p == 49) {
            pen.bg = -1;
          } else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            (p == 38 ? pen.fg : pen.bg) = params[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
      continue;
    }
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    PaneCell cell = pen;
    cell.ch = text.substr(i, len);
    rows.back().push_back(cell);
    i += len;
  }
  return rows;
}

// PC colour number to the ANSI colour number terminals use.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct PaneSize {
  const char* term;  // the pane's TERM
  int cols, rows;
  bool sixteen_colours;
};

class TmuxTest : public testing::TestWithParam<PaneSize> {};

TEST_P(TmuxTest, ProgramOnTheRealTerminal) {
  if (!testing_support::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  const PaneSize& size = GetParam();
  testing_support::TempDir dir;
  const std::string before = (dir.path() / "stty.before").string();
  const std::string after = (dir.path() / "stty.after").string();
  const std::string errors = (dir.path() / "demo.err").string();
  const std::string script = "stty -g > " + shell_quote(before) + "; printf 'BEFORE\\n'; " + shell_quote(HOLLOW_TERMINAL_DEMO) +
                             " 2>" + shell_quote(errors) + "; echo \"EXIT $?\"; stty -g > " + shell_quote(after) +
                             "; sleep 60";
  Tmux tmux("hollow-term-" + std::to_string(getpid()) + "-" + std::to_string(size.cols));
  ASSERT_TRUE(tmux.cmd(std::string("start-server \\; set -s extended-keys on \\; set -g default-terminal ") +
                       size.term + " \\; new-session -d -s t -x " + std::to_string(size.cols) + " -y " +
                       std::to_string(size.rows) + " " + shell_quote("sh -c " + shell_quote(script)))
                  .ok());
  ASSERT_TRUE(tmux.wait_for_text("Hollowfield")) << tmux.capture(false);

  // The cell at a display row and column (1-based) must show `text` in PC
  // attribute `attr`.
  auto expect_cells = [&](int row, int col, const std::string& cp437, int attr) {
    const auto rows = parse_capture(tmux.capture(true));
    ASSERT_LT(static_cast<std::size_t>(row - 1), rows.size());
    const auto& line = rows[row - 1];
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    for (std::size_t i = 0; i < cp437.size(); ++i) {
      const std::size_t c = col - 1 + i;
      ASSERT_LT(c, line.size()) << "row " << row;
      const PaneCell& cell = line[c];
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(c + 1));
      EXPECT_EQ(cell.ch, screen::cp437_to_utf8(cp437.substr(i, 1)));
      if (size.sixteen_colours) {
        EXPECT_EQ(cell.fg, kAnsi[fg & 7] + (fg >= 8 ? 8 : 0));
      } else {
        EXPECT_EQ(cell.fg, kAnsi[fg & 7]);
        EXPECT_EQ(cell.bold, fg >= 8);
      }
      EXPECT_EQ(cell.bg, kAnsi[bg]);
      EXPECT_EQ(cell.blink, (attr & 0x80) != 0);
    }
  };

  // The window at row 5, column 20 of the display, wherever the pane is
  // larger.
  expect_cells(5, 20, "\xC9\xCD\xCD", 0x1F);
  expect_cells(5, 35, "Hollowfield", 0x1E);
  expect_cells(6, 22, "\x01 \x03\x04\x05\x06 \xB0\xB1\xB2\xDB \x82t\x82", 0x1A);
  expect_cells(8, 24, " Keys ", 0x0F);
  expect_cells(9, 24, " Stop ", 0x1F);
  expect_cells(12, 22, " F1 ", 0x4E);
  expect_cells(14, 58, "\xCD\xBC", 0x1F);
  if (size.cols > 80 || size.rows > 25) {
    const auto rows = parse_capture(tmux.capture(true));
    for (int r = 0; r < size.rows; ++r)
      for (int c = (r < 25 ? 80 : 0); c < size.cols; ++c) {
        ASSERT_LT(static_cast<std::size_t>(r), rows.size());
        ASSERT_LT(static_cast<std::size_t>(c), rows[r].size());
        EXPECT_EQ(rows[r][c].ch, " ") << "beyond the display at row " << r + 1 << " column " << c + 1;
      }
  }

  // Keys that end the menu's input reach it as their codes.
  tmux.keys("C-Enter");
  EXPECT_TRUE(tmux.wait_for_text("Keys: 280")) << tmux.capture(false);
  tmux.keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("Keys: 280 256")) << tmux.capture(false);
  tmux.keys("F2 C-Escape F3 KPEnter");
  EXPECT_TRUE(tmux.wait_for_text("Keys: 280 256 280 279 279 257")) << tmux.capture(false);
  tmux.keys("C-PPage F4 C-NPage F5");
  EXPECT_TRUE(tmux.wait_for_text("Keys: 280 256 280 279 279 257 284 284 288 288")) << tmux.capture(false);

  // A letter moves the highlight.
  tmux.keys("q");
  ASSERT_TRUE(tmux.wait_for_text("Keys: 280 256 280 279 279 257 284 284 288 288"));
  auto quit_blinks = [&] {
    const auto rows = parse_capture(tmux.capture(true));
    return rows.size() > 9 && rows[9].size() > 23 && rows[9][23].blink;
  };
  for (const auto deadline = std::chrono::steady_clock::now() + 5s;
       !quit_blinks() && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(20ms);
  expect_cells(10, 24, " Quit ", 0x8C);
  tmux.keys("s");
  for (const auto deadline = std::chrono::steady_clock::now() + 5s;
       quit_blinks() && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(20ms);
  expect_cells(9, 24, " Stop ", 0x0F);
  expect_cells(10, 24, " Quit ", 0x1F);

  // The stop message, and its Esc ends the program.
  tmux.keys("Enter");
  EXPECT_TRUE(tmux.wait_for_text("'DEMO STOP'")) << tmux.capture(false);
  EXPECT_TRUE(tmux.wait_for_text("Press Esc to quit program, Enter to continue"));
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT 1")) << tmux.capture(false);

  const std::string screen = tmux.capture(false);
  EXPECT_NE(screen.find("BEFORE"), std::string::npos);
  EXPECT_EQ(screen.find("Program Stop"), std::string::npos) << "the alternate screen was left";
  EXPECT_EQ(screen.find("Hollowfield"), std::string::npos);
  EXPECT_EQ(tmux.cmd("display -p -t t '#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}'").out,
            "0 1 0 0\n")
      << "alternate screen, cursor shown, keypad mode, cursor key mode";
  const std::string modes_before = testing_support::read_file(before);
  EXPECT_FALSE(modes_before.empty());
  EXPECT_EQ(modes_before, testing_support::read_file(after)) << "terminal modes restored";
}

INSTANTIATE_TEST_SUITE_P(Panes, TmuxTest,
                         testing::Values(PaneSize{"tmux-256color", 80, 25, true}, PaneSize{"screen", 90, 27, false}),
                         [](const testing::TestParamInfo<PaneSize>& info) {
                           return std::string(info.param.sixteen_colours ? "SixteenColours" : "EightColours") +
                                  std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
