// The main procedure end to end on the in-memory terminal: start-up in
// light grey on black, then the main menu in its own colours, its help
// topic from HOLLOW.HLP, and the return when the user leaves the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/app_terminal.h"
#include "screen/backend.h"
#include "screen/keys.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "store/records.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace screen::key;

bool blank_rows(const screen::Display& d, int from, int to) {
  for (int r = from; r <= to; ++r)
    for (const screen::Cell& cell : d.cells[r - 1])
      if (!(cell == screen::Cell{' ', 0x07})) return false;
  return true;
}

class MainProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::reset();
    screen::clear_procedures();
    screen::install(&term_);
    // The help file is looked for in the current folder, then along PATH:
    // both point at the test's folder only.
    old_cwd_ = fs::current_path();
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    fs::current_path(dir_.path());
    ::setenv("PATH", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    ::setenv("PATH", old_path_.c_str(), 1);
    store::close_all();
    screen::install(nullptr);
  }

  void run() {
    try {
      app::main_procedure();
    } catch (const screen::ScriptExhausted&) {
      ADD_FAILURE() << "the program was still waiting for a key";
    }
    EXPECT_EQ(term_.pending(), 0u);
  }

  testing_support::TempDir dir_;
  app_test::FrameTerminal term_;
  fs::path old_cwd_;
  std::string old_path_;
};

TEST_F(MainProcedure, StartsInAnEmptyFolderShowsTheMainMenuAndEndsOnEsc) {
  term_.keys({kEsc});
  run();
  for (store::File* f : std::span(store::all_files(), store::kFileCount)) {
    EXPECT_TRUE(f->is_open()) << f->name();
  }
  ASSERT_FALSE(term_.frames.empty());
  // Start-up output stands on a cleared light grey on black screen.
  EXPECT_TRUE(blank_rows(term_.frames.front(), 1, 24));
  EXPECT_EQ(term_.frames.front().cells[24][0].attr, 0x07);
  ASSERT_EQ(term_.waits().size(), 1u);
  const screen::Display& menu = term_.waits()[0];
  EXPECT_TRUE(app_test::row_has(menu, 5, "Welcome to Hollowfield"));
  EXPECT_EQ(menu.cells[0][0].attr, 0x1F);
  EXPECT_EQ(menu.cells[1][1].attr, 0x1E) << "the screen's own colours, not start-up's";
  EXPECT_EQ(testing_support::cells(menu, 25, 1, 2), "╚═") << "row 25 belongs to the menu now";
  // Leaving the menu uncovers the cleared screen.
  screen::refresh();
  EXPECT_TRUE(blank_rows(term_.shown(), 1, 25)) << term_.dump_text();
}

TEST_F(MainProcedure, HelpOnTheMainMenuShowsTheTopTopic) {
  fs::copy_file(fs::path(HOLLOW_SOURCE_DIR) / "data" / "HOLLOW.HLP", dir_.file("HOLLOW.HLP"));
  term_.keys({kF1, kEsc, kEsc});
  run();
  ASSERT_EQ(term_.waits().size(), 3u);
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    if (app_test::row_has(term_.waits()[1], row, "MAIN MENU")) shown = true;
  EXPECT_TRUE(shown) << "help window:\n" << term_.dump_text();
  EXPECT_EQ(term_.beeps(), 0);
  EXPECT_TRUE(testing_support::cells(term_.waits()[2], 1, 1, 80) == testing_support::cells(term_.waits()[0], 1, 1, 80));
}

}  // namespace
