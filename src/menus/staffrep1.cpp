// STAFFREP1, the staff reports menu: the staff roster by name and the staff
// by activity assignment.
#include "menus/menu_cycle.h"
#include "menus/menus.h"

namespace menus {

namespace {

using screen::TextDef;

// Row 6 is one prompt in three abutting pieces, at 3, 9 and 17, and its last character stands in
// column 24.
constexpr TextDef kTexts[] = {
    {.row = 2, .col = 8, .text = "Staff Reports"},
    {.row = 6, .col = 3, .text = "Press ", .attr = 0x4F},
    {.row = 6, .col = 9, .text = " Escape ", .attr = 0x0F},
    {.row = 6, .col = 17, .text = " to exit", .attr = 0x4F},
};

constexpr MenuItem kItems[] = {
    {.row = 4, .col = 7, .text = " Alpha Roster ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "STAFFREP"},
    {.row = 5, .col = 3, .text = " Activity Assignments ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "STFACTIVITY"},
};

// Column 25 is the last one inside the frame, which stands in column 26, so a longer prompt on row
// 6 needs a wider window as well as a new field_col.
constexpr MenuLayout kLayout{
    .rows = 7, .cols = 26, .attr = 0x4E, .frame_attr = 0x4F, .help = "STFREP",
    .field_row = 6, .field_col = 25,
    .texts = kTexts, .items = kItems,
};
constexpr const MenuDef& kMenu = MenuScreen<kLayout>::menu;
static_assert(screen::keeps_rules<well_formed(kMenu)>);

}  // namespace

void STAFFREP1() { run_menu(kMenu); }

}  // namespace menus
