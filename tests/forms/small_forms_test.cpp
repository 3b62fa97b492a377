// CAMPADD, POSITADD and ACTADD, the forms of the den shelters, staff
// positions and activities: their windows, the choice fields a pass finds
// never completed, and what they write.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "forms/forms.h"

namespace forms_test {
namespace {

using store::CMP;
using store::GEN;
using store::POS;
using store::WRK;

// g the frame (bright green on blue), v a field being edited in CAMPADD's
// reverse colours.
const testing_support::Legend kLegend = {{'g', 0x1A}, {'b', 0x1F}, {'y', 0x1E},
                                         {'w', 0x4F}, {'v', 0x71}, {'k', 0x0F}};

class SmallFormsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    forms::register_procedures();
    for (store::File* f : {&store::POSITION, &store::GENINFO}) {
      f->create();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
      f->clear();
    }
  }
  // A new record as the tables hand it over: the buffer cleared.
  static void start_add(store::File& file) {
    file.clear();
    WRK.ACTION = store::action::kAdd;
  }
};

struct ScreenCase {
  const char* form;
  store::File* file;
  int top;  // display row of the window's first row; the windows sit at column 1
  std::vector<std::string> text, attrs;
};

// The window as it opens on a new record, the cursor in the first field.
TEST_F(SmallFormsTest, WindowsOfANewRecordMatchTheLayoutCellByCell) {
  const ScreenCase cases[] = {
      {"CAMPADD", &store::CAMPSIT, 19,
       {
           "┌──────────────────────────────────┐",
           "│       Record will be Added       │",
           "│                                  │",
           "│  Shelter :                       │",
           "│  Occupancy:  0                   │",
           "│                                  │",
           "└──────────────────────────────────┘",
       },
       {
           "gggggggggggggggggggggggggggggggggggg",
           "gbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbg",
           "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
           "gbbyyyyyyyyyvvvvvvvvvvvvvvvvvvvvbbbg",
           "gbbyyyyyyyyyybbbbbbbbbbbbbbbbbbbbbbg",
           "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
           "gggggggggggggggggggggggggggggggggggg",
       }},
      {"POSITADD", &store::POSITION, 19,
       {
           "┌──────────────────────────────────┐",
           "│       Record will be Added       │",
           "│                                  │",
           "│ Position:                        │",
           "│ Paid:   N Y                      │",
           "│ Certification required?    N Y ? │",
           "└──────────────────────────────────┘",
       },
       {
           "gggggggggggggggggggggggggggggggggggg",
           "gbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbg",
           "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
           "gbyyyyyyyyykkkkkkkkkkkkkkkbbbbbbbbbg",
           "gbyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
           "gbyyyyyyyyyyyyyyyyyyyyyyyybbbbbbbbbg",
           "gggggggggggggggggggggggggggggggggggg",
       }},
      {"ACTADD", &store::GENINFO, 17,
       {
           "┌─────────────────────────────────────────┐",
           "│           Record will be Added          │",
           "│                                         │",
           "│  Name or Title:                         │",
           "│  Flag as activity:   N Y                │",
           "│  Counselor:                             │",
           "│  Location:                              │",
           "│                                         │",
           "└─────────────────────────────────────────┘",
       },
       {
           "ggggggggggggggggggggggggggggggggggggggggggg",
           "gbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbg",
           "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
           "gbbyyyyyyyyyyyyyykkkkkkkkkkkkkkkkkkkkbbbbbg",
           "gbbyyyyyyyyyyyyyyyyybbbbbbbbbbbbbbbbbbbbbbg",
           "gbbyyyyyyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
           "gbbyyyyyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
           "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
           "ggggggggggggggggggggggggggggggggggggggggggg",
       }},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.form);
    term.clear_waits();
    start_add(*c.file);
    term.key(key::kCtrlEsc);
    ASSERT_TRUE(run(c.form));
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_TRUE(testing_support::region_is(shots()[0], c.top, 1, c.text, c.attrs, kLegend));
    EXPECT_EQ(WRK.ACTION, store::action::kAdd);
    EXPECT_EQ(c.file->records(), 0u);
  }
}

// A pass with Ctrl+Enter after the first field stops with a beep on the
// first required choice the user never completed; Enter there, with the
// highlight never moved, stores the first choice text "N" and the record is
// written. A choice that is not required ("Paid:") passes blank.
TEST_F(SmallFormsTest, CtrlEnterStopsOnANeverCompletedRequiredChoice) {
  struct Case {
    const char* form;
    store::File* file;
    int row, col;  // display cell of the choice's "N", highlighted after the beep
    std::function<void()> more;  // keys after the Enter on the choice
    std::function<void()> check;
  };
  const Case cases[] = {
      {"POSITADD", &store::POSITION, 24, 30, [] {},
       [] {
         EXPECT_EQ(POS.POSITION.trimmed(), "Cook");
         EXPECT_TRUE(POS.PAID.blank());
         EXPECT_EQ(POS.CERTIFIED.view(), "N");
       }},
      {"ACTADD", &store::GENINFO, 21, 24, [this] { term.key(key::kCtrlEnter); },
       [] {
         EXPECT_EQ(GEN.NAMERTITLE.trimmed(), "Cook");
         EXPECT_EQ(GEN.FLAG.view(), "N");
         EXPECT_TRUE(GEN.COUNSELOR.blank());
         EXPECT_TRUE(GEN.LOCATION.blank());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    term.clear_waits();
    term.reset_beeps();
    start_add(*c.file);
    term.type("Cook").key(key::kCtrlEnter).key(key::kEnter);
    c.more();
    ASSERT_TRUE(run(c.form));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(term.beeps(), 1);
    // Wait 5: the Enter after the beep, four letters and Ctrl+Enter before it.
    ASSERT_GE(shots().size(), 6u);
    EXPECT_TRUE(testing_support::attr_run(shots()[5], c.row, c.col, 1, 0x0F));
    EXPECT_EQ(WRK.ACTION, 0);
    ASSERT_EQ(c.file->records(), 1u);
    c.file->set_order();
    c.file->next();
    c.check();
  }
}

// Tab past the last choice text does not wrap round: it completes the field
// without a choice, which leaves a new record's value blank. Left and Right
// wrap along the row.
TEST_F(SmallFormsTest, TabPastTheLastChoiceCompletesWithoutAChoice) {
  start_add(store::POSITION);
  term.type("Cook").key(key::kEnter).key(key::kTab).key(key::kTab).key(key::kLeft)
      .key(key::kEnter);
  ASSERT_TRUE(run("POSITADD"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  ASSERT_EQ(store::POSITION.records(), 1u);
  store::POSITION.set_order();
  store::POSITION.next();
  EXPECT_TRUE(POS.PAID.blank());
  EXPECT_EQ(POS.CERTIFIED.view(), "?");
}

TEST_F(SmallFormsTest, ActivityWithEveryField) {
  start_add(store::GENINFO);
  term.type("Archery").key(key::kEnter).key(key::kRight).key(key::kEnter)
      .type("Robin Hood").key(key::kEnter).type("Range").key(key::kEnter);
  ASSERT_TRUE(run("ACTADD"));
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(WRK.ACTION, 0);
  store::GENINFO.set_order();
  store::GENINFO.next();
  EXPECT_EQ(GEN.NAMERTITLE.trimmed(), "Archery");
  EXPECT_EQ(GEN.FLAG.view(), "Y");
  EXPECT_EQ(GEN.COUNSELOR.trimmed(), "Robin Hood");
  EXPECT_EQ(GEN.LOCATION.trimmed(), "Range");
}

// The name is required; typed with leading blanks it loses them; the
// occupancy, edited in reverse too, may stay 0; a name already on file is
// accepted.
TEST_F(SmallFormsTest, DenShelterNameIsRequiredButNeedNotBeUnique) {
  ASSERT_NO_FATAL_FAILURE(add_shelter("Oak Lodge", 10));

  start_add(store::CAMPSIT);
  term.key(key::kEnter).type("  oak lodge").key(key::kEnter).type("12").key(key::kEnter);
  ASSERT_TRUE(run("CAMPADD"));
  EXPECT_EQ(term.beeps(), 1);  // Enter on the blank name
  EXPECT_EQ(WRK.ACTION, 0);
  // Waits: Enter, eleven letters, Enter, then the occupancy's first digit.
  ASSERT_EQ(shots().size(), 16u);
  // On the occupancy: the name back in the window colours, the occupancy
  // reversed.
  const screen::Display& on_occupancy = shots()[13];
  EXPECT_TRUE(testing_support::text_at(on_occupancy, 22, 13, "oak lodge           "));
  EXPECT_TRUE(testing_support::attr_run(on_occupancy, 22, 13, 20, 0x1F));
  EXPECT_TRUE(testing_support::attr_run(on_occupancy, 23, 14, 3, 0x71));
  EXPECT_EQ(store::CAMPSIT.records(), 2u);
  EXPECT_EQ(CMP.CAMPSITE.trimmed(), "oak lodge");
  EXPECT_EQ(CMP.OCCUPANCY.get(), 12);

  // Blank occupancy passes: the check of the occupancy is none.
  term.clear_waits();
  start_add(store::CAMPSIT);
  term.type("Birch").key(key::kCtrlEnter);
  ASSERT_TRUE(run("CAMPADD"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(store::CAMPSIT.records(), 3u);
}

// Change and delete go through the same form: the change rewrites the
// record the caller read, the delete asks for Enter.
TEST_F(SmallFormsTest, ChangeAndDeleteTheRecordTheCallerRead) {
  ASSERT_NO_FATAL_FAILURE(add_position("Cook", "N", "N"));
  store::POSITION.set_order();
  store::POSITION.next();
  WRK.ACTION = store::action::kChange;
  term.key(key::kEnter).key(key::kRight).key(key::kEnter).key(key::kCtrlEnter);
  ASSERT_TRUE(run("POSITADD"));
  EXPECT_EQ(WRK.ACTION, 0);
  ASSERT_EQ(store::POSITION.records(), 1u);
  store::POSITION.set_order();
  store::POSITION.next();
  EXPECT_EQ(POS.POSITION.trimmed(), "Cook");
  EXPECT_EQ(POS.PAID.view(), "Y");
  EXPECT_EQ(POS.CERTIFIED.view(), "N");

  WRK.ACTION = store::action::kDelete;
  term.key(key::kEnter);
  ASSERT_TRUE(run("POSITADD"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(store::POSITION.records(), 0u);
}

}  // namespace
}  // namespace forms_test
