// The activity pick lists ACTLOOK and LOCLOOK: their windows cell by cell,
// what is listed and in what order, the keys with their clamps and bar
// rules, the forms called from ACTLOOK, the empty list, reloading, a record
// that went away, and memory running out while the list is loaded.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "table_fixture.h"
#include "tables/pick_list.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::GEN;
using store::WRK;

constexpr ListPlace kActLook{.top = 4, .left = 56, .rows = 17, .width = 22};
constexpr ListPlace kLocLook{.top = 4, .left = 34, .rows = 18, .width = 43};

std::string numbered(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "K%02d", i);
  return text;
}

// Flagged activities "K01" ... "K<n>", added from the last, so that the
// record order is not the list order.
void add_numbered(int n) {
  for (int i = n; i >= 1; --i) add_activity(numbered(i).c_str(), "Y");
}

// The names of a list's rows, as ACTLOOK shows them.
std::vector<std::string> names(const screen::Display& d, const ListPlace& p = kActLook) {
  std::vector<std::string> out;
  for (const std::string& r : list_rows(d, p)) out.push_back(r.empty() ? "" : r.substr(1));
  return out;
}

std::vector<std::string> numbered_rows(int first, int last, int rows) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back(numbered(i));
  out.resize(static_cast<std::size_t>(rows));
  return out;
}

class PickListTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    WRK.ACTION = store::action::kLookup;
    GEN.NAMERTITLE = "whatever was typed";
  }
  void TearDown() override {
    tables::set_entry_memory(nullptr);
    TableTest::TearDown();
  }
};

// ---------------------------------------------------------------------------
// The windows.

TEST_F(PickListTest, ActlookListsFlaggedActivitiesByNameLetterCaseIgnored) {
  add_activity("Lunch", "N");
  add_activity("Canoeing", "Y");
  add_activity("archery", "Y");
  term.key(key::kEsc);
  ASSERT_TRUE(run("ACTLOOK"));
  ASSERT_EQ(term.waits().size(), 1u);
  // Opened at the first entry, bar on row 1, whatever was typed.
  expect_screen(last_wait(), 1, 53,
                {
                    "┌──────────────────────────┐",
                    "│        Activities        │",
                    "│ ──────────────────────── │",
                    "│   archery                │",
                    "│   Canoeing               │",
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
                    "│                          │",
                    "│                          │",
                    "│ ──────────────────────── │",
                    "│      Enter  to select    │",
                    "│       Insert  to add     │",
                    "│                          │",
                    "└──────────────────────────┘",
                },
                {
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbbbbbbyyyyyyyyyybbbbbbbbb",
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
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbbbwwwwwwwbbbbbbbbbbbbbbb",
                    "bbbbbbbwwwwwwwwbbbbbbbbbbbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                });
  EXPECT_EQ(WRK.ACTION, store::action::kLookup) << "Esc: no pick";
}

TEST_F(PickListTest, LoclookShowsEachLocationWithItsActivityAndPicksTheLocation) {
  add_activity("Swimming", "Y", "Lake");
  add_activity("Archery", "Y", "range");
  add_activity("Canoeing", "Y", "Lake");
  add_activity("Lunch", "N", "Dining Hall");
  term.keys({key::kDown, key::kDown, key::kEnter});
  ASSERT_TRUE(run("LOCLOOK"));
  expect_screen(term.waits()[0], 1, 30,
                {
                    "╔═════════════════════════════════════════════════╗",
                    "║          Look up location for Activity          ║",
                    "║  ─────────────────────────────────────────────  ║",
                    "║    Lake                 Swimming                ║",
                    "║    Lake                 Canoeing                ║",
                    "║    range                Archery                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║                                                 ║",
                    "║  ─────────────────────────────────────────────  ║",
                    "║ Activities must be entered from the maintenance ║",
                    "║ menu. Highlight your choice and press  Enter .  ║",
                    "╚════════════ Press  Escape  to exit. ════════════╝",
                },
                {
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbbbbbbbbyyyyyyyyyyyyyyyyyyyyyyyyyyyyybbbbbbbbbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbkhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyybb",
                    "bbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwybbb",
                    "bbbbbbbbbbbbbbyyyyyywwwwwwwwyyyyyyyyybbbbbbbbbbbbbb",
                });
  // The third row, the other activity at the lake: its location is picked.
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(GEN.LOCATION.trimmed(), "range");
}

// ---------------------------------------------------------------------------
// Picks and keys.

TEST_F(PickListTest, EitherActivityAtOneLocationGivesThatLocation) {
  add_activity("Swimming", "Y", "Lake");
  add_activity("Canoeing", "Y", "Lake");
  for (int downs : {0, 1}) {
    SCOPED_TRACE(downs);
    WRK.ACTION = store::action::kLookup;
    term.clear_waits();
    if (downs) term.key(key::kDown);
    term.key(key::kEnter);
    ASSERT_TRUE(run("LOCLOOK"));
    EXPECT_EQ(WRK.ACTION, 0);
    EXPECT_EQ(GEN.LOCATION.trimmed(), "Lake");
    EXPECT_EQ(GEN.NAMERTITLE.trimmed(), downs ? "Canoeing" : "Swimming");
    EXPECT_EQ(store::GENINFO.position(), downs ? 2u : 1u) << "the picked record is current";
  }
}

struct KeysCase {
  const char* what;
  int activities;
  std::vector<int> keys;  // before the last wait
  int first, last;        // the names on the page at the last wait
  int bar;
};

TEST_F(PickListTest, KeysMoveThePageWithTheirClampsAndBarRules) {
  using namespace screen::key;
  const KeysCase cases[] = {
      // A full page only: PgDn puts the bar on the last row, Down there
      // does nothing, Up on the top row neither.
      {"17: PgDn", 17, {kPgDn}, 1, 17, 17},
      {"17: PgDn, Down", 17, {kPgDn, kDown}, 1, 17, 17},
      {"17: Up on the top row", 17, {kUp}, 1, 17, 1},
      // A short list: PgDn to the last entry; Ctrl+PgDn too.
      {"3: PgDn", 3, {kPgDn}, 1, 3, 3},
      {"3: Ctrl+PgDn", 3, {kCtrlPgDn}, 1, 3, 3},
      // More than a page.
      {"20: Down at the bottom scrolls", 20, {kCtrlPgDn, kCtrlPgUp, kPgDn, kPgUp, kEnd, kDown},
       2, 18, 17},
      {"20: three Downs past the bottom", 20, {kEnd, kDown, kDown, kDown, kDown}, 4, 20, 17},
      {"20: Up scrolls back", 20, {kEnd, kDown, kDown, kHome, kUp}, 2, 18, 1},
      {"20: PgDn keeps the last page full, bar keeps its row", 20, {kDown, kPgDn}, 4, 20, 2},
      {"20: PgDn on the last page", 20, {kDown, kPgDn, kPgDn}, 4, 20, 17},
      {"20: PgUp back to the first page", 20, {kDown, kPgDn, kPgUp}, 1, 17, 2},
      {"20: PgUp on the first page", 20, {kDown, kPgUp}, 1, 17, 1},
      {"20: Ctrl+PgDn", 20, {kCtrlPgDn}, 4, 20, 17},
      {"20: Ctrl+PgUp", 20, {kCtrlPgDn, kCtrlPgUp}, 1, 17, 1},
      {"20: letters do nothing", 20, {kDown, 'z', kBackspace}, 1, 17, 2},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.what);
    recreate_files();
    add_numbered(c.activities);
    WRK.ACTION = store::action::kLookup;
    for (int k : c.keys) term.key(k);
    term.key(kEsc);
    ASSERT_TRUE(run("ACTLOOK"));
    const screen::Display& d = last_wait();
    EXPECT_EQ(names(d), numbered_rows(c.first, c.last, 17));
    EXPECT_EQ(bar_row(d, kActLook), c.bar);
  }
}

// Enter picks, Ctrl+Enter changes; Ctrl+Esc leaves at once, WRK.ACTION
// back as it came.
TEST_F(PickListTest, EnterPicksAndCtrlEscLeavesWithoutAPick) {
  add_numbered(3);
  term.keys({key::kDown, key::kEnter});
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(GEN.NAMERTITLE.trimmed(), "K02");

  WRK.ACTION = store::action::kLookup;
  term.keys({key::kDown, key::kCtrlEsc});
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(WRK.ACTION, store::action::kLookup);
  EXPECT_EQ(term.pending(), 0u);
}

// LOCLOOK has no form: Ins, Del and Ctrl+Enter do nothing; Enter when not
// picking neither.
TEST_F(PickListTest, LoclookWithoutAFormOnlyPicks) {
  add_activity("Archery", "Y", "Range");
  add_activity("Canoeing", "Y", "Lake");
  int calls = 0;
  form("ACTADD", [&calls] { ++calls; });
  term.keys({key::kIns, key::kDel, key::kCtrlEnter, key::kDown, key::kEnter});
  ASSERT_TRUE(run("LOCLOOK"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(GEN.LOCATION.trimmed(), "Range");
  for (std::size_t w = 1; w <= 3; ++w)
    EXPECT_EQ(list_row(term.waits()[w], kLocLook, 1).substr(1, 4), "Lake") << "wait " << w;

  WRK.ACTION = 0;  // browsing: Enter is no pick either
  term.keys({key::kEnter, key::kEsc});
  ASSERT_TRUE(run("LOCLOOK"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(term.pending(), 0u);
}

// ---------------------------------------------------------------------------
// ACTLOOK's form.

// Changing an activity's flag to "N" through the real activity form: it
// drops out, and the list shows its last page, bar on the last entry.
TEST_F(PickListTest, UnflaggedThroughCtrlEnterDropsOutBarOnTheLastEntry) {
  forms::register_procedures();
  add_numbered(20);
  // Ctrl+Enter on K02 opens the change form: keep the name, "N" for the
  // flag, then write.
  term.keys({key::kDown, key::kCtrlEnter, key::kEnter, 'n', key::kEnter, key::kCtrlEnter,
             key::kEsc});
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(term.pending(), 0u);
  const screen::Display& d = last_wait();
  std::vector<std::string> want;
  for (int i = 4; i <= 20; ++i) want.push_back(numbered(i));
  EXPECT_EQ(names(d), want);
  EXPECT_EQ(bar_row(d, kActLook), 17);
  store::GEN.NAMERTITLE = "K02";
  store::GENINFO.get(store::GEN_ALPHA);
  EXPECT_EQ(GEN.FLAG.trimmed(), "N");
}

struct FormCase {
  const char* what;
  int key;
  std::function<void()> form;  // the stand-in ACTADD
  std::vector<std::string> rows;  // the first rows after the form
  int bar;
};

TEST_F(PickListTest, InsChangeAndDelThroughTheForm) {
  auto done = [] { WRK.ACTION = store::action::kDone; };
  const FormCase cases[] = {
      {"Ins adds a flagged activity: the page starts at it, bar on it", key::kIns,
       [done] { add_activity("K01A", "Y"); done(); }, {"K01", "K01A", "K02", "K03"}, 2},
      {"an added activity not flagged is not listed", key::kIns,
       [done] { add_activity("K00", "N"); done(); }, {"K01", "K02", "K03"}, 3},
      {"Ins that adds nothing", key::kIns, [] {}, {"K01", "K02", "K03"}, 2},
      {"a changed name sorts again, bar on it", key::kCtrlEnter,
       [done] { GEN.NAMERTITLE = "A00"; store::GENINFO.put(); done(); },
       {"A00", "K01", "K03"}, 1},
      {"Del takes the entry out, bar on the same row", key::kDel,
       [done] { store::GENINFO.remove(); done(); }, {"K01", "K03", ""}, 2},
      {"Del not carried out", key::kDel, [] {}, {"K01", "K02", "K03"}, 2},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    recreate_files();
    add_numbered(3);
    int action = -1;
    std::string buffer;
    form("ACTADD", [&] {
      action = WRK.ACTION;
      buffer = GEN.NAMERTITLE.trimmed();
      c.form();
    });
    WRK.ACTION = store::action::kLookup;
    term.keys({key::kDown, c.key, key::kEsc});
    ASSERT_TRUE(run("ACTLOOK"));
    EXPECT_EQ(action, c.key == key::kIns ? 1 : c.key == key::kDel ? 3 : 2);
    EXPECT_EQ(buffer, c.key == key::kIns ? "" : "K02") << "the buffer the form was given";
    std::vector<std::string> rows = names(last_wait());
    rows.resize(c.rows.size());
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(bar_row(last_wait(), kActLook), c.bar);
    EXPECT_EQ(WRK.ACTION, store::action::kLookup);
  }
}

// No flagged activity: ACTLOOK offers its form once, LOCLOOK returns at
// once; with nothing flagged added, no pick.
TEST_F(PickListTest, NoFlaggedActivity) {
  add_activity("Lunch", "N");
  int calls = 0;
  form("ACTADD", [&calls] {
    ++calls;
    EXPECT_EQ(WRK.ACTION, store::action::kAdd);
    add_activity("Dinner", "N");
    WRK.ACTION = store::action::kDone;
  });
  ASSERT_TRUE(run("LOCLOOK"));
  EXPECT_TRUE(term.waits().empty());
  EXPECT_EQ(WRK.ACTION, store::action::kLookup);
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(term.waits().empty());
  EXPECT_EQ(WRK.ACTION, store::action::kLookup);

  // A flagged activity added there is listed and can be picked.
  form("ACTADD", [] {
    add_activity("Archery", "Y");
    WRK.ACTION = store::action::kDone;
  });
  term.key(key::kEnter);
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(GEN.NAMERTITLE.trimmed(), "Archery");
  EXPECT_EQ(names(term.waits()[0])[0], "Archery");
}

// The list is loaded at the start and again only on the placeholder: what
// was added behind its back shows after Left on the top row. A record that
// went away is found out when it is picked: the list is loaded again and
// shows its last page, bar on the last entry, and the pick does not happen.
TEST_F(PickListTest, ReloadsOnThePlaceholderAndAfterARecordWentAway) {
  add_numbered(20);
  form("ACTADD", [] { add_activity("A00", "Y"); });  // not reported as added
  term.keys({key::kIns, key::kLeft, key::kEsc});
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(names(term.waits()[1])[0], "K01");
  EXPECT_EQ(names(term.waits()[2])[0], "A00");
  EXPECT_EQ(bar_row(term.waits()[2], kActLook), 1);

  recreate_files();
  add_numbered(20);
  form("ACTADD", [] {
    GEN.NAMERTITLE = "K02";
    store::GENINFO.get(store::GEN_ALPHA);
    store::GENINFO.remove();
  });
  WRK.ACTION = store::action::kLookup;
  term.keys({key::kIns, key::kDown, key::kEnter, key::kEsc});
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(WRK.ACTION, store::action::kLookup) << "no pick";
  std::vector<std::string> want;
  for (int i = 4; i <= 20; ++i) want.push_back(numbered(i));
  EXPECT_EQ(names(last_wait()), want);
  EXPECT_EQ(bar_row(last_wait(), kActLook), 17);
}

// ---------------------------------------------------------------------------
// Memory.

std::size_t g_limit = 0;  // bytes a block may have
void* limited(void* block, std::size_t bytes) {
  if (bytes == 0) {
    std::free(block);
    return nullptr;
  }
  return bytes > g_limit ? nullptr : std::realloc(block, bytes);
}

// Memory for two entries only: the third flagged activity (in record order)
// is left out with a beep, and the list goes on with the two.
TEST_F(PickListTest, MemoryRunningOutLeavesEntriesOutWithABeep) {
  add_activity("Canoeing", "Y");
  add_activity("Lunch", "N");
  add_activity("archery", "Y");
  add_activity("Boating", "Y");
  g_limit = 2 * sizeof(tables::PickEntry);
  tables::set_entry_memory(limited);
  term.key(key::kEsc);
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(term.beeps(), 1);
  std::vector<std::string> want = {"archery", "Canoeing"};
  want.resize(17);
  EXPECT_EQ(names(last_wait()), want);
  EXPECT_EQ(tables::entry_memory_in_use(), 0u) << "the list is given back on return";

  // No memory at all: every flagged activity beeps, and with nothing listed
  // ACTLOOK offers its form.
  g_limit = 0;
  int calls = 0;
  form("ACTADD", [&calls] { ++calls; });
  ASSERT_TRUE(run("ACTLOOK"));
  EXPECT_EQ(term.beeps(), 1 + 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(WRK.ACTION, store::action::kLookup);
}

}  // namespace
}  // namespace tables_test
