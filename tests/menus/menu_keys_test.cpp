// What the keys do on the menus: performing items, letter jumps, wrapping,
// Esc, Ctrl+Esc, Ctrl+Enter, unused keys, stacked menus and help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "menus/menu_fixture.h"
#include "menus/menus.h"
#include "screen/keys.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "support/screen_expect.h"

namespace {

using menu_test::calls;
using menu_test::MenuTest;
using namespace screen::key;

using Names = std::vector<std::string>;

struct KeyCase {
  const char* what;
  screen::Procedure menu;
  std::vector<int> keys;  // the menu must return after the last one
  Names performed;
  int beeps;
};

const KeyCase kKeyCases[] = {
    {"Esc on the main menu ends it at once", menus::TOP, {kEsc}, {}, 0},
    {"Enter performs the first item", menus::TOP, {kEnter, kEsc}, {"APPS"}, 0},
    {"Tab walks the items in screen order", menus::TOP,
     {kTab, kEnter, kTab, kTab, kEnter, kTab, kTab, kTab, kEnter, kEsc},
     {"STF1", "FILES1", "REPORTS1"}, 0},
    {"Enter on Quit leaves", menus::TOP, {kTab, kTab, kTab, kTab, kEnter}, {}, 0},
    {"Up on the first item wraps to Quit", menus::TOP, {kUp, kEnter}, {}, 0},
    {"Shift+Tab on the first item wraps to Quit", menus::TOP, {kShiftTab, kEnter}, {}, 0},
    {"Down on Quit wraps to Applications", menus::TOP, {kUp, kDown, kEnter, kEsc}, {"APPS"}, 0},
    {"a letter highlights without performing", menus::TOP, {'r', kEnter, kEsc}, {"REPORTS1"}, 0},
    {"letters ignore case", menus::TOP, {'F', kEnter, kEsc}, {"FILES1"}, 0},
    {"a letter with one item stays on it", menus::TOP, {'s', 's', kEnter, kEsc}, {"STF1"}, 0},
    {"a letter no item begins with beeps", menus::TOP, {'s', 'x', kEnter, kEsc}, {"STF1"}, 1},
    {"q reaches Quit", menus::TOP, {'q', kEnter}, {}, 0},
    {"after an item the highlight is back on the first", menus::TOP,
     {'r', kEnter, kEnter, kEsc}, {"REPORTS1", "APPS"}, 0},
    {"Ctrl+Enter performs nothing and starts again on the first item", menus::TOP,
     {kDown, kCtrlEnter, kEnter, kEsc}, {"APPS"}, 0},
    {"Ctrl+Esc leaves at once", menus::TOP, {kDown, kCtrlEsc}, {}, 0},
    {"a key the menu does not use beeps", menus::TOP, {kPgDn, kIns, kEnter, kEsc}, {"APPS"}, 2},
    {"typed * walks the starred items", menus::FILES1,
     {'*', kEnter, '*', '*', kEnter, '*', '*', '*', '*', '*', kEnter, kEsc},
     {"DISTLOOKUP", "CAMPLOOKIE", "ACTUP"}, 0},
    {"typed * goes round the five starred items, never to the first", menus::FILES1,
     {'*', '*', '*', '*', '*', '*', kEnter, kEsc}, {"DISTLOOKUP"}, 0},
    {"keypad * is not a character and beeps", menus::FILES1,
     {kKeypadStar, kEnter, kEsc}, {"PACKFIND"}, 1},
    {"Up on the first camper report wraps to the last", menus::CAMPREP,
     {kUp, kEnter, kEsc}, {"PICKUP"}, 0},
    {"Down from the pack report reaches the den shelter reports", menus::CAMPREP,
     {kDown, kEnter, kEsc}, {"CAMPERSITESE"}, 0},
    {"Up from the schedules reaches the den shelter reports", menus::CAMPREP,
     {kDown, kDown, kUp, kEnter, kEsc}, {"CAMPERSITESE"}, 0},
    {"s finds the first item after the current one", menus::CAMPREP,
     {'s', kEnter, kEsc}, {"SCHEDPRTSEL"}, 0},
    {"Ctrl+Esc leaves a sub-menu", menus::CAMPREP, {kDown, kCtrlEsc}, {}, 0},
    {"Tab on the last staff report wraps to the first", menus::STAFFREP1,
     {kTab, kTab, kEnter, kEsc}, {"STAFFREP"}, 0},
    {"Down on the last staff report wraps to the first", menus::STAFFREP1,
     {kDown, kDown, kEnter, kEsc}, {"STAFFREP"}, 0},
    {"s twice on the reports menu reaches Schedules", menus::REPORTS1,
     {'s', 's', kEnter, kEsc}, {"SCHEDPRTSEL"}, 0},
    {"End highlights the last item", menus::REPORTS1, {kEnd, kEnter, kEsc}, {"MEDREPSEL"}, 0},
    {"a letter on the medical menu", menus::MEDREPSEL,
     {'r', kEnter, 'd', kEnter, kEsc}, {"RELIGREQ", "DIET"}, 0},
};

TEST_F(MenuTest, KeysOnTheMenus) {
  use_stand_ins(false);
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    calls().clear();
    term_.reset_beeps();
    for (int k : c.keys) term_.key(k);
    run(c.menu);
    EXPECT_EQ(calls(), c.performed);
    EXPECT_EQ(term_.beeps(), c.beeps);
  }
}

struct ItemCase {
  const char* menu_name;
  screen::Procedure menu;
  Names calls;  // item by item, in choice order
};

const ItemCase kItemCases[] = {
    {"TOP", menus::TOP, {"APPS", "STF1", "FILES1", "REPORTS1"}},
    {"FILES1", menus::FILES1,
     {"PACKFIND", "DISTLOOKUP", "CAMPLOOKIE", "POSITLOOK", "SCHEDSETUP", "ACTUP"}},
    {"REPORTS1", menus::REPORTS1, {"CAMPREP", "STAFFREP1", "ACTREPS", "SCHEDPRTSEL", "MEDREPSEL"}},
    {"CAMPREP", menus::CAMPREP,
     {"PACKREPSEL", "CAMPERSITESE", "SCHEDPRTSEL", "CAMPALPHA", "UNPAID", "PICKUP"}},
    {"STAFFREP1", menus::STAFFREP1, {"STAFFREP", "STFACTIVITY"}},
    {"MEDREPSEL", menus::MEDREPSEL, {"ALLERGY", "DIET", "RELIGREQ"}},
};

// Each item runs its own procedure; the menu then comes back.
TEST_F(MenuTest, EachItemCallsItsProcedure) {
  use_stand_ins(false);
  for (const ItemCase& c : kItemCases) {
    SCOPED_TRACE(c.menu_name);
    calls().clear();
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      for (std::size_t t = 0; t < i; ++t) term_.key(kTab);
      term_.key(kEnter);
    }
    term_.key(kEsc);
    run(c.menu);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(term_.beeps(), 0);
  }
}

// An item whose procedure nobody registered beeps and the menu stays.
TEST_F(MenuTest, ItemWithNothingRegisteredBeepsAndStays) {
  term_.keys({kEnter, kDown, kEnter, kEsc});
  run(menus::TOP);
  EXPECT_EQ(term_.beeps(), 2);
  ASSERT_EQ(term_.waits().size(), 4u);
  // The menu is drawn as before each time.
  EXPECT_TRUE(menu_test::same_screen(term_.waits()[0], term_.waits()[1]));
}

// Main menu, reports menu, camper reports: the windows stack at row 1,
// column 1; each Esc uncovers the menu below exactly as it was.
TEST_F(MenuTest, StackedMenusUnwindOneEscAtATime) {
  use_stand_ins(true);
  term_.keys({'r', kEnter, kEnter, kEsc, kEsc, kEsc});
  run(menus::TOP);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(term_.beeps(), 0);
  ASSERT_EQ(term_.waits().size(), 6u);
  const screen::Display& top = term_.waits()[0];
  const screen::Display& top_on_reports = term_.waits()[1];  // after "r"
  const screen::Display& reports = term_.waits()[2];
  const screen::Display& campers = term_.waits()[3];
  EXPECT_NE(testing_support::row_utf8(reports, 2).find("Reports Menu"), std::string::npos);
  EXPECT_NE(testing_support::row_utf8(campers, 2).find("Camper Reports"), std::string::npos);
  // The camper reports window covers the reports menu; the main menu, with
  // its chosen item, shows around both.
  EXPECT_TRUE(menu_test::same_cells(campers, top_on_reports, 1, 51, 12, 30));
  EXPECT_TRUE(menu_test::same_cells(campers, top_on_reports, 13, 1, 13, 80));
  EXPECT_TRUE(menu_test::same_screen(term_.waits()[4], reports)) << term_.dump_text();
  EXPECT_TRUE(menu_test::same_screen(term_.waits()[5], top)) << term_.dump_text();
}

// The files menu and the medical reports menu over their callers.
TEST_F(MenuTest, SubMenusReturnToTheirCaller) {
  use_stand_ins(true);
  term_.keys({'f', kEnter, kEsc, 'r', kEnter, 'm', kEnter, kEsc, kCtrlEsc, kEnter, kEsc});
  run(menus::TOP);
  EXPECT_EQ(calls(), Names{"APPS"});
  EXPECT_EQ(term_.beeps(), 0);
}

// Help with no help file anywhere: the small box says so, beeps, and the
// menu goes on with its highlight where it was.
TEST_F(MenuTest, HelpWithoutHelpFile) {
  namespace fs = std::filesystem;
  const fs::path old_dir = fs::current_path();
  const char* old_path_env = std::getenv("PATH");
  const std::string old_path = old_path_env ? old_path_env : "";
  const fs::path empty = fs::temp_directory_path() / ("hollow-nohelp-" + std::to_string(::getpid()));
  fs::create_directories(empty);
  fs::current_path(empty);
  ::setenv("PATH", empty.c_str(), 1);

  use_stand_ins(false);
  screen::help_file("HOLLOW.HLP");
  term_.keys({kDown, kF1, ' ', kEnter, kEsc});
  run(menus::TOP);

  fs::current_path(old_dir);
  ::setenv("PATH", old_path.c_str(), 1);
  fs::remove_all(empty);

  EXPECT_EQ(calls(), Names{"STF1"});
  EXPECT_EQ(term_.beeps(), 1);
  ASSERT_EQ(term_.waits().size(), 5u);
  const screen::Display& box = term_.waits()[2];
  bool found = false;
  for (int row = 9; row <= 11; ++row) {
    const std::string inside = testing_support::cells(box, row, 20, 40);
    if (inside.find("Help file cannot be found") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found) << term_.dump_text();
  // Once the box is gone the menu is as it was, Staff still highlighted.
  EXPECT_TRUE(menu_test::same_screen(term_.waits()[3], term_.waits()[1]));
}

}  // namespace
