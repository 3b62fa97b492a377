// Each menu's screen, cell by cell: texts, frames, items and attributes as
// the user sees them when the menu opens, with the first item highlighted.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "menus/menu_fixture.h"
#include "menus/menus.h"
#include "screen/cp437.h"
#include "screen/keys.h"
#include "screen/services.h"
#include "support/screen_expect.h"

namespace {

using menu_test::MenuTest;

// The display from row `top`, column 1 on, against text and attribute rows.
void expect_region(const screen::Display& d, int top, const std::vector<std::string>& text_rows,
                   const std::vector<std::string>& attr_rows, const testing_support::Legend& legend) {
  // A mismatch is recorded without stopping the test, so one run can report several menus. Both
  // row lists start at the same display row, and each attribute letter has to be in the legend.
  EXPECT_TRUE(testing_support::region_is(d, top, 1, text_rows, attr_rows, legend));
}

// y 1E yellow on blue, w 1F white on blue, R 4E yellow on red, r 4F white on
// red, h 0F white on black, q 8C blinking light red on black, e 1C light red
// on blue, c 0C light red on black, . 07 the bare display.
const testing_support::Legend kLegend = {{'y', 0x1E}, {'w', 0x1F}, {'R', 0x4E}, {'r', 0x4F},
                                      {'h', 0x0F}, {'q', 0x8C}, {'e', 0x1C}, {'c', 0x0C},
                                      {'.', 0x07}};

// Element n holds display row n + 1, so Quit on row 18 is element 17. The 25 rows of 80 columns
// fill the display.
const std::vector<std::string> kTopText = {
    "╔══════════════════════════════════ Main Menu ═════════════════════════════════╗",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                            Welcome to Hollowfield                            ║",
    "║                                  Version 2.0                                 ║",
    "║                                                                              ║",
    "║                              See the information                             ║",
    "║                         in the README.TXT file before                        ║",
    "║                      using this program the first time.                      ║",
    "║                                                                              ║",
    "║                           Enter  Applications  Info                          ║",
    "║                                                                              ║",
    "║                              Enter  Staff  Data                              ║",
    "║                               Files Maintenance                              ║",
    "║                                 Reports Menu                                 ║",
    "║                                                                              ║",
    "║                                     Quit                                     ║",
    "║                                                                              ║",
    "║                                  F1  for help                                ║",
    "║                        Press  F1  for help at anytime.                       ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};
// This table runs parallel to the text above, one letter per cell. An item's colour includes the
// blank on either side of its text: " Applications " takes 14 cells, columns 35 to 48, and is
// marked h because it is the item highlighted on opening. The title is yellow within the white
// frame.
const std::vector<std::string> kTopAttrs = {
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyywwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyhhhhhhhhhhhhhhyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyRRRRyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyRRRRyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
};

// This menu also fills the display, but its top frame carries no title; the heading is a text on
// row 7. The stars are part of the item texts, which is why typing * moves between those items.
const std::vector<std::string> kFiles1Text = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                      Update/Create/Maintain System Files                     ║",
    "║                                                                              ║",
    "║                               Pack Information                               ║",
    "║                               * Add District *                               ║",
    "║                               * Add Den Site *                               ║",
    "║                               * Add Positions *                              ║",
    "║                                                                              ║",
    "║                             * Set up Schedules *                             ║",
    "║                             * Activity Choices *                             ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                  F1  for help                                ║",
    "║                        Esc  to back up to previous menu                      ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};
// The items on rows 10 to 12 stand out in white, but the two on rows 14 and 15 share the yellow of
// the background. They are items all the same, and their colour changes only when the highlight
// reaches them.
const std::vector<std::string> kFiles1Attrs = {
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyhhhhhhhhhhhhhhhhhhyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyRRRRyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyRRRRRyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
};

// The window is 12 rows by 50 columns, so the right and bottom parts of the display stay
// uncovered, and the layout test checks those separately.
const std::vector<std::string> kReports1Text = {
    "╔════════════════════════════════════════════════╗",
    "║                  Reports Menu                  ║",
    "║                                                ║",
    "║                     Campers                    ║",
    "║                      Staff                     ║",
    "║                    Activities                  ║",
    "║                    Schedules                   ║",
    "║                 Medical Reports                ║",
    "║                                                ║",
    "║                   F1  for help                 ║",
    "║        Esc  to back up to previous menu.       ║",
    "╚════════════════════════════════════════════════╝",
};
// Frame and background are both yellow on blue here, unlike the white frames of the two
// full-screen menus. The e cell left of the F1 label is a blank: its light red cannot be seen, but
// the comparison covers attributes as well as characters, so it has to be listed.
const std::vector<std::string> kReports1Attrs = {
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyhhhhhhhhhyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyywwwwwwwyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyywwwwwwwwwwwyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyeRRRRyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyRRRRRyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
};

// The size is the same as that of the reports menu, which this window covers completely when it is
// opened from there.
const std::vector<std::string> kCamprepText = {
    "╔════════════════════════════════════════════════╗",
    "║                 Camper Reports                 ║",
    "║                                                ║",
    "║                   Pack Report                  ║",
    "║        Den Shelter Reports (Attendance)        ║",
    "║                    Schedules                   ║",
    "║                  Alpha Report                  ║",
    "║               UnPaid Camperships               ║",
    "║                 Pick Up Roster                 ║",
    "║                                                ║",
    "║             Press  Escape  to exit.            ║",
    "╚════════════════════════════════════════════════╝",
};
// The letter h has two uses in this table. On row 4 it is the highlighted first item, which moves
// with the keys; on row 11 it is the fixed colour of the Escape label.
const std::vector<std::string> kCamprepAttrs = {
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
    "rRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRr",
    "rRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRr",
    "rRRRRRRRRRRRRRRRRRRhhhhhhhhhhhhhRRRRRRRRRRRRRRRRRr",
    "rRRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrRRRRRRRr",
    "rRRRRRRRRRRRRRRRRRRRrrrrrrrrrrrRRRRRRRRRRRRRRRRRRr",
    "rRRRRRRRRRRRRRRRRRrrrrrrrrrrrrrrRRRRRRRRRRRRRRRRRr",
    "rRRRRRRRRRRRRRRrrrrrrrrrrrrrrrrrrrrRRRRRRRRRRRRRRr",
    "rRRRRRRRRRRRRRRRRrrrrrrrrrrrrrrrrRRRRRRRRRRRRRRRRr",
    "rRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRr",
    "rRRRRRRRRRRRRRrrrrrrhhhhhhhhrrrrrrrrrRRRRRRRRRRRRr",
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
};

// This is the smallest window, 7 rows by 26 columns, and so the one that leaves the most of the
// bare display to be checked.
const std::vector<std::string> kStaffrep1Text = {
    "╔════════════════════════╗",
    "║      Staff Reports     ║",
    "║                        ║",
    "║      Alpha Roster      ║",
    "║  Activity Assignments  ║",
    "║ Press  Escape  to exit ║",
    "╚════════════════════════╝",
};
// The prompt on row 6 is white on red like the frame, with its Escape label in the colours of a
// highlighted item. Activity Assignments on row 5 is the item without the highlight.
const std::vector<std::string> kStaffrep1Attrs = {
    "rrrrrrrrrrrrrrrrrrrrrrrrrr",
    "rRRRRRRRRRRRRRRRRRRRRRRRRr",
    "rRRRRRRRRRRRRRRRRRRRRRRRRr",
    "rRRRRRhhhhhhhhhhhhhhRRRRRr",
    "rRrrrrrrrrrrrrrrrrrrrrrrRr",
    "rRrrrrrrhhhhhhhhrrrrrrrrRr",
    "rrrrrrrrrrrrrrrrrrrrrrrrrr",
};

// Nine rows by 34 columns, with the instruction on row 2 serving as the heading.
const std::vector<std::string> kMedrepselText = {
    "╔════════════════════════════════╗",
    "║  Select the report to produce. ║",
    "║                                ║",
    "║            MED Alert           ║",
    "║      Dietary Consideration     ║",
    "║     Religious Requirements     ║",
    "║                                ║",
    "║     Press  Escape  to exit.    ║",
    "╚════════════════════════════════╝",
};
// Frame, background, texts and items without the highlight are all white on red, so the attributes
// give away just the highlighted item and the Escape label. The c cells are the blanks on both
// sides of Escape: their black background shows, while their light red does not.
const std::vector<std::string> kMedrepselAttrs = {
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrhhhhhhhhhhhrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrchhhhhhcrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr",
};

// Ties a menu procedure to its two expected tables. The window's size is not stored: the layout
// test takes the height from the number of text rows and the width from the first of them.
struct Layout {
  const char* name;
  screen::Procedure menu;
  // Both pointers refer to the constant tables above and are followed without a null check, so an
  // entry must set them.
  const std::vector<std::string>* text;
  const std::vector<std::string>* attrs;
};

// A new menu is covered once it has an entry here. The order is free, because the test sets the
// screen up afresh for each entry.
const Layout kLayouts[] = {
    {"TOP", menus::TOP, &kTopText, &kTopAttrs},
    {"FILES1", menus::FILES1, &kFiles1Text, &kFiles1Attrs},
    {"REPORTS1", menus::REPORTS1, &kReports1Text, &kReports1Attrs},
    {"CAMPREP", menus::CAMPREP, &kCamprepText, &kCamprepAttrs},
    {"STAFFREP1", menus::STAFFREP1, &kStaffrep1Text, &kStaffrep1Attrs},
    {"MEDREPSEL", menus::MEDREPSEL, &kMedrepselText, &kMedrepselAttrs},
};

// Every menu sits at row 1, column 1 over the bare display; leaving it puts
// the display back exactly as it was.
TEST_F(MenuTest, EachMenuScreenMatchesItsLayoutAndLeavesNoTrace) {
  // The same sequence runs for each menu: fresh screen, one queued Esc, the opening display
  // compared inside and outside the window, then the display after leaving.
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    // The reset gives each menu a bare display to open on. The terminal is installed after it, so
    // that the fresh screen state draws to term_ again.
    screen::reset();
    screen::install(&term_);
    // Without this the displays of earlier menus would stay in the list, the count below would be
    // 2 on the second pass, and element 0 would show the wrong menu.
    term_.clear_waits();
    // The key is queued before the menu starts, since run() returns only after the menu has ended
    // and then checks that no key is left over.
    term_.key(screen::key::kEsc);
    run(layout.menu);
    // One key means one wait, and the display kept at that wait is the menu as opened. The
    // assertion stops the test before element 0 is used if nothing was recorded.
    ASSERT_EQ(term_.waits().size(), 1u);
    expect_region(term_.waits()[0], 1, *layout.text, *layout.attrs, kLegend);
    const int rows = static_cast<int>(layout.text->size());
    // The frame characters take three bytes each in UTF-8 but one in code page 437, so the
    // converted length is the width in cells. The top row of STAFFREP1 has 78 bytes and converts
    // to 26.
    const int cols = static_cast<int>(screen::utf8_to_cp437(layout.text->front()).size());
    // Outside the window nothing was touched.
    screen::Display bare{};
    // Checks the strip to the right over the full height: with 26 columns it begins at column 27
    // and is 54 wide. A menu of 80 columns has no such strip, and the start column would lie off
    // the display.
    if (cols < 80) {
      EXPECT_TRUE(menu_test::same_cells(term_.waits()[0], bare, 1, cols + 1, 25, 80 - cols));
    }
    // Checks the rows below over the full width: a window of 7 rows leaves 18, from row 8 on. The
    // corner below and to the right is covered by both checks.
    if (rows < 25) {
      EXPECT_TRUE(menu_test::same_cells(term_.waits()[0], bare, rows + 1, 1, 25 - rows, 80));
    }
    // A menu marks its place with the highlight, so the text cursor has to be hidden while it
    // waits.
    EXPECT_FALSE(term_.waits()[0].cursor_visible);
    // The menu closes after its last key without waiting for another, so the restored display is
    // sent to the terminal here before shown() is compared.
    screen::refresh();
    EXPECT_TRUE(menu_test::same_screen(term_.shown(), bare)) << term_.dump_text();
    // Beeps are not reset between menus, so the count covers the menus run so far and must still
    // be zero.
    EXPECT_EQ(term_.beeps(), 0);
  }
}

// The Quit item shows its own highlight, blinking light red on black.
TEST_F(MenuTest, QuitHighlightBlinksLightRedOnBlack) {
  // Up on the first item wraps to the last, which reaches Quit with one key. Esc then leaves
  // without performing it.
  term_.keys({screen::key::kUp, screen::key::kEsc});
  run(menus::TOP);
  // Element 0 is the opening display and element 1 the one after Up, taken while the menu waits
  // for Esc.
  ASSERT_GE(term_.waits().size(), 2u);
  // Index 17 is display row 18. The rows are copied, so the shared tables stay as they are while
  // the expected colours are changed below.
  std::vector<std::string> quit_row = {kTopText[17]};
  std::string attrs = kTopAttrs[17];
  // The loop counts display columns from 1, hence the c - 1. Columns 38 to 43 are the six cells of
  // " Quit ", including its two blanks.
  for (int c = 38; c < 44; ++c) attrs[c - 1] = 'q';
  // Applications goes back to its normal white on blue.
  std::string apps = kTopAttrs[11];
  // Columns 35 to 48 are the 14 cells that the opening table marks h; the rest of the row keeps
  // its colours.
  for (int c = 35; c < 49; ++c) apps[c - 1] = 'w';
  // Each call compares a single row, so the first argument after the display is that row's number:
  // 18 for Quit and 12 for Applications.
  expect_region(term_.waits()[1], 18, quit_row, {attrs}, kLegend);
  expect_region(term_.waits()[1], 12, {kTopText[11]}, {apps}, kLegend);
}

}  // namespace
