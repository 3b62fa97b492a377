// DISTLOOKUP, the district table: its window, an empty file from the menu
// and from the pack form, and picking while adding through the real
// district form.
#include <string>
#include <vector>

#include "forms/forms.h"
#include "screen/services.h"
#include "table_fixture.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::DIS;
using store::WRK;

constexpr ListPlace kDistList{.top = 4, .left = 56, .rows = 16, .width = 22};

// The district table with the real district form behind it.
class DistLookupTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    forms::register_procedures();
  }
  std::vector<std::string> rows() const { return list_rows(last_wait(), kDistList); }
};

TEST_F(DistLookupTest, WindowMatchesTheLayoutCellByCell) {
  add_district("Gamma");
  add_district("alpha");
  add_district("Beta Creek District");
  EXPECT_FALSE(run("DISTLOOKUP"));
  expect_screen(last_wait(), 1, 53,
                {
                    "┌──────────────────────────┐",
                    "│   Look up District Name  │",
                    "│ ──────────────────────── │",
                    "│   alpha                  │",
                    "│   Beta Creek District    │",
                    "│   Gamma                  │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│                          │",
                    "│ ──────────────────────── │",
                    "│  Highlight the districts │",
                    "│  name and press  Enter   │",
                    "│   Press  Insert  to add  │",
                    "│     a districts name.    │",
                    "└──────────────────────────┘",
                },
                {
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbyyyyyyyyyyyyyyyyyyyyyybb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbkhhhhhhhhhhhhhhhhhhhhhhkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbyyyyyyyyyyyyyyyyyyyyyyybb",
                    "bbbyyyyyyyyyyyyyybwwwwwwwbbb",
                    "bbbbyyyyybwwwwwwwwbyyyyyybbb",
                    "bbbbbbyyyyyyyyyyyyyyyyybbbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                });
}

// From the menu an empty file opens the district form at once; leaving it
// without adding leaves the table too.
TEST_F(DistLookupTest, EmptyFileFromTheMenuOpensTheFormAndEscReturns) {
  WRK.ACTION = 0;
  term.keys({key::kEsc});
  ASSERT_TRUE(run("DISTLOOKUP"));
  ASSERT_EQ(term.waits().size(), 1u);
  EXPECT_EQ(cells(term.waits()[0], 23, 4, 10), "District: ");
  EXPECT_EQ(cells(term.waits()[0], 21, 4, 30), screen::centre("Record will be Added", 30));
  EXPECT_EQ(store::DIST.records(), 0u);
}

// From the pack form (lookup mode) an empty file offers the district form;
// the district added there is listed and Enter picks it.
TEST_F(DistLookupTest, EmptyFileWhilePickingAddsADistrictThatEnterPicks) {
  WRK.ACTION = 4;
  DIS.DISTRICT = "North";  // the pack form's start value
  term.type("Lakeside").keys({key::kEnter, key::kEnter});
  ASSERT_TRUE(run("DISTLOOKUP"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(rows()[0], " Lakeside");
  EXPECT_EQ(bar_row(last_wait(), kDistList), 1);
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(DIS.DISTRICT.trimmed(), "Lakeside");
}

// A start value that matches none opens on the next district; Ins adds
// through the district form even while picking, and the new district is
// then under the bar for Enter. Esc leaves without a pick.
TEST_F(DistLookupTest, WhilePickingTheListOpensOnTheNextDistrictAndInsStillAdds) {
  for (const char* d : {"Alpha", "Gamma", "Omega"}) add_district(d);
  struct Case {
    const char* what;
    bool add;
    int want_action;
    const char* want_picked;
  };
  for (const Case c : {Case{"Esc", false, 4, nullptr}, Case{"Ins, then Enter", true, 0, "Delta"}}) {
    SCOPED_TRACE(c.what);
    term.clear_waits();
    WRK.ACTION = 4;
    store::DIST.clear();
    DIS.DISTRICT = "beta";
    if (c.add)
      term.keys({key::kIns}).type("Delta").keys({key::kEnter, key::kEnter});
    else
      term.keys({key::kEsc});
    ASSERT_TRUE(run("DISTLOOKUP"));
    EXPECT_EQ(term.pending(), 0u);
    const screen::Display& first = term.waits()[0];
    EXPECT_EQ(bar_row(first, kDistList), 2);  // on Gamma
    EXPECT_EQ(list_row(first, kDistList, 2), " Gamma");
    EXPECT_EQ(WRK.ACTION, c.want_action);
    if (c.want_picked != nullptr) {
      EXPECT_EQ(rows()[1], " Delta");
      EXPECT_EQ(bar_row(last_wait(), kDistList), 2);
      EXPECT_EQ(DIS.DISTRICT.trimmed(), c.want_picked);
    }
  }
  EXPECT_EQ(store::DIST.records(), 4u);
}

}  // namespace
}  // namespace tables_test
