// DISTADD, the district form: its screen, the district name as the file's
// unique key in any letter case, and its entry mode.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "form_fixture.h"
#include "forms/forms.h"
#include "screen/services.h"

namespace forms_test {
namespace {

using store::DIS;
using store::DIST;
using store::WRK;

constexpr int kWindowTop = 20;

class DistAddTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    forms::register_procedures();
  }
  // Reads a district by name into DIS, as the table hands it to the form.
  static bool read_district(const char* name) {
    DIST.clear();
    DIS.DISTRICT = name;
    DIST.get(store::DIS_ALPHA);
    return store::error_code() == 0;
  }
};

TEST_F(DistAddTest, ScreenOfANewDistrict) {
  DIST.clear();
  WRK.ACTION = store::action::kAdd;
  term.key(key::kCtrlEsc);
  ASSERT_TRUE(run("DISTADD"));
  ASSERT_EQ(shots().size(), 1u);
  const testing_support::Legend legend = {
      {'g', 0x1A}, {'b', 0x1F}, {'y', 0x1E}, {'k', 0x0F}, {'w', 0x4F}};
  EXPECT_TRUE(testing_support::region_is(shots()[0], kWindowTop, 1,
                                         {
                                             "┌──────────────────────────────────┐",
                                             "│       Record will be Added       │",
                                             "│                                  │",
                                             "│  District:                       │",
                                             "│                                  │",
                                             "└──────────────────────────────────┘",
                                         },
                                         {
                                             "gggggggggggggggggggggggggggggggggggg",
                                             "gbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbg",
                                             "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
                                             "gbbyyyyyyyyyykkkkkkkkkkkkkkkkkkkkbbg",
                                             "gbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbg",
                                             "gggggggggggggggggggggggggggggggggggg",
                                         },
                                         legend));
}

// "North Ridge" and "South" on file. The key ignores letter case, so a name
// in another case is the same district, except for the district itself.
TEST_F(DistAddTest, TheNameIsUniqueInAnyLetterCase) {
  struct Case {
    const char* what;
    const char* changing;  // the district read for a change, nullptr to add
    const char* typed;
    bool duplicate;
    std::size_t records;
  };
  const Case cases[] = {
      {"adding a name on file in other case", nullptr, "north ridge", true, 2},
      {"adding a new name", nullptr, "  East Hills", false, 3},
      {"renaming to its own name in other case", "North Ridge", "NORTH RIDGE", false, 3},
      {"renaming to another's name in other case", "South", "EAST HILLS", true, 3},
  };
  add_district("North Ridge");
  add_district("South");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    term.reset_beeps();
    term.clear_waits();
    if (c.changing != nullptr) {
      ASSERT_TRUE(read_district(c.changing));
      WRK.ACTION = store::action::kChange;
    } else {
      DIST.clear();
      WRK.ACTION = store::action::kAdd;
    }
    WRK.MESSAGE.clear();
    term.key(key::kCtrlEnd).type(c.typed).key(key::kEnter);  // Ctrl+End: the old name goes
    if (c.duplicate) term.key(key::kCtrlEsc);
    ASSERT_TRUE(run("DISTADD"));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(term.beeps(), c.duplicate ? 1 : 0);
    EXPECT_EQ(cells(last_shot(), kWindowTop + 1, 4, 30) ==
                  screen::centre("CREATES DUPLICATE KEY", 30),
              c.duplicate);
    EXPECT_EQ(WRK.ACTION == 0, !c.duplicate);
    EXPECT_EQ(DIST.records(), c.records);
  }
  EXPECT_TRUE(read_district("north ridge"));
  EXPECT_EQ(DIS.DISTRICT.trimmed(), "NORTH RIDGE");
  EXPECT_TRUE(read_district("east hills"));
  EXPECT_EQ(DIS.DISTRICT.trimmed(), "East Hills");  // the leading blanks went
  EXPECT_TRUE(read_district("south"));
  EXPECT_EQ(DIS.DISTRICT.trimmed(), "South");
}

TEST_F(DistAddTest, ABlankNameBeepsAndIsNotWritten) {
  DIST.clear();
  WRK.ACTION = store::action::kAdd;
  term.key(key::kEnter).key(key::kCtrlEsc);
  ASSERT_TRUE(run("DISTADD"));
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(cells(last_shot(), kWindowTop + 1, 4, 30), screen::centre("Record will be Added", 30));
  EXPECT_EQ(DIST.records(), 0u);
}

// The name field starts in the mode last chosen with Ins, not in overtype:
// at the program's start that is overtype; Ins pressed while the form was
// open before makes it insert.
TEST_F(DistAddTest, TheNameStartsInTheModeLastChosenWithIns) {
  add_district("Ridge");
  struct Case {
    bool ins_before;
    const char* want;
  };
  for (const Case c : {Case{false, "Nidge"}, Case{true, "NNidge"}}) {
    SCOPED_TRACE(c.want);
    if (c.ins_before) {
      ASSERT_TRUE(read_district("Nidge"));
      WRK.ACTION = store::action::kChange;
      term.key(key::kIns).key(key::kCtrlEsc);
      ASSERT_TRUE(run("DISTADD"));
    }
    ASSERT_TRUE(read_district(c.ins_before ? "Nidge" : "Ridge"));
    WRK.ACTION = store::action::kChange;
    term.type("N").key(key::kEnter);
    ASSERT_TRUE(run("DISTADD"));
    EXPECT_EQ(WRK.ACTION, 0);
    EXPECT_TRUE(read_district(c.want));
  }
}

}  // namespace
}  // namespace forms_test
