// APPSUP, the camper application form: its screen, its walk through the
// fields, the pack, schedule and den shelter lookups and its writes.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "form_fixture.h"
#include "forms/forms.h"
#include "tables/tables.h"

namespace forms_test {
namespace {

using store::CAMPER;
using store::CPR;
using store::PAC;
using store::WRK;

// Runs the form by script: a test fills the shared CPR buffer, sets WRK.ACTION, queues its keys on
// term, and then calls run("APPSUP"), which uses up the queued keys. The results are read from the
// saved screens, the beep count, the lookup call counts and the camper file. WRK.ACTION is both
// input and outcome: it goes in as add, change or delete, is 0 after a write, and is still add
// when Ctrl+Esc leaves a new application unwritten. CPR is the form's buffer as well as the
// file's, so stored values are checked only after the record has been read again.
constexpr int kCamperNumber = 7;

// Each letter of an attribute map stands for one text-mode attribute byte, background in the high
// digit and foreground in the low one. So 'e', 0x0E, is yellow on black, and 'b', 0x1F, is bright
// white on blue.
const testing_support::Legend kLegend = {
    {'b', 0x1F}, {'y', 0x1E}, {'k', 0x0F}, {'e', 0x0E}, {'r', 0x4E}, {'w', 0x4F}};

// Keeps pack 100 on file for every test, so a camper in pack 100 passes the pack check without a
// lookup. Packs 0 and 123 are not on file and open one.
class AppsupTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    forms::register_procedures();
    add_pack(100, "", "Pack Hundred");
  }

  // A new application as APPS hands it over: cleared, numbered.
  void start_add() {
    // The clear comes first because it would wipe the number. It leaves the required fields blank
    // and the pack at 0, so Ctrl+Enter cannot write this application as it stands.
    CAMPER.clear();
    CPR.CAMPERNUM = kCamperNumber;
    WRK.ACTION = store::action::kAdd;
  }
  // A new application whose required fields and pack are already filled.
  void start_add_complete() {
    // start_add clears the buffer, so it must run before the values are set. They go straight into
    // CPR without passing the form's checks, and a test may overwrite one with a value the form
    // would question, such as pack 123.
    start_add();
    CPR.FIRST = "Tommy";
    CPR.LAST = "Tucker";
    CPR.PACK = 100;
    CPR.MEDALLERGY = "N";
    CPR.DIET = "N";
    CPR.RELIGION = "N";
    CPR.RECVDDATE = "240615";
    CPR.RECVDTIME = "0930";
  }
  // Queues the keys only; nothing moves until run. The form's first field is number 2, so n Enters
  // pass fields 2 to n + 1 and leave the cursor on field n + 2, provided no field on the way
  // refuses.
  void enters(int count) {
    for (int i = 0; i < count; ++i) term.key(key::kEnter);
  }
  // Reads the camper with a registration number into CPR.
  bool read_camper(int number) {
    // Clearing first keeps values the form left in CPR from passing for values read from the file.
    // The number is set after the clear because the keyed get searches for what CPR.CAMPERNUM
    // holds.
    CAMPER.clear();
    CPR.CAMPERNUM = number;
    CAMPER.get(store::CPR_REGNUM);
    return store::error_code() == 0;
  }
};

TEST_F(AppsupTest, ScreenOfANewApplication) {
  stand_in_tables();
  start_add();
  // Ctrl+Esc is the only key queued, so the single shot is the form as it first appears, with the
  // cursor on the first name.
  term.key(key::kCtrlEsc);
  ASSERT_TRUE(run("APPSUP"));
  ASSERT_EQ(shots().size(), 1u);
  // The choice fields' own cells (and the delete field's) may take any
  // attribute.
  const std::vector<std::string_view> text = {
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║                             Record will be Added                             ║",
      "║                                                                              ║",
      "║                Name                            Pack 000 Den 00               ║",
      "║                  Address                                                     ║",
      "║                 City                      Zip code 00000-0000                ║",
      "║                     Phone (000)000-0000  Rank                                ║",
      "╠══════════════════════════════════════════════════════════════════════════════╣",
      "║                          Paid?    N Y ?  Amount   $0                         ║",
      "╠══════════════════════════════════════════════════════════════════════════════╣",
      "║                                                                              ║",
      "║               Age :00  T-shirt size :    YS YM YL AS AD AL OO                ║",
      "║           MED alert :   N Y   Reason:                                        ║",
      "║      Diet considerations:   N Y  Require.:                                   ║",
      "║ Religious considerations:   N Y  Requirements:                               ║",
      "║                   RECIEVED DATE:        RECIEVED TIME:                       ║",
      "║                                                                              ║",
      "║                                                                              ║",
      "║                                                                              ║",
      "║              Schedule     Assigned shelter                                   ║",
      "║                                                                              ║",
      "║                                  F1  for help                                ║",
      "║                  Do not press Esc to exit, data will be lost.                ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
  };
  // Each letter colours the character at the same row and column of the text above, and '?'
  // accepts any attribute. The ten 'k' cells in row 4, columns 23 to 32, are the first name, the
  // field being edited; the other fields show in 'b'.
  const std::vector<std::string_view> attrs = {
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
      "byyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyybbbbykkkkkkkkkkybbbbbbbbbbbbbbbybbbbybbbybbbybbyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyybbbbbbbybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyybbbbybbbbbbbbbbbbbbbbbbbbybbbbbbbbybbbbbbbbbbyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyybbbbbybbbbbbbbbbbbbyybbbbybbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyb",
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyybbbbby?yybybybyybbbbbbybbbbyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyybbbbbbbyybybbbbbbbbbbbb??yybbybbybbybbybbybbybbyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyybbbybbbbbbb?yybybyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyyyyyb",
      "byyyyyybbbbbbbbbbbbbbbbbbbb?yybybyyybbbbbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyb",
      "bybyyyyyyyyybbbbbbbbbbbbbbb?yybybyyyyyyyyyyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyb",
      "byyyyyyyyyyyyyyyyyyybbbyybybybbbbbbbbbbbyybbbyybybybbbbbbbbbyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyybbbyyyyyyyyyyyyyyyyyybbbbbbbbbbbbbbbbbbbb?yyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyrrrryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrryyyyyyyyyyyyyyyb",
      "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
  };
  EXPECT_TRUE(testing_support::rows_are(shots()[0], 1, text));
  EXPECT_TRUE(testing_support::attrs_are(shots()[0], 1, attrs, kLegend));
}

TEST_F(AppsupTest, FieldsFrom13OnAreEditedInYellowOnBlack) {
  stand_in_tables();
  start_add_complete();
  // Eleven Enters get through only because the required fields are already filled; a blank first
  // name would hold the cursor on field 2.
  enters(11);  // fields 2 to 12
  term.key(key::kCtrlEsc);
  ASSERT_TRUE(run("APPSUP"));
  const screen::Display& d = last_shot();
  EXPECT_TRUE(testing_support::text_at(d, 4, 23, "Tommy     "));
  // The first name has lost its 0x0F editing colour and is back to 0x1F, while the age, field 13,
  // is edited in 0x0E. Fields 2 to 12 and the later ones therefore differ in editing colour, not
  // in resting colour.
  EXPECT_TRUE(testing_support::attr_run(d, 4, 23, 10, 0x1F));
  EXPECT_TRUE(testing_support::text_at(d, 12, 22, "00"));
  EXPECT_TRUE(testing_support::attr_run(d, 12, 22, 2, 0x0E));
}

TEST_F(AppsupTest, EnterOnABlankFirstNameBeepsAtOnce) {
  stand_in_tables();
  start_add();
  // The refused Enter must leave the cursor where it is: "Al" then lands in the first name at row
  // 4, column 23, which is what the cell check below looks for.
  term.key(key::kEnter).type("Al").key(key::kCtrlEsc);
  ASSERT_TRUE(run("APPSUP"));
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(pack_table.calls, 0);
  EXPECT_EQ(cells(last_shot(), 4, 23, 2), "Al");
  EXPECT_EQ(WRK.ACTION, store::action::kAdd);
  EXPECT_EQ(CAMPER.records(), 0u);
}

TEST_F(AppsupTest, PackOnFileOpensNoTableAndMovesToTheDen) {
  stand_in_tables();
  start_add();
  // The den is typed right after the pack's Enter, so DEN can hold 12 only if the cursor moved on
  // by itself without a table taking the keys.
  term.type("Tommy").key(key::kEnter).type("Tucker").key(key::kEnter).type("100")
      .key(key::kEnter).type("12").key(key::kEnter).key(key::kCtrlEsc);
  ASSERT_TRUE(run("APPSUP"));
  EXPECT_EQ(pack_table.calls, 0);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(CPR.PACK.get(), 100);
  EXPECT_EQ(CPR.DEN.get(), 12);
}

TEST_F(AppsupTest, PackNotOnFileIsPickedInPackLookup) {
  // The real tables are used here, so PACKLOOKUP itself takes keys from the same queue: the Enter
  // that follows the one ending "123" goes to the table, and Ctrl+Esc goes to the form again.
  tables::register_procedures();
  forms::register_procedures();
  add_pack(130, "", "Pack Thirty");
  start_add();
  // PACKLOOKUP opens on 130, the first pack not below 123; Enter picks it.
  term.type("Tommy").key(key::kEnter).type("Tucker").key(key::kEnter).type("123")
      .key(key::kEnter).key(key::kEnter).key(key::kCtrlEsc);
  ASSERT_TRUE(run("APPSUP"));
  // At least two shots are needed before the index below is formed, since size() - 2 is unsigned
  // and would wrap. The last shot is the form after the pick, and the one before it is the table.
  ASSERT_GE(shots().size(), 2u);
  const screen::Display& in_table = shots()[shots().size() - 2];
  EXPECT_NE(cells(in_table, 6, 1, 80).find("pack this cub scout belongs"), std::string::npos);
  EXPECT_EQ(CPR.PACK.get(), 130);
  EXPECT_EQ(cells(last_shot(), 4, 55, 3), "130");  // redisplayed in the form
  // The lookup uses WRK.ACTION for its own request and answer, so the form must put add back
  // afterwards, or the later write would no longer be an add.
  EXPECT_EQ(WRK.ACTION, store::action::kAdd);
}

TEST_F(AppsupTest, EscInPackLookupDuringCtrlEnterStillWritesTheTypedPack) {
  tables::register_procedures();
  forms::register_procedures();
  start_add_complete();
  CPR.PACK = 123;  // not on file
  // Esc leaves PACKLOOKUP without a pick; the pass goes on and writes.
  term.key(key::kCtrlEnter).key(key::kEsc);
  ASSERT_TRUE(run("APPSUP"));
  // No key left over shows that the table did open and took the Esc. With WRK.ACTION at 0, it also
  // shows that the pass needed no further key to write the record.
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_camper(kCamperNumber));
  EXPECT_EQ(CPR.PACK.get(), 123);
}

// Ctrl+Enter checks the remaining fields in order. Pack 0 is not on file, so the lookup opens;
// whether or not a pack is picked, the pass goes on to the medical alert, which is required and
// blank, and stops there.
TEST_F(AppsupTest, CtrlEnterAfterTheNamesLooksUpThePackThenStopsOnMedicalAlert) {
  struct Case {
    const char* name;
    bool pick;
  };
  for (const Case c : {Case{"pack picked", true}, Case{"table left", false}}) {
    SCOPED_TRACE(c.name);
    stand_in_tables();
    // The call count and body carry over between rounds, so they are reset; otherwise the second
    // round would count two calls.
    pack_table = {};
    pack_table.body = [pick = c.pick] {
      EXPECT_EQ(PAC.PACK.get(), 0);  // the table starts at the camper's pack
      if (pick) {
        EXPECT_TRUE(read_pack(100));
        // WRK.ACTION at 0 on return tells the form that a pack was picked and that PAC holds it.
        // In the other round it is left as it was, which means no pick, and the camper's pack
        // stays 0.
        WRK.ACTION = 0;
      }
    };
    term.reset_beeps();
    start_add();
    // Enter on field 15 then shows where the cursor was.
    term.type("Tommy").key(key::kEnter).type("Tucker").key(key::kCtrlEnter).key(key::kEnter)
        .key(key::kCtrlEsc);
    ASSERT_TRUE(run("APPSUP"));
    EXPECT_EQ(pack_table.calls, 1);
    // The one beep is the stop on the blank medical alert. The Enter after it takes the choice
    // under the cursor, so "N" in MEDALLERGY proves the cursor was on field 15; a missing pick
    // does not beep.
    EXPECT_EQ(term.beeps(), 1);
    EXPECT_EQ(CPR.PACK.get(), c.pick ? 100 : 0);
    EXPECT_EQ(CPR.MEDALLERGY.view(), "N");
    EXPECT_EQ(WRK.ACTION, store::action::kAdd);
    EXPECT_EQ(CAMPER.records(), 0u);
  }
}

TEST_F(AppsupTest, EnterThroughEveryFieldStoresTheApplication) {
  stand_in_tables();
  start_add();
  // The number beside each line is the field that takes those keys. In a choice field End goes to
  // the last choice and Right moves one along, so from "YS" one Right gives "YM". Enter on field
  // 24, the last, writes the record.
  term.type("Tommy").key(key::kEnter)           // 2
      .type("Tucker").key(key::kEnter)          // 3
      .type("100").key(key::kEnter)             // 4
      .type("03").key(key::kEnter)              // 5
      .type("12 Elm Street").key(key::kEnter)   // 6
      .type("Springfield").key(key::kEnter)     // 7
      .key(key::kEnter)                         // 8
      .key(key::kEnter)                         // 9
      .type("Wolf").key(key::kEnter)            // 10
      .key(key::kEnd).key(key::kEnter)          // 11: "?"
      .type("35").key(key::kEnter)              // 12
      .type("08").key(key::kEnter)              // 13
      .key(key::kRight).key(key::kEnter)        // 14: "YM"
      .key(key::kEnter)                         // 15: "N"
      .key(key::kEnter)                         // 16
      .key(key::kRight).key(key::kEnter)        // 17: "Y"
      .type("No nuts").key(key::kEnter)         // 18
      .key(key::kEnter)                         // 19: "N"
      .key(key::kEnter)                         // 20
      .type("240615").key(key::kEnter)          // 21
      .type("0930").key(key::kEnter)            // 22
      .key(key::kEnter)                         // 23: blank, no lookup
      .key(key::kEnter);                        // 24: blank, no lookup
  ASSERT_TRUE(run("APPSUP"));
  // An empty queue, with WRK.ACTION at 0, shows that the walk has exactly these stops: one field
  // more would end the run before the write, and one fewer would shift the typed text into the
  // wrong fields.
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(WRK.ACTION, 0);
  // Pack 100 is on file, and a blank schedule and shelter are accepted without a search, so none
  // of the three tables has a reason to open.
  EXPECT_EQ(pack_table.calls + schedule_table.calls + shelter_table.calls, 0);
  ASSERT_TRUE(read_camper(kCamperNumber));
  EXPECT_EQ(CPR.FIRST.trimmed(), "Tommy");
  EXPECT_EQ(CPR.LAST.trimmed(), "Tucker");
  EXPECT_EQ(CPR.PACK.get(), 100);
  EXPECT_EQ(CPR.DEN.get(), 3);
  EXPECT_EQ(CPR.ADDRESS.trimmed(), "12 Elm Street");
  EXPECT_EQ(CPR.CITY.trimmed(), "Springfield");
  EXPECT_EQ(CPR.RANK.trimmed(), "Wolf");
  EXPECT_EQ(CPR.PAID1.view(), "?");
  EXPECT_EQ(CPR.AMOUNT.get(), 35);
  EXPECT_EQ(CPR.AGE.get(), 8);
  EXPECT_EQ(CPR.TSHIRTSIZE.view(), "YM");
  EXPECT_EQ(CPR.MEDALLERGY.view(), "N");
  EXPECT_EQ(CPR.DIET.view(), "Y");
  EXPECT_EQ(CPR.DIET2.trimmed(), "No nuts");
  EXPECT_EQ(CPR.RELIGION.view(), "N");
  EXPECT_EQ(CPR.RECVDDATE.view(), "240615");
  EXPECT_EQ(CPR.RECVDTIME.view(), "0930");
  EXPECT_TRUE(CPR.SCHEDULE.blank());
  EXPECT_TRUE(CPR.CAMPSITE.blank());
  // Fields the form does not show are written as the buffer held them.
  EXPECT_TRUE(CPR.PARTNER.blank());
  EXPECT_TRUE(CPR.TSHIRT.blank());
  EXPECT_TRUE(CPR.FORMCOLOR.blank());
}

// Impossible values are refused where they are typed: a date or time that
// does not exist beeps on Enter and on Ctrl+Enter and keeps the cursor in
// its field; a fourth digit of the amount beeps and changes nothing.
TEST_F(AppsupTest, ImpossibleDatesTimesAndAmountsAreRefused) {
  stand_in_tables();
  start_add_complete();
  enters(10);                                              // fields 2 to 11
  // The amount holds three digits: "100" fills it, the fourth digit beeps and is dropped, and
  // Enter then accepts 100.
  term.type("1000").key(key::kEnter);                      // 12: the last 0 beeps
  enters(8);                                               // 13 to 20
  // Ctrl+Home empties the field before typing. It is needed because start_add_complete has already
  // put a valid date and time there, and each refused value stays in its field until cleared.
  term.key(key::kCtrlHome).type("261399").key(key::kEnter)  // 21: month 13
      .key(key::kCtrlEnter)                                 //     not written either
      .key(key::kCtrlHome).type("26").key(key::kEnter)      //     partly typed
      .key(key::kCtrlHome).type("260615").key(key::kEnter)
      .key(key::kCtrlHome).type("2400").key(key::kEnter)    // 22: hour 24
      .key(key::kCtrlHome).type("2359").key(key::kEnter);
  enters(2);                                               // 23, 24: written
  ASSERT_TRUE(run("APPSUP"));
  EXPECT_EQ(term.pending(), 0u);
  // One beep each for the fourth digit of the amount, Enter on 261399, Ctrl+Enter on 261399, Enter
  // on the partial "26", and Enter on 2400. The dates and times that exist, 260615 and 2359, add
  // none.
  EXPECT_EQ(term.beeps(), 5);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_camper(kCamperNumber));
  EXPECT_EQ(CPR.AMOUNT.get(), 100);
  EXPECT_EQ(CPR.RECVDDATE.view(), "260615");
  EXPECT_EQ(CPR.RECVDTIME.view(), "2359");
}

TEST_F(AppsupTest, ScheduleAndShelterOnFileOpenNoTable) {
  stand_in_tables();
  add_schedule("S1");
  add_shelter("OAK LODGE");
  start_add_complete();
  enters(21);  // fields 2 to 22
  // The schedule field types letters in upper case; the shelter is kept as
  // typed, since the key match ignores letter case.
  term.type("s1").key(key::kEnter).type("oak lodge").key(key::kEnter);
  ASSERT_TRUE(run("APPSUP"));
  // Here no call means that both values were found on file, unlike the walk with blank fields,
  // where there was nothing to search for.
  EXPECT_EQ(schedule_table.calls + shelter_table.calls, 0);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_camper(kCamperNumber));
  EXPECT_EQ(CPR.SCHEDULE.trimmed(), "S1");
  EXPECT_EQ(CPR.CAMPSITE.trimmed(), "oak lodge");
}

TEST_F(AppsupTest, ScheduleAndShelterNotOnFileOpenTheirTables) {
  stand_in_tables();
  schedule_table.body = [] {
    // The table starts from what was typed, padded to the three characters of the schedule number.
    EXPECT_EQ(store::SCH.SCHEDNUM.view(), "9  ");
    // No schedule "12" is added to the file: the form takes the number the table leaves in SCH
    // once WRK.ACTION is 0, and does not look it up again.
    store::SCH.SCHEDNUM = "12";
    WRK.ACTION = 0;
  };
  // This body leaves WRK.ACTION alone, so the form sees no pick and holds the cursor on the
  // shelter. With Enter an unknown shelter is not let through, whereas the Ctrl+Enter pass above
  // wrote an unknown pack.
  shelter_table.body = [] { EXPECT_EQ(store::CMP.CAMPSITE.trimmed(), "Pine"); };
  start_add_complete();
  enters(21);
  // No shelter picked: the cursor stays on it; blanked, it passes.
  term.type("9").key(key::kEnter).type("Pine").key(key::kEnter).key(key::kCtrlHome)
      .key(key::kEnter);
  ASSERT_TRUE(run("APPSUP"));
  EXPECT_EQ(schedule_table.calls, 1);
  EXPECT_EQ(schedule_table.action_seen, store::action::kLookup);
  // Still one call after the second Enter: the emptied shelter is accepted without opening the
  // table again.
  EXPECT_EQ(shelter_table.calls, 1);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_camper(kCamperNumber));
  EXPECT_EQ(CPR.SCHEDULE.trimmed(), "12");
  EXPECT_TRUE(CPR.CAMPSITE.blank());
}

TEST_F(AppsupTest, ChangeRewritesTheApplicationInPlace) {
  stand_in_tables();
  start_add_complete();
  CAMPER.add();
  ASSERT_EQ(store::error_code(), 0);
  ASSERT_TRUE(read_camper(kCamperNumber));
  // The position is taken after the read and compared after the form has run. Together with the
  // count of one record, this tells a rewrite in place from a delete followed by an add.
  const store::Position position = CAMPER.position();
  WRK.ACTION = store::action::kChange;
  // Ctrl+Enter works from the first field: Ctrl+Home empties "Tommy", "Timmy" replaces it, and the
  // untouched fields pass the checks with their stored values.
  term.key(key::kCtrlHome).type("Timmy").key(key::kCtrlEnter);
  ASSERT_TRUE(run("APPSUP"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(CAMPER.records(), 1u);
  ASSERT_TRUE(read_camper(kCamperNumber));
  EXPECT_EQ(CAMPER.position(), position);
  EXPECT_EQ(CPR.FIRST.trimmed(), "Timmy");
  EXPECT_EQ(CPR.LAST.trimmed(), "Tucker");
}

TEST_F(AppsupTest, DeleteRemovesTheApplication) {
  stand_in_tables();
  start_add_complete();
  CAMPER.add();
  ASSERT_TRUE(read_camper(kCamperNumber));
  WRK.ACTION = store::action::kDelete;
  // A single Enter is enough to delete; the fields are not walked as they are for an add or a
  // change.
  term.key(key::kEnter);
  ASSERT_TRUE(run("APPSUP"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(CAMPER.records(), 0u);
  EXPECT_EQ(pack_table.calls, 0);
}

// A registration number already in use (its camper could not be read when
// the number was given) does not lose the application: it is added under
// the lowest free number, with everything typed.
TEST_F(AppsupTest, AddUnderANumberInUseTakesTheLowestFreeNumber) {
  stand_in_tables();
  // Numbers 1 and 3 are taken so that the lowest free number, 2, differs from the next one after
  // the highest, 4.
  for (int n : {1, 3}) {
    start_add_complete();
    CPR.CAMPERNUM = n;
    CPR.FIRST = "Older";
    CAMPER.add();
    ASSERT_EQ(store::error_code(), 0);
  }
  start_add_complete();
  // The collision: the new application arrives with a number that an older camper already holds.
  CPR.CAMPERNUM = 3;
  CPR.FIRST = "Newer";
  term.key(key::kCtrlEnter);
  ASSERT_TRUE(run("APPSUP"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(CAMPER.records(), 3u);
  // All three records are read back, because the older camper under number 3 must survive
  // unchanged while the new one appears under 2.
  for (auto [number, first] : {std::pair{1, "Older"}, {2, "Newer"}, {3, "Older"}}) {
    ASSERT_TRUE(read_camper(number));
    EXPECT_EQ(CPR.FIRST.trimmed(), first) << number;
  }
}

}  // namespace
}  // namespace forms_test
