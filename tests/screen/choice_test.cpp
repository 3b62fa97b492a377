// Choice fields: the moves of Up, Down, Left, Right, Tab, Home, End and the
// typed-character search on menu layouts, and the non-wrapping choice field
// of a form with its variable.
#include <gtest/gtest.h>

#include <vector>

#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/var.h"
#include "screen/window.h"
#include "store/fields.h"
#include "support/screen_expect.h"

namespace {

using namespace screen;
using testing_support::ScreenTest;
namespace k = screen::key;

// The main menu's items (hidden field 1 and the wrapping menu at 21, 57).
constexpr ChoiceItem kTopItems[] = {
    {.row = 12, .col = 35, .text = " Applications ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 14, .col = 38, .text = " Staff ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 15, .col = 32, .text = " Files Maintenance ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 16, .col = 34, .text = " Reports Menu ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 18, .col = 38, .text = " Quit ", .attr = 0x1F, .hilite = 0x8C},
};
constexpr FieldDef kTopFields[] = {
    {.kind = FieldKind::kHidden, .row = 21, .col = 57},
    {.kind = FieldKind::kChoice, .row = 21, .col = 57, .items = kTopItems, .wrap = true, .by_row = true},
};
constexpr ScreenDef kTop{.attr = 0x1E, .fields = kTopFields};

// The camper reports menu's items.
constexpr ChoiceItem kCampItems[] = {
    {.row = 4, .col = 20, .text = " Pack Report ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 5, .col = 9, .text = " Den Shelter Reports (Attendance) ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 6, .col = 21, .text = " Schedules ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 7, .col = 19, .text = " Alpha Report ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 8, .col = 16, .text = " UnPaid Camperships ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 9, .col = 18, .text = " Pick Up Roster ", .attr = 0x4F, .hilite = 0x0F},
};
constexpr FieldDef kCampFields[] = {
    {.kind = FieldKind::kHidden, .row = 11, .col = 38},
    {.kind = FieldKind::kChoice, .row = 11, .col = 38, .items = kCampItems, .wrap = true, .by_row = true},
};
constexpr ScreenDef kCamp{.rows = 12, .cols = 50, .attr = 0x4E, .fields = kCampFields};

// The staff reports menu's items.
constexpr ChoiceItem kStaffItems[] = {
    {.row = 4, .col = 7, .text = " Alpha Roster ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 5, .col = 3, .text = " Activity Assignments ", .attr = 0x4F, .hilite = 0x0F},
};
constexpr FieldDef kStaffFields[] = {
    {.kind = FieldKind::kHidden, .row = 6, .col = 25},
    {.kind = FieldKind::kChoice, .row = 6, .col = 25, .items = kStaffItems, .wrap = true, .by_row = true},
};
constexpr ScreenDef kStaff{.rows = 7, .cols = 26, .attr = 0x4E, .fields = kStaffFields};

// The files maintenance menu's items.
constexpr ChoiceItem kFilesItems[] = {
    {.row = 9, .col = 32, .text = " Pack Information ", .attr = 0x1E, .hilite = 0x0F},
    {.row = 10, .col = 32, .text = " * Add District * ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 11, .col = 32, .text = " * Add Den Site * ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 12, .col = 32, .text = " * Add Positions * ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 14, .col = 30, .text = " * Set up Schedules * ", .attr = 0x1E, .hilite = 0x0F},
    {.row = 15, .col = 30, .text = " * Activity Choices * ", .attr = 0x1E, .hilite = 0x0F},
};
constexpr FieldDef kFilesFields[] = {
    {.kind = FieldKind::kHidden, .row = 19, .col = 58},
    {.kind = FieldKind::kChoice, .row = 19, .col = 58, .items = kFilesItems, .wrap = true, .by_row = true},
};
constexpr ScreenDef kFiles{.attr = 0x1E, .fields = kFilesFields};

struct MenuCase {
  const char* name;
  const ScreenDef* screen;
  std::vector<int> keys;  // before the Enter that chooses
  int chosen;             // 1-based
  int beeps;
};

class MenuMoves : public ScreenTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuMoves, EnterChoosesTheItemTheKeysReached) {
  const MenuCase& c = GetParam();
  Window w(*c.screen);
  ASSERT_EQ(w.accept(), 1);  // the hidden field completes at once...
  EXPECT_EQ(last_key(), 0);  // ...with the key code 0 of the fresh screen
  for (int key : c.keys) term.key(key);
  term.key(k::kEnter);
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(w.choice(), c.chosen);
  EXPECT_EQ(last_key(), k::kEnter);
  EXPECT_EQ(term.beeps(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuMoves,
    ::testing::Values(
        MenuCase{"StartsOnFirst", &kTop, {}, 1, 0},
        MenuCase{"DownToStaff", &kTop, {k::kDown}, 2, 0},
        MenuCase{"DownInRowOrder", &kTop, {k::kDown, k::kDown, k::kDown}, 4, 0},
        MenuCase{"DownOnQuitWraps", &kTop, {k::kDown, k::kDown, k::kDown, k::kDown, k::kDown}, 1, 0},
        MenuCase{"UpOnFirstWrapsToQuit", &kTop, {k::kUp}, 5, 0},
        MenuCase{"UpFromQuit", &kTop, {k::kUp, k::kUp}, 4, 0},
        MenuCase{"TabNext", &kTop, {k::kTab, k::kTab}, 3, 0},
        MenuCase{"ShiftTabOnFirstWraps", &kTop, {k::kShiftTab}, 5, 0},
        MenuCase{"TabPastLastWraps", &kTop, {k::kEnd, k::kTab}, 1, 0},
        MenuCase{"EndThenHome", &kTop, {k::kEnd, k::kHome}, 1, 0},
        MenuCase{"End", &kTop, {k::kEnd}, 5, 0},
        MenuCase{"LetterR", &kTop, {'r'}, 4, 0},
        MenuCase{"CapitalR", &kTop, {'R'}, 4, 0},
        MenuCase{"LetterS", &kTop, {'s'}, 2, 0},
        MenuCase{"LetterSAgainStays", &kTop, {'s', 's'}, 2, 0},
        MenuCase{"LetterXBeeps", &kTop, {'s', 'x'}, 2, 1},
        MenuCase{"LetterQ", &kTop, {'q'}, 5, 0},
        // Alone on its row, an item goes to the nearest other item: from
        // Applications that is Staff; from Staff, Applications and Files
        // Maintenance are equally near and the earlier wins.
        MenuCase{"RightAloneOnRow", &kTop, {k::kRight}, 2, 0},
        MenuCase{"LeftAloneOnRow", &kTop, {k::kRight, k::kLeft}, 1, 0},
        MenuCase{"KeypadStarBeeps", &kTop, {k::kKeypadStar}, 1, 1},
        MenuCase{"OtherKeyBeeps", &kTop, {k::kPgDn, k::kIns, k::kF1}, 1, 3},
        MenuCase{"CampUpOnFirstWrapsToPickUp", &kCamp, {k::kUp}, 6, 0},
        // The wide second item is far from the others' columns: Up and Down
        // still reach it, going by rows.
        MenuCase{"CampDownReachesDenShelter", &kCamp, {k::kDown}, 2, 0},
        MenuCase{"CampDownTwiceToSchedules", &kCamp, {k::kDown, k::kDown}, 3, 0},
        MenuCase{"CampUpFromSchedulesToDenShelter", &kCamp, {k::kDown, k::kDown, k::kUp}, 2, 0},
        MenuCase{"CampLetterSFromPackReport", &kCamp, {'s'}, 3, 0},
        MenuCase{"CampLetterSWrapsRound", &kCamp, {'s', 's'}, 3, 0},
        MenuCase{"CampLetterPFromPackReport", &kCamp, {'p'}, 6, 0},
        MenuCase{"StaffTabOnLastWraps", &kStaff, {k::kTab, k::kTab}, 1, 0},
        MenuCase{"StaffDown", &kStaff, {k::kDown}, 2, 0},
        MenuCase{"FilesStar", &kFiles, {'*'}, 2, 0},
        MenuCase{"FilesStarTwice", &kFiles, {'*', '*'}, 3, 0},
        MenuCase{"FilesStarRound", &kFiles, {'*', '*', '*', '*', '*', '*'}, 2, 0},
        MenuCase{"FilesKeypadStarBeeps", &kFiles, {k::kKeypadStar}, 1, 1},
        MenuCase{"FilesLetterP", &kFiles, {'p'}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The highlight shows in the item's own highlight attribute and moves.
TEST_F(ScreenTest, HighlightIsDrawnAndMoved) {
  Window w(kTop);
  w.accept();
  term.keys({k::kUp, k::kEnter});
  w.accept();
  const auto& waits = term.waits();
  ASSERT_GE(waits.size(), 2u);
  EXPECT_TRUE(testing_support::attr_run(waits[0], 12, 35, 14, 0x0F));
  EXPECT_TRUE(testing_support::attr_run(waits[0], 18, 38, 6, 0x1F));
  EXPECT_TRUE(testing_support::attr_run(waits[1], 12, 35, 14, 0x1F));
  EXPECT_TRUE(testing_support::attr_run(waits[1], 18, 38, 6, 0x8C));
  EXPECT_TRUE(testing_support::text_at(waits[1], 18, 38, " Quit "));
}

// A menu starts on its first item each time input comes back to it, and the
// highlight stays on the chosen item while its procedure runs.
TEST_F(ScreenTest, MenuStartsOnFirstItemEveryTime) {
  Window w(kTop);
  w.accept();
  term.keys({k::kDown, k::kEnter});
  ASSERT_EQ(w.accept(), 2);
  EXPECT_EQ(w.choice(), 2);
  EXPECT_TRUE(testing_support::attr_run(14, 38, 7, 0x0F));
  term.keys({k::kEnter});
  ASSERT_EQ(w.accept(), 2);  // the next accept starts at the last field
  EXPECT_EQ(w.choice(), 1);
}

TEST_F(ScreenTest, EscBacksIntoTheHiddenField) {
  Window w(kTop);
  w.accept();
  term.keys({k::kDown, k::kEsc});
  EXPECT_EQ(w.accept(), 1);
  EXPECT_EQ(w.field(), 1);
  EXPECT_EQ(last_key(), k::kEsc);
  EXPECT_TRUE(testing_support::attr_run(14, 38, 7, 0x1F));  // no highlight left behind
}

TEST_F(ScreenTest, AlertedKeyEndsTheMenuKeepingItsChoice) {
  alert(k::kCtrlEsc);
  alert(k::kCtrlEnter);
  Window w(kTop);
  w.accept();
  term.keys({k::kDown, k::kEnter});
  w.accept();
  EXPECT_EQ(w.choice(), 2);
  term.keys({k::kDown, k::kDown, k::kCtrlEnter});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kCtrlEnter);
  EXPECT_EQ(w.choice(), 2);  // the previous choice, not the highlighted item
  // Ctrl+Enter's turn selects field 2: input starts again on the first item.
  w.update();
  w.select(2);
  term.keys({k::kCtrlEsc});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kCtrlEsc);
  EXPECT_TRUE(testing_support::attr_run(term.waits().back(), 12, 35, 14, 0x0F));
}

// ---------------------------------------------------------------------------
// A form's choice field: no wrapping, a variable holding the chosen text.

store::Text<1> paid;
constexpr ChoiceItem kPaidItems[] = {
    {.row = 9, .col = 37, .text = "N", .attr = 0x1F, .hilite = 0x0F},
    {.row = 9, .col = 39, .text = "Y", .attr = 0x1F, .hilite = 0x0F},
    {.row = 9, .col = 41, .text = "?", .attr = 0x1F, .hilite = 0x0F},
};
const FieldDef kPaidFields[] = {
    {.kind = FieldKind::kHidden, .row = 2, .col = 56},
    {.kind = FieldKind::kChoice, .row = 9, .col = 34, .var = text_var(paid), .attr = 0x1F, .items = kPaidItems},
    {.kind = FieldKind::kHidden, .row = 20, .col = 66},
};
const ScreenDef kPaidForm{.attr = 0x1E, .fields = kPaidFields};

struct FormChoiceCase {
  const char* name;
  const char* before;
  std::vector<int> keys;
  int field;  // where accept() ends
  int key;    // last key
  int choice;
  const char* after;
  int beeps;
};

class FormChoice : public ScreenTest, public ::testing::WithParamInterface<FormChoiceCase> {};

TEST_P(FormChoice, KeysOfANonWrappingField) {
  const FormChoiceCase& c = GetParam();
  paid = c.before;
  alert(k::kCtrlEnter);
  Window w(kPaidForm);
  w.accept();
  for (int key : c.keys) term.key(key);
  EXPECT_EQ(w.accept(), c.field);
  EXPECT_EQ(last_key(), c.key);
  if (c.field == 2) {
    EXPECT_EQ(w.choice(), c.choice);
  }
  EXPECT_EQ(paid.str(), c.after);
  EXPECT_EQ(term.beeps(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormChoice,
    ::testing::Values(
        FormChoiceCase{"EnterOnFirstWhenBlank", " ", {k::kEnter}, 2, k::kEnter, 1, "N", 0},
        FormChoiceCase{"StartsOnTheVariable", "Y", {k::kRight, k::kEnter}, 2, k::kEnter, 3, "?", 0},
        FormChoiceCase{"RightWrapsOnTheRow", "?", {k::kRight, k::kEnter}, 2, k::kEnter, 1, "N", 0},
        FormChoiceCase{"LeftWrapsOnTheRow", " ", {k::kLeft, k::kEnter}, 2, k::kEnter, 3, "?", 0},
        FormChoiceCase{"LetterCaseBlind", "N", {'y', k::kEnter}, 2, k::kEnter, 2, "Y", 0},
        FormChoiceCase{"QuestionMark", "N", {'?', k::kEnter}, 2, k::kEnter, 3, "?", 0},
        FormChoiceCase{"NoSuchLetterBeeps", "N", {'x', k::kEnter}, 2, k::kEnter, 1, "N", 1},
        FormChoiceCase{"DownCompletesWithoutChoice", "N", {k::kRight, k::kDown}, 2, k::kDown, 0, "N", 0},
        FormChoiceCase{"TabPastLastCompletesWithoutChoice", " ", {k::kEnd, k::kTab}, 2, k::kTab, 0, " ", 0},
        FormChoiceCase{"UpBacksOut", "Y", {k::kLeft, k::kUp}, 1, k::kUp, 0, "Y", 0},
        FormChoiceCase{"EscBacksOut", "Y", {k::kRight, k::kEsc}, 1, k::kEsc, 0, "Y", 0},
        FormChoiceCase{"ShiftTabOnFirstBacksOut", "N", {k::kShiftTab}, 1, k::kShiftTab, 0, "N", 0},
        FormChoiceCase{"AlertedKeyLeavesTheVariable", "Y", {k::kRight, k::kCtrlEnter}, 2, k::kCtrlEnter, 2, "Y",
                       0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, ChoiceFieldShowsItsValueInItsOwnCell) {
  paid = "Y";
  Window w(kPaidForm);
  EXPECT_TRUE(testing_support::text_at(9, 34, "Y  N Y ?"));
  EXPECT_TRUE(testing_support::attr_run(9, 34, 1, 0x1F));
  w.accept();
  term.keys({k::kRight, k::kEnter});
  w.accept();
  EXPECT_TRUE(testing_support::text_at(9, 34, "?  N Y ?"));
  EXPECT_TRUE(testing_support::attr_run(9, 41, 1, 0x0F));  // the chosen item stays lit
  paid = "N";
  w.display(2);
  EXPECT_TRUE(testing_support::text_at(9, 34, "N"));
  EXPECT_TRUE(testing_support::attr_run(9, 41, 1, 0x1F));
  w.erase(2);
  EXPECT_EQ(paid.str(), " ");
  EXPECT_TRUE(testing_support::text_at(9, 34, " "));
}

TEST_F(ScreenTest, UpdateStoresOnlyAChoiceMade) {
  paid = " ";
  alert(k::kCtrlEnter);
  Window w(kPaidForm);
  w.accept();
  term.keys({k::kRight, k::kCtrlEnter});  // highlighted, never chosen
  w.accept();
  w.update();
  EXPECT_EQ(paid.str(), " ");  // a field never completed keeps its value
}

// Items in a grid: Up and Down keep to the items whose columns overlap, and
// fall back on distance when none does.
constexpr ChoiceItem kGridItems[] = {
    {.row = 2, .col = 2, .text = "Alpha", .attr = 0x07, .hilite = 0x70},    // 1
    {.row = 2, .col = 20, .text = "Bravo", .attr = 0x07, .hilite = 0x70},   // 2
    {.row = 4, .col = 2, .text = "Charlie", .attr = 0x07, .hilite = 0x70},  // 3
    {.row = 6, .col = 21, .text = "Delta", .attr = 0x07, .hilite = 0x70},   // 4
    {.row = 8, .col = 40, .text = "Echo", .attr = 0x07, .hilite = 0x70},    // 5
};
constexpr FieldDef kGridFields[] = {
    {.kind = FieldKind::kHidden},
    {.kind = FieldKind::kChoice, .items = kGridItems, .wrap = true},
};
constexpr ScreenDef kGrid{.fields = kGridFields};
constexpr FieldDef kGridFieldsNoWrap[] = {
    {.kind = FieldKind::kHidden},
    {.kind = FieldKind::kChoice, .items = kGridItems},
};
constexpr ScreenDef kGridNoWrap{.fields = kGridFieldsNoWrap};
constexpr FieldDef kGridFieldsByRow[] = {
    {.kind = FieldKind::kHidden},
    {.kind = FieldKind::kChoice, .items = kGridItems, .wrap = true, .by_row = true},
};
constexpr ScreenDef kGridByRow{.fields = kGridFieldsByRow};

INSTANTIATE_TEST_SUITE_P(
    Grid, MenuMoves,
    ::testing::Values(
        MenuCase{"DownOverlapping", &kGrid, {k::kDown}, 3, 0},
        MenuCase{"DownOverlappingFromBravo", &kGrid, {k::kRight, k::kDown}, 4, 0},
        MenuCase{"DownWrapsToFarthestOverlapping", &kGrid, {k::kRight, k::kDown, k::kDown}, 2, 0},
        MenuCase{"UpWrapsToFarthestOverlapping", &kGrid, {k::kUp}, 3, 0},
        // Echo overlaps nothing: Up goes to the nearest item above.
        MenuCase{"UpWithoutOverlapByDistance", &kGrid, {k::kEnd, k::kUp}, 4, 0},
        MenuCase{"RightOnRow", &kGrid, {k::kRight}, 2, 0},
        MenuCase{"RightWrapsOnRow", &kGrid, {k::kRight, k::kRight}, 1, 0},
        MenuCase{"LeftWrapsOnRow", &kGrid, {k::kLeft}, 2, 0},
        MenuCase{"LetterSearchFromNext", &kGrid, {'e'}, 5, 0},
        MenuCase{"NoWrapDownByDistance", &kGridNoWrap, {k::kDown, k::kDown}, 4, 0},
        MenuCase{"NoWrapUpByDistance", &kGridNoWrap, {k::kEnd, k::kUp}, 4, 0},
        // Going by rows: the nearest item on the next row, whatever its
        // columns, and round from the bottom row to the top one.
        MenuCase{"ByRowDownFromBravoToCharlie", &kGridByRow, {k::kRight, k::kDown}, 3, 0},
        MenuCase{"ByRowDownEachRow", &kGridByRow, {k::kDown, k::kDown, k::kDown}, 5, 0},
        MenuCase{"ByRowDownOnBottomWrapsToNearestOnTop", &kGridByRow, {k::kEnd, k::kDown}, 2, 0},
        MenuCase{"ByRowUpOnTopWrapsToBottom", &kGridByRow, {k::kRight, k::kUp}, 5, 0},
        MenuCase{"ByRowRightStillByDistance", &kGridByRow, {k::kDown, k::kRight}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Echo is the bottom item of a wrapping menu and overlaps nothing: Down
// chooses it.
TEST_F(ScreenTest, DownOnALoneBottomItemChoosesIt) {
  Window w(kGrid);
  w.accept();
  term.keys({k::kEnd, k::kDown});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kDown);
  EXPECT_EQ(w.choice(), 5);
}

TEST_F(ScreenTest, NonWrappingMenuEnds) {
  Window w(kGridNoWrap);
  w.accept();
  term.keys({k::kUp});  // nothing overlapping above, no wrap, nothing above at all
  EXPECT_EQ(w.accept(), 1);
  EXPECT_EQ(last_key(), k::kUp);
  term.keys({k::kEnd, k::kDown});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kDown);
  EXPECT_EQ(w.choice(), 0);
}

}  // namespace
