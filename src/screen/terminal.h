// The real terminal: the back end that shows the 25 x 80 display on the
// user's terminal and reads its keys.
//
// Output goes through ncursesw, which knows each terminal's capabilities and
// sends only the cells that changed; code page 437 characters are shown as
// their Unicode forms. Input is read from the terminal directly and decoded
// by KeyDecoder (screen/keydecode.h), with the extended keyboard modes of
// xterm, kitty and tmux switched on while the program runs.
//
// While it is open the terminal is in raw mode on the alternate screen
// (Ctrl+C, Ctrl+S, Ctrl+Q and Ctrl+Z are keys) and is put back as it was on
// every way out: closing, end_program (a clean-up registered with
// at_end_program), exit, SIGINT/SIGTERM/SIGHUP (the program ends through
// end_program at its next wait for a key; a second such signal ends it at
// once), and fatal signals (restored, then the signal is raised again).
// SIGTSTP gives the terminal back while stopped; SIGWINCH redraws. A
// terminal smaller than 80 x 25 shows a short message until it is made
// large enough; Esc, Ctrl+Esc, F3 and Ctrl+Q typed meanwhile end the program
// with status 0, Ctrl+C with 130, and other keys are dropped, since the user
// cannot see what they would do.
//
// On the Linux console the Num Lock light follows the program's Num Lock
// state and is put back at the end.
#pragma once

#include <memory>
#include <string>

#include "screen/backend.h"

namespace screen {

struct TerminalOptions {
  int in_fd = 0;      // keys are read here
  int out_fd = 1;     // the screen is written here (the same terminal)
  std::string term;   // terminal type; empty: the TERM environment variable
  int esc_wait_ms = 40;    // how long a lone Esc waits for the rest of a sequence
  int rest_wait_ms = 300;  // how long a started sequence waits for its end
};

// Opens the terminal on standard input and output. Returns nullptr, with the
// reason in *error, when they are not a terminal, the terminal type is
// unknown or cannot place the cursor, no UTF-8 locale exists, or a terminal
// is already open in this program. Closing is destroying the back end.
std::unique_ptr<Backend> open_terminal(std::string* error);
std::unique_ptr<Backend> open_terminal(const TerminalOptions& options, std::string* error);

// While the open terminal is smaller than 80 x 25, shows the message and
// waits until it is made large enough or the user ends the program there.
// Returns at once when the terminal is large enough or none is open.
void wait_for_room();

}  // namespace screen
