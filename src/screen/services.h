// The program-wide services every procedure is written against: alerted
// keys and the last key code, the bare display's colour and text, the stop
// box, help, the keyboard for reports, and the program's end.
#pragma once

#include <string>
#include <string_view>

namespace screen {

// Alerted keys: an alerted key ends input at once (inside a field it acts
// like Enter, but an entry field's variable is left unchanged) and is then
// the last key code. Up to 16 entries.
void alert_clear();
void alert(int key);
void alert(int first, int last);

// The code of the key that ended the last input.
int last_key();
void set_last_key(int code);

// The attribute used by show_text() and clear_area(); no arguments return to
// each screen's own colours (light grey on black for the bare display).
void set_colour(int foreground, int background);
void set_colour();
// Blanks a rectangle of the display (row, column, rows, columns), or with no
// arguments the whole display, in the current colour.
void clear_area(int row, int col, int rows, int cols);
void clear_area();
// Writes a text at a display row and column in the current colour.
void show_text(int row, int col, std::string_view text);

// The text's non-blank part centred in `width` columns (an odd blank before).
std::string centre(std::string_view text, int width);

// Shows the stop box with `text` and waits: Esc, Ctrl+Esc or Ctrl+Q end the
// program (end_program(1)); Enter or Ctrl+Enter close the box, restore the
// screen and the last key code, and return.
void stop_message(std::string_view text);

// Names the help file (looked for in the current directory, then along PATH).
void help_file(std::string_view name);
// Shows a help topic, or the box saying why it cannot.
void show_help(std::string_view id);

void beep();

// Keyboard for reports: whether a key is waiting, and reading one (which
// becomes the last key code).
bool key_waiting();
int read_key();
// Gives back a key that read_key() took: the next reads take the keys
// given back first, in the order they were given. For a wait that looks
// for one key (Ctrl+Esc while a print command is slow) and leaves the
// others for whatever reads keys next.
void put_back_key(int key);

// Sends what changed on the display to the terminal.
void refresh();

// Ends the program: runs the registered clean-ups (files closed, terminal
// restored) in reverse order, then exits with `status`.
[[noreturn]] void end_program(int status);
void at_end_program(void (*cleanup)());
// For a clean-up that finds the end went wrong (a file it could not
// close): the program then exits with `status` where it was to exit with
// 0. A clean-up may also end the program again (the stop message's Esc):
// the clean-ups not run yet then run, and the program exits with that
// call's status.
void raise_end_status(int status);
// Replaces the exit of end_program (the clean-ups are then not run); the
// handler must not return. Tests install one that throws.
void set_end_handler(void (*handler)(int status));

}  // namespace screen
