// PACKADD and PACKADD1, the pack forms: their screens and three
// differences, the duplicate pack number, the date and time of receipt, the
// district lookup with its cut names, and a pack added while picking one for
// a camper.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form_fixture.h"
#include "forms/forms.h"
#include "screen/services.h"
#include "tables/table_procedures.h"
#include "tables/tables.h"

namespace forms_test {
namespace {

using store::DIS;
using store::PACK;
using store::PAC;
using store::WRK;

// The district table PACKADD calls; PACKADD1 calls DISTLOOK (district_table).
StandIn district_maintenance;

// The real district table, counted.
int real_table_calls = 0;
void counted_distlookup() {
  ++real_table_calls;
  tables::DISTLOOKUP();
}

constexpr int kWindowTop = 8;  // display row of the form's row 1

// The display row of a form row.
constexpr int at(int form_row) { return kWindowTop + form_row - 1; }

class PackAddTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    forms::register_procedures();
    district_maintenance = {};
    real_table_calls = 0;
  }
  void TearDown() override {
    district_maintenance = {};
    FormTest::TearDown();
  }
  void stand_in_district_tables() {
    stand_in_tables();
    testing_support::register_stand_in("DISTLOOKUP", district_maintenance);
  }
  // The real tables, with DISTLOOKUP counted.
  void real_tables() {
    tables::register_procedures();
    screen::register_procedure("DISTLOOKUP", counted_distlookup);
  }
  static void start_add() {
    PACK.clear();
    WRK.ACTION = store::action::kAdd;
  }
  // Reads a pack for a change, as the table hands it over.
  static void start_change(int pack) {
    ASSERT_TRUE(read_pack(pack));
    WRK.ACTION = store::action::kChange;
  }
};

// ---------------------------------------------------------------------------
// Screens.

const std::vector<std::string_view> kPackAddText = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                              Record will be Added                            ║",
    "║                                                                              ║",
    "║     Pack     : 000                                                           ║",
    "║     District :                                                               ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║     Contact Name:                                                            ║",
    "║     Address  :                                                               ║",
    "║     City     :                                                               ║",
    "║     Zip      :    00000-0000                                                 ║",
    "║     Phone    :    (000)000-0000                                              ║",
    "║     Date     : 000000  Enter date pack reservations were recieved            ║",
    "║     Time     : 0000  Enter the time the pack reservations were recieved      ║",
    "║                                                                              ║",
    "║               Do not press Esc to exit form, data will be lost.              ║",
    "║    Press  Ctrl + Enter  to save the data and return to the selection table.  ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};
// 'f': the frame and prompt colour of each form.
const std::vector<std::string_view> kPackAddAttrs = {
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
    "fyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyffffffffffykkkyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyffffffffffybbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyfffffffyfffffybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyffffffffffyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyffffffffffyyyybbbbbbbbbbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyffffffffffyyyybbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyffffffffffyyyybbbbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyffffffffffybbbbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyffffffffffybbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "fyyyyyyyyyyyyyyrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrryyyyyyyyyyyyyf",
    "fyyyyyyyyyyrrrrrrrrrrrrrryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyf",
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
};

// The two forms differ in the frame and prompt colour and in the save hint
// on row 17; a district not on file opens each one's own district table.
TEST_F(PackAddTest, ScreensOfBothFormsAndTheirDifferences) {
  struct Case {
    const char* form;
    int frame;
    bool save_hint;
    const StandIn* district_lookup;
  };
  const Case cases[] = {
      {"PACKADD", 0x1A, true, &district_maintenance},
      {"PACKADD1", 0x1F, false, &district_table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    stand_in_district_tables();
    district_maintenance = {};
    district_table = {};
    term.clear_waits();
    start_add();
    term.key(key::kCtrlEsc);
    ASSERT_TRUE(run(c.form));
    std::vector<std::string_view> text = kPackAddText;
    std::vector<std::string_view> attrs = kPackAddAttrs;
    if (!c.save_hint) {
      text[16] = kPackAddText[2];
      attrs[16] = kPackAddAttrs[2];
    }
    const testing_support::Legend legend = {{'f', c.frame}, {'y', 0x1E}, {'b', 0x1F},
                                            {'k', 0x0F},    {'r', 0x4E}, {'w', 0x4F}};
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_TRUE(testing_support::rows_are(shots()[0], kWindowTop, text));
    EXPECT_TRUE(testing_support::attrs_are(shots()[0], kWindowTop, attrs, legend));

    // The district lookup, and no other.
    start_add();
    term.type("5").key(key::kEnter).type("Nowhere").key(key::kEnter).key(key::kCtrlEsc);
    ASSERT_TRUE(run(c.form));
    EXPECT_EQ(c.district_lookup->calls, 1);
    EXPECT_EQ(c.district_lookup->action_seen, store::action::kLookup);
    EXPECT_EQ(district_maintenance.calls + district_table.calls, 1);
  }
}

// ---------------------------------------------------------------------------
// The pack number.

// A number another pack has: the message, a beep, the cursor on the number,
// and what was typed elsewhere stays on the screen and in the buffer.
TEST_F(PackAddTest, AddingAnExistingNumberShowsDuplicateKeyAndKeepsTheTypedValues) {
  stand_in_district_tables();
  add_pack(100, "", "Old Contact");
  start_add();
  term.type("5").key(key::kEnter)       // 2
      .key(key::kEnter)                 // 3: blank, no lookup
      .type("Jane Doe").key(key::kEnter)  // 4
      .keys({key::kUp, key::kUp, key::kUp})  // back to the number
      .type("100").key(key::kCtrlEnter);
  term.type("101").key(key::kCtrlEnter);  // typed into the number field again
  ASSERT_TRUE(run("PACKADD"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 1);
  const screen::Display* after = nullptr;  // the screen after the duplicate
  for (const screen::Display& d : shots())
    if (cells(d, at(2), 27, 30) == screen::centre("CREATES DUPLICATE KEY", 30)) after = &d;
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(testing_support::text_at(*after, at(8), 21, "Jane Doe "));
  EXPECT_TRUE(testing_support::attr_run(*after, at(4), 18, 3, 0x0F));  // field 2 edited
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_pack(101));
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Jane Doe");
  ASSERT_TRUE(read_pack(100));
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Old Contact");
  EXPECT_EQ(PACK.records(), 2u);
}

TEST_F(PackAddTest, ChangingAPackKeepsItsOwnNumberButNotAnothersNumber) {
  struct Case {
    const char* what;
    const char* number;  // typed over the number, "" to leave it
    bool duplicate;
  };
  const Case cases[] = {
      {"own number kept", "", false},
      {"own number typed again", "100", false},
      {"another pack's number", "200", true},
  };
  add_pack(100, "", "Jane Doe");
  add_pack(200, "", "Bob Roe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stand_in_district_tables();
    term.reset_beeps();
    term.clear_waits();
    ASSERT_TRUE(read_pack(100));
    PAC.CONTACTNM = "Jane Doe";
    PACK.put();
    start_change(100);
    // The contact first, then back up to the number and save from there.
    term.keys({key::kEnter, key::kEnter, key::kCtrlEnd}).type("Ann Poe").key(key::kEnter)
        .keys({key::kUp, key::kUp, key::kUp}).type(c.number).key(key::kCtrlEnter);
    if (c.duplicate) term.key(key::kCtrlEsc);
    ASSERT_TRUE(run("PACKADD"));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(term.beeps(), c.duplicate ? 1 : 0);
    EXPECT_EQ(cells(last_shot(), at(2), 27, 30) == screen::centre("CREATES DUPLICATE KEY", 30),
              c.duplicate);
    EXPECT_EQ(WRK.ACTION, c.duplicate ? store::action::kChange : 0);
    ASSERT_TRUE(read_pack(100));
    EXPECT_EQ(PAC.CONTACTNM.trimmed(), c.duplicate ? "Jane Doe" : "Ann Poe");
    ASSERT_TRUE(read_pack(200));
    EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Bob Roe");
    EXPECT_EQ(PACK.records(), 2u);
  }
}

// ---------------------------------------------------------------------------
// Every field typed; the date and time of receipt.

TEST_F(PackAddTest, EveryFieldTypedIsStoredAndTheDateAndTimeShowBack) {
  stand_in_district_tables();
  start_add();
  term.type("42").key(key::kEnter)             // 2
      .key(key::kEnter)                        // 3: blank, no lookup
      .type("  Jane Doe").key(key::kEnter)     // 4: leading blanks go
      .type("12 Elm Street").key(key::kEnter)  // 5
      .type("Springfield").key(key::kEnter)    // 6
      .type("123456789").key(key::kEnter)      // 7
      .type("5551234567").key(key::kEnter)     // 8
      .type("260615").key(key::kEnter)         // 9
      .type("1430").key(key::kEnter);          // 10: then written
  ASSERT_TRUE(run("PACKADD"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(district_maintenance.calls, 0);
  ASSERT_TRUE(read_pack(42));
  EXPECT_TRUE(PAC.DISTRICT.blank());
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Jane Doe");
  EXPECT_EQ(PAC.ADDRESS.trimmed(), "12 Elm Street");
  EXPECT_EQ(PAC.CITY.trimmed(), "Springfield");
  EXPECT_EQ(PAC.ZIP.get(), 123456789);
  EXPECT_EQ(PAC.PHONE.get(), 5551234567);
  EXPECT_EQ(PAC.DATE.get(), store::date_number(2026, 6, 15));  // 26 is 2026
  EXPECT_EQ(PAC.TIME.get(), 1430);

  // Opened again to change it, the form shows what was typed.
  start_change(42);
  term.clear_waits();
  term.key(key::kCtrlEsc);
  ASSERT_TRUE(run("PACKADD"));
  const screen::Display& d = last_shot();
  EXPECT_TRUE(testing_support::text_at(d, at(11), 21, "12345-6789"));
  EXPECT_TRUE(testing_support::text_at(d, at(12), 21, "(555)123-4567"));
  EXPECT_TRUE(testing_support::text_at(d, at(13), 18, "260615"));
  EXPECT_TRUE(testing_support::text_at(d, at(14), 18, "1430"));
}

// The date and time of receipt take only real ones, the year by the
// two-digit rule; left at zero they mean none.
TEST_F(PackAddTest, DateAndTimeOfReceiptMustExist) {
  stand_in_district_tables();
  start_add();
  term.type("42").key(key::kEnter);
  for (int i = 3; i <= 8; ++i) term.key(key::kEnter);
  term.type("690229").key(key::kEnter)                       // 9: 1969 was no leap year
      .key(key::kCtrlHome).type("000229").key(key::kEnter)   //    29 February 2000
      .type("1260").key(key::kEnter)                         // 10: minute 60
      .key(key::kCtrlHome).type("0017").key(key::kEnter);    //     then written
  ASSERT_TRUE(run("PACKADD"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 2);
  ASSERT_TRUE(read_pack(42));
  EXPECT_EQ(PAC.DATE.get(), store::date_number(2000, 2, 29));
  EXPECT_EQ(PAC.TIME.get(), 17);

  // Neither typed: the pack is added without a date or time.
  start_add();
  term.type("43").key(key::kEnter);
  for (int i = 3; i <= 10; ++i) term.key(key::kEnter);
  ASSERT_TRUE(run("PACKADD"));
  EXPECT_EQ(term.beeps(), 2);
  ASSERT_TRUE(read_pack(43));
  EXPECT_EQ(PAC.DATE.get(), 0);
  EXPECT_EQ(PAC.TIME.get(), 0);
}

// A date or time typed only in part is refused, though the zeros of no
// date, or the digits of the value before, fill the positions not typed:
// Enter and Ctrl+Enter beep and the cursor stays, in the add and the change
// form, in both pack forms.
TEST_F(PackAddTest, APartlyTypedDateOrTimeKeepsTheCursor) {
  stand_in_district_tables();
  for (const auto& [form, pack] : {std::pair{"PACKADD", 201}, std::pair{"PACKADD1", 202}}) {
    SCOPED_TRACE(form);
    term.reset_beeps();
    start_add();
    term.type(std::to_string(pack)).key(key::kEnter);
    for (int i = 3; i <= 8; ++i) term.key(key::kEnter);
    term.type("26061").key(key::kEnter)     // 9: 260610 shown, the last 0 not typed
        .key(key::kCtrlEnter)              //    not written either
        .type("5").key(key::kEnter)        //    now all six
        .type("093").key(key::kEnter)      // 10: 0930 shown
        .type("0").key(key::kEnter);       //     then written
    ASSERT_TRUE(run(form));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(term.beeps(), 3);
    ASSERT_TRUE(read_pack(pack));
    EXPECT_EQ(PAC.DATE.get(), store::date_number(2026, 6, 15));
    EXPECT_EQ(PAC.TIME.get(), 930);

    // Typed over in part in the change form; left alone, the time keeps its value.
    term.reset_beeps();
    start_change(pack);
    for (int i = 2; i <= 8; ++i) term.key(key::kEnter);
    term.type("2701").key(key::kEnter)     // 270115 shown
        .type("20").key(key::kEnter)
        .key(key::kEnter);
    ASSERT_TRUE(run(form));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(term.beeps(), 1);
    ASSERT_TRUE(read_pack(pack));
    EXPECT_EQ(PAC.DATE.get(), store::date_number(2027, 1, 20));
    EXPECT_EQ(PAC.TIME.get(), 930);
  }
}

// ---------------------------------------------------------------------------
// The district.

// Whether the district table opens for what is typed, with "Northwest
// Valley" and "South Hills Area" on file: a field is on file when it holds
// a district's first twelve characters, blanks included (letter case
// ignored), so a name cut on its blank ("South Hills ") is too; a shorter
// field must match a whole name.
TEST_F(PackAddTest, AFullDistrictFieldIsOnFileWhenADistrictBeginsWithIt) {
  struct Case {
    const char* typed;
    bool opens_table;
  };
  const Case cases[] = {
      {"Northwest Va", false}, {"NORTHWEST VA", false}, {"northwest valley", false},
      {"Northwest Vb", true},  {"Northwest", true},     {"South Hills", false},
      {"South Hill", true},
  };
  add_district("Northwest Valley");
  add_district("South Hills Area");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    stand_in_district_tables();
    district_maintenance = {};
    start_add();
    term.type("5").key(key::kEnter).type(c.typed).key(key::kEnter).key(key::kCtrlEsc);
    ASSERT_TRUE(run("PACKADD"));
    EXPECT_EQ(district_maintenance.calls, c.opens_table ? 1 : 0);
  }
}

// A name longer than the field, chosen from the real table, is kept cut to
// twelve characters; going through the field again opens no table, and the
// pack is written with the cut name.
TEST_F(PackAddTest, ADistrictChosenLongerThanTheFieldDoesNotReopenTheTable) {
  real_tables();
  add_district("Alpha");
  add_district("Northwest Valley");
  start_add();
  term.type("5").key(key::kEnter).type("North").key(key::kEnter)  // the table opens
      .key(key::kEnter)                                            // picks Northwest Valley
      .key(key::kUp).key(key::kEnter)                              // field 3 once more
      .key(key::kCtrlEnter);
  ASSERT_TRUE(run("PACKADD"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(real_table_calls, 1);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_pack(5));
  EXPECT_EQ(PAC.DISTRICT.view(), "Northwest Va");
  EXPECT_EQ(store::DIST.records(), 2u);
}

// A name that matches none opens the table on the next district; Esc there
// returns without a choice and the cursor stays on the district field, with
// the typed name kept.
TEST_F(PackAddTest, EscInTheDistrictTableKeepsTheCursorOnTheDistrict) {
  real_tables();
  add_district("Alpha");
  add_district("Gamma");
  start_add();
  term.type("5").key(key::kEnter).type("Beta").key(key::kEnter)
      .key(key::kEsc)                            // no choice
      .type("Alpha").key(key::kEnter)            // typed over the kept name
      .key(key::kCtrlEnter);
  ASSERT_TRUE(run("PACKADD"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(real_table_calls, 1);
  EXPECT_EQ(term.beeps(), 0);
  // Keys: 5, Enter, B e t a, Enter (the table opens), Esc, then the form.
  ASSERT_EQ(shots().size(), 15u);
  // In the table: the bar on Gamma, the first district after "Beta".
  const screen::Display& in_table = shots()[7];
  EXPECT_EQ(cells(in_table, 5, 57, 5), "Gamma");
  EXPECT_EQ(in_table.cells[4][56].attr, 0x70);
  // Back in the form: the typed name, the district field edited.
  const screen::Display& back = shots()[8];
  EXPECT_TRUE(testing_support::text_at(back, at(5), 18, "Beta        "));
  EXPECT_TRUE(testing_support::attr_run(back, at(5), 18, 12, 0x0F));
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_pack(5));
  EXPECT_EQ(PAC.DISTRICT.trimmed(), "Alpha");
}

// ---------------------------------------------------------------------------
// PACKADD1 behind the camper form's pack lookup.

TEST_F(PackAddTest, APackAddedWhilePickingForACamperIsPickedWithEnter) {
  real_tables();
  add_pack(100, "", "Pack Hundred");
  store::CAMPER.clear();
  store::CPR.CAMPERNUM = 7;
  WRK.ACTION = store::action::kAdd;
  term.type("Tommy").key(key::kEnter).type("Tucker").key(key::kEnter)
      .type("123").key(key::kEnter)                           // not on file: PACKLOOKUP
      .key(key::kIns)                                         // PACKADD1
      .type("123").key(key::kEnter).key(key::kEnter)          // number, blank district
      .type("Ann Poe").key(key::kCtrlEnter)                   // written
      .key(key::kEnter)                                       // picked
      .key(key::kCtrlEsc);
  ASSERT_TRUE(run("APPSUP"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(store::CPR.PACK.get(), 123);
  EXPECT_TRUE(testing_support::text_at(last_shot(), 4, 55, "123"));
  // The pack form opened without the save hint, over the table.
  bool saw_pack_form = false;
  for (const screen::Display& d : shots())
    if (cells(d, at(13), 26, 42) == "Enter date pack reservations were recieved") {
      saw_pack_form = true;
      EXPECT_EQ(cells(d, at(17), 2, 78), std::string(78, ' '));
    }
  EXPECT_TRUE(saw_pack_form);
  ASSERT_TRUE(read_pack(123));
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Ann Poe");
  EXPECT_EQ(PACK.records(), 2u);
  EXPECT_EQ(store::CAMPER.records(), 0u);  // the camper form was left unsaved
}

}  // namespace
}  // namespace forms_test
