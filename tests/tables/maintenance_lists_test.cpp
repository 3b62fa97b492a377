// CAMPLOOKIE, POSITLOOK, SCHEDSETUP and ACTUP, the maintenance tables of the
// den shelters, positions, schedules and activities: their windows, the keys
// that work whatever their texts say, the empty file, and the tables with
// their real forms.
#include <functional>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "screen/services.h"
#include "table_fixture.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::WRK;
using testing_support::key_text;
using testing_support::trimmed;

// Each table: its list on the display, its form, its file, and how to fill
// the file with records whose names are "K01", "K02" ...
struct Maintenance {
  // The name handed to run(), and the label SCOPED_TRACE prints, so a failure inside a loop says
  // which table it belongs to.
  const char* name;
  // The name the form is called by. stand_in() puts its own procedure under this name, and the
  // last test registers the real forms, so one entry serves both kinds of test.
  const char* form;
  // Points at a file object of the store, not at a copy, so records() and remove() through it act
  // on the same file the table under test reads.
  store::File* file;
  // Where the list lies on the whole display, not inside its window: the first list row, the
  // column where the bar begins, the number of rows and the width of the bar.
  ListPlace place;
  // A plain function pointer, so the lambdas in kTables can capture nothing. Numbers run from 1 to
  // n, so fill(3) leaves three records and Down from the first reaches "K02".
  void (*fill)(int n);
  // Reads the key field of the table's record buffer at the moment of the call, without trailing
  // blanks. A cleared buffer therefore gives "", which is how the tests recognise a request to
  // add.
  std::string (*name_of_buffer)();
};

// The order matters: AddAndDeleteThroughTheRealForms picks entries by index and pairs each with
// keys and a row for that form. The places agree with the windows in
// WindowsMatchTheLayoutCellByCell. CAMPLOOKIE's window begins in column 49 and its bar three cells
// further on, so left is 52; its list runs from row 4 through row 20, so rows is 17. Moving a
// window means changing both places.
const Maintenance kTables[] = {
    {"CAMPLOOKIE", "CAMPADD", &store::CAMPSIT, {.top = 4, .left = 52, .rows = 17, .width = 26},
     [](int n) { for (int i = 1; i <= n; ++i) add_shelter(key_text(i).c_str()); },
     [] { return store::CMP.CAMPSITE.trimmed(); }},
    {"POSITLOOK", "POSITADD", &store::POSITION, {.top = 5, .left = 56, .rows = 16, .width = 21},
     [](int n) { for (int i = 1; i <= n; ++i) add_position(key_text(i), "N", "N"); },
     [] { return store::POS.POSITION.trimmed(); }},
    {"SCHEDSETUP", "SCHEDADD", &store::SCHEDULE, {.top = 4, .left = 51, .rows = 16, .width = 26},
     [](int n) { for (int i = 1; i <= n; ++i) add_schedule(key_text(i).c_str()); },
     [] { return store::SCH.SCHEDNUM.trimmed(); }},
    {"ACTUP", "ACTADD", &store::GENINFO, {.top = 4, .left = 50, .rows = 17, .width = 22},
     [](int n) { for (int i = 1; i <= n; ++i) add_activity(key_text(i).c_str()); },
     [] { return store::GEN.NAMERTITLE.trimmed(); }},
};

// Adds a log of form calls to the shared fixture. A test installs a form with stand_in(), runs a
// table, then compares the log with the calls it expects.
class MaintenanceListsTest : public TableTest {
 protected:
  // A stand-in form that notes each call's request code and the name in the
  // buffer, then runs `act`.
  void stand_in(const Maintenance& t, std::function<void()> act = nullptr) {
    // The procedure runs later, after stand_in() has returned. It may keep t by reference because
    // the tests pass elements of kTables, which live as long as the program; act is a local
    // parameter and has to be copied.
    form(t.form, [this, &t, act] {
      // Noted before act runs, since act may change WRK.ACTION or remove the record. The log thus
      // holds what the table asked for, not what the form left behind.
      calls.push_back({WRK.ACTION, t.name_of_buffer()});
      // act is empty when the caller gave none, and calling an empty std::function throws. Without
      // act the form returns with the request code untouched, as a user who backs out would leave
      // it.
      if (act) act();
    });
  }
  // One call of the form. The tests expect code 1 for Ins, 2 for Enter and Ctrl+Enter, and 3 for
  // Del.
  struct Call {
    int action;
    std::string name;
    // EXPECT_EQ on two vectors of calls needs this; the defaulted form compares code and name.
    bool operator==(const Call&) const = default;
  };
  // Grows through a whole test, so a test that loops over the tables clears it at the start of
  // each pass.
  std::vector<Call> calls;
};

// ---------------------------------------------------------------------------
// The windows.

struct WindowCase {
  // One table with the records to show and the picture expected. No form takes part, because the
  // file has records and no key is pressed.
  const char* table;
  std::function<void()> fill;
  int left;  // display column of the window; every window starts on row 1
  // One string for each display row, in step with each other. In attrs a letter stands for one
  // cell; the box characters in text take several bytes each, so the two strings of a row differ
  // in byte length though they cover the same cells.
  std::vector<std::string> text, attrs;
};

// Records are added out of order and in mixed case, so the pictures also pin the sort: "aspen"
// comes before "Birch", and "bb guns" falls between "Archery" and "Crafts". The run of h in the
// first list row is the bar as the table opens, as wide as the width in kTables: 26 cells for
// CAMPLOOKIE, 21 for POSITLOOK.
TEST_F(MaintenanceListsTest, WindowsMatchTheLayoutCellByCell) {
  const WindowCase cases[] = {
      // An occupancy of 5 shows as two blanks and the 5.
      {"CAMPLOOKIE",
       [] { add_shelter("Oak Lodge", 5); add_shelter("Birch", 0); add_shelter("aspen", 120); },
       49,
       {
           "┌──────────────────────────────┐",
           "│    Add/Delete Den Shelters   │",
           "│ ───────────────────────────  │",
           "│   aspen                120   │",
           "│   Birch                  0   │",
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
           "│    Highlight the campsite    │",
           "│   and press  Enter . Press   │",
           "│     Insert  to add a site.   │",
           "└──────────────────────────────┘",
       },
       {
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbbbyyyyyyyyyyyyyyyyyyyyyyybbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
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
           "bbkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbbbbbbbbbbbbwwwwwwwbbbbbbbbbbb",
           "bbbbbwwwwwwwwbbbbbbbbbbbbbbbbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
       }},
      {"POSITLOOK",
       [] {
         // The second argument shows under P and the third under C, so "Y", "N" must give "Y N".
         // The differing flags of the first two positions would reveal swapped columns.
         add_position("Director", "Y", "N");
         add_position("counselor", "N", "Y");
         // A flag that is neither Y nor N is shown as stored: the row reads "N ?".
         add_position("Cook", "N", "?");
       },
       52,
       {
           "┌───────────────────────────┐",
           "│   Look up Position Title  │",
           "│        Title       P C    │",
           "│  ──────────────────────   │",
           "│    Cook            N ?    │",
           "│    counselor       N Y    │",
           "│    Director        Y N    │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│                           │",
           "│  ──────────────────────   │",
           "│ Highlight your choice &   │",
           "│ press  Enter ,  Insert    │",
           "│    to add a position.     │",
           "└───────────────────────────┘",
       },
       {
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbbyyyyyyyyyyyyyyyyyyyyyybbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbkhhhhhhhhhhhhhhhhhhhhhbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbyyyyyyyyyyyyyyyyyyyyyyybbbb",
           "bbyyyyyywwwwwwwyywwwwwwwwbbbb",
           "bbbbbyyyyyyyyyyyyyyyyyybbbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
       }},
      // Schedule numbers order as text: 10 comes before 2.
      {"SCHEDSETUP",
       [] { add_schedule("2", "Tigers"); add_schedule("10", "Wolves"); add_schedule("1", "Bears"); },
       47,
       {
           "╔════════════════════════════════╗",
           "║         Schedule Set Up        ║",
           "║  ────────────────────────────  ║",
           "║    1   Bears                   ║",
           "║    10  Wolves                  ║",
           "║    2   Tigers                  ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║                                ║",
           "║  ────────────────────────────  ║",
           "║ Highlight the schedule to edit ║",
           "║    and press  Enter . Press    ║",
           "║    Insert  to add a schedule.  ║",
           "║          F1  for help.         ║",
           "╚════════════════════════════════╝",
       },
       {
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbbbbbbbbyyyyyyyyyyyyyyybbbbbbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbkhhhhhhhhhhhhhhhhhhhhhhhhhhkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbyyyyyyyyyyyyyyyyyyyyyyyyyyyyyybb",
           "bbbbbyyyyyyyyyywwwwwwwyyyyyyybbbbb",
           "bbbbwwwwwwwwyyyyyyyyyyyyyyyyyyybbb",
           "bbbbbbbbbbwwwwyyyyyyyyyybbbbbbbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
       }},
      {"ACTUP",
       [] { add_activity("Crafts"); add_activity("Archery"); add_activity("bb guns"); },
       41,
       {
           "╔══════════════════════════════════════╗",
           "║         Add/Update Activity          ║",
           "║      ───────────────────────────     ║",
           "║         Archery                      ║",
           "║         bb guns                      ║",
           "║         Crafts                       ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║                                      ║",
           "║      ───────────────────────────     ║",
           "║  F1  for help   Ins  to add activity ║",
           "║        Del  to delete activity       ║",
           "║    Esc  to back up to previous menu  ║",
           "╚══════════════════════════════════════╝",
       },
       {
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
           "byyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyb",
           "byyyyyykkhhhhhhhhhhhhhhhhhhhhhhkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyyb",
           "byyyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyyb",
           "byrrrryyyyyyyyyyyrrrrryyyyyyyyyyyyyyyyyb",
           "byyyyyyyrrrrryyyyyyyyyyyyyyyyyyyyyyyyyyb",
           "byyyrrrrryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
       }},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.table);
    // Each pass starts with empty files, so the list holds just the records that fill() adds.
    recreate_files();
    c.fill();
    // No key is queued, so the table is still waiting for its first one when the run ends, and
    // run() gives false. In the tests where Esc leaves the table it gives true.
    EXPECT_FALSE(run(c.table));
    // last_wait() is the display as it stood when the table asked for a key, so the window is
    // compared fully drawn and with the bar in place.
    expect_screen(last_wait(), 1, c.left, c.text, c.attrs);
  }
}

// ---------------------------------------------------------------------------
// The keys, whatever the texts say.

// Ins calls the form on a cleared buffer, Enter and Ctrl+Enter on the
// highlighted record, Del too, and a form that deletes takes the record off
// the page; Esc leaves. Del works in SCHEDSETUP, whose texts do not name it.
TEST_F(MaintenanceListsTest, EveryTableCallsItsFormForInsEnterAndDel) {
  // The same keys and the same expected calls serve all four tables; a table that treats one of
  // these keys differently fails under its own name in the trace.
  for (const Maintenance& t : kTables) {
    SCOPED_TRACE(t.name);
    recreate_files();
    calls.clear();
    t.fill(3);
    // Acts only on the delete request, so the calls for Ins and Enter come back with nothing done
    // and the bar stays on K02 for the next key.
    stand_in(t, [&t] {
      if (WRK.ACTION == store::action::kDelete) {
        // Takes no key: it removes the record the table has already read, the one whose name was
        // just logged.
        t.file->remove();
        // Reported only when the removal succeeded. kDone is the form's answer to the table, given
        // in the same field that carried the request.
        if (store::error_code() == 0) WRK.ACTION = store::action::kDone;
      }
    });
    // Down moves the bar from K01 to K02 first, so the expected names show that the highlighted
    // record is passed on and not simply the first in the file.
    term.keys({key::kDown, key::kIns, key::kEnter, key::kCtrlEnter, key::kDel, key::kEsc});
    ASSERT_TRUE(run(t.name));
    // Down and Esc call no form, so six keys give four calls. The empty name belongs to Ins: the
    // buffer is cleared even though the bar is on K02.
    EXPECT_EQ(calls, (std::vector<Call>{{1, ""}, {2, "K02"}, {2, "K02"}, {3, "K02"}}));
    // One wait for each key read by the table; the form here asks for none. An ASSERT, because the
    // next line indexes the sixth wait.
    ASSERT_EQ(term.waits().size(), 6u);
    // The display on which Esc was pressed, the first one drawn after the deletion.
    const std::vector<std::string> after = list_rows(term.waits()[5], t.place);
    // Only the first three characters count, since some tables show more after the name, such as
    // an occupancy or two flags.
    EXPECT_EQ(trimmed(after[0]).substr(0, 3), "K01");
    EXPECT_EQ(trimmed(after[1]).substr(0, 3), "K03");
    // The third row has to be blank: K03 moved up and left no copy behind.
    EXPECT_EQ(after[2], "");
    EXPECT_EQ(t.file->records(), 2u);
    EXPECT_EQ(WRK.ACTION, 0);  // as the menu called it
  }
}

// An empty file opens the add form at once; leaving the form without
// adding leaves the table, and the calling screen comes back.
TEST_F(MaintenanceListsTest, AnEmptyFileOpensTheAddFormAndLeavingItReturns) {
  // The form is called with code 1 and an empty buffer, just as for Ins, but without a key.
  for (const Maintenance& t : kTables) {
    SCOPED_TRACE(t.name);
    recreate_files();
    calls.clear();
    // With no act the form adds nothing, so the file is still empty when the table gets control
    // back. It has to leave then; opening the form again would never end.
    stand_in(t);
    // Put up before the run to play the part of the calling screen, and looked for again at the
    // end.
    screen::show_text(3, 3, "MENU");
    ASSERT_TRUE(run(t.name));  // no key asked for
    EXPECT_TRUE(term.waits().empty());
    EXPECT_EQ(calls, (std::vector<Call>{{1, ""}}));
    // Brings the display up to date with the screen before shown() is read.
    screen::refresh();
    EXPECT_EQ(cells(term.shown(), 3, 3, 4), "MENU");
  }
}

// ---------------------------------------------------------------------------
// The tables with their forms.

// A record added through the real form is listed with the bar on it;
// deleting it through the form leaves the file empty, the add form opens
// again and Esc there leaves the table.
TEST_F(MaintenanceListsTest, AddAndDeleteThroughTheRealForms) {
  // A table with the keys that add one record through its real form. The bar and the emptied file
  // are checked alike for each case, so only the row and the beeps differ.
  struct Case {
    const Maintenance& table;
    std::function<void()> add_keys;
    // Compared whole, with the leading blank of the list but no trailing ones: " A1" and not "A1".
    std::string row;  // the list row of the new record
    int beeps;
  };
  // The lambdas only queue keys, and do so when the loop calls them. For POSITLOOK the three
  // Enters pass the title and both flags; no flag is typed, yet the row must show "N N".
  const Case cases[] = {
      {kTables[0], [this] { term.type("Oak Lodge").key(key::kEnter).type("5").key(key::kEnter); },
       " Oak Lodge              5", 0},
      {kTables[1], [this] { term.type("Cook").key(key::kEnter).key(key::kEnter).key(key::kEnter); },
       " Cook            N N", 0},
      // A schedule with only its number, typed in lower case.
      {kTables[2], [this] { term.type("a1").key(key::kCtrlEnter); }, " A1", 0},
      // Ctrl+Enter stops on the flag; Enter there stores "N" and goes on.
      {kTables[3],
       [this] { term.type("Archery").key(key::kCtrlEnter).key(key::kEnter).key(key::kCtrlEnter); },
       " Archery", 1},
  };
  // The tables call their forms by name, so the real ones must be registered before the first run.
  forms::register_procedures();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.name);
    recreate_files();
    c.add_keys();
    // Has to be read after the form's keys are queued and before the next three. typed is then the
    // number of keys the add form uses: for "Oak Lodge", Enter, "5", Enter that is 9 + 1 + 1 + 1 =
    // 12.
    const std::size_t typed = term.pending();
    // Del is read by the table, Enter by the form to confirm the deletion, and Esc by the add form
    // that the emptied file opens.
    term.keys({key::kDel, key::kEnter, key::kEsc});
    ASSERT_TRUE(run(c.table.name));
    // A key left over would mean that the table or a form returned sooner than expected.
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(term.beeps(), c.beeps);
    // The wait of Del, on the table.
    ASSERT_EQ(term.waits().size(), typed + 3);
    // Waits count from 0, so the form's keys take 0 to typed - 1 and this is the next one. For
    // "Oak Lodge" it is waits()[12] of 15.
    const screen::Display& listed = term.waits()[typed];
    // Both list_row() and bar_row() count the list rows from 1, unlike the vector from
    // list_rows().
    EXPECT_EQ(list_row(listed, c.table.place, 1), c.row);
    EXPECT_EQ(bar_row(listed, c.table.place), 1);
    // Checked after the run, when Del and Enter have taken away the only record.
    EXPECT_EQ(c.table.file->records(), 0u);
  }
}

}  // namespace
}  // namespace tables_test
