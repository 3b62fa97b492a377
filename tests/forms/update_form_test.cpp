// The control sequence of the update forms, run on a small pack form: the
// pack number (required, unique), the district (looked up in DIST when not
// blank, copied back cut to 12 characters), the contact (required) and the
// city (no check).
#include "forms/update_form.h"

#include <gtest/gtest.h>

#include <memory>

#include "form_fixture.h"
#include "screen/services.h"

namespace forms_test {
namespace {

using forms::CheckDef;
using forms::CheckKind;
using forms::FormDef;
using forms::LookupDef;
using screen::FieldDef;
using screen::FieldKind;
using store::DIS;
using store::PAC;
using store::WRK;

// The one item sits on the same cell as hidden write field 6 and choice field 7, both at row 8,
// column 30.
constexpr screen::ChoiceItem kDeleteItems[] = {
    {.row = 8, .col = 30, .text = "", .attr = 0x1F, .hilite = 0x1F}};

// Fields are counted from 1, and the tests use those numbers: 2 is the pack number, 3 the
// district, 4 the contact, 5 the city. Field 1 is the hidden start field, and backing into it
// leaves the form. An entry field's row is two more than its number, so contact text is looked for
// on row 6.
constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 2, .col = 40},
    {.kind = FieldKind::kEntry, .row = 4, .col = 10, .var = screen::number_var(PAC.PACK),
     .picture = screen::pic::digits("999"), .attr = 0x1F, .select_attr = 0x0F,
     .marks = screen::kOvertype},
    {.kind = FieldKind::kEntry, .row = 5, .col = 10, .var = screen::text_var(PAC.DISTRICT),
     .picture = screen::pic::text(12), .attr = 0x1F, .select_attr = 0x0F,
     .marks = screen::kOvertype | screen::kLeftJustify},
    {.kind = FieldKind::kEntry, .row = 6, .col = 10, .var = screen::text_var(PAC.CONTACTNM),
     .picture = screen::pic::text(35), .attr = 0x1F, .select_attr = 0x0F,
     .marks = screen::kOvertype},
    {.kind = FieldKind::kEntry, .row = 7, .col = 10, .var = screen::text_var(PAC.CITY),
     .picture = screen::pic::text(20), .attr = 0x1F, .select_attr = 0x0F,
     .marks = screen::kOvertype},
    {.kind = FieldKind::kHidden, .row = 8, .col = 30},
    {.kind = FieldKind::kChoice, .row = 8, .col = 30, .items = kDeleteItems, .back = 1},
};

// A value found in DIST through this key passes as typed. Otherwise the form calls the table
// procedure named here, which hands its choice back in DIS.DISTRICT.
constexpr LookupDef kDistrictLookup{.file = &store::DIST, .key = &store::DIS_ALPHA,
                                    .key_field = screen::text_var(DIS.DISTRICT),
                                    .table = "DISTLOOK"};

// Entry n belongs to field n, so the two arrays must stay the same length and in the same order.
// The empty entry keeps the place of the city, which has no check; dropping it would shift the
// write and delete checks onto the wrong fields.
constexpr CheckDef kChecks[] = {
    {.kind = CheckKind::kStart},
    {.kind = CheckKind::kUniqueKey, .unique = &store::PAC_PACKNUM},
    {.kind = CheckKind::kLookupWhenNotBlank, .lookup = &kDistrictLookup},
    {.kind = CheckKind::kRequired},
    {},
    {.kind = CheckKind::kWrite},
    {.kind = CheckKind::kDelete},
};

// With the window at row 1, column 1, form coordinates equal display coordinates, which lets the
// tests read cells at the rows and columns of kFields.
constexpr FormDef kForm{
    .screen = {.rows = 10, .cols = 60, .row = 1, .col = 1, .attr = 0x1E, .fields = kFields},
    .file = &store::PACK,
    .message_col = 10,
    .checks = kChecks,
};
// The rules are evaluated while compiling, so a change to the tables above that breaks one stops
// the build before a test runs.
static_assert(screen::keeps_rules<forms::well_formed(kForm)>);

// A form whose write field is not followed by a delete field is refused.
constexpr FormDef kNoDeleteField{
    .screen = {.rows = 10, .cols = 60, .fields = std::span(kFields).first(6)},
    .file = &store::PACK,
    .message_col = 10,
    .checks = std::span(kChecks).first(6),
};
// first(6) keeps the write field and its check but drops field 7 and the delete check. Comparing
// the rule's text proves that the form is refused for this reason and not for another.
static_assert(forms::well_formed(kNoDeleteField).rule() == "field 6 is not the delete field");

// The wrapper gives the form the argument-free shape that register_procedure() takes, so that
// run() can start it by name.
void TESTPACK() { forms::run_form(kForm); }

class UpdateFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    stand_in_tables();
    screen::register_procedure("TESTPACK", TESTPACK);
  }
  // Starts an add of a cleared pack record.
  void start_add() {
    // This clears the whole record buffer, so a test that presets PAC fields must do so after
    // calling start_add().
    store::PACK.clear();
    WRK.ACTION = store::action::kAdd;
  }
  // Starts a change or delete of a pack on file.
  void start_on(int pack, std::int16_t request) {
    // Reading fills PAC and also makes the pack the file's current record, which is the one a
    // change or delete applies to.
    ASSERT_TRUE(read_pack(pack));
    WRK.ACTION = request;
  }
  // Messages are centred in 30 cells, with an odd blank going to the right: the 21 characters of
  // "CREATES DUPLICATE KEY" get five blanks before and four after.
  std::string message(const screen::Display& d) const { return cells(d, 2, 10, 30); }
  // Empty PACK and DIST files in a folder of their own, for one case of a
  // table; the fixture's folder is back when it goes.
  std::unique_ptr<testing_support::TempDir> fresh_files() {
    // The files are closed before the folder changes, because the loop below creates both again in
    // the new one.
    store::close_all();
    auto folder = std::make_unique<testing_support::TempDir>();
    for (store::File* f : {&store::PACK, &store::DIST}) {
      f->create();
      EXPECT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
    }
    // The caller must keep the pointer for the whole case; ignoring the result would destroy the
    // folder at once.
    return folder;
  }
};

TEST_F(UpdateFormTest, AddWritesTheRecordAndAnswersDone) {
  start_add();
  // The second Enter passes the blank district. The last one completes the city, after which the
  // form reaches its write field and adds the record without a further key.
  term.type("123").key(key::kEnter).key(key::kEnter).type("Ann Smith").key(key::kEnter)
      .type("Springfield").key(key::kEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(district_table.calls, 0);  // blank district: no lookup
  EXPECT_EQ(message(shots().front()), "     Record will be Added     ");
  // The buffer holds the record as written, which is the current record.
  const store::Position written = store::PACK.position();
  EXPECT_NE(written, 0u);
  ASSERT_TRUE(read_pack(123));
  EXPECT_EQ(store::PACK.position(), written);
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Ann Smith");
  EXPECT_EQ(PAC.CITY.trimmed(), "Springfield");
  EXPECT_TRUE(PAC.DISTRICT.blank());
}

TEST_F(UpdateFormTest, RequiredFieldBeepsAndKeepsTheCursorThere) {
  start_add();
  // Pack 0 counts as blank; then a blank contact.
  term.key(key::kEnter).type("7").key(key::kEnter).key(key::kEnter).key(key::kEnter)
      .type("Bo").key(key::kCtrlEsc);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(term.beeps(), 2);
  EXPECT_EQ(WRK.ACTION, store::action::kAdd);
  EXPECT_EQ(store::PACK.records(), 0u);
  // The typing after each beep landed in the field that beeped.
  EXPECT_EQ(PAC.PACK.get(), 7);
  EXPECT_EQ(cells(last_shot(), 6, 10, 2), "Bo");
  // No message for a blank required field.
  EXPECT_EQ(message(last_shot()), "     Record will be Added     ");
}

TEST_F(UpdateFormTest, LookupPickIsCopiedBackCutToTheFieldAndRedisplayed) {
  district_table.body = [] {
    // The table starts at the typed value, padded to the district's width.
    EXPECT_EQ(DIS.DISTRICT.view(), "north               ");
    DIS.DISTRICT = "NORTHERN LIGHTS DIST";
    // Zero tells the form that a district was picked. ACTION also carries the form's own request,
    // so the form has to remember the add across the lookup; the record read back below shows that
    // it does.
    WRK.ACTION = 0;
  };
  start_add();
  term.type("123").key(key::kEnter).type("north").key(key::kEnter).type("Ann")
      .key(key::kCtrlEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(district_table.calls, 1);
  EXPECT_EQ(district_table.action_seen, store::action::kLookup);
  EXPECT_EQ(WRK.ACTION, 0);
  // Redisplayed before the contact was typed.
  EXPECT_EQ(cells(last_shot(), 5, 10, 12), "NORTHERN LIG");
  ASSERT_TRUE(read_pack(123));
  EXPECT_EQ(PAC.DISTRICT.view(), "NORTHERN LIG");
}

TEST_F(UpdateFormTest, ValueOnFileInOtherCasePassesAsTyped) {
  // The district is on file in capitals and typed as "North". The key matches without regard to
  // case, and the spelling on file is not copied over what was typed.
  DIS.DISTRICT = "NORTH";
  store::DIST.add();
  ASSERT_EQ(store::error_code(), 0);
  start_add();
  term.type("123").key(key::kEnter).type("North").key(key::kEnter).type("Ann")
      .key(key::kCtrlEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(district_table.calls, 0);
  ASSERT_TRUE(read_pack(123));
  EXPECT_EQ(PAC.DISTRICT.trimmed(), "North");
}

TEST_F(UpdateFormTest, LookupLeftWithoutPickKeepsTheValueAndTheField) {
  start_add();
  // No pick: no beep, the cursor stays; blanking the field then passes
  // without a lookup.
  term.type("123").key(key::kEnter).type("Nowhere").key(key::kEnter)
      .key(key::kCtrlHome).key(key::kEnter).type("Ann").key(key::kCtrlEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(district_table.calls, 1);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_pack(123));
  EXPECT_TRUE(PAC.DISTRICT.blank());
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Ann");
}

// Plain Enter on the district would hold the cursor there after a lookup without a pick. A
// Ctrl+Enter pass carries on instead, so the add is completed with a district that DIST does not
// hold.
TEST_F(UpdateFormTest, CtrlEnterPassGoesOnAfterALookupWithoutPick) {
  start_add();
  PAC.DISTRICT = "Nowhere";
  PAC.CONTACTNM = "Ann";
  term.type("123").key(key::kCtrlEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(district_table.calls, 1);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_pack(123));
  EXPECT_EQ(PAC.DISTRICT.trimmed(), "Nowhere");
}

// EAST is not in DIST, so a pass that began before field 4 would call the table a second time and
// the count would be 2.
TEST_F(UpdateFormTest, CtrlEnterRunsTheChecksFromTheCompletedFieldOn) {
  district_table.body = [] {
    DIS.DISTRICT = "EAST";
    WRK.ACTION = 0;
  };
  start_add();
  // From field 4: the district's lookup, done once already, does not run
  // again.
  term.type("123").key(key::kEnter).type("Ea").key(key::kEnter).type("Ann")
      .key(key::kCtrlEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(district_table.calls, 1);
  EXPECT_EQ(WRK.ACTION, 0);
}

TEST_F(UpdateFormTest, CtrlEnterOnTheFirstFieldStopsOnTheFirstBlankRequiredField) {
  start_add();
  PAC.DISTRICT = "Nowhere";
  term.type("123").key(key::kCtrlEnter).type("Cy").key(key::kCtrlEsc);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(district_table.calls, 1);  // field 3 ran before field 4 failed
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(store::PACK.records(), 0u);
  EXPECT_EQ(cells(last_shot(), 6, 10, 2), "Cy");
}

TEST_F(UpdateFormTest, LeavingWritesNothingAndKeepsTheRequest) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  // In the last case the first Esc undoes the "N", the second goes back to the pack number and the
  // third reaches the start field, which ends the form.
  const Case cases[] = {
      {"Ctrl+Esc half-way through a field", {'1', '2', '3', key::kEnter, 'N', 'o', key::kCtrlEsc}},
      {"Esc back into the start field", {key::kEsc}},
      {"Esc restores a changed field, then backs out",
       {'1', '2', '3', key::kEnter, 'N', key::kEsc, key::kEsc, key::kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_add();
    for (int k : c.keys) term.key(k);
    ASSERT_TRUE(run("TESTPACK"));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(WRK.ACTION, store::action::kAdd);
    EXPECT_EQ(store::PACK.records(), 0u);
    EXPECT_EQ(district_table.calls, 0);
  }
}

TEST_F(UpdateFormTest, AddingAnExistingNumberShowsDuplicateKey) {
  add_pack(123, "", "Old Contact");
  start_add();
  PAC.CONTACTNM = "New Contact";
  // The first Enter is refused because 123 is taken. "124" then overtypes the number, and
  // Ctrl+Enter runs the remaining checks and writes.
  term.type("123").key(key::kEnter).type("124").key(key::kCtrlEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(term.beeps(), 1);
  // Shown until the next field is completed; the cursor stayed on field 2.
  EXPECT_EQ(message(shots()[4]), "     CREATES DUPLICATE KEY    ");
  // The search for a duplicate must leave the edited buffer alone: the contact still shows the new
  // text, not that of the pack found.
  EXPECT_EQ(cells(shots()[4], 6, 10, 11), "New Contact");
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_pack(124));
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "New Contact");
  ASSERT_TRUE(read_pack(123));
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Old Contact");
}

TEST_F(UpdateFormTest, ChangingKeepsOrChangesTheUniqueNumber) {
  struct Case {
    const char* name;
    const char* typed;  // over the pack number
    int beeps;
    int stored_as;      // the changed record's number at the end
  };
  // A record's own number must not count as a duplicate of itself, while a number held by another
  // record must.
  const Case cases[] = {
      {"own number passes", "123", 0, 123},
      {"another pack's number is refused, a free one then passes", "124", 1, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto files = fresh_files();
    add_pack(123, "", "First");
    add_pack(124, "", "Second");
    term.reset_beeps();
    start_on(123, store::action::kChange);
    // The position is kept to prove that the same record was rewritten in place, even when its
    // number goes from 123 to 125.
    const store::Position changed = store::PACK.position();
    term.type(c.typed).key(key::kEnter);
    if (c.beeps) term.type("125").key(key::kEnter);
    term.key(key::kEnter).key(key::kCtrlHome).type("Renamed").key(key::kCtrlEnter);
    ASSERT_TRUE(run("TESTPACK"));
    EXPECT_EQ(term.beeps(), c.beeps);
    EXPECT_EQ(WRK.ACTION, 0);
    EXPECT_EQ(store::PACK.records(), 2u);
    ASSERT_TRUE(read_pack(c.stored_as));
    EXPECT_EQ(store::PACK.position(), changed);
    EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Renamed");
    ASSERT_TRUE(read_pack(124));
    EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Second");
  }
}

TEST_F(UpdateFormTest, DeleteModeConfirmsWithEnterOnly) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool deleted;
    int beeps;
  };
  // Beeps and deletion are independent: Down beeps once and the following Enter still deletes,
  // while a typed 9 beeps and the Esc after it leaves the record on file.
  const Case cases[] = {
      {"Enter", {key::kEnter}, true, 0},
      {"Ctrl+Enter", {key::kCtrlEnter}, true, 0},
      {"Esc", {key::kEsc}, false, 0},
      {"Ctrl+Esc", {key::kCtrlEsc}, false, 0},
      {"Up goes round to the delete field again", {key::kUp, key::kEnter}, true, 0},
      {"another completing key beeps and asks again", {key::kDown, key::kEnter}, true, 1},
      {"typing edits nothing", {'9', key::kEsc}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto files = fresh_files();
    add_pack(123, "", "First");
    add_pack(124, "", "Second");
    term.reset_beeps();
    start_on(124, store::action::kDelete);
    for (int k : c.keys) term.key(k);
    ASSERT_TRUE(run("TESTPACK"));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(term.beeps(), c.beeps);
    EXPECT_EQ(message(shots().back()), "     Press Enter to Delete    ");
    EXPECT_EQ(WRK.ACTION, c.deleted ? 0 : store::action::kDelete);
    EXPECT_EQ(read_pack(124), !c.deleted);
    if (!c.deleted) {
      EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Second");
    }
    EXPECT_TRUE(read_pack(123));
    EXPECT_EQ(store::PACK.records(), c.deleted ? 1u : 2u);
  }
}

TEST_F(UpdateFormTest, FailedWriteShowsTheStoreErrorAndReportsNothingWritten) {
  start_add();
  // Closing the file makes the add fail. The number still passes its check, so the error box first
  // appears at Ctrl+Enter and takes the last queued key.
  store::PACK.close();
  term.type("123").key(key::kEnter).key(key::kEnter).type("Ann").key(key::kCtrlEnter)
      .key(key::kEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(term.pending(), 0u);
  // The stop box shows the store's text; Enter closes it and the form
  // returns with the request unchanged.
  EXPECT_EQ(cells(last_shot(), 13, 18, 46), screen::centre("'FILE NOT OPEN'", 46));
  EXPECT_EQ(WRK.ACTION, store::action::kAdd);
}

// The setup is the same as in the test before, but Esc at the box ends the program, seen here as
// an exception, where Enter returns to the caller.
TEST_F(UpdateFormTest, EscAtAFailedWriteEndsTheProgram) {
  start_add();
  store::PACK.close();
  term.type("123").key(key::kEnter).key(key::kEnter).type("Ann").key(key::kCtrlEnter)
      .key(key::kEsc);
  EXPECT_THROW(run("TESTPACK"), ProgramEnded);
}

TEST_F(UpdateFormTest, ChangeRewritesTheRecordTheCallerRead) {
  add_pack(123, "", "First");
  add_pack(124, "", "Second");
  // A lookup that reads the form's own file moves its current record.
  district_table.body = [] {
    // read_pack() overwrites PAC, so the edits are saved and put back. The file's current record
    // stays on 124, and the form must return to 123 before it writes, or Second would be
    // overwritten.
    const store::PackRecord edited = PAC;
    ASSERT_TRUE(read_pack(124));
    PAC = edited;
    DIS.DISTRICT = "WEST";
    WRK.ACTION = 0;
  };
  start_on(123, store::action::kChange);
  term.key(key::kEnter).type("Wes").key(key::kEnter).key(key::kCtrlHome).type("Changed")
      .key(key::kCtrlEnter);
  ASSERT_TRUE(run("TESTPACK"));
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_TRUE(read_pack(123));
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Changed");
  EXPECT_EQ(PAC.DISTRICT.trimmed(), "WEST");
  ASSERT_TRUE(read_pack(124));
  EXPECT_EQ(PAC.CONTACTNM.trimmed(), "Second");
}

}  // namespace
}  // namespace forms_test
