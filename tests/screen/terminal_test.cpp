// The real terminal back end, run on a pseudo-terminal: what it writes, the
// keys it decodes, and that the terminal is put back on every way out.
#include "screen/terminal.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "screen/keys.h"
#include "screen/terminal_output.h"
#include "screen/services.h"
#include "support/pty.h"

namespace screen {
namespace {

using namespace std::chrono_literals;

using testing_support::Pty;

// Uses the slave side for both input and output, as a program started on a real terminal would.
// The Pty must outlive the back end opened on it.
TerminalOptions on(const Pty& pty, const char* term = "xterm-256color") {
  TerminalOptions o;
  o.in_fd = pty.slave();
  o.out_fd = pty.slave();
  o.term = term;
  return o;
}

// Returned when the time runs out, so a key that never comes fails a comparison instead of hanging
// the test.
constexpr int kNoKey = -1000;

// The next key, waiting at most `limit`.
int next_key(Backend& t, std::chrono::milliseconds limit = 3000ms) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // read_key is called once a key is known to be there, because it would otherwise block past
    // the deadline. A lone Esc counts as waiting only after the back end has given up on the rest
    // of a sequence, hence the polling.
    if (t.key_waiting()) return t.read_key();
    std::this_thread::sleep_for(2ms);
  }
  return kNoKey;
}

// A full display with something to recognise in each part: a double frame, a title and a block of
// letters. Cells are indexed from 0 and hold code page 437 bytes, so 0xC9 is ╔ and 0xCD is ═.
Display framed_display() {
  Display d;
  for (auto& row : d.cells)
    for (Cell& c : row) c = {' ', 0x1E};
  for (int c = 0; c < kCols; ++c) {
    d.cells[0][c] = {0xCD, 0x1F};
    d.cells[kRows - 1][c] = {0xCD, 0x1F};
  }
  for (int r = 0; r < kRows; ++r) {
    d.cells[r][0] = {0xBA, 0x1F};
    d.cells[r][kCols - 1] = {0xBA, 0x1F};
  }
  // The corners come after the edges, because both edge loops write to them.
  d.cells[0][0] = {0xC9, 0x1F};
  d.cells[0][kCols - 1] = {0xBB, 0x1F};
  d.cells[kRows - 1][0] = {0xC8, 0x1F};
  d.cells[kRows - 1][kCols - 1] = {0xBC, 0x1F};
  // 11 characters from index 34 put the title in the middle of 80 columns. Many tests wait for
  // this word as the sign that the display has been drawn.
  const std::string_view text = "Hollowfield";
  for (std::size_t i = 0; i < text.size(); ++i)
    d.cells[2][34 + i] = {static_cast<std::uint8_t>(text[i]), 0x1E};
  // 16 rows of 58 letters. Neighbouring cells differ, for example 'p' at (4, 11) and 'q' at (4,
  // 12), so a run of them cannot be sent as one repeated character.
  for (int r = 4; r < 20; ++r)
    for (int c = 11; c < 69; ++c) d.cells[r][c] = {static_cast<std::uint8_t>('a' + (r + c) % 26), 0x1F};
  return d;
}

// Compares the four flag words and the control characters; line speeds are left out.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// ---------------------------------------------------------------------------

TEST(Terminal, RefusesWhatCannotBeItsTerminal) {
  int fds[2];
  // A pipe is not a terminal, so opening on one must fail with a null result and a reason in
  // `error`.
  ASSERT_EQ(pipe(fds), 0);
  TerminalOptions o;
  o.in_fd = fds[0];
  o.out_fd = fds[1];
  o.term = "xterm";
  std::string error;
  EXPECT_EQ(open_terminal(o, &error), nullptr);
  EXPECT_NE(error.find("terminal"), std::string::npos) << error;
  ::close(fds[0]);
  ::close(fds[1]);

  Pty pty;
  ASSERT_TRUE(pty.ok());
  // Modes and the SIGINT handler are noted before the failing open and compared after it: a
  // refusal must leave both as they were.
  termios before{};
  tcgetattr(pty.slave(), &before);
  struct sigaction int_before {};
  // With a null new action sigaction changes nothing and just reports the current one.
  sigaction(SIGINT, nullptr, &int_before);
  // Cleared so that the text of an earlier failure cannot satisfy the next search.
  error.clear();
  EXPECT_EQ(open_terminal(on(pty, "no-such-terminal-type"), &error), nullptr);
  EXPECT_NE(error.find("no-such-terminal-type"), std::string::npos) << error;
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_TRUE(same_modes(before, after));
  struct sigaction int_after {};
  sigaction(SIGINT, nullptr, &int_after);
  EXPECT_EQ(int_after.sa_handler, int_before.sa_handler);

  // `first` stays alive during the second attempt; it is the living back end that makes a second
  // one be refused.
  auto first = open_terminal(on(pty), &error);
  ASSERT_NE(first, nullptr) << error;
  error.clear();
  EXPECT_EQ(open_terminal(on(pty), &error), nullptr);
  EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

TEST(Terminal, EntersProgramModeAndPutsEverythingBack) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  termios before{};
  tcgetattr(pty.slave(), &before);
  struct sigaction term_before {};
  sigaction(SIGTERM, nullptr, &term_before);
  std::string error;
  auto t = open_terminal(on(pty), &error);
  ASSERT_NE(t, nullptr) << error;

  termios raw{};
  tcgetattr(pty.slave(), &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << "Ctrl+C must be a key, not SIGINT";
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u) << "Ctrl+S/Ctrl+Q and CR must reach the program";
  // Splits the output: what lies before `opened` was written by opening, what lies between
  // `opened` and `closed` by the destructor.
  const std::size_t opened = pty.mark();
  const std::string enter = pty.output().substr(0, opened);
  for (const char* seq : {"\x1b[?1049h", "\x1b[>4;2m", "\x1b[>25u", "\x1b=", "\x1b[?1h", "\x1b[?1035l", "\x1b[?25l"})
    EXPECT_NE(enter.find(seq), std::string::npos) << testing::PrintToString(std::string(seq));
  // Kitty keeps one flag stack per screen: the push belongs to the
  // alternate screen.
  EXPECT_LT(enter.find("\x1b[?1049h"), enter.find("\x1b[>25u"));

  // Destroying the back end is what puts the terminal back; there is no separate close call.
  t.reset();
  const std::size_t closed = pty.mark();
  const std::string leave = pty.output().substr(opened, closed - opened);
  for (const char* seq : {"\x1b[<u", "\x1b[>4m", "\x1b[?1l", "\x1b>", "\x1b[?1035h", "\x1b[?25h", "\x1b[?1049l"})
    EXPECT_NE(leave.find(seq), std::string::npos) << testing::PrintToString(std::string(seq));
  // The pop must come before leaving the alternate screen, or it would act on the main screen's
  // stack and leave the push in place.
  EXPECT_LT(leave.find("\x1b[<u"), leave.find("\x1b[?1049l"));
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_TRUE(same_modes(before, after));
  struct sigaction term_after {};
  sigaction(SIGTERM, nullptr, &term_after);
  EXPECT_EQ(term_after.sa_handler, term_before.sa_handler);

  // And it can be opened again.
  t = open_terminal(on(pty), &error);
  // Opening succeeds because destroying the first back end also lifted the "already open" refusal.
  EXPECT_NE(t, nullptr) << error;
}

// A vt100's strings carry delays ("$<50>" after clear, "$<2>" after sgr0):
// ncurses carries them out; they never reach the screen as text.
TEST(Terminal, DelaysInTerminalStringsAreNeverWrittenAsText) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto t = open_terminal(on(pty, "vt100"), &error);
  ASSERT_NE(t, nullptr) << error;
  // Drawing and then closing brings the strings for opening, clearing, attributes and closing into
  // the output, and all of it is searched.
  t->present(framed_display());
  t.reset();
  pty.mark();
  const std::string out = pty.output();
  // Checked first, since empty output would pass the search for "$<" without proving anything.
  EXPECT_NE(out.find("Hollowfield"), std::string::npos) << "the screen was written";
  EXPECT_EQ(out.find("$<"), std::string::npos) << testing::PrintToString(out);
}

TEST(Terminal, OnlyChangedCellsReachTheTerminal) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto t = open_terminal(on(pty), &error);
  ASSERT_NE(t, nullptr) << error;
  // Lets the opening sequences be left out of the count, so `start` marks the beginning of the
  // first drawing.
  pty.mark();

  Display d = framed_display();
  const std::size_t start = pty.size();
  t->present(d);
  const std::size_t full_end = pty.mark();
  const std::string full = pty.output().substr(start, full_end - start);
  EXPECT_NE(full.find("\u2554\u2550\u2550"), std::string::npos) << "frame drawn as UTF-8 box characters";
  EXPECT_NE(full.find("Hollowfield"), std::string::npos);

  // The bar moves: one row's attributes over 58 columns.
  for (int c = 11; c < 69; ++c) d.cells[10][c].attr = 0x70;
  // The letters are the same, but a terminal takes attributes along with characters, so all 58
  // cells have to be sent again.
  t->present(d);
  const std::size_t bar_end = pty.mark();
  const std::size_t bar_bytes = bar_end - full_end;
  // 58 one-byte letters leave some 140 bytes for cursor moves and colour changes. A redraw of more
  // than the one row would break this limit or the ratio below.
  EXPECT_LT(bar_bytes, 200u);
  EXPECT_LT(bar_bytes * 10, full.size()) << "full redraw " << full.size() << " bytes, bar move " << bar_bytes;

  // Nothing changed: next to nothing is sent.
  t->present(d);
  // Not zero, because a few bytes for the cursor or attributes are allowed even when no cell has
  // changed.
  EXPECT_LT(pty.mark() - bar_end, 20u);
}

TEST(Terminal, ColoursOfThePcAttributes) {
  struct Case {
    const char* term;
    std::uint8_t attr;
    std::vector<std::string> sgr;  // parameters that must appear before the X
  };
  // The high digit of an attribute is the background, with its top bit for blinking, and the low
  // digit the foreground. 0x1E is background 1, blue, which SGR numbers 4, giving 44. Foreground
  // 14 is bright yellow, giving 93, or 33 with bold where there are just 8 colours.
  const Case cases[] = {
      {"xterm-256color", 0x1E, {"93", "44"}},      // yellow on blue
      {"xterm-256color", 0x4F, {"97", "41"}},      // white on red
      {"xterm-256color", 0x8C, {"91", "40", "5"}},  // blinking light red on black
      {"xterm-256color", 0x06, {"33", "40"}},      // brown on black
      {"xterm", 0x1E, {"33", "44", "1"}},          // 8 colours: bright by bold
      {"xterm", 0x07, {"37", "40"}},
      {"linux", 0x1A, {"32", "44", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " attribute " + std::to_string(c.attr));
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    // Declared after `pty`, so it is destroyed before it at the end of each round: it can still
    // write its closing strings, and the next round may open a terminal again.
    auto t = open_terminal(on(pty, c.term), &error);
    ASSERT_NE(t, nullptr) << error;
    Display d;
    // The empty display goes out first, so that the second present has a single changed cell to
    // send and the X stands out in the output.
    t->present(d);
    const std::size_t from = pty.mark();
    d.cells[5][5] = {'X', c.attr};
    t->present(d);
    const std::size_t to = pty.mark();
    const std::string out = pty.output().substr(from, to - from);
    const std::size_t x = out.find('X');
    ASSERT_NE(x, std::string::npos) << testing::PrintToString(out);
    // Collect the SGR parameters sent before the character.
    std::vector<std::string> params;
    // Looks at each escape sequence that begins before the X. When none is left find gives npos,
    // which is not below x, and the loop ends.
    for (std::size_t at = out.find("\x1b["); at < x; at = out.find("\x1b[", at + 2)) {
      std::size_t end = at + 2;
      while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
      // Cursor moves and other sequences end in a different letter and are skipped.
      if (end < out.size() && out[end] == 'm') {
        // "93;44" is split into "93" and "44". Whether the parameters come in one sequence or
        // several, and in which order, is left open.
        std::string p = out.substr(at + 2, end - at - 2);
        std::size_t s = 0;
        for (std::size_t semi; (semi = p.find(';', s)) != std::string::npos; s = semi + 1)
          params.push_back(p.substr(s, semi - s));
        params.push_back(p.substr(s));
      }
    }
    for (const std::string& want : c.sgr)
      EXPECT_NE(std::find(params.begin(), params.end(), want), params.end())
          << "SGR " << want << " missing in " << testing::PrintToString(out);
  }
}

TEST(Terminal, KeysArriveDecoded) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto t = open_terminal(on(pty), &error);
  ASSERT_NE(t, nullptr) << error;
  struct Case {
    std::vector<std::string> parts;  // written one after another, a little apart
    int code;
  };
  // Some sequences are cut in the middle to show that a partial one is held until its rest
  // arrives. The two halves of a UTF-8 ╔ give the single code 0xC9. In the last case the
  // terminal's answer to a query is swallowed and just the 'z' behind it is delivered.
  const Case cases[] = {
      {{"\x1b[13;5u"}, key::kCtrlEnter},
      {{"\x1b[27;5;27~"}, key::kCtrlEsc},
      {{"\x1b[1;5", "H"}, key::kCtrlHome},
      {{"\x1b", "[1;2P"}, key::kShiftF1},
      {{"\xe2\x95", "\x94"}, 0xC9},
      {{"\x1b"}, key::kEsc},
      {{"\x03"}, key::ctrl('C')},
      {{"\x11"}, key::kCtrlQ},
      {{"\x1bOM"}, key::kEnter},
      {{"\x1bOQ"}, key::kCtrlEnter},
      {{"\x1b[?1;2c" "z"}, 'z'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.parts));
    for (const std::string& p : c.parts) {
      pty.type(p);
      // Long enough for the parts to be read separately, yet it has to stay shorter than the back
      // end's wait after Esc, or "\x1b" would be delivered as the Esc key before "[1;2P" arrives.
      std::this_thread::sleep_for(15ms);
    }
    EXPECT_EQ(next_key(*t), c.code);
  }
  // No sequence may leave stray bytes behind as further keys.
  EXPECT_FALSE(t->key_waiting());

  // A character with no code page 437 form beeps and is not delivered.
  const std::size_t from = pty.mark();
  // The literal is in two pieces because "\xaca" would read the 'a' as one more hex digit.
  pty.type("\xe2\x82\xac" "a");
  EXPECT_EQ(next_key(*t), 'a');
  EXPECT_TRUE(pty.wait_for("\a", from));
}

TEST(Terminal, NumLockIsTheProgramsOwn) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto t = open_terminal(on(pty), &error);
  ASSERT_NE(t, nullptr) << error;
  EXPECT_TRUE(t->num_lock());
  // The keypad's 8 in application mode. The terminal sends the same bytes both times; the back
  // end's own Num Lock state, on at the start, decides between '8' and Up.
  pty.type("\x1bOx");
  EXPECT_EQ(next_key(*t), '8');
  t->set_num_lock(false);
  EXPECT_FALSE(t->num_lock());
  pty.type("\x1bOx");
  EXPECT_EQ(next_key(*t), key::kUp);
}

TEST(Terminal, CursorFollowsTheDisplay) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto t = open_terminal(on(pty), &error);
  ASSERT_NE(t, nullptr) << error;
  Display d;
  t->present(d);
  std::size_t from = pty.mark();

  d.cursor_visible = true;
  // The cursor's row and column count from 1, unlike the cell indexes, and so go into the sequence
  // unchanged as 12;30.
  d.cursor_row = 12;
  d.cursor_col = 30;
  d.insert_mode = false;
  t->present(d);
  std::size_t to = pty.mark();
  std::string out = pty.output().substr(from, to - from);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(out.find("\x1b[3 q"), std::string::npos) << "overtype: underline";
  EXPECT_NE(out.find("\x1b[12;30H"), std::string::npos) << testing::PrintToString(out);

  d.insert_mode = true;
  // Nothing but the insert mode differs from the last display, so that alone must be enough to
  // send a new cursor shape.
  t->present(d);
  // The slices join up: each begins where the one before ended, so a sequence from an earlier
  // present cannot count for this one.
  from = to;
  to = pty.mark();
  EXPECT_NE(pty.output().substr(from, to - from).find("\x1b[1 q"), std::string::npos) << "insert: block";

  d.cursor_visible = false;
  t->present(d);
  from = to;
  to = pty.mark();
  EXPECT_NE(pty.output().substr(from, to - from).find("\x1b[?25l"), std::string::npos);
}

TEST(Terminal, SmallTerminalShowsAMessageUntilEnlarged) {
  // Rows come first: 24 by 80 is one row too few.
  Pty pty(24, 80);
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto t = open_terminal(on(pty), &error);
  ASSERT_NE(t, nullptr) << error;
  const Display d = framed_display();
  t->present(d);
  std::size_t from = pty.mark();
  EXPECT_NE(pty.output().find("at least 80 x 25"), std::string::npos);
  // The message itself begins with "Hollowfield" and a space, so the word is searched for with an
  // escape sequence right behind it, as the title could appear in a drawn display.
  EXPECT_EQ(pty.output().find("Hollowfield\x1b"), std::string::npos);

  // Keys typed while the display cannot be seen are dropped.
  pty.type("a");
  // Gives the byte time to arrive; otherwise "no key waiting" could just mean that it had not come
  // yet.
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(t->key_waiting());

  pty.resize(30, 100);
  // Raised by hand so that the back end looks at the new size; read_key then reports the change as
  // kResize.
  raise(SIGWINCH);
  EXPECT_EQ(t->read_key(), key::kResize);
  const std::size_t to = pty.mark();
  // There was no present call since the resize: the back end has kept the last display it was
  // given and draws it by itself.
  const std::string redraw = pty.output().substr(from, to - from);
  EXPECT_NE(redraw.find("\u2554\u2550"), std::string::npos) << "the display drawn again";
  EXPECT_NE(redraw.find("Hollowfield"), std::string::npos);
  pty.type("b");
  EXPECT_EQ(next_key(*t), 'b');

  pty.resize(20, 70);
  raise(SIGWINCH);
  from = pty.size();
  EXPECT_EQ(t->read_key(), key::kResize);
  // The message gives columns before rows, while resize takes rows before columns.
  EXPECT_TRUE(pty.wait_for("This one is 70 x 20", from));
}

// The message wraps to the window at word boundaries, a size never split,
// and says the same at every width from 20 columns: at 80 it is the three
// lines as they always were; in narrower windows only the size needed.
TEST(Terminal, SmallWindowMessageWrapsToTheWidth) {
  using Lines = std::vector<std::string>;
  // The arguments are columns, then rows. The first sentence keeps its own line although the next
  // words would fit into 80 columns.
  EXPECT_EQ(tty::small_window_lines(80, 24),
            (Lines{"Hollowfield needs a window of at least 80 x 25.",
                   "This one is 80 x 24: please make it larger,", "or press Esc to leave the program."}));
  // "Hollowfield needs a window of at least" takes 38 of the 40 columns, so the size moves down as
  // a whole.
  EXPECT_EQ(tty::small_window_lines(40, 10),
            (Lines{"Hollowfield needs a window of at least", "80 x 25.", "This one is 40 x 10: please make it",
                   "larger,", "or press Esc to leave the program."}));
  EXPECT_EQ(tty::small_window_lines(19, 30), Lines{"80x25"});
  for (int cols = 20; cols <= 80; ++cols) {
    SCOPED_TRACE(cols);
    const Lines lines = tty::small_window_lines(cols, 7);
    std::string all;
    bool needed = false, size = false;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(cols)) << line;
      // Joins the lines with single spaces, which must give back the full text: wrapping may not
      // drop, double or reorder a word.
      all += (all.empty() ? "" : " ") + line;
      // Each size has to be found inside one line, which is how a split size would be noticed.
      needed = needed || line.find("80 x 25.") != std::string::npos;
      size = size || line.find(std::to_string(cols) + " x 7:") != std::string::npos;
    }
    EXPECT_EQ(all, "Hollowfield needs a window of at least 80 x 25. This one is " + std::to_string(cols) +
                       " x 7: please make it larger, or press Esc to leave the program.");
    EXPECT_TRUE(needed && size);
  }
}

// ---------------------------------------------------------------------------
// Ways out, each in a child process on the pseudo-terminal.

// Runs `body` in a child with the terminal open on the pty and the framed
// display shown; returns its wait status, or -1 when it did not end within
// the limit (it is killed). A terminal that does not open exits 90.
int run_child(Pty& pty, const std::function<void(Backend&)>& body, const std::function<void(pid_t)>& parent,
              std::chrono::milliseconds limit = 10000ms) {
  return testing_support::run_in_child(
      pty,
      [&] {
        // Removes any handler inherited from the test process, so that end_program really ends the
        // child.
        set_end_handler(nullptr);
        std::string error;
        auto t = open_terminal(on(pty), &error);
        // _exit ends the child without running the exit handlers copied from the test process.
        if (t == nullptr) _exit(90);
        // Drawn before `body` starts, so a parent that sees the title knows the terminal is open
        // and its signal handlers are in place.
        t->present(framed_display());
        body(*t);
      },
      parent, limit);
}

void expect_restored(const Pty& pty, const termios& before) {
  // The last output may reach the reader after the child has ended, so this waits for it before
  // the output is copied.
  EXPECT_TRUE(pty.wait_for("\x1b[?1049l", 0, 2000ms));
  const std::string out = pty.output();
  // The searches below start at the push made on opening, so that a match has to come after the
  // terminal was taken over.
  const std::size_t pushed = out.find("\x1b[>25u");
  // Must stop the function here: with npos as the starting point the searches below would all fail
  // and hide the cause.
  ASSERT_NE(pushed, std::string::npos);
  EXPECT_NE(out.find("\x1b[<u", pushed), std::string::npos);
  EXPECT_NE(out.find("\x1b[>4m", pushed), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h", pushed), std::string::npos);
  EXPECT_NE(out.find("\x1b[?1049l", pushed), std::string::npos);
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_TRUE(same_modes(before, after));
}

TEST(TerminalWaysOut, FatalSignalsRestoreThenKill) {
  for (int signo : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    SCOPED_TRACE(strsignal(signo));
    Pty pty(25, 80, Pty::kReadLater);
    ASSERT_TRUE(pty.ok());
    termios before{};
    tcgetattr(pty.slave(), &before);
    const int status = run_child(
        pty, [signo](Backend&) { raise(signo); }, [](pid_t) {});
    ASSERT_NE(status, -1) << "child did not end";
    // The child has to die of the signal itself, not exit with a code, so whoever started it still
    // learns the real cause after the restore.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signo);
    expect_restored(pty, before);
  }
}

TEST(TerminalWaysOut, EndSignalsEndTheProgramAtItsNextKeyWait) {
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signo));
    Pty pty(25, 80, Pty::kReadLater);
    ASSERT_TRUE(pty.ok());
    termios before{};
    tcgetattr(pty.slave(), &before);
    const int status = run_child(
        pty,
        [](Backend& t) {
          // Never returns by itself, so the one way out is through read_key noticing the signal.
          for (;;) t.read_key();
        },
        [&](pid_t pid) {
          // A signal sent before the title shows could arrive before the back end has set its
          // handlers, and would then just kill the child.
          ASSERT_TRUE(pty.wait_for("Hollowfield"));
          kill(pid, signo);
        });
    ASSERT_NE(status, -1) << "child did not end";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // The shell's convention: SIGTERM, 15, gives 143 and SIGINT, 2, gives 130.
    EXPECT_EQ(WEXITSTATUS(status), 128 + signo);
    expect_restored(pty, before);
  }
}

TEST(TerminalWaysOut, ASecondEndSignalEndsAtOnce) {
  Pty pty(25, 80, Pty::kReadLater);
  ASSERT_TRUE(pty.ok());
  termios before{};
  tcgetattr(pty.slave(), &before);
  const int status = run_child(
      pty,
      [](Backend&) {
        for (;;) pause();  // busy elsewhere: never waits for a key
      },
      [&](pid_t pid) {
        ASSERT_TRUE(pty.wait_for("Hollowfield"));
        kill(pid, SIGTERM);
        // Signals of the same number do not queue: sent too close together the two could merge
        // into one, and the child would go on pausing.
        std::this_thread::sleep_for(50ms);
        kill(pid, SIGTERM);
      });
  ASSERT_NE(status, -1) << "child did not end";
  // Killed by the signal this time, instead of exiting with 143: the orderly end needs a key wait
  // that never comes here.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  expect_restored(pty, before);
}

TEST(TerminalWaysOut, EndProgramRunsTheRestore) {
  Pty pty(25, 80, Pty::kReadLater);
  ASSERT_TRUE(pty.ok());
  termios before{};
  tcgetattr(pty.slave(), &before);
  const int status = run_child(
      pty,
      [](Backend& t) {
        // end_program exits without unwinding this stack, so the back end's destructor is not
        // reached from here; the restore has to be run as part of ending the program.
        if (t.read_key() == key::kCtrlQ) end_program(3);
      },
      [&](pid_t) {
        ASSERT_TRUE(pty.wait_for("Hollowfield"));
        pty.type("\x11");
      });
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  expect_restored(pty, before);
}

TEST(TerminalWaysOut, StoppedAndContinued) {
  Pty pty(25, 80, Pty::kReadLater);
  ASSERT_TRUE(pty.ok());
  termios before{};
  tcgetattr(pty.slave(), &before);
  const int status = run_child(
      pty,
      [](Backend& t) {
        for (;;)
          if (t.read_key() == key::kCtrlQ) _exit(0);
      },
      [&](pid_t pid) {
        ASSERT_TRUE(pty.wait_for("Hollowfield"));
        // Taken before the signal, so that just the output caused by the stop is searched.
        const std::size_t from = pty.size();
        kill(pid, SIGTSTP);
        int st = 0;
        // WUNTRACED reports the stop without collecting the child, so run_child can still wait for
        // its exit. The restore must be complete by then, since a stopped process writes nothing
        // more.
        ASSERT_EQ(waitpid(pid, &st, WUNTRACED), pid);
        EXPECT_TRUE(WIFSTOPPED(st));
        EXPECT_TRUE(pty.wait_for("\x1b[?1049l", from)) << "terminal given back while stopped";
        termios stopped{};
        tcgetattr(pty.slave(), &stopped);
        EXPECT_TRUE(same_modes(before, stopped));
        // Positions the searches after the stop; the title from the first drawing would otherwise
        // match at once.
        const std::size_t resumed = pty.size();
        kill(pid, SIGCONT);
        EXPECT_TRUE(pty.wait_for("\x1b[?1049h", resumed));
        EXPECT_TRUE(pty.wait_for("Hollowfield", resumed)) << "drawn again";
        pty.type("\x11");
      });
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalWaysOut, HangUpEndsTheProgram) {
  Pty pty(25, 80, Pty::kReadLater);
  ASSERT_TRUE(pty.ok());
  const int status = run_child(
      pty,
      [](Backend& t) {
        for (;;) t.read_key();
      },
      [&](pid_t) {
        ASSERT_TRUE(pty.wait_for("Hollowfield"));
        // With the master side closed, reading the slave reports the end of the terminal. The
        // modes cannot be compared afterwards, so no restore is checked.
        pty.close_master();
      });
  ASSERT_NE(status, -1) << "child did not end when its terminal went away";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // Status 1, unlike the 129 that SIGHUP gives above: here the program ends because its terminal
  // is gone.
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace screen
