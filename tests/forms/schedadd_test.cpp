// SCHEDADD, the schedule form: its screen, a schedule with only its number,
// the period lookups through the real pick lists and through stand-ins
// (in order, each period on its own), a change, and a second schedule with
// a number already on file.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form_fixture.h"
#include "forms/forms.h"
#include "tables/tables.h"

namespace forms_test {
namespace {

using store::SCH;
using store::SCHEDULE;
using store::WRK;

inline StandIn activity_pick;  // ACTLOOK
inline StandIn location_pick;  // LOCLOOK

const testing_support::Legend kLegend = {{'g', 0x1A}, {'b', 0x1F}, {'y', 0x1E}, {'w', 0x4F},
                                         {'i', 0x71}, {'k', 0x0F}, {'n', 0x9E}};

// Reads the only schedule into SCH.
bool read_only_schedule() {
  if (SCHEDULE.records() != 1) return false;
  SCHEDULE.set_order(store::SCH_NUMERIC);
  SCHEDULE.next();
  return store::error_code() == 0;
}

class SchedaddTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    activity_pick = {};
    location_pick = {};
    store::GENINFO.create();
    ASSERT_EQ(store::error_code(), 0) << store::error_text();
    forms::register_procedures();
    SCHEDULE.clear();
    WRK.ACTION = store::action::kAdd;
  }
  void TearDown() override {
    activity_pick = {};
    location_pick = {};
    FormTest::TearDown();
  }
  void stand_in_picks() {
    testing_support::register_stand_in("ACTLOOK", activity_pick);
    testing_support::register_stand_in("LOCLOOK", location_pick);
  }
};

TEST_F(SchedaddTest, ScreenOfANewSchedule) {
  stand_in_picks();
  term.type("1").keys({key::kEnter, key::kEnter, key::kCtrlEsc});
  ASSERT_TRUE(run("SCHEDADD"));
  ASSERT_EQ(shots().size(), 4u);
  const std::vector<std::string_view> text = {
      "╔════════════════════════════════════════════════╗",
      "║              Record will be Added              ║",
      "║                                                ║",
      "║    Schedule Number                             ║",
      "║        Activity                Location        ║",
      "║  1                                             ║",
      "║  2                                             ║",
      "║  3                                             ║",
      "║  4                                             ║",
      "║  5                                             ║",
      "║  6                                             ║",
      "║  7                                             ║",
      "║  8                                             ║",
      "║  9                                             ║",
      "║ 10                                             ║",
      "║ 11                                             ║",
      "║ 12                                             ║",
      "║ 13                                             ║",
      "║ 14                                             ║",
      "║ 15                                             ║",
      "║                                                ║",
      "║    Do not press Escape to exit this screen.    ║",
      "║                                                ║",
      "║                                                ║",
      "╚════════════════════════════════════════════════╝",
  };
  // The number being edited shows in reverse; the blinking "not".
  const std::vector<std::string_view> attrs = {
      "gggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gbbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbg",
      "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbbbyyyyyyyyyyyyyyybiiibbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbbbbbbbyyyyyyyyyybbbbbbbbbbbbbbyyyyyyyybbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbbbyyynnnyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyybbbbg",
      "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggg",
  };
  EXPECT_TRUE(testing_support::rows_are(shots()[0], 1, text));
  EXPECT_TRUE(testing_support::attrs_are(shots()[0], 1, attrs, kLegend));
  // The number left in the window colour, the note now in reverse; then a
  // period field, shown in 0x0F while edited.
  EXPECT_TRUE(testing_support::attr_run(shots()[2], 4, 22, 3, 0x1F));
  EXPECT_TRUE(testing_support::attr_run(shots()[2], 4, 27, 20, 0x71));
  EXPECT_TRUE(testing_support::attr_run(shots()[2], 6, 6, 20, 0x1F));
  EXPECT_TRUE(testing_support::attr_run(shots()[3], 4, 27, 20, 0x1F));
  EXPECT_TRUE(testing_support::attr_run(shots()[3], 6, 6, 20, 0x0F));
  EXPECT_TRUE(testing_support::attr_run(shots()[3], 6, 28, 20, 0x1F));
  EXPECT_EQ(SCHEDULE.records(), 0u) << "Ctrl+Esc writes nothing";
}

// Only a number, typed in lower case: stored in capitals, every period
// blank, nothing looked up. A blank number is refused.
TEST_F(SchedaddTest, AScheduleWithOnlyItsNumber) {
  stand_in_picks();
  term.key(key::kCtrlEnter);  // blank number: beep, back to it
  term.type("a1").key(key::kCtrlEnter);
  ASSERT_TRUE(run("SCHEDADD"));
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(activity_pick.calls + location_pick.calls, 0);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_only_schedule());
  EXPECT_EQ(SCH.SCHEDNUM.str(), "A1 ");
  EXPECT_TRUE(SCH.NOTE.blank());
  for (const store::Period& p : SCH.PERIOD) EXPECT_TRUE(p.ACT.blank() && p.LOC.blank());
}

// Ctrl+Enter on the number of a new schedule looks up every non-blank
// period, activity then location, period after period; those on file (in
// any letter case) pass as typed, each other one opens its own pick list,
// and a pick replaces that period's field only. A location is known when
// any activity has it, beside whatever activity.
TEST_F(SchedaddTest, CtrlEnterLooksUpEveryNonBlankPeriodInOrder) {
  add_activity("Archery", "Y", "Range");
  add_activity("Canoeing", "Y", "Lake");
  stand_in_picks();
  std::vector<std::pair<char, std::string>> asked;  // table, value in the key field
  activity_pick.body = [&asked] {
    asked.push_back({'A', store::GEN.NAMERTITLE.trimmed()});
    if (asked.size() == 1) {
      store::GEN.NAMERTITLE = "Canoeing";  // the pick
      WRK.ACTION = 0;
    }
  };
  location_pick.body = [&asked] { asked.push_back({'L', store::GEN.LOCATION.trimmed()}); };
  SCH.PERIOD[0].ACT = "Fencing";    // not on file: picked Canoeing
  SCH.PERIOD[0].LOC = "range";      // on file, another letter case
  SCH.PERIOD[2].LOC = "Moon";       // not on file: no pick
  SCH.PERIOD[6].ACT = "ARCHERY";    // on file
  SCH.PERIOD[6].LOC = "Lake";       // beside Archery, known from Canoeing
  SCH.PERIOD[14].ACT = "Juggling";  // not on file: no pick
  term.type("7").key(key::kCtrlEnter);
  ASSERT_TRUE(run("SCHEDADD"));
  EXPECT_EQ(asked, (std::vector<std::pair<char, std::string>>{
                       {'A', "Fencing"}, {'L', "Moon"}, {'A', "Juggling"}}));
  EXPECT_EQ(activity_pick.action_seen, store::action::kLookup);
  // Lookups left without a pick keep what was typed; the pass goes on and
  // writes.
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_only_schedule());
  EXPECT_EQ(SCH.PERIOD[0].ACT.trimmed(), "Canoeing");
  EXPECT_EQ(SCH.PERIOD[0].LOC.trimmed(), "range");
  EXPECT_EQ(SCH.PERIOD[2].LOC.trimmed(), "Moon");
  EXPECT_EQ(SCH.PERIOD[6].ACT.trimmed(), "ARCHERY");
  EXPECT_EQ(SCH.PERIOD[14].ACT.trimmed(), "Juggling");
  EXPECT_TRUE(SCH.PERIOD[1].ACT.blank() && SCH.PERIOD[1].LOC.blank());
}

// An activity typed that is not on file opens the real ACTLOOK at its first
// entry, whatever was typed; the pick replaces the typed text in that period
// only, and the form goes on from the location beside it.
TEST_F(SchedaddTest, AnActivityNotOnFileIsPickedFromTheActivityList) {
  tables::register_procedures();
  add_activity("Canoeing", "Y", "Lake");
  add_activity("archery", "Y", "Range");
  term.type("12").key(key::kEnter).key(key::kEnter);
  term.type("zither").key(key::kEnter);  // ACTLOOK opens
  term.key(key::kDown).key(key::kEnter);  // Canoeing
  term.type("lake").key(key::kCtrlEnter);
  ASSERT_TRUE(run("SCHEDADD"));
  EXPECT_EQ(term.pending(), 0u);
  // Waits 0 to 10 in the form (number, note, six letters, Enter), 11 and 12
  // in ACTLOOK, 13 on the location.
  ASSERT_EQ(shots().size(), 18u);
  const screen::Display& list = shots()[11];
  EXPECT_EQ(cells(list, 2, 62, 10), "Activities");
  EXPECT_EQ(cells(list, 4, 57, 8), "archery ");
  EXPECT_TRUE(testing_support::attr_run(list, 4, 56, 22, 0x70)) << "bar on the first entry";
  // Back in the form, the pick shown in period 1, the cursor beside it.
  EXPECT_EQ(cells(shots()[13], 6, 6, 20), "Canoeing            ");
  EXPECT_TRUE(testing_support::attr_run(shots()[13], 6, 28, 20, 0x0F));
  ASSERT_TRUE(read_only_schedule());
  EXPECT_EQ(SCH.SCHEDNUM.trimmed(), "12");
  EXPECT_EQ(SCH.PERIOD[0].ACT.trimmed(), "Canoeing");
  EXPECT_EQ(SCH.PERIOD[0].LOC.trimmed(), "lake");
  for (int n = 2; n <= 15; ++n) EXPECT_TRUE(SCH.PERIOD[n - 1].ACT.blank()) << n;
}

// A location not on file opens LOCLOOK, where Esc leaves without a pick:
// the cursor stays on that location, and the typed text stays.
TEST_F(SchedaddTest, LeavingTheLocationListKeepsTheCursorOnTheLocation) {
  tables::register_procedures();
  add_activity("Canoeing", "Y", "Lake");
  term.type("12").key(key::kEnter).key(key::kEnter).key(key::kEnter);
  term.type("Moon").key(key::kEnter).key(key::kEsc);
  term.key(key::kCtrlEsc);
  ASSERT_TRUE(run("SCHEDADD"));
  const screen::Display& back = last_shot();
  EXPECT_EQ(cells(back, 6, 28, 20), "Moon                ");
  EXPECT_TRUE(testing_support::attr_run(back, 6, 28, 20, 0x0F)) << "the cursor is on it";
  EXPECT_EQ(SCHEDULE.records(), 0u);
}

// The period fields start in the mode last chosen with Ins, and keep a
// choice made there; the number and the note always start in overtype.
TEST_F(SchedaddTest, PeriodFieldsStartInTheLastInsMode) {
  stand_in_picks();
  activity_pick.body = [] { WRK.ACTION = 0; };  // takes the value as typed
  term.type("12").key(key::kEnter).key(key::kEnter);
  term.key(key::kIns).type("abc").key(key::kHome).type("X").key(key::kEnter);
  term.type("abc").key(key::kHome).type("Y").key(key::kCtrlEnter);
  ASSERT_TRUE(run("SCHEDADD"));
  ASSERT_TRUE(read_only_schedule());
  EXPECT_EQ(SCH.PERIOD[0].ACT.trimmed(), "Xabc");
  EXPECT_EQ(SCH.PERIOD[0].LOC.trimmed(), "Yabc") << "Ins chosen in the activity still holds";

  SCHEDULE.clear();
  WRK.ACTION = store::action::kAdd;
  term.type("12").key(key::kHome).type("3").key(key::kEnter);
  term.type("ab").key(key::kHome).type("N").key(key::kEnter);
  term.type("abc").key(key::kHome).type("Z").key(key::kCtrlEnter);
  ASSERT_TRUE(run("SCHEDADD"));
  SCH.SCHEDNUM = "32";
  SCHEDULE.get(store::SCH_NUMERIC);
  ASSERT_EQ(store::error_code(), 0) << "the number typed over: 32";
  EXPECT_EQ(SCH.NOTE.trimmed(), "Nb");
  EXPECT_EQ(SCH.PERIOD[0].ACT.trimmed(), "Zabc");
}

// A change rewrites the schedule read; a second schedule with a number
// already on file is added beside it.
TEST_F(SchedaddTest, ChangeAndASecondScheduleWithTheSameNumber) {
  stand_in_picks();
  SCH.SCHEDNUM = "A1";
  SCH.NOTE = "Tigers";
  SCHEDULE.add();
  ASSERT_EQ(store::error_code(), 0);
  WRK.ACTION = store::action::kChange;
  term.key(key::kEnter).type("Wolves").key(key::kCtrlEnter);
  ASSERT_TRUE(run("SCHEDADD"));
  ASSERT_TRUE(read_only_schedule());
  EXPECT_EQ(SCH.NOTE.trimmed(), "Wolves");

  SCHEDULE.clear();
  WRK.ACTION = store::action::kAdd;
  term.type("A1").key(key::kCtrlEnter);
  ASSERT_TRUE(run("SCHEDADD"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(SCHEDULE.records(), 2u);
  EXPECT_EQ(term.beeps(), 0);
}

}  // namespace
}  // namespace forms_test
