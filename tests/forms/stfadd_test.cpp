// STFADD, the staff form: its screen, the walk through its fields, the
// position, activity and den shelter lookups and its writes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "form_fixture.h"
#include "forms/forms.h"
#include "tables/tables.h"

namespace forms_test {
namespace {

using store::STAFFER;
using store::STF;
using store::WRK;

inline StandIn position_table;  // POSITLOOKUP
inline StandIn activity_table;  // ACTLOOKUP

const testing_support::Legend kLegend = {
    {'b', 0x1F}, {'y', 0x1E}, {'e', 0x0E}, {'r', 0x4E}, {'w', 0x4F}};

// The form's window covers screen rows 12 to 25: window row r is screen row
// r + 11.
constexpr int kTop = 12;
constexpr int screen_row(int window_row) { return window_row + kTop - 1; }

class StfaddTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    position_table = {};
    activity_table = {};
    for (store::File* f : {&store::STAFFER, &store::POSITION, &store::GENINFO}) {
      f->create();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
      f->clear();
    }
    forms::register_procedures();
  }
  void TearDown() override {
    position_table = {};
    activity_table = {};
    FormTest::TearDown();
  }

  // Stand-ins under the three lookup tables' names.
  void stand_in_lookups() {
    testing_support::register_stand_in("POSITLOOKUP", position_table);
    testing_support::register_stand_in("ACTLOOKUP", activity_table);
    testing_support::register_stand_in("CAMPLOOK", shelter_table);
  }
  int lookups() const { return position_table.calls + activity_table.calls + shelter_table.calls; }

  // A new staff member as STF1 hands it over: the buffer cleared.
  void start_add() {
    STAFFER.clear();
    WRK.ACTION = store::action::kAdd;
  }
  // Types the two names and moves on to the address.
  void names(const char* first = "Pat", const char* last = "Lee") {
    term.type(first).key(key::kEnter).type(last).key(key::kEnter);
  }
  void enters(int count) {
    for (int i = 0; i < count; ++i) term.key(key::kEnter);
  }
  // Reads the only staff member into STF.
  static bool read_only_staff() {
    if (STAFFER.records() != 1) return false;
    STAFFER.set_order(store::STF_STFALPHA);
    STAFFER.next();
    return store::error_code() == 0;
  }
};

TEST_F(StfaddTest, ScreenOfANewStaffMember) {
  stand_in_lookups();
  start_add();
  term.key(key::kCtrlEsc);
  ASSERT_TRUE(run("STFADD"));
  ASSERT_EQ(shots().size(), 1u);
  // The choice fields' own cells and the delete field's may take any
  // attribute; the first name is being edited.
  const std::vector<std::string_view> text = {
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║                             Record will be Added                             ║",
      "║                                                                              ║",
      "║  First:            Last:                                                     ║",
      "║  Address:                                                                    ║",
      "║  City:            Zip:00000-0000  Phone:(000)000-0000                        ║",
      "║  Position:                Activity:                                          ║",
      "║  Shelter:                      Certified:   N Y ?                            ║",
      "║  Title:                     Paid:   N Y (Is this person paid?)               ║",
      "║  Notes:            Unit:                                                     ║",
      "║                                                                              ║",
      "║               Do not press Esc to exit form, data will be lost.              ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
  };
  const std::vector<std::string_view> attrs = {
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
      "byyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byybbbbbbeeeeeeeeeeyybbbbbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byybbbbbbbbbbbbbbbyybbbbbbbbbbbbbbyybbbbbbbbbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byybbbbbbbbbbbbbbbbbbbbbbbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyybbbbbbbbbbbbbbbbbbbbbyybbbbbbbbbb?yybybybyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byybbbbbbbbbbbbbbbbbbbbbbbbbbybbbbb?yybybybbbbbbbbbbbbbbbbbbbbbbyyyyyyyyyyyyyyyb",
      "byybbbbbbbbbbbbbbbbyybbbbbbbbbbbbbb?yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrryyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
  };
  EXPECT_TRUE(testing_support::rows_are(shots()[0], kTop, text));
  EXPECT_TRUE(testing_support::attrs_are(shots()[0], kTop, attrs, kLegend));
}

// Ctrl+Enter after the names: position, activity and shelter are blank and
// pass without a lookup; the pass stops with a beep on "Paid:", which was
// never answered, with its first choice highlighted.
TEST_F(StfaddTest, CtrlEnterAfterTheNamesStopsOnPaid) {
  stand_in_lookups();
  start_add();
  term.type("Pat").key(key::kEnter).type("Lee").key(key::kCtrlEnter).key(key::kCtrlEsc);
  ASSERT_TRUE(run("STFADD"));
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(lookups(), 0);
  const screen::Display& d = last_shot();
  EXPECT_TRUE(testing_support::attr_run(d, screen_row(9), 39, 1, 0x0E));  // "N" of Paid
  EXPECT_TRUE(testing_support::attr_run(d, screen_row(8), 47, 1, 0x1F));  // "N" of Certified
  EXPECT_TRUE(STF.PAID.blank());
  EXPECT_TRUE(STF.CERTIFIED.blank());
  EXPECT_EQ(WRK.ACTION, store::action::kAdd);
  EXPECT_EQ(STAFFER.records(), 0u);
}

TEST_F(StfaddTest, EnterThroughEveryFieldStoresNInBothChoicesAndWrites) {
  stand_in_lookups();
  start_add();
  term.type("Pat").key(key::kEnter)            // 2
      .type("Lee").key(key::kEnter)            // 3
      .type("  12 Elm St").key(key::kEnter)    // 4: leading blanks go
      .type("Oakdale").key(key::kEnter)        // 5
      .type("123456789").key(key::kEnter)      // 6
      .type("5551234567").key(key::kEnter);    // 7
  enters(8);                                   // 8 to 15, the last Enter writes
  ASSERT_TRUE(run("STFADD"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(lookups(), 0);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_only_staff());
  EXPECT_EQ(STF.FIRST.trimmed(), "Pat");
  EXPECT_EQ(STF.LAST.trimmed(), "Lee");
  EXPECT_EQ(STF.ADDRESS.trimmed(), "12 Elm St");
  EXPECT_EQ(STF.CITY.trimmed(), "Oakdale");
  EXPECT_EQ(STF.ZIP.get(), 123456789);
  EXPECT_EQ(STF.PHONE.get(), 5551234567);
  EXPECT_EQ(STF.CERTIFIED.view(), "N");
  EXPECT_EQ(STF.PAID.view(), "N");
  EXPECT_TRUE(STF.POSITION.blank());
  EXPECT_TRUE(STF.ACTIVITY.blank());
  EXPECT_TRUE(STF.CAMPSITE.blank());
  EXPECT_TRUE(STF.TITLE.blank());
  EXPECT_TRUE(STF.UNIT.blank());
}

// Each lookup field against its own file and table: a value on file in
// another letter case opens nothing and is kept as typed; a value not on
// file opens that field's table with the typed value to start at, and a
// pick replaces the text on the screen and in the record.
TEST_F(StfaddTest, EachLookupFieldReadsItsOwnFileAndOpensItsOwnTable) {
  struct Case {
    const char* name;
    int enters;           // Enters after the names that reach the field
    int row, col, width;  // window place of the field
    StandIn* table;
    void (*add_on_file)();
    std::string (*key_field)();  // the lookup file's key field
    void (*pick)();              // puts the chosen record's key in it
    std::string (*stored)();     // the staff record's field
    const char* on_file;
    const char* other_case;
    const char* not_on_file;
  };
  const Case cases[] = {
      {"position", 4, 7, 13, 15, &position_table,
       [] { add_position("Counselor"); },
       [] { return store::POS.POSITION.trimmed(); },
       [] { store::POS.POSITION = "Counselor"; },
       [] { return STF.POSITION.trimmed(); }, "Counselor", "cOUNSELOR", "Cook"},
      {"activity", 5, 7, 38, 20, &activity_table,
       [] { add_activity("Archery"); },
       [] { return store::GEN.NAMERTITLE.trimmed(); },
       [] { store::GEN.NAMERTITLE = "Archery"; },
       [] { return STF.ACTIVITY.trimmed(); }, "Archery", "ARCHERY", "Swimming"},
      {"den shelter", 6, 8, 12, 20, &shelter_table,
       [] { add_shelter("Oak Lodge"); },
       [] { return store::CMP.CAMPSITE.trimmed(); },
       [] { store::CMP.CAMPSITE = "Oak Lodge"; },
       [] { return STF.CAMPSITE.trimmed(); }, "Oak Lodge", "oak lodge", "Pine"},
  };
  stand_in_lookups();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.add_on_file();
    for (bool on_file : {true, false}) {
      SCOPED_TRACE(on_file ? "on file in another case" : "not on file");
      for (StandIn* t : {&position_table, &activity_table, &shelter_table}) *t = {};
      if (!on_file) {
        c.table->body = [&c] {
          EXPECT_EQ(c.key_field(), c.not_on_file);
          c.pick();
          WRK.ACTION = 0;
        };
      }
      term.clear_waits();
      term.reset_beeps();
      start_add();
      names();
      enters(c.enters);
      term.type(on_file ? c.other_case : c.not_on_file).key(key::kEnter).key(key::kCtrlEsc);
      ASSERT_TRUE(run("STFADD"));
      EXPECT_EQ(lookups(), on_file ? 0 : 1);
      EXPECT_EQ(c.table->calls, on_file ? 0 : 1);
      if (!on_file) {
        EXPECT_EQ(c.table->action_seen, store::action::kLookup);
      }
      const std::string want = on_file ? c.other_case : c.on_file;
      EXPECT_EQ(c.stored(), want);
      std::string shown = want;
      shown.resize(static_cast<std::size_t>(c.width), ' ');
      EXPECT_EQ(cells(last_shot(), screen_row(c.row), c.col, c.width), shown);
      EXPECT_EQ(term.beeps(), 0);
      EXPECT_EQ(WRK.ACTION, store::action::kAdd);
    }
  }
}

// The real activity table: it opens on the first activity not below the
// typed text. Enter there picks it; Esc keeps the typed text, with the
// cursor back on the activity field and no beep.
TEST_F(StfaddTest, ActivityLookupPickOrEsc) {
  tables::register_procedures();
  forms::register_procedures();
  for (const char* a : {"Archery", "Nature", "Swimming"}) add_activity(a);
  struct Case {
    int key;
    const char* stored;
  };
  for (const Case c : {Case{key::kEnter, "Swimming"}, Case{key::kEsc, "Swim"}}) {
    SCOPED_TRACE(c.stored);
    term.clear_waits();
    term.reset_beeps();
    start_add();
    names();
    enters(5);
    term.type("Swim").key(key::kEnter).key(c.key).key(key::kCtrlEsc);
    ASSERT_TRUE(run("STFADD"));
    ASSERT_GE(shots().size(), 2u);
    const screen::Display& in_table = shots()[shots().size() - 2];
    EXPECT_NE(cells(in_table, 2, 41, 40).find("Select Activity"), std::string::npos);
    EXPECT_EQ(STF.ACTIVITY.trimmed(), c.stored);
    std::string shown = c.stored;
    shown.resize(20, ' ');
    const screen::Display& d = last_shot();
    EXPECT_EQ(cells(d, screen_row(7), 38, 20), shown);
    if (c.key == key::kEsc) {
      EXPECT_TRUE(testing_support::attr_run(d, screen_row(7), 38, 20, 0x0E));  // still edited
    } else {
      EXPECT_TRUE(testing_support::attr_run(d, screen_row(7), 38, 20, 0x1F));  // moved on
    }
    EXPECT_EQ(term.beeps(), 0);
    EXPECT_EQ(WRK.ACTION, store::action::kAdd);
    EXPECT_EQ(STAFFER.records(), 0u);
  }
}

// A change: the fields start in overtype mode, a position on file opens no
// table, and the record is rewritten in place.
TEST_F(StfaddTest, ChangeOvertypesAndRewritesInPlace) {
  stand_in_lookups();
  add_position("Counselor");
  start_add();
  STF.FIRST = "Pat";
  STF.LAST = "Lee";
  STF.POSITION = "Counselor";
  STF.PAID = "Y";
  STAFFER.add();
  ASSERT_EQ(store::error_code(), 0);
  ASSERT_TRUE(read_only_staff());
  const store::Position position = STAFFER.position();
  WRK.ACTION = store::action::kChange;
  term.type("Jo").key(key::kCtrlEnter);
  ASSERT_TRUE(run("STFADD"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(lookups(), 0);
  ASSERT_TRUE(read_only_staff());
  EXPECT_EQ(STAFFER.position(), position);
  EXPECT_EQ(STF.FIRST.trimmed(), "Jot");
  EXPECT_EQ(STF.POSITION.trimmed(), "Counselor");
  EXPECT_EQ(STF.PAID.view(), "Y");
}

}  // namespace
}  // namespace forms_test
