// STF1, the staff table: its window, the name column, and the calls of the
// staff form (a stand-in registered as STFADD), on a file where many staff
// share one last name.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "screen/services.h"
#include "table_fixture.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::STF;
using store::WRK;

constexpr ListPlace kStaffList{.top = 5, .left = 9, .rows = 17, .width = 64};

// The list row of a staff member as the layout places it: the name from
// column 10, the activity from 31 and the title from 52 (the bar starts at
// column 9).
std::string staff_row(const std::string& name, const std::string& activity = "",
                      const std::string& title = "") {
  std::string row(64, ' ');
  row.replace(1, name.size(), name);
  row.replace(22, activity.size(), activity);
  row.replace(43, title.size(), title);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// First names "F01" ... "F<count>", all with the same last name.
std::string numbered_first(int i) {
  char first[8];
  std::snprintf(first, sizeof first, "F%02d", i);
  return first;
}
void add_namesakes(const char* last, int count) {
  for (int i = 1; i <= count; ++i) add_staff({.first = numbered_first(i).c_str(), .last = last});
}

// What the form was handed.
struct FormCall {
  int action;
  std::string first, last;
};

class Stf1Test : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    create_staff_file();
  }
  // STAFFER, which the shared fixture leaves alone, empty.
  static void create_staff_file() {
    store::STAFFER.create();
    ASSERT_EQ(store::error_code(), 0) << store::error_text();
    store::STAFFER.clear();
  }

  // Registers STFADD as a stand-in that records each call and then does
  // what `act` says.
  void stand_in(std::function<void()> act = nullptr) {
    form("STFADD", [this, act] {
      calls.push_back({WRK.ACTION, STF.FIRST.trimmed(), STF.LAST.trimmed()});
      if (act) act();
    });
  }

  std::vector<std::string> rows(std::size_t wait) const {
    return list_rows(term.waits().at(wait), kStaffList);
  }
  int bar(std::size_t wait) const { return bar_row(term.waits().at(wait), kStaffList); }
  // The row under the bar.
  std::string barred(std::size_t wait) const {
    return list_row(term.waits().at(wait), kStaffList, bar(wait));
  }

  std::vector<FormCall> calls;
};

TEST_F(Stf1Test, WindowMatchesTheLayoutCellByCell) {
  add_staff({.first = "Al", .last = "Smith", .activity = "Archery", .title = "Counselor"});
  add_staff({.first = "Jo", .last = "Adams", .activity = "Nature"});
  // Names, activities and titles are cut at 20 characters.
  add_staff({.first = "Christophe", .last = "Montgomery", .activity = "Arts and Crafts Centre",
             .title = "Assistant Camp Director"});
  EXPECT_FALSE(run("STF1"));
  expect_screen(last_wait(), 1, 1,
                {
                    "╔══════════════════════════════════════════════════════════════════════════════╗",
                    "║                                Day Camp Staff                                ║",
                    "║               Name               Activity                Title               ║",
                    "║      ──────────────────────────────────────────────────────────────────      ║",
                    "║        Jo Adams             Nature                                           ║",
                    "║        Christophe Montgomer Arts and Crafts Cent Assistant Camp Direc        ║",
                    "║        Al Smith             Archery              Counselor                   ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║      ──────────────────────────────────────────────────────────────────      ║",
                    "║                    F1  for help   Ins  to add staff member                   ║",
                    "║                       Esc  to back up to previous menu.                      ║",
                    "╚══════════════════════════════════════════════════════════════════════════════╝",
                },
                {
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyb",
                    "byyyyyykhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyb",
                    "byyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyb",
                    "byyyyyyyyyyyyyyyyyyyrrrryyyyyyyyyyyrrrrryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyyyrrrrryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                });
}

// A name of exactly 20 characters shows whole; one more is cut.
TEST_F(Stf1Test, TheNameColumnIsCutAtTwenty) {
  add_staff({.first = "Maximilian", .last = "Abernathy"});   // 20 with the space
  add_staff({.first = "Maximilian", .last = "Abernathys"});  // 21
  EXPECT_FALSE(run("STF1"));
  EXPECT_EQ(rows(0)[0], staff_row("Maximilian Abernathy"));
  EXPECT_EQ(rows(0)[1], staff_row("Maximilian Abernathy"));
  EXPECT_EQ(cells(last_wait(), 6, 30, 1), " ");
}

TEST_F(Stf1Test, EmptyFileOpensTheFormAtOnceAndLeavingItReturns) {
  stand_in();  // leaves without adding
  STF.LAST = "Stale";
  screen::show_text(3, 3, "MENU");
  ASSERT_TRUE(run("STF1"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, 1);
  EXPECT_EQ(calls[0].last, "");  // nothing preset
  EXPECT_TRUE(term.waits().empty());
  EXPECT_EQ(WRK.ACTION, 1);
  screen::refresh();
  EXPECT_EQ(cells(term.shown(), 3, 3, 4), "MENU");
}

TEST_F(Stf1Test, DelDeletesTheHighlightedStaffMember) {
  add_staff({.first = "Jo", .last = "Adams"});
  add_staff({.first = "Al", .last = "Brown"});
  add_staff({.first = "Cy", .last = "Clark"});
  stand_in([] {
    store::STAFFER.remove();
    if (store::error_code() == 0) WRK.ACTION = 0;
  });
  term.keys({key::kDown, key::kDel});
  EXPECT_FALSE(run("STF1"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, 3);
  EXPECT_EQ(calls[0].last, "Brown");
  EXPECT_EQ(store::STAFFER.records(), 2u);
  ASSERT_EQ(term.waits().size(), 3u);
  EXPECT_EQ(rows(2)[0], staff_row("Jo Adams"));
  EXPECT_EQ(rows(2)[1], staff_row("Cy Clark"));
  EXPECT_EQ(rows(2)[2], "");
  EXPECT_EQ(bar(2), 2);
}

// ---------------------------------------------------------------------------
// Many staff sharing one last name: the page and the bar follow the very
// record the form worked on, not the first of its namesakes.

class Stf1NamesakesTest : public Stf1Test {
 protected:
  void SetUp() override {
    Stf1Test::SetUp();
    add_people();
  }
  static void add_people() {
    add_staff({.first = "Jo", .last = "Adams"});
    add_namesakes("Smith", 40);
    add_staff({.first = "Ty", .last = "Young"});
  }
};

// Rows of the Smiths F<first> .. F<last>.
std::vector<std::string> smiths(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back(staff_row(numbered_first(i) + " Smith"));
  return out;
}

TEST_F(Stf1NamesakesTest, InsWithoutAddingLeavesPageBarAndPositionAsTheyWere) {
  // A form that gives up after typing into the buffer and reading the file
  // elsewhere.
  stand_in([] {
    STF.LAST = "Typed";
    store::STAFFER.set_order(store::STF_STFALPHA);
    store::STAFFER.previous();
  });
  // PgDn: Smiths F17 .. F33; the bar on row 4, F20.
  term.keys({key::kPgDn, key::kDown, key::kDown, key::kDown, key::kIns, key::kEnter,
             key::kEnd, key::kDown});
  EXPECT_FALSE(run("STF1"));
  ASSERT_EQ(term.waits().size(), 9u);
  EXPECT_EQ(rows(4), smiths(17, 33));
  EXPECT_EQ(bar(4), 4);
  EXPECT_EQ(rows(5), rows(4));  // after Ins
  EXPECT_EQ(bar(5), 4);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].action, 1);
  EXPECT_EQ(calls[1].action, 2);  // Enter: the change form on F20 itself
  EXPECT_EQ(calls[1].first, "F20");
  EXPECT_EQ(calls[1].last, "Smith");
  // The reading position is still on the last row: Down there scrolls in F34.
  EXPECT_EQ(rows(8), smiths(18, 34));
}

TEST_F(Stf1NamesakesTest, AChangedOrAddedNamesakeGetsTheBar) {
  struct Case {
    const char* name;
    int key;
    std::function<void()> act;
    const char* first;  // the namesake under the bar afterwards
    const char* title;
    int bar;  // its row: the first, or on the last page where it falls
  };
  const Case cases[] = {
      {"changed", key::kEnter,
       [] {
         STF.TITLE = "Changed";
         store::STAFFER.put();
         if (store::error_code() == 0) WRK.ACTION = 0;
       },
       "F22", "Changed", 1},
      {"added", key::kIns,
       [] {
         STF.FIRST = "New";
         STF.LAST = "Smith";
         store::STAFFER.add();
         if (store::error_code() == 0) WRK.ACTION = 0;
       },
       // The new namesake sorts after the others, near the end of the file.
       "New", "", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recreate_files();
    ASSERT_NO_FATAL_FAILURE(create_staff_file());
    ASSERT_NO_FATAL_FAILURE(add_people());
    calls.clear();
    stand_in([this, &c] {
      if (calls.size() == 1) c.act();  // the second call only looks
    });
    // PgDn, the bar to row 6 (F22); the key; then Enter on the barred row.
    term.keys({key::kPgDn, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, c.key,
               key::kEnter});
    EXPECT_FALSE(run("STF1"));
    ASSERT_EQ(term.waits().size(), 9u);
    EXPECT_EQ(barred(6), staff_row("F22 Smith"));
    EXPECT_EQ(barred(7), staff_row(std::string(c.first) + " Smith", "", c.title));
    EXPECT_EQ(bar(7), c.bar);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].action, 2);
    EXPECT_EQ(calls[1].first, c.first);
    EXPECT_EQ(calls[1].last, "Smith");
  }
}

}  // namespace
}  // namespace tables_test
