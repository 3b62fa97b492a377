// Internal to the real terminal's output: ncursesw, included the one way
// this program can use it.
//
// Its function-like macros are left out, since they would take over names
// such as refresh() and beep() of the screen services; its opaque struct
// screen is renamed, as the name is our namespace's.
#pragma once

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#define screen ncurses_screen_struct
#include <curses.h>
#undef screen
