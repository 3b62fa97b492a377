// Find by typing on a table's list: the typed text opens the page on the
// first record at or after it, timed by a scripted clock, in the camper
// table, in a lookup, in the pack table (a number key) and in the other
// tables of the engine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "table_fixture.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::CPR;
using store::PAC;
using store::WRK;

// The find clock: each call gives the next time of the script, in
// milliseconds; the last one again once the script has run out.
std::vector<std::int64_t> clock_times;
std::size_t clock_calls = 0;
std::int64_t scripted_clock() {
  if (clock_times.empty()) return 0;
  const std::size_t i = std::min(clock_calls, clock_times.size() - 1);
  ++clock_calls;
  return clock_times[i];
}

class FindTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    tables::set_find_clock(scripted_clock);
  }
  void TearDown() override {
    tables::set_find_clock(nullptr);
    TableTest::TearDown();
  }

  // Runs `table` afresh with the keys, the clock giving `times`.
  void run_with(const char* table, const std::vector<int>& keys,
                const std::vector<std::int64_t>& times) {
    clock_times = times;
    clock_calls = 0;
    term.clear_waits();
    term.reset_beeps();
    for (int k : keys) term.key(k);
    run(table);
  }
};

std::vector<int> typed(const std::string& text) { return {text.begin(), text.end()}; }
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------------------
// The camper table: 44 campers, almost three pages of 17.

// In last-name order: Ann Adams, F L01 ... F L40, the two Smiths, Cy Young.
std::vector<std::string> camper_names() {
  std::vector<std::string> names = {"Ann Adams"};
  char name[16];
  for (int i = 1; i <= 40; ++i) {
    std::snprintf(name, sizeof name, "F L%02d", i);
    names.push_back(name);
  }
  names.insert(names.end(), {"Al Smith", "Bo Smith", "Cy Young"});
  return names;
}

void add_campers() {
  add_numbered_campers(40);
  add_camper({.first = "Ann", .last = "Adams", .number = 41});
  add_camper({.first = "Al", .last = "Smith", .number = 42});
  add_camper({.first = "Bo", .last = "Smith", .number = 43});
  add_camper({.first = "Cy", .last = "Young", .number = 44});
}

// The name column of each list row.
std::vector<std::string> name_column(const screen::Display& d) {
  std::vector<std::string> names;
  for (const std::string& row : list_rows(d, kAppsList)) {
    std::string name = row.substr(1, 25);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names.push_back(name);
  }
  return names;
}

// The 17 names of a page whose top row is camper `first` (0-based).
std::vector<std::string> page_from(int first) {
  const std::vector<std::string> all = camper_names();
  return {all.begin() + first, all.begin() + first + 17};
}

constexpr int kLastPage = 27;  // the top row of the last page: 44 - 17

struct FindCase {
  const char* what;
  std::vector<int> keys;
  std::vector<std::int64_t> times;  // the clock at each key typed to find
  int top;                          // the camper on the top row, 0-based
  int bar;
  int beeps = 0;
};

TEST_F(FindTest, TypedTextOpensThePageOnTheFirstCamperAtOrAfterIt) {
  add_campers();
  const int smiths = 41 - kLastPage + 1;  // the row of the first Smith on the last page
  const FindCase cases[] = {
      {"a page away, letter case ignored", typed("l2"), {}, 20, 1},
      {"each character narrows the text", typed("L35"), {}, kLastPage, 35 - kLastPage + 1},
      {"equal names: the first of them", typed("smith"), {}, kLastPage, smiths},
      {"the start of equal names", typed("SM"), {}, kLastPage, smiths},
      {"past the end: the last camper", typed("zz"), {}, kLastPage, 17},
      {"a character more than the name holds beeps", typed("smithsmithsmithY"), {}, kLastPage, 17, 1},
      {"a pause of over a second starts a new text", typed("L2S"), {0, 500, 1501}, kLastPage, smiths},
      {"a second exactly is no pause", typed("L3"), {0, 1000}, kLastPage, 30 - kLastPage + 1},
      {"the pause counts from the last key", typed("L25"), {0, 800, 1600}, 25, 1},
      {"Backspace takes the last character back", typed("L25") + std::vector{key::kBackspace}, {},
       20, 1},
      {"Backspace to nothing: the first camper", typed("Y") + std::vector{key::kBackspace}, {}, 0, 1},
      {"Backspace after a pause takes nothing back; the next character starts afresh",
       typed("L3") + std::vector{key::kBackspace, int{'y'}}, {0, 100, 5000, 5500}, kLastPage, 17},
      {"another key the table acts on ends the text", typed("L") + std::vector{key::kPgDn, int{'3'}},
       {}, 0, 1},
      {"Backspace goes on the text within a second", typed("L3") + std::vector{key::kBackspace, int{'2'}},
       {0, 100, 900, 1500}, 20, 1},
      {"Backspace with nothing typed does nothing", std::vector{key::kPgDn, key::kBackspace}, {}, 17,
       1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    run_with("APPS", c.keys, c.times);
    EXPECT_EQ(name_column(last_wait()), page_from(c.top));
    EXPECT_EQ(bar_row(last_wait(), kAppsList), c.bar);
    EXPECT_EQ(term.beeps(), c.beeps);
  }
}

// The keys that move the bar inside the page never reach the table, but
// they end the text all the same: the next character starts afresh, and
// "a" finds Adams, not the camper after "L35A".
TEST_F(FindTest, MovingTheBarEndsTheText) {
  add_campers();
  const int l35 = 35 - kLastPage + 1;  // its row on the last page
  const struct {
    const char* what;
    std::vector<int> keys;
  } cases[] = {
      {"Up", {key::kUp}},
      {"Down", {key::kDown}},
      {"Home", {key::kHome}},
      {"End", {key::kEnd}},
      {"Tab", {key::kTab}},
      {"Shift+Tab", {key::kShiftTab}},
      {"Left", {key::kLeft}},
      {"Right", {key::kRight}},
      {"a key that beeps", {key::f(9)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_with("APPS", typed("L35") + c.keys + typed("a"), {});
    EXPECT_EQ(name_column(last_wait()), page_from(0));
    EXPECT_EQ(bar_row(last_wait(), kAppsList), 1);
  }
  // Without a move the same keys find the camper after "L35A".
  run_with("APPS", typed("L35a"), {});
  EXPECT_EQ(bar_row(last_wait(), kAppsList), l35 + 1);
  // Shift+Tab or Left on the top row moves to the placeholder, and back.
  for (int k : {key::kShiftTab, key::kLeft}) {
    run_with("APPS", typed("L27") + std::vector{k} + typed("a"), {});
    EXPECT_EQ(name_column(last_wait()), page_from(0));
  }
}

TEST_F(FindTest, EnterPicksTheCamperFoundInLookupMode) {
  add_campers();
  struct Pick {
    const char* typed;
    const char* first;
    const char* last;
  } picks[] = {{"sm", "Al", "Smith"}, {"Z", "Cy", "Young"}, {"l07", "F", "L07"}};
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.typed);
    store::CAMPER.clear();
    CPR.LAST = "Adams";
    WRK.ACTION = store::action::kLookup;
    run_with("APPS", typed(p.typed) + std::vector{key::kEnter}, {});
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(WRK.ACTION, 0);
    EXPECT_EQ(CPR.FIRST.trimmed(), p.first);
    EXPECT_EQ(CPR.LAST.trimmed(), p.last);
  }
}

// ---------------------------------------------------------------------------
// The pack table: the key is a number, so the typed digits are the number.

constexpr ListPlace kPackFindList{.top = 5, .left = 7, .rows = 18, .width = 69};

// The pack number of each list row with a pack on it.
std::vector<int> pack_column(const screen::Display& d) {
  std::vector<int> packs;
  for (const std::string& row : list_rows(d, kPackFindList))
    if (!row.empty()) packs.push_back(std::stoi(row.substr(1, 3)));
  return packs;
}

TEST_F(FindTest, DigitsTypedInThePackTableAreThePackNumber) {
  add_pack(7);
  add_pack(12);
  for (int p = 100; p <= 130; ++p) add_pack(p);  // 33 packs, two pages of 18
  std::vector<int> from_100, last_page;
  for (int p = 100; p <= 117; ++p) from_100.push_back(p);
  for (int p = 113; p <= 130; ++p) last_page.push_back(p);
  std::vector<int> from_12 = {12};
  for (int p = 100; p <= 116; ++p) from_12.push_back(p);

  struct PackCase {
    const char* what;
    std::string typed;
    std::vector<int> page;
    int bar;
    int beeps = 0;
  } cases[] = {
      {"a number between two packs", "13", from_100, 1},
      {"the number of a pack", "12", from_12, 1},
      {"near the end: the last page", "120", last_page, 120 - 113 + 1},
      {"above every pack", "999", last_page, 18},
      {"a letter beeps and is not taken", "1x2", from_12, 1, 1},
      {"a digit more than the number holds beeps", "1203", last_page, 120 - 113 + 1, 1},
      {"Backspace takes a digit back", "120\b", from_12, 1},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> keys;
    for (char ch : c.typed) keys.push_back(ch == '\b' ? key::kBackspace : ch);
    run_with("PACKFIND", keys, {});
    EXPECT_EQ(pack_column(last_wait()), c.page);
    EXPECT_EQ(bar_row(last_wait(), kPackFindList), c.bar);
    EXPECT_EQ(term.beeps(), c.beeps);
  }

  // A pack picked by its number in the pack lookup.
  PAC.PACK = 7;
  WRK.ACTION = store::action::kLookup;
  run_with("PACKLOOK", typed("115") + std::vector{key::kEnter}, {});
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(PAC.PACK.get(), 115);
}

// ---------------------------------------------------------------------------
// The other tables of the engine find in their own key.

TEST_F(FindTest, EveryTableFindsInItsOwnKey) {
  struct Table {
    const char* name;
    ListPlace place;
    void (*add)(const char*);
  } tables[] = {
      {"CAMPLOOKIE", {.top = 4, .left = 52, .rows = 17, .width = 26}, [](const char* k) { add_shelter(k); }},
      {"POSITLOOK", {.top = 5, .left = 56, .rows = 16, .width = 21}, [](const char* k) { add_position(k, "N", "N"); }},
      {"SCHEDSETUP", {.top = 4, .left = 51, .rows = 16, .width = 26}, [](const char* k) { add_schedule(k); }},
      {"ACTUP", {.top = 4, .left = 50, .rows = 17, .width = 22}, [](const char* k) { add_activity(k); }},
      {"DISTLOOK", {.top = 4, .left = 56, .rows = 16, .width = 22}, [](const char* k) { add_district(k); }},
  };
  char text[8];
  for (int i = 1; i <= 40; ++i) {
    std::snprintf(text, sizeof text, "K%02d", i);
    for (const Table& t : tables) t.add(text);
  }
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    run_with(t.name, typed("k15"), {});
    const int bar = bar_row(last_wait(), t.place);
    ASSERT_GT(bar, 0);
    const std::string row = list_row(last_wait(), t.place, bar);
    EXPECT_EQ(row.substr(row.find_first_not_of(' '), 3), "K15");
    EXPECT_EQ(bar, 1);  // a page and more follow K15
  }
}

}  // namespace
}  // namespace tables_test
