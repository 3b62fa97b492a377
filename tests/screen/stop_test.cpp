// The stop message, the end of the program, the procedure table and the
// in-memory terminal itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "screen/keys.h"
#include "screen/memory_terminal.h"
#include "screen/procedures.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/window.h"
#include "support/screen_expect.h"

namespace {

using namespace screen;
using testing_support::attr_run;
using testing_support::ProgramEnded;
using testing_support::rows_are;
using testing_support::ScreenTest;
using testing_support::text_at;
namespace k = screen::key;

using testing_support::same_cells;

// Gives the display known contents, so that a box which fails to put the screen back shows up in
// the comparison.
void status_line() {
  set_colour(7, 0);
  clear_area();
  show_text(25, 1, centre("OPENING FILE: STAFFER", 80));
}

TEST_F(ScreenTest, StopBoxLayout) {
  status_line();
  const Display before = testing_support::current();
  // A key code planted beforehand: the Enter that closes the box must not replace it.
  set_last_key(k::kDown);
  term.keys({k::kEnter});
  stop_message("STAFFER: ACCESS DENIED");
  // The box is gone once stop_message returns, so its layout is read from the display recorded
  // when it waited for a key.
  const Display& box = term.waits()[0];
  std::string line = "╔";
  // 48 bars and two corners make a box 50 wide, columns 16 to 65. The text inside is 46 wide from
  // column 18, which leaves a blank beside each border.
  for (int i = 0; i < 48; ++i) line += "═";
  EXPECT_TRUE(text_at(box, 10, 16, line + "╗"));
  EXPECT_TRUE(text_at(box, 11, 16, "║ "));
  EXPECT_TRUE(text_at(box, 11, 18, centre("Program Stop", 46)));
  EXPECT_TRUE(text_at(box, 13, 18, centre("'STAFFER: ACCESS DENIED'", 46)));
  EXPECT_TRUE(text_at(box, 15, 18, " Press Esc to quit program, Enter to continue "));
  EXPECT_TRUE(text_at(box, 16, 16, "╚"));
  EXPECT_TRUE(text_at(box, 16, 65, "╝"));
  EXPECT_TRUE(attr_run(box, 13, 16, 50, 0x4F));
  EXPECT_TRUE(same_cells(testing_support::current(), before));  // the screen comes back
  EXPECT_EQ(last_key(), k::kDown);                              // and the last key code
  EXPECT_EQ(term.beeps(), 0);
}

TEST_F(ScreenTest, StopBoxMessageForms) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // Blank text gets a default and outer spaces are trimmed. The quotes take 2 of the 46 columns,
  // so 60 characters are cut to 44.
  const Case cases[] = {
      {"", "'NO REASON GIVEN'"},
      {"    ", "'NO REASON GIVEN'"},
      {"  DIST: FILE IS LOCKED  ", "'DIST: FILE IS LOCKED'"},
      {std::string(60, 'x'), "'" + std::string(44, 'x') + "'"},
  };
  for (const Case& c : cases) {
    // Dropping the earlier recordings keeps index 0 the box of the current case.
    term.clear_waits();
    term.keys({k::kCtrlEnter});
    stop_message(c.text);
    EXPECT_TRUE(text_at(term.waits()[0], 13, 18, centre(c.shown, 46))) << c.text;
  }
}

TEST_F(ScreenTest, StopBoxOtherKeysBeep) {
  term.keys({'x', k::kF1, k::kDown, k::kEnter});
  stop_message("X");
  EXPECT_EQ(term.beeps(), 3);
  // The refused keys are used up as well, not left for whoever reads next.
  EXPECT_EQ(term.pending(), 0u);
}

TEST_F(ScreenTest, StopBoxQuitKeysEndTheProgram) {
  for (int key : {k::kEsc, k::kCtrlEsc, k::kCtrlQ}) {
    status_line();
    const Display before = testing_support::current();
    term.keys({key});
    try {
      // Under this fixture the end of the program is thrown as ProgramEnded, so a normal return
      // means the key was taken as "continue".
      stop_message("PACK: ACCESS DENIED");
      ADD_FAILURE() << "returned on key " << key;
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(e.status, 1);
    }
    EXPECT_TRUE(same_cells(testing_support::current(), before));  // unwinding closed the box
  }
}

// ---------------------------------------------------------------------------

void cleanup_a() { std::fputs("A", stderr); }
// The cleanups write to stderr because that is the output EXPECT_EXIT matches.
void cleanup_b() { std::fputs("B", stderr); }

// The statement runs in a child process, so the exit does not end the test run. Removing the end
// handler there makes end_program really exit; "BA" shows that the cleanup registered last ran
// first.
TEST(EndProgram, CleanupsRunInReverseOrderThenExit) {
  EXPECT_EXIT(
      {
        set_end_handler(nullptr);
        at_end_program(&cleanup_a);
        at_end_program(&cleanup_b);
        end_program(3);
      },
      ::testing::ExitedWithCode(3), "BA");
}

TEST_F(ScreenTest, EndHandlerReplacesTheExit) {
  try {
    end_program(2);
    ADD_FAILURE() << "end_program returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.status, 2);
  }
}

// Reset at the start of the test that uses it, since it outlives a single test.
int calls = 0;
void counted() { ++calls; }

TEST_F(ScreenTest, ProceduresByName) {
  calls = 0;
  register_procedure("APPS", &counted);
  EXPECT_TRUE(has_procedure("APPS"));
  // Names are matched with their case.
  EXPECT_FALSE(has_procedure("apps"));
  call("APPS");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(term.beeps(), 0);
  call("STF1");  // nothing registered: a beep
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(term.beeps(), 1);
  clear_procedures();
  call("APPS");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(term.beeps(), 2);
}

// ---------------------------------------------------------------------------

TEST_F(ScreenTest, AlertedKeysUpToSixteen) {
  alert(k::kCtrlEsc);
  alert(k::f(1), k::f(3));  // a range is one entry
  // Ctrl+Esc and the range take two of the sixteen entries, so 600 to 613 fill the other fourteen;
  // 614 to 619 are dropped without an error.
  for (int i = 0; i < 20; ++i) alert(600 + i);
  const FieldDef fields[] = {{.kind = FieldKind::kHidden}, {.kind = FieldKind::kList, .rows = 1, .width = 3}};
  const ScreenDef def{.fields = fields};
  Window w(def);
  // The list's one row needs text, or accept would pass the list without reading a key.
  w.show(1, 1, "row");
  auto ends = [&](int key) {
    term.reset_beeps();
    term.keys({key});
    w.select(2);
    w.accept();
    return last_key() == key && term.beeps() == 0;
  };
  // F2 is not named in any alert call; it counts because it lies inside the F1 to F3 range.
  EXPECT_TRUE(ends(k::f(2)));
  EXPECT_TRUE(ends(613));  // the sixteenth entry
  // The seventeenth was not taken, and a cleared set alerts nothing: those
  // keys are special keys the list does not use, so they beep.
  auto beeps_then_enter = [&](int key) {
    term.reset_beeps();
    // The key alone would not end input, and accept would then read past the script; Enter gives
    // it an end.
    term.keys({key, k::kEnter});
    w.select(2);
    w.accept();
    return last_key() == k::kEnter && term.beeps() == 1;
  };
  EXPECT_TRUE(beeps_then_enter(614));
  alert_clear();
  EXPECT_TRUE(beeps_then_enter(k::kCtrlEsc));
}

TEST_F(ScreenTest, ReportKeyboard) {
  EXPECT_FALSE(key_waiting());
  term.keys({'a', k::kCtrlEsc});
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), 'a');
  EXPECT_EQ(last_key(), 'a');
  EXPECT_EQ(read_key(), k::kCtrlEsc);
  EXPECT_FALSE(key_waiting());
  // A script that is too short fails its test with an exception instead of leaving it waiting.
  EXPECT_THROW(read_key(), ScriptExhausted);
}

TEST_F(ScreenTest, PausedKeysAreNotWaitingUntilRead) {
  term.keys({'a'}).pause().keys({'b'});
  // pending() counts keys behind a pause too, while key_waiting() looks no further than the pause.
  EXPECT_EQ(term.pending(), 2u);
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), 'a');
  EXPECT_FALSE(key_waiting());  // 'b' is typed only when the program waits
  EXPECT_EQ(read_key(), 'b');
  EXPECT_EQ(term.pending(), 0u);
}

TEST_F(ScreenTest, ResizeIsNotAKey) {
  // The real back end hands kResize out of its own read_key; the service must swallow it and go on
  // to the next key.
  term.keys({k::kResize, 'z'});
  EXPECT_EQ(read_key(), 'z');
}

TEST_F(ScreenTest, TerminalRowsAsText) {
  show_text(1, 1, "\xC9\xCD\xBB \x81");
  refresh();
  EXPECT_EQ(term.row_text(1), "╔═╗ ü" + std::string(75, ' '));
  // Three characters for each of the 80 cells, less the separator after the last: 239.
  EXPECT_EQ(term.row_attrs(2).size(), 80u * 3 - 1);
  // Sizes are in bytes: 25 rows of 80 columns and a line end, plus 2 extra bytes for each of the
  // three box characters and 1 for ü.
  EXPECT_EQ(term.dump_text().size(), 25u * (80 + 1) + 3 * 2 + 1);  // box characters take 3 bytes, ü 2
  EXPECT_TRUE(rows_are(1, {"╔═╗ ü"}));
}

}  // namespace
