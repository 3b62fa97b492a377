// The program's start: the main procedure, which prepares the screen and
// the help file, opens the eight record files through G_OPENFILES and hands
// over to the main menu TOP.
//
// Both run against whatever terminal is installed (the real one from main(),
// the in-memory one in tests) and in the store's current folder.
#pragma once

#include <functional>

namespace store {
class File;
}

namespace app {

// Registers every procedure of the program by its name: menus, tables,
// forms, reports and selection windows.
void register_procedures();

// Light grey on black, clear screen, help file "HOLLOW.HLP", G_OPENFILES,
// the screens' own colours again, then TOP. Returns when TOP returns.
void main_procedure();

// Opens PACK, STAFFER, CAMPER, DIST, CAMPSIT, POSITION, GENINFO and
// SCHEDULE in that order with a progress line on row 25: a missing data
// file is created, keys that must be rebuilt are rebuilt, and any other
// failure (of the open, the create or the rebuild) shows the stop message
// "<FILE>: <error text>" until the user quits the program there. On return
// all eight files are open and the screen is clear.
void G_OPENFILES();

// Opens one file as the start does: keys that must be rebuilt (missing, out
// of date, damaged or foreign) are rebuilt, calling `rebuilding` first when
// given, and a missing data file is created. Leaves the store's outcome: 0
// when the file is open.
int open_as_the_start_does(store::File& file, const std::function<void()>& rebuilding = {});

// Closes every open record file, at the end of the program. A file whose
// closing write fails (the disk full, a write fault) keeps its changes in
// its log, which the next start writes into it; each such file is told in
// the stop message ("STAFFER: DISK FULL") while the terminal is there and
// the program's exit status is made non-zero. Returns false when a file
// failed to close.
bool close_files();
// The files close_files() could not close, on standard error with what
// becomes of their changes; nothing when all closed. For after the
// terminal is given back.
void tell_close_failures();

}  // namespace app
