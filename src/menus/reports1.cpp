// REPORTS1, the reports menu: the camper, staff and medical report menus,
// the activity report and the schedule report.
#include "menus/menu_cycle.h"
#include "menus/menus.h"

namespace menus {

namespace {

using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 20, .text = "Reports Menu"},
    {.row = 10, .col = 19, .text = " ", .attr = 0x1C},
    {.row = 10, .col = 20, .text = " F1 ", .attr = 0x4E},
    {.row = 10, .col = 24, .text = " for help", .attr = 0x1E},
    {.row = 11, .col = 9, .text = " Esc ", .attr = 0x4E},
    {.row = 11, .col = 14, .text = " to back up to previous menu.", .attr = 0x1E},
};

// CAMPREP, STAFFREP1 and MEDREPSEL are menus themselves: screen::call runs a second run_menu
// inside this one, and when that returns the user is back in this window. SCHEDPRTSEL is called
// from CAMPREP as well, so a new name for it has to be changed in both tables.
constexpr MenuItem kItems[] = {
    {.row = 4, .col = 22, .text = " Campers ", .attr = 0x1F, .hilite = 0x0F, .calls = "CAMPREP"},
    {.row = 5, .col = 23, .text = " Staff ", .attr = 0x1F, .hilite = 0x0F, .calls = "STAFFREP1"},
    {.row = 6, .col = 21, .text = " Activities ", .attr = 0x1F, .hilite = 0x0F, .calls = "ACTREPS"},
    {.row = 7, .col = 21, .text = " Schedules ", .attr = 0x1F, .hilite = 0x0F,
     .calls = "SCHEDPRTSEL"},
    {.row = 8, .col = 18, .text = " Medical Reports ", .attr = 0x1F, .hilite = 0x0F,
     .calls = "MEDREPSEL"},
};

// The fields follow the Esc prompt: its last piece starts at column 14 and has 29 characters,
// which gives 43.
constexpr MenuLayout kLayout{
    .rows = 12, .cols = 50, .attr = 0x1E, .frame_attr = 0x1E, .help = "REPORT",
    .field_row = 11, .field_col = 43,
    .texts = kTexts, .items = kItems,
};
constexpr const MenuDef& kMenu = MenuScreen<kLayout>::menu;
// Stops the build when the tables break a rule of the cycle, such as an item that both calls a
// procedure and leaves the menu.
static_assert(screen::keeps_rules<well_formed(kMenu)>);

}  // namespace

void REPORTS1() { run_menu(kMenu); }

}  // namespace menus
