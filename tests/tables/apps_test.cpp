// APPS: its window, paging at the edges of the file, the calls of the
// application form (a stand-in registered as APPSUP) and the registration
// number given to a new application.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "screen/services.h"
#include "table_fixture.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::CPR;
using store::WRK;

class AppsTest : public TableTest {
 protected:
  std::vector<std::string> rows(std::size_t wait) const {
    return list_rows(term.waits().at(wait), kAppsList);
  }
  int bar(std::size_t wait) const { return bar_row(term.waits().at(wait), kAppsList); }
};

// Rows of numbered campers first..last, blank rows after them up to 17.
std::vector<std::string> page(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back(numbered_row(i));
  while (out.size() < 17) out.push_back("");
  return out;
}

TEST_F(AppsTest, WindowMatchesTheLayoutCellByCell) {
  add_camper({.first = "Al", .last = "Smith", .number = 1, .pack = 7, .campsite = "Oak", .schedule = "12"});
  add_camper({.first = "", .last = "Adams", .number = 2, .pack = 123});
  // The combined name is cut at 25 characters.
  add_camper({.first = "Christophe", .last = "Montgomery-Smit", .number = 3, .pack = 42,
              .campsite = "Big Bear Den Shelter", .schedule = "7"});
  EXPECT_FALSE(run("APPS"));
  expect_screen(last_wait(), 1, 1,
                {
                    "╔══════════════════════════════════════════════════════════════════════════════╗",
                    "║                          Update/add Campers Applications                     ║",
                    "║                     Name            Pack Sch       Den Shelter               ║",
                    "║        ───────────────────────────────────────────────────────────────       ║",
                    "║            Adams                    123                                      ║",
                    "║           Christophe Montgomery-Smi 042  7    Big Bear Den Shelter           ║",
                    "║           Al Smith                  007  12   Oak                            ║",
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
                    "║        ───────────────────────────────────────────────────────────────       ║",
                    "║                                    F1  for help                              ║",
                    "║                         Esc  to back up to previous menu.                    ║",
                    "╚══════════════════════════════════════════════════════════════════════════════╝",
                },
                {
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyybbbbyyyyyyyyyyyybbbbybbbyyyyyyybbbbbbbbbbbyyyyyyyyyyyyyyyb",
                    "byyyyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyyb",
                    "byyyyyyyykkhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyyyb",
                    "byyyyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyrwwryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyrwwwryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                });
}

TEST_F(AppsTest, EscLeavesAndTheMenuScreenComesBack) {
  add_numbered_campers(2);
  screen::show_text(3, 3, "MENU");
  term.keys({key::kEsc});
  ASSERT_TRUE(run("APPS"));
  screen::refresh();
  EXPECT_EQ(cells(term.shown(), 3, 3, 4), "MENU");
  EXPECT_EQ(WRK.ACTION, 0);
}

// Paging at the edges of the file: one case a number of campers and a key
// script, with what chosen waits show (the page as its first and last camper
// numbers, and the bar row; 0 where a case does not look).
struct Shown {
  std::size_t wait;
  int first = 0, last = 0;
  int bar = 0;
};

struct PagingCase {
  const char* name;
  int campers;
  std::vector<int> keys;
  std::vector<Shown> shown;
};

// Fewer records than a page: blank rows below them; the bar never rests on
// a blank row, PgDn goes to the last record, Down past it changes nothing.
// More than a page: Down on the bottom row and Up on the top one scroll a
// line. PgDn with fewer than a page left shows the last page, overlapping;
// the bar keeps its row number both ways.
const PagingCase kPagingCases[] = {
    {"FewerRecordsThanAPage", 3, {key::kPgDn, key::kDown, key::kUp},
     {{.wait = 0, .first = 1, .last = 3, .bar = 1},
      {.wait = 1, .first = 1, .last = 3, .bar = 3},  // PgDn at the end: bar to the last row used
      {.wait = 2, .first = 1, .last = 3, .bar = 1},  // Down passed the blank rows; back on row 1
      {.wait = 3, .first = 1, .last = 3, .bar = 1}}},  // Up on row 1 does nothing
    {"ExactlyOnePage", 17, {key::kPgDn, key::kPgUp, key::kCtrlPgDn, key::kCtrlPgUp},
     {{.wait = 0, .first = 1, .last = 17},
      {.wait = 1, .first = 1, .last = 17, .bar = 17},
      {.wait = 2, .first = 1, .last = 17, .bar = 1},
      {.wait = 3, .first = 1, .last = 17, .bar = 17},
      {.wait = 4, .first = 1, .last = 17, .bar = 1}}},
    {"OneRecordMoreThanAPageScrollsOneLine", 18,
     {key::kEnd, key::kDown, key::kDown, key::kHome, key::kUp, key::kUp},
     {{.wait = 1, .bar = 17},
      {.wait = 2, .first = 2, .last = 18, .bar = 17},  // Down on the bottom row
      {.wait = 3, .first = 2, .last = 18},             // at the end: nothing more
      {.wait = 5, .first = 1, .last = 17, .bar = 1},   // Up on the top row scrolls back
      {.wait = 6, .first = 1, .last = 17}}},           // and no further
    {"PagingNearTheEndOverlaps", 40,
     {key::kDown, key::kDown, key::kDown, key::kPgDn, key::kPgDn, key::kPgDn, key::kPgUp,
      key::kPgUp, key::kPgUp, key::kCtrlPgDn, key::kCtrlPgUp},
     {{.wait = 4, .first = 18, .last = 34, .bar = 4},
      {.wait = 5, .first = 24, .last = 40, .bar = 4},
      {.wait = 6, .first = 24, .last = 40, .bar = 17},  // PgDn at the end: bar to the last row
      {.wait = 7, .first = 7, .last = 23},
      {.wait = 8, .first = 1, .last = 17, .bar = 17},   // the first page, not one before it
      {.wait = 9, .first = 1, .last = 17, .bar = 1},    // PgUp on the first page: bar to row 1
      {.wait = 10, .first = 24, .last = 40, .bar = 17},
      {.wait = 11, .first = 1, .last = 17, .bar = 1}}},
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class AppsPagingTest : public AppsTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(AppsPagingTest, ShowsThePageAndTheBar) {
  const PagingCase& c = GetParam();
  add_numbered_campers(c.campers);
  for (int k : c.keys) term.key(k);
  EXPECT_FALSE(run("APPS"));
  ASSERT_EQ(term.waits().size(), c.keys.size() + 1);
  for (const Shown& s : c.shown) {
    if (s.first != 0) {
      EXPECT_EQ(rows(s.wait), page(s.first, s.last)) << "wait " << s.wait;
    }
    if (s.bar != 0) {
      EXPECT_EQ(bar(s.wait), s.bar) << "wait " << s.wait;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, AppsPagingTest, ::testing::ValuesIn(kPagingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppsTest, OtherKeysChangeNothing) {
  add_numbered_campers(20);
  int calls = 0;
  form("APPSUP", [&] { ++calls; });
  term.keys({key::kDown, key::f(6), key::kBackspace, key::kTab});
  term.keys({key::kShiftTab});
  EXPECT_FALSE(run("APPS"));
  ASSERT_EQ(term.waits().size(), 6u);
  for (std::size_t s = 1; s < 6; ++s) EXPECT_EQ(rows(s), page(1, 17)) << "wait " << s;
  EXPECT_EQ(bar(3), 2);  // F6 beeps, and Backspace with nothing typed does nothing
  EXPECT_EQ(bar(4), 3);  // Tab moves the bar down a row, Shift+Tab up
  EXPECT_EQ(bar(5), 2);
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(calls, 0);
}

TEST_F(AppsTest, ACamperWithoutFirstNameShowsASpaceBeforeTheLastName) {
  add_camper({.first = "", .last = "Nobody", .number = 1});
  EXPECT_FALSE(run("APPS"));
  EXPECT_EQ(cells(last_wait(), 5, 13, 8), " Nobody ");
}

TEST_F(AppsTest, CtrlEscLeavesWithTheRequestCodeOfTheEntry) {
  add_numbered_campers(5);
  form("APPSUP", [] { WRK.ACTION = 7; });  // a form that gives up, leaving a stray code
  term.keys({key::kEnter, key::kCtrlEsc});
  ASSERT_TRUE(run("APPS"));
  EXPECT_EQ(WRK.ACTION, 0);
}

// ---------------------------------------------------------------------------
// The form calls.

struct FormCall {
  int action;
  int campernum;
  std::string last;
  store::Position current;
};

class AppsFormTest : public AppsTest {
 protected:
  // Registers APPSUP as a stand-in that records each call and then does
  // what `act` says.
  void stand_in(std::function<void()> act = nullptr) {
    form("APPSUP", [this, act] {
      calls.push_back({WRK.ACTION, static_cast<int>(CPR.CAMPERNUM.get()), CPR.LAST.trimmed(),
                       store::CAMPER.position()});
      if (act) act();
    });
  }
  std::vector<FormCall> calls;
};

void add_in_form(const char* last) {
  CPR.FIRST = "F";
  CPR.LAST = last;
  store::CAMPER.add();
  if (store::error_code() == 0) WRK.ACTION = 0;
}

TEST_F(AppsFormTest, EmptyFileOpensTheFormAtOnceWithNumberOne) {
  stand_in();  // Esc in the form: nothing added
  ASSERT_TRUE(run("APPS"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, 1);
  EXPECT_EQ(calls[0].campernum, 1);
  EXPECT_EQ(calls[0].last, "");
  EXPECT_EQ(WRK.ACTION, 1);
  EXPECT_TRUE(term.waits().empty());
}

// The file became empty by a delete while picking, and the add form then
// added a record: input resumes on the list in the table's own mode, so
// Enter picks and Esc never leaves a code that reads as a pick.
TEST_F(AppsFormTest, AfterTheEmptyFileStepInputRunsInTheTablesOwnMode) {
  struct Case {
    int key;
    int action_after;
  };
  for (Case c : {Case{key::kEnter, 0}, Case{key::kEsc, 4}}) {
    SCOPED_TRACE(c.key);
    recreate_files();
    add_camper({.first = "F", .last = "Gone", .number = 1});
    calls.clear();
    stand_in([] {
      if (WRK.ACTION == 3) {
        store::CAMPER.remove();
        WRK.ACTION = 0;
      } else {
        add_in_form("Lee");
      }
    });
    WRK.ACTION = 4;
    CPR.LAST = "G";
    term.keys({key::kDel, c.key});
    ASSERT_TRUE(run("APPS"));
    ASSERT_EQ(calls.size(), 2u);  // the delete, then the add; no change form
    EXPECT_EQ(calls[0].action, 3);
    EXPECT_EQ(calls[1].action, 1);
    ASSERT_EQ(term.waits().size(), 2u);
    EXPECT_EQ(list_row(term.waits()[1], kAppsList, 1), " F Lee                     000");
    EXPECT_EQ(bar(1), 1);
    EXPECT_EQ(WRK.ACTION, c.action_after);
    if (c.action_after == 0) {
      EXPECT_EQ(CPR.LAST.trimmed(), "Lee");
    }
  }
}

// A form that answers "written" without having added anything (the user
// went on after a failed write) must not make the empty table look like a
// pick.
TEST_F(AppsFormTest, LeavingAnEmptyTableNeverLooksLikeAPick) {
  stand_in([] { WRK.ACTION = 0; });
  WRK.ACTION = 4;
  ASSERT_TRUE(run("APPS"));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(WRK.ACTION, 1);
}

TEST_F(AppsFormTest, DeletingTheOnlyRecordOffersTheAddFormThenLeaves) {
  add_camper({.first = "F", .last = "Only", .number = 1});
  int n = 0;
  stand_in([&] {
    if (++n == 1) {
      store::CAMPER.remove();
      WRK.ACTION = 0;
    }
  });
  term.keys({key::kDel});
  ASSERT_TRUE(run("APPS"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].action, 3);
  EXPECT_EQ(calls[0].last, "Only");
  EXPECT_EQ(calls[1].action, 1);
  EXPECT_EQ(calls[1].campernum, 1);  // the freed highest number is given again
  EXPECT_EQ(WRK.ACTION, 1);
}

TEST_F(AppsFormTest, DeletingTheLastRowOfTheLastPage) {
  add_numbered_campers(20);
  stand_in([] {
    store::CAMPER.remove();
    WRK.ACTION = 0;
  });
  term.keys({key::kCtrlPgDn, key::kDel});
  EXPECT_FALSE(run("APPS"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].last, "L20");
  ASSERT_EQ(term.waits().size(), 3u);
  EXPECT_EQ(rows(1), page(4, 20));
  EXPECT_EQ(rows(2), page(3, 19));  // one more record at the top
  EXPECT_EQ(bar(2), 17);
}

TEST_F(AppsFormTest, DeletingInTheMiddleKeepsTheFirstRecordAndTheBarRow) {
  add_numbered_campers(30);
  stand_in([] {
    store::CAMPER.remove();
    WRK.ACTION = 0;
  });
  term.keys({key::kDown, key::kDown, key::kDown, key::kDel, key::kPgDn});
  EXPECT_FALSE(run("APPS"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].last, "L04");
  std::vector<std::string> want = page(1, 18);
  want.erase(want.begin() + 3);
  EXPECT_EQ(rows(4), want);
  EXPECT_EQ(bar(4), 4);
  // The reading position is back on the last row: PgDn shows the next page.
  EXPECT_EQ(rows(5), page(14, 30));
}

TEST_F(AppsFormTest, AChangedLastNameMovesTheRecordAndThePageFollowsIt) {
  add_numbered_campers(50);
  stand_in([] {
    CPR.LAST = "L25B";
    store::CAMPER.put();
    if (store::error_code() == 0) WRK.ACTION = 0;
  });
  term.keys({key::kDown, key::kEnter});
  EXPECT_FALSE(run("APPS"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, 2);
  EXPECT_EQ(calls[0].last, "L02");
  EXPECT_NE(calls[0].current, 0u);
  ASSERT_EQ(term.waits().size(), 3u);
  EXPECT_EQ(list_row(term.waits()[2], kAppsList, 1), " F L25B                    000");
  EXPECT_EQ(list_row(term.waits()[2], kAppsList, 2), numbered_row(26));
  EXPECT_EQ(list_row(term.waits()[2], kAppsList, 17), numbered_row(41));
  EXPECT_EQ(bar(2), 1);
}

TEST_F(AppsFormTest, AnAddedRecordStartsThePageWithTheBarOnIt) {
  add_numbered_campers(50);
  stand_in([] { add_in_form("L30B"); });
  term.keys({key::kDown, key::kIns});
  EXPECT_FALSE(run("APPS"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, 1);
  EXPECT_EQ(calls[0].campernum, 51);
  EXPECT_EQ(calls[0].last, "");  // the buffer is cleared but for the number
  ASSERT_EQ(term.waits().size(), 3u);
  EXPECT_EQ(list_row(term.waits()[2], kAppsList, 1), " F L30B                    000");
  EXPECT_EQ(list_row(term.waits()[2], kAppsList, 17), numbered_row(46));
  EXPECT_EQ(bar(2), 1);
}

// Ins left without adding: the page starts at the camper that was
// highlighted (or is the last page near the end), bar on that camper.
TEST_F(AppsFormTest, InsWithoutAddingRebuildsAroundTheHighlightedCamper) {
  struct Case {
    std::vector<int> keys;
    int first, last, bar;
  };
  const Case cases[] = {
      {{key::kDown, key::kDown}, 3, 19, 1},
      {{key::kCtrlPgDn, key::kHome, key::kDown, key::kDown}, 34, 50, 3},
  };
  add_numbered_campers(50);
  stand_in();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    term.clear_waits();
    for (int k : c.keys) term.key(k);
    term.keys({key::kIns, key::kPgDn});
    EXPECT_FALSE(run("APPS"));
    const std::size_t after = c.keys.size() + 1;
    ASSERT_EQ(term.waits().size(), after + 2);
    EXPECT_EQ(rows(after), page(c.first, c.last));
    EXPECT_EQ(bar(after), c.bar);
    // The reading position rests on the last row again.
    const int next_first = std::min(c.last + 1, 34);
    EXPECT_EQ(rows(after + 1), page(next_first, next_first + 16));
  }
}

// Forty campers of one last name, over two pages: after an add, a change
// or an Ins left without adding, the bar rests on that very camper, never on
// the first of the name, so that Enter and Del then act on the right one.
TEST_F(AppsFormTest, AmongEqualLastNamesTheBarRestsOnTheRightCamper) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // to the camper the form works on, then the key
    std::function<void()> form;
    std::string on_bar;  // the name column of the row the bar is on after it
    int bar;
  };
  auto first_named = [](const char* first) {
    return [first] {
      CPR.FIRST = first;
      if (WRK.ACTION == 1) {
        CPR.LAST = "Smith";
        store::CAMPER.add();
      } else {
        store::CAMPER.put();
      }
      if (store::error_code() == 0) WRK.ACTION = 0;
    };
  };
  const Case cases[] = {
      // The new camper sorts last among the Smiths: the last page.
      {"add", {key::kIns}, first_named("New"), " New Smith", 17},
      {"change on the second page",
       {key::kPgDn, key::kDown, key::kDown, key::kEnter}, first_named("Chg"), " Chg Smith", 1},
      {"Ins left without adding", {key::kPgDn, key::kDown, key::kDown, key::kIns}, [] {},
       " S20 Smith", 1},
      {"change left without writing", {key::kPgDn, key::kDown, key::kEnter}, [] {}, " S19 Smith",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recreate_files();
    char first[8];
    for (int i = 1; i <= 40; ++i) {
      std::snprintf(first, sizeof first, "S%02d", i);
      add_camper({.first = first, .last = "Smith", .number = i});
    }
    calls.clear();
    stand_in(c.form);
    for (int k : c.keys) term.key(k);
    EXPECT_FALSE(run("APPS"));
    const screen::Display& d = last_wait();
    const int row = bar_row(d, kAppsList);
    ASSERT_EQ(row, c.bar);
    EXPECT_EQ(list_row(d, kAppsList, row).substr(0, c.on_bar.size()), c.on_bar);
  }
}

// A form that returns without writing leaves the page as it was, and the
// next page still follows the last row.
TEST_F(AppsFormTest, ChangeOrDeleteNotCarriedOutChangesNothing) {
  add_numbered_campers(60);
  for (int k : {key::kEnter, key::kCtrlEnter, key::kDel}) {
    SCOPED_TRACE(k);
    calls.clear();
    term.clear_waits();
    stand_in();
    term.keys({key::kDown, key::kDown, key::kDown, key::kDown, k, key::kPgDn});
    EXPECT_FALSE(run("APPS"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].action, k == key::kDel ? 3 : 2);
    EXPECT_EQ(calls[0].last, "L05");
    EXPECT_EQ(rows(5), page(1, 17));
    EXPECT_EQ(bar(5), 5);
    EXPECT_EQ(rows(6), page(18, 34));
    EXPECT_EQ(bar(6), 5);
  }
}

TEST_F(AppsFormTest, LookupBeyondTheLastEntryShowsTheLastPageAndEnterPicks) {
  add_camper({.first = "F", .last = "L20", .number = 20});
  add_numbered_campers(19);  // the last one written is not the last in order
  stand_in();
  WRK.ACTION = 4;
  CPR.LAST = "zz";
  term.keys({key::kEnter});
  ASSERT_TRUE(run("APPS"));
  EXPECT_EQ(rows(0), page(4, 20));
  EXPECT_EQ(bar(0), 17);
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(CPR.LAST.trimmed(), "L20");
  EXPECT_EQ(CPR.CAMPERNUM.get(), 20);
  // The chosen record is the file's current record.
  const store::Position chosen = store::CAMPER.position();
  store::CAMPER.clear();
  store::CAMPER.get(chosen);
  EXPECT_EQ(CPR.LAST.trimmed(), "L20");
  EXPECT_TRUE(calls.empty());
}

TEST_F(AppsFormTest, CtrlEnterInLookupModeOpensTheChangeForm) {
  add_numbered_campers(5);
  stand_in();
  WRK.ACTION = 4;
  CPR.LAST = "L03";
  term.keys({key::kCtrlEnter, key::kEsc});
  ASSERT_TRUE(run("APPS"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, 2);
  EXPECT_EQ(calls[0].last, "L03");
  EXPECT_EQ(WRK.ACTION, 4);  // Esc: no pick
}

// ---------------------------------------------------------------------------
// Registration numbers.

// Adds campers holding the given numbers.
void add_numbers(const std::vector<int>& numbers) {
  char last[16];
  for (int n : numbers) {
    std::snprintf(last, sizeof last, "N%03d", n < 0 ? 0 : n);
    add_camper({.first = "F", .last = last, .number = n});
  }
}

std::vector<int> range(int first, int last, std::initializer_list<int> except = {}) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n)
    if (std::find(except.begin(), except.end(), n) == except.end()) out.push_back(n);
  return out;
}

TEST_F(AppsFormTest, NewApplicationsGetTheNextFreeNumber) {
  struct Case {
    const char* name;
    std::vector<int> in_use;
    std::optional<int> given;  // none: Ins beeps and the form is not called
  };
  const Case cases[] = {
      {"highest plus one", {1, 2, 5}, 6},
      {"only zero in use", {0}, 1},
      {"998 in use", {4, 998}, 999},
      {"999 taken: lowest free", {3, 999}, 1},
      {"999 taken, one gap", range(1, 999, {500}), 500},
      {"999 taken, gaps", range(1, 999, {731, 2}), 2},
      {"999 taken, top gap", range(1, 999, {998}), 998},
      {"all taken", range(1, 999), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recreate_files();
    add_numbers(c.in_use);
    calls.clear();
    stand_in();
    term.keys({key::kIns});
    EXPECT_FALSE(run("APPS"));
    if (c.given) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].campernum, *c.given);
      EXPECT_EQ(term.beeps(), 0);
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(term.beeps(), 1);
      ASSERT_EQ(term.waits().size(), 2u);
      EXPECT_EQ(rows(1), rows(0));  // nothing added, the page as it was
      EXPECT_EQ(bar(1), bar(0));
      EXPECT_EQ(store::CPR_REGNUM.records(), 999u);
    }
  }
}

}  // namespace
}  // namespace tables_test

namespace tables_test {
namespace {

// Flips one byte of a camper's last name in CAMPER.DAT while the file is
// closed, so that its slot no longer matches its checksum and reading the
// record fails; the keys are left whole.
void damage_camper(const std::string& last) {
  store::close_all();
  const std::filesystem::path data = std::filesystem::path(store::directory()) / "CAMPER.DAT";
  std::FILE* f = std::fopen(data.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::string bytes;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  const std::size_t at = bytes.find(last + "   ");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(last + "   ", at + 1), std::string::npos);
  std::fseek(f, static_cast<long>(at), SEEK_SET);
  std::fputc('X', f);
  std::fclose(f);
  for (store::File* file : {&store::PACK, &store::CAMPER, &store::DIST, &store::CAMPSIT,
                            &store::POSITION, &store::GENINFO, &store::SCHEDULE}) {
    file->open();
    ASSERT_EQ(store::error_code(), 0) << file->name() << ": " << store::error_text();
  }
  store::CAMPER.clear();
  store::CAMPER.set_order(store::CPR_ALPHA);
  store::CAMPER.skip(4);
  store::CAMPER.next();
  ASSERT_NE(store::error_code(), 0) << "the damaged record still reads";
}

// A record that cannot be read keeps a blank row of its own: the rows below
// it stay in step with the file, the bar passes over it, and a form or a
// pick is never handed another record than the one highlighted. The first
// time the table meets it, the stop message tells the store's reason; later
// meetings in the session stay quiet.
TEST_F(AppsFormTest, AnUnreadableRecordKeepsABlankRowAndNothingActsOnAnotherRecord) {
  add_numbered_campers(40);
  damage_camper("L05");
  stand_in();
  // Enter at the stop message. Row 4 (L04) to the change form; Down over
  // the blank row 5 to L06 and delete; PgDn and Up on the top row then
  // scroll over the damaged record.
  term.keys({key::kEnter, key::kDown, key::kDown, key::kDown, key::kEnter, key::kDown, key::kDel,
             key::kPgDn, key::kHome, key::kUp, key::kUp, key::kCtrlPgUp, key::kEnd});
  EXPECT_FALSE(run("APPS"));
  EXPECT_EQ(cells(term.waits().at(0), 13, 18, 46),
            screen::centre("'CAMPER: INVALID DATA FILE'", 46));
  std::vector<std::string> first = page(1, 17);
  first[4] = "";
  EXPECT_EQ(rows(1), first);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].action, 2);
  EXPECT_EQ(calls[0].last, "L04");
  EXPECT_EQ(calls[1].action, 3);
  EXPECT_EQ(calls[1].last, "L06");
  EXPECT_EQ(bar(6), 6);
  EXPECT_EQ(rows(8), page(18, 34));  // PgDn follows the last row
  EXPECT_EQ(rows(10), page(17, 33));  // Up on the top row
  std::vector<std::string> again = page(1, 17);
  again[4] = "";
  EXPECT_EQ(rows(13), again);  // Ctrl+PgUp, then End on the last row
  EXPECT_EQ(bar(13), 17);
  EXPECT_EQ(term.waits().size(), 14u);  // told once, though met four times

  // Down to the bottom row and five lines on (L06 on top), then Up on the
  // top row twice: the damaged record scrolls in as a blank top row, and
  // the bar, which cannot rest there, comes back on the row below it.
  term.clear_waits();
  for (int i = 0; i < 20; ++i) term.key(key::kDown);
  term.keys({key::kHome, key::kUp, key::kUp});
  EXPECT_FALSE(run("APPS"));
  EXPECT_EQ(rows(21), page(6, 22));
  std::vector<std::string> scrolled = page(5, 21);
  scrolled[0] = "";
  EXPECT_EQ(rows(22), scrolled);
  EXPECT_EQ(bar(22), 2);
  std::vector<std::string> past = page(4, 20);
  past[1] = "";
  EXPECT_EQ(rows(23), past);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace tables_test

namespace tables_test {
namespace {

// The number of a camper whose record cannot be read is still in use: the
// next application gets the number after it, never one given again.
TEST_F(AppsFormTest, TheHighestNumberCountsThoughItsCamperCannotBeRead) {
  add_numbers({1, 2, 45});
  damage_camper("N045");
  stand_in();
  term.keys({key::kEnter, key::kIns});  // Enter at the stop message
  EXPECT_FALSE(run("APPS"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].campernum, 46);
}

}  // namespace
}  // namespace tables_test
