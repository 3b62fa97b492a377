// FILES1, the files maintenance menu: the tables that keep packs, districts,
// den shelters, positions, schedules and activities.
#include "menus/menu_cycle.h"
#include "menus/menus.h"

namespace menus {

namespace {

using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 7, .col = 24, .text = "Update/Create/Maintain System Files", .attr = 0x1E},
    {.row = 18, .col = 35, .text = " F1 ", .attr = 0x4E},
    {.row = 18, .col = 39, .text = " for help", .attr = 0x1E},
    {.row = 19, .col = 25, .text = " Esc ", .attr = 0x4E},
    {.row = 19, .col = 30, .text = " to back up to previous menu", .attr = 0x1E},
};

// Choices are numbered by place in this table, not by screen row: the skipped row 13 only sets the
// last two items apart, and " * Set up Schedules * " on row 14 is choice 5.
constexpr MenuItem kItems[] = {
    {.row = 9, .col = 32, .text = " Pack Information ", .attr = 0x1E, .hilite = 0x0F,
     .calls = "PACKFIND"},
    {.row = 10, .col = 32, .text = " * Add District * ", .attr = 0x1F, .hilite = 0x0F,
     .calls = "DISTLOOKUP"},
    {.row = 11, .col = 32, .text = " * Add Den Site * ", .attr = 0x1F, .hilite = 0x0F,
     .calls = "CAMPLOOKIE"},
    {.row = 12, .col = 32, .text = " * Add Positions * ", .attr = 0x1F, .hilite = 0x0F,
     .calls = "POSITLOOK"},
    {.row = 14, .col = 30, .text = " * Set up Schedules * ", .attr = 0x1E, .hilite = 0x0F,
     .calls = "SCHEDSETUP"},
    {.row = 15, .col = 30, .text = " * Activity Choices * ", .attr = 0x1E, .hilite = 0x0F,
     .calls = "ACTUP"},
};

// Both fields stand right behind the Esc prompt, whose last piece starts at column 30 and is 28
// characters long: 30 + 28 = 58.
constexpr MenuLayout kLayout{
    .rows = 25, .cols = 80, .attr = 0x1E, .frame_attr = 0x1F, .help = "FILES",
    .field_row = 19, .field_col = 58,
    .texts = kTexts, .items = kItems,
};
// A reference to the one menu MenuScreen builds at compile time. kLayout is a template argument by
// reference, so it needs static storage, and the menu's texts still point into kTexts.
constexpr const MenuDef& kMenu = MenuScreen<kLayout>::menu;
static_assert(screen::keeps_rules<well_formed(kMenu)>);

}  // namespace

void FILES1() { run_menu(kMenu); }

}  // namespace menus
