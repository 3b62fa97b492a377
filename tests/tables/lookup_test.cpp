// The seven lookup tables: where each opens for a start value, what a pick
// returns, the lists that Ins, Del and Ctrl+Enter leave alone in the tables
// without a form, empty files, and PACKLOOKUP with its pack form.
#include <functional>
#include <string>
#include <vector>

#include "table_fixture.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::WRK;
using testing_support::key_text;
using testing_support::trimmed;

// Each lookup table: where its list lies on the display, its page size, and
// how to fill its file with n records whose rows begin "K01", "K02" ... (or
// "001", "002" ... for packs).
struct Lookup {
  // Passed as it stands to run(), and used by SCOPED_TRACE to say which table a failure inside a
  // loop belongs to.
  const char* name;
  // Tests take place.rows as the page size, so a wrong row count would also shift the record
  // expected after PgDn.
  ListPlace place;
  // A plain function pointer is enough because the lambdas below capture nothing. Records go in
  // with ascending keys from 1 to n.
  void (*fill)(int n);
  // Chooses the label format in row_label: zero-padded digits for packs, key_text for the rest.
  bool packs;
};

// Tests pick entries by position (0 is PACKLOOKUP, 2 CAMPLOOK, 5 DISTLOOK, 6 PACKLOOK), so a new
// table belongs at the end; reordering would pair a list place with the wrong table.
const Lookup kLookups[] = {
    {"PACKLOOKUP", {.top = 9, .left = 7, .rows = 14, .width = 69},
     [](int n) { for (int i = 1; i <= n; ++i) add_pack(i); }, true},
    {"SCHEDLOOKUP", {.top = 4, .left = 51, .rows = 16, .width = 26},
     [](int n) { for (int i = 1; i <= n; ++i) add_schedule(key_text(i).c_str()); }, false},
    {"CAMPLOOK", {.top = 4, .left = 52, .rows = 17, .width = 26},
     [](int n) { for (int i = 1; i <= n; ++i) add_shelter(key_text(i).c_str()); }, false},
    {"POSITLOOKUP", {.top = 5, .left = 56, .rows = 16, .width = 21},
     [](int n) { for (int i = 1; i <= n; ++i) add_position(key_text(i), "N", "N"); }, false},
    {"ACTLOOKUP", {.top = 4, .left = 50, .rows = 17, .width = 22},
     [](int n) { for (int i = 1; i <= n; ++i) add_activity(key_text(i).c_str()); }, false},
    {"DISTLOOK", {.top = 4, .left = 56, .rows = 16, .width = 22},
     [](int n) { for (int i = 1; i <= n; ++i) add_district(key_text(i).c_str()); }, false},
    {"PACKLOOK", {.top = 6, .left = 55, .rows = 17, .width = 19},
     [](int n) { for (int i = 1; i <= n; ++i) add_pack(i); }, true},
};

// A string shorter than the prefix compares unequal and gives false; starting at position 0 cannot
// throw, even on an empty row.
bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The first column of a list row: its text up to the first two blanks.
std::string first_column(const std::string& row) {
  // Blanks at the ends go first, otherwise the margin before the text could be taken for the gap
  // between columns.
  const std::string s = trimmed(row);
  // One blank stays inside a name: "Oak Lodge              5" gives "Oak Lodge". With no double
  // blank, find returns npos and substr keeps the whole text.
  return s.substr(0, s.find("  "));
}

// The text the row of record i begins with after fill: for i = 7, "007" in a pack table and
// key_text(7) elsewhere.
std::string row_label(const Lookup& t, int i) {
  if (!t.packs) return key_text(i);
  char text[16];
  // The pack lists show three digits with leading zeros, so 42 reads "042"; larger numbers would
  // simply run wider, and 16 characters hold any int.
  std::snprintf(text, sizeof text, "%03d", i);
  return text;
}

// Adds nothing to TableTest; it gives these tests their own suite name and PackLookupTest a base.
class LookupTest : public TableTest {};

// ---------------------------------------------------------------------------
// Where a lookup opens, and what Enter returns.

struct StartCase {
  const char* what;
  const char* table;
  ListPlace place;
  // A std::function, run after the files are recreated, so each case brings exactly the records it
  // lists.
  std::function<void()> fill;
  std::function<void()> start;  // the start value, put in the buffer
  // Rows of the page beyond this list must be empty, so a short list also checks that nothing else
  // is shown.
  std::vector<std::string> rows;  // how the list rows begin
  // Counted from 1 at the top row of the list.
  int bar;
  std::function<std::string()> picked;  // the buffer's key after Enter
  // Compared as text with what picked() returns, so a pack is written here without leading zeros.
  std::string want;
};

// Reads the number from the record buffer without padding: the last-page case shows "020" in the
// list but expects "20" here.
std::string pack_number() { return std::to_string(store::PAC.PACK.get()); }

// Each case fills a file, puts a start value in the key field, opens the table in lookup mode and
// presses Enter at once, so the row the bar opened on is the one picked.
TEST_F(LookupTest, OpensOnTheFirstEntryNotBelowTheStartValue) {
  const ListPlace packlookup = kLookups[0].place;
  std::vector<std::string> from_130;
  // 130 to 143 is 14 packs, exactly one PACKLOOKUP page, so the page can open on 130 and leave
  // pack 100 above it.
  for (int p = 130; p <= 143; ++p) from_130.push_back(std::to_string(p));
  std::vector<std::string> last_page;
  // Of 20 packs the last 14 are 7 to 20. A start value above them all shows this full page with
  // the bar on row 14.
  for (int p = 7; p <= 20; ++p) last_page.push_back(row_label(kLookups[0], p));

  // A short list is shown from its top with the bar further down: 123 between 100 and 130 puts the
  // bar on row 2. Several cases add records out of order, so the rows must come from the key
  // order; letter case does not count, and schedule "10" sorts before "2" because the key is text.
  const StartCase cases[] = {
      {"pack 123 between 100 and 130", "PACKLOOKUP", packlookup,
       [] { add_pack(100); add_pack(130); }, [] { store::PAC.PACK = 123; }, {"100", "130"}, 2,
       pack_number, "130"},
      {"a page of packs from 130", "PACKLOOKUP", packlookup,
       [] { add_pack(100); for (int p = 130; p <= 143; ++p) add_pack(p); },
       [] { store::PAC.PACK = 123; }, from_130, 1, pack_number, "130"},
      {"above every pack: the last page", "PACKLOOKUP", packlookup,
       [] { for (int p = 20; p >= 1; --p) add_pack(p); }, [] { store::PAC.PACK = 999; },
       last_page, 14, pack_number, "20"},
      {"PACKLOOK", "PACKLOOK", kLookups[6].place, [] { add_pack(100); add_pack(130); },
       [] { store::PAC.PACK = 123; }, {"100", "130"}, 2, pack_number, "130"},
      {"schedule numbers order as text", "SCHEDLOOKUP", kLookups[1].place,
       [] { add_schedule("3"); add_schedule("10"); add_schedule("2"); add_schedule("1"); },
       [] { store::SCH.SCHEDNUM = "2"; }, {"1", "10", "2", "3"}, 3,
       [] { return store::SCH.SCHEDNUM.trimmed(); }, "2"},
      {"den shelter typed in lower case", "CAMPLOOK", kLookups[2].place,
       [] { add_shelter("Oak Lodge"); add_shelter("aspen"); add_shelter("Birch"); },
       [] { store::CMP.CAMPSITE = "b"; }, {"aspen", "Birch", "Oak Lodge"}, 2,
       [] { return store::CMP.CAMPSITE.trimmed(); }, "Birch"},
      {"position typed in upper case", "POSITLOOKUP", kLookups[3].place,
       [] { add_position("Director", "N", "N"); add_position("counselor", "N", "N"); add_position("Cook", "N", "N"); },
       [] { store::POS.POSITION = "COUNSELOR"; }, {"Cook", "counselor", "Director"}, 2,
       [] { return store::POS.POSITION.trimmed(); }, "counselor"},
      {"activity", "ACTLOOKUP", kLookups[4].place,
       [] { add_activity("Crafts"); add_activity("Archery"); add_activity("bb guns"); },
       [] { store::GEN.NAMERTITLE = "BB"; }, {"Archery", "bb guns", "Crafts"}, 2,
       [] { return store::GEN.NAMERTITLE.trimmed(); }, "bb guns"},
      {"district between two", "DISTLOOK", kLookups[5].place,
       [] { add_district("Gamma"); add_district("Alpha"); add_district("beta"); },
       [] { store::DIS.DISTRICT = "delta"; }, {"Alpha", "beta", "Gamma"}, 3,
       [] { return store::DIS.DISTRICT.trimmed(); }, "Gamma"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases share a file, and records left by the one before would add rows to the page.
    recreate_files();
    c.fill();
    WRK.ACTION = 4;
    // Set after fill, since adding records goes through the same buffer and could overwrite the
    // start value.
    c.start();
    term.keys({key::kEnter});
    ASSERT_TRUE(run(c.table));
    // One wait means that Enter closed the table on the first display. It is an ASSERT because
    // waits()[0] is read next.
    ASSERT_EQ(term.waits().size(), 1u);
    const std::vector<std::string> rows = list_rows(term.waits()[0], c.place);
    // Goes over the whole page and not just the expected rows, so a stray record below them fails
    // as well.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r < c.rows.size())
        EXPECT_EQ(first_column(rows[r]), c.rows[r]) << "row " << r + 1;
      else
        EXPECT_EQ(rows[r], "") << "row " << r + 1;
    }
    EXPECT_EQ(bar_row(term.waits()[0], c.place), c.bar);
    // A pick turns the 4 of lookup mode into 0; that is how the caller tells it from leaving with
    // Esc, which keeps the 4.
    EXPECT_EQ(WRK.ACTION, 0);
    EXPECT_EQ(c.picked(), c.want);
  }
}

// ---------------------------------------------------------------------------
// The tables without a form.

TEST_F(LookupTest, WithoutAFormInsDelAndCtrlEnterLeaveTheListAlone) {
  // PACKLOOKUP too, while its form PACKADD1 is not there.
  for (const Lookup& t : kLookups) {
    SCOPED_TRACE(t.name);
    // PACKLOOKUP and PACKLOOK list the same PACK file, so the packs of the first must be gone
    // before the second is filled.
    recreate_files();
    // More than two of the largest pages (2 x 17 = 34), so PgDn has a full second page to show in
    // each table.
    t.fill(60);
    clear_buffers();  // start at the first entry
    WRK.ACTION = 4;
    // Wait n shows the screen after n keys: wait 2 follows the two Downs, waits 3 to 5 follow Ins,
    // Del and Ctrl+Enter, and wait 6 follows PgDn. Esc then closes the table, so seven keys give
    // seven waits.
    term.keys({key::kDown, key::kDown, key::kIns, key::kDel, key::kCtrlEnter, key::kPgDn,
               key::kEsc});
    ASSERT_TRUE(run(t.name));
    ASSERT_EQ(term.waits().size(), 7u);
    // Wait 2 is the page before the three keys; each later one must equal it, with the bar still
    // on row 3.
    for (std::size_t s = 3; s <= 5; ++s) {
      EXPECT_EQ(list_rows(term.waits()[s], t.place), list_rows(term.waits()[2], t.place))
          << "wait " << s;
      EXPECT_EQ(bar_row(term.waits()[s], t.place), 3) << "wait " << s;
    }
    // Still resting on the last row: PgDn shows the next page.
    const int first = t.place.rows + 1;
    // With 14 rows the next page begins with "015", with 16 rows "K17". Both kinds of label are
    // three characters long, hence substr(0, 3).
    EXPECT_EQ(trimmed(list_row(term.waits()[6], t.place, 1)).substr(0, 3), row_label(t, first));
    EXPECT_EQ(WRK.ACTION, 4);  // Esc: no pick
  }
}

// Outside lookup mode Enter has nothing to return a record to, so the table stays open until Esc.
TEST_F(LookupTest, BrowsingEnterPicksNothing) {
  const Lookup& t = kLookups[5];  // DISTLOOK
  t.fill(5);
  WRK.ACTION = 0;
  term.keys({key::kEnter, key::kEsc});
  ASSERT_TRUE(run(t.name));
  // The second wait shows that Enter did not close the table; ACTION alone could not, as it was 0
  // from the start and a pick also leaves 0.
  EXPECT_EQ(term.waits().size(), 2u);
  EXPECT_EQ(WRK.ACTION, 0);
}

// With no records and no form to add one, the table has nothing to offer and returns before
// waiting for a key.
TEST_F(LookupTest, AnEmptyFileReturnsAtOnceWithoutAPick) {
  // PACKLOOKUP too, while its form PACKADD1 is not there.
  for (const Lookup& t : kLookups) {
    SCOPED_TRACE(t.name);
    recreate_files();
    // Set again for each table, because the run before left it at 1.
    WRK.ACTION = 4;
    ASSERT_TRUE(run(t.name));  // no key asked for
    EXPECT_TRUE(term.waits().empty());
    // 1 is the value the pack form is given for an add in the tests below; a caller sees neither
    // the 0 of a pick nor its own 4.
    EXPECT_EQ(WRK.ACTION, 1);
  }
}

TEST_F(LookupTest, CtrlEscLeavesWithoutAPick) {
  // Entry 2 is CAMPLOOK, the table run below, so the file filled is the one it lists.
  kLookups[2].fill(3);
  WRK.ACTION = 4;
  term.keys({key::kCtrlEsc});
  ASSERT_TRUE(run("CAMPLOOK"));
  EXPECT_EQ(WRK.ACTION, 4);
}

// ---------------------------------------------------------------------------
// PACKLOOKUP with its pack form.

class PackLookupTest : public LookupTest {
 protected:
  // Registers a PACKADD1 that asks for no keys: it notes what the table requested and then runs
  // `act`, if given. The lambda keeps its own copy of `act`, so a temporary may be passed.
  void stand_in(std::function<void()> act = nullptr) {
    form("PACKADD1", [this, act] {
      // Noted before `act` runs, since add_pack_in_form sets ACTION to 0.
      actions.push_back(WRK.ACTION);
      // Calling an empty std::function would throw, and stand_in() without an argument leaves it
      // empty.
      if (act) act();
    });
  }
  // The requests in the order they came: 1 for an add, 2 for Ctrl+Enter, 3 for Del.
  std::vector<int> actions;
  const ListPlace place = kLookups[0].place;
};

// Plays a form in which the user adds this pack. ACTION becomes 0 only if the add succeeded; after
// an error, such as a refused duplicate, it keeps the value the table passed.
void add_pack_in_form(int number) {
  store::PAC.PACK = number;
  store::PACK.add();
  if (store::error_code() == 0) WRK.ACTION = 0;
}

// ACTION goes from 4 at the call to 1 for the form and 0 after the add, yet the table still picks:
// Enter returns pack 42, though the start value was 123.
TEST_F(PackLookupTest, AnEmptyFileOpensThePackFormAndTheNewPackCanBePicked) {
  stand_in([] { add_pack_in_form(42); });
  WRK.ACTION = 4;
  store::PAC.PACK = 123;
  term.keys({key::kEnter});
  ASSERT_TRUE(run("PACKLOOKUP"));
  EXPECT_EQ(actions, std::vector<int>{1});
  ASSERT_EQ(term.waits().size(), 1u);
  EXPECT_TRUE(starts_with(trimmed(list_row(term.waits()[0], place, 1)), "042"));
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(store::PAC.PACK.get(), 42);
}

TEST_F(PackLookupTest, APackAddedWhilePickingIsHighlightedAndPickedWithEnter) {
  // 30 packs in steps of ten, so that 155 falls between two of them and a full page follows it.
  for (int p = 10; p <= 300; p += 10) add_pack(p);
  stand_in([] { add_pack_in_form(155); });
  WRK.ACTION = 4;
  store::PAC.PACK = 123;
  term.keys({key::kIns, key::kEnter});
  ASSERT_TRUE(run("PACKLOOKUP"));
  EXPECT_EQ(actions, std::vector<int>{1});
  ASSERT_EQ(term.waits().size(), 2u);
  // The page opens again on the new pack: 155, then 160 to 280 fill the 14 rows, and the bar is on
  // row 1 ready for Enter.
  EXPECT_TRUE(starts_with(trimmed(list_row(term.waits()[1], place, 1)), "155"));
  EXPECT_TRUE(starts_with(trimmed(list_row(term.waits()[1], place, 2)), "160"));
  EXPECT_EQ(bar_row(term.waits()[1], place), 1);
  EXPECT_EQ(WRK.ACTION, 0);
  EXPECT_EQ(store::PAC.PACK.get(), 155);
}

TEST_F(PackLookupTest, CtrlEnterChangesAndDelDeletesEvenWhilePicking) {
  for (int p = 1; p <= 5; ++p) add_pack(p);
  // No `act`: the form only records the request, so the file stays as it was.
  stand_in();
  WRK.ACTION = 4;
  store::PAC.PACK = 1;
  term.keys({key::kCtrlEnter, key::kDel, key::kEsc});
  ASSERT_TRUE(run("PACKLOOKUP"));
  // The outer parentheses are needed: the preprocessor would otherwise split the macro argument at
  // the comma between the braces.
  EXPECT_EQ(actions, (std::vector<int>{2, 3}));
  // The form was given 2 and then 3, but the table returns to lookup mode after each call, so Esc
  // leaves the caller's 4.
  EXPECT_EQ(WRK.ACTION, 4);
}

// The pack form reads PACK for its duplicate test; whatever that does to the
// reading position, the page stays as it was and PgDn still shows the page
// after the last row.
TEST_F(PackLookupTest, AFormThatMovedThePositionWithoutWritingLeavesThePageAsItWas) {
  // With 14 rows, page two is 15 to 28 and two packs remain after it, so the end of the file does
  // not shift that page.
  for (int p = 1; p <= 30; ++p) add_pack(p);
  for (int k : {key::kIns, key::kCtrlEnter, key::kDel}) {
    SCOPED_TRACE(k);
    // Both lists keep growing over the passes, and the counts checked below are for one pass.
    term.clear_waits();
    actions.clear();
    stand_in([] {
      // Two reads in key order and a get of pack 2 leave both the reading position and the buffer
      // far from the row under the bar. Nothing is written and ACTION is not changed, as when a
      // form is left without saving.
      store::PACK.set_order(store::PAC_PACKNUM);
      store::PACK.next();
      store::PACK.next();
      store::PAC.PACK = 2;
      store::PACK.get(store::PAC_PACKNUM);
    });
    WRK.ACTION = 0;
    term.keys({key::kDown, key::kDown, key::kDown, key::kDown, k, key::kPgDn});
    // False because the keys run out with the table still open; the wait for a key that never
    // comes is the seventh.
    EXPECT_FALSE(run("PACKLOOKUP"));
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_EQ(term.waits().size(), 7u);
    // Wait 4 is the page after four Downs, with the bar on row 5; wait 5 is the same page once the
    // form has returned.
    EXPECT_EQ(list_rows(term.waits()[5], place), list_rows(term.waits()[4], place));
    EXPECT_EQ(bar_row(term.waits()[5], place), 5);
    // A page read on from the form's pack 2 would begin with "003"; "015" shows that the table
    // went on from its own last row, 14.
    EXPECT_TRUE(starts_with(trimmed(list_row(term.waits()[6], place, 1)), "015"));
    EXPECT_TRUE(starts_with(trimmed(list_row(term.waits()[6], place, 14)), "028"));
    EXPECT_EQ(bar_row(term.waits()[6], place), 5);
  }
}

// ---------------------------------------------------------------------------
// Two windows cell by cell.

TEST_F(PackLookupTest, WindowMatchesTheLayoutCellByCell) {
  add_pack(100, "North");
  store::PAC.PACK = 100;
  // Brings pack 100 back into the buffer, so that the put below changes that record after the two
  // fields are set.
  store::PACK.get(store::PAC_PACKNUM);
  store::PAC.CONTACTNM = "Jane Doe";
  // Ten digits, more than 32 bits hold; the list shows them in the (000)000-0000 picture, which
  // pack 130 shows with zeros as it was given no phone.
  store::PAC.PHONE = 5551234567;
  store::PACK.put();
  // The name is longer than its column, so the row shows just "South Valley".
  add_pack(130, "South Valley Dist");
  WRK.ACTION = 4;
  // Falls between the two packs, so the bar is on 130; that is the row of h cells in the second
  // block.
  store::PAC.PACK = 123;
  EXPECT_FALSE(run("PACKLOOKUP"));
  // The window's corner is at row 5, column 1. The first record is the fifth line and starts at
  // the seventh cell, which gives the top 9 and left 7 of the PACKLOOKUP entry in kLookups.
  expect_screen(last_wait(), 5, 1,
                {
                    "╔══════════════════════════════════════════════════════════════════════════════╗",
                    "║                   Select the pack this cub scout belongs to                  ║",
                    "║      Pack   District              Contact                                    ║",
                    "║     ─────────────────────────────────────────────────────────────────────    ║",
                    "║      100  North        Jane Doe                            (555)123-4567     ║",
                    "║      130  South Valley                                     (000)000-0000     ║",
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
                    "║     ─────────────────────────────────────────────────────────────────────    ║",
                    "║                      F1  for help   Insert  to add a pack                    ║",
                    "╚══════════════════════════════════════════════════════════════════════════════╝",
                },
                {
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyyhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyyrrrryyyyyyyyyyyrrrrrrrryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                });
}

TEST_F(LookupTest, CamplookWindowMatchesTheLayoutCellByCell) {
  // Added out of order and in mixed case, so the expected rows also show the sorting: aspen,
  // Birch, Oak Lodge.
  add_shelter("Oak Lodge", 5);
  add_shelter("aspen", 0);
  add_shelter("Birch", 120);
  WRK.ACTION = 4;
  // Opens on Birch, the first name at or after "b", so the h cells are on the second record.
  store::CMP.CAMPSITE = "b";
  // No key is given, so the run ends with the window still up and last_wait() holds it.
  EXPECT_FALSE(run("CAMPLOOK"));
  // From the corner at row 1, column 49, the bar begins on the second record's row at column 52
  // and is 26 cells wide, as in the CAMPLOOK entry; the k cell before it is list background that
  // the bar leaves alone.
  expect_screen(last_wait(), 1, 49,
                {
                    "┌──────────────────────────────┐",
                    "│     Look up Den Shelters     │",
                    "│ ───────────────────────────  │",
                    "│   aspen                  0   │",
                    "│   Birch                120   │",
                    "│   Oak Lodge              5   │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│                              │",
                    "│ ───────────────────────────  │",
                    "│   Highlight the den shelter  │",
                    "│      and press  Enter .      │",
                    "│                              │",
                    "└──────────────────────────────┘",
                },
                {
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbbbyyyyyyyyyyyyyyyyyyyybbbbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkhhhhhhhhhhhhhhhhhhhhhhhhhhbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbbbbbbbbbbbbbbwwwwwwwbbbbbbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                });
}

}  // namespace
}  // namespace tables_test
