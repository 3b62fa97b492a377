// The built program on a real terminal (tmux): first start in an empty
// folder, the main menu in its colours, the reports menu and back, Esc to
// quit, and the terminal as it was afterwards. Skipped when tmux is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/end_to_end.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

using testing_support::EndToEnd;

const auto line_of = testing_support::pane_line;

TEST_F(EndToEnd, FirstStartMenusAndQuitOnARealTerminal) {
  ASSERT_TRUE(start_at_main_menu());
  const fs::path& dir = this->dir.path();
  const std::string menu = tmux.capture();
  EXPECT_EQ(line_of(menu, 1).substr(0, 3), "╔") << menu;
  EXPECT_NE(line_of(menu, 12).find("Enter  Applications  Info"), std::string::npos) << menu;
  EXPECT_NE(line_of(menu, 18).find("Quit"), std::string::npos) << menu;
  for (const char* name : {"PACK", "STAFFER", "CAMPER", "DIST", "CAMPSIT", "POSITION", "GENINFO",
                           "SCHEDULE"})
    EXPECT_TRUE(fs::exists(dir / (std::string(name) + ".DAT"))) << name;
  // The colours: white on blue from the frame on, yellow for the welcome
  // text, and the highlighted first item on black. (The pane capture sends
  // an attribute only where it changes.)
  const std::string coloured = tmux.capture(true);
  EXPECT_NE(line_of(coloured, 1).find("\x1b[44m"), std::string::npos) << line_of(coloured, 1);
  EXPECT_NE(line_of(coloured, 5).find("\x1b[93m"), std::string::npos) << line_of(coloured, 5);
  const std::string item_row = line_of(coloured, 12);
  const std::size_t black = item_row.find("\x1b[40m");
  EXPECT_TRUE(black != std::string::npos &&
              item_row.find(" Applications ", black) != std::string::npos)
      << item_row;
  EXPECT_EQ(tmux.query("#{alternate_on}"), "1\n");

  tmux.keys("r Enter");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) {
    return line_of(s, 2).find("Reports Menu") != std::string::npos;
  })) << tmux.capture();
  EXPECT_NE(line_of(tmux.capture(), 8).find("Medical Reports"), std::string::npos);

  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) {
    return line_of(s, 2).find("Reports Menu") == std::string::npos &&
           s.find("Welcome to Hollowfield") != std::string::npos;
  })) << tmux.capture();

  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.capture();
  const std::string after = tmux.capture();
  EXPECT_NE(after.find("EXIT=0"), std::string::npos) << after;
  EXPECT_EQ(after.find("Welcome to Hollowfield"), std::string::npos) << "the menu is left behind";
  EXPECT_NE(after.find("icanon echo"), std::string::npos) << "line settings restored:\n" << after;
  EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0\n");
}

}  // namespace
