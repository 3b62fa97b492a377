// CAMPREP, the camper reports menu: by pack, attendance by den shelter,
// schedules, alphabetical, unpaid fees and the pick-up roster.
#include "menus/menu_cycle.h"
#include "menus/menus.h"

namespace menus {

namespace {

using screen::TextDef;

// The three pieces of row 11 abut to make one prompt: column 15 plus 6 characters gives 21, plus 8
// gives 29, plus 9 gives 38, where kLayout puts the fields. Rewording one piece shifts those after
// it.
constexpr TextDef kTexts[] = {
    {.row = 2, .col = 19, .text = "Camper Reports"},
    {.row = 11, .col = 15, .text = "Press ", .attr = 0x4F},
    {.row = 11, .col = 21, .text = " Escape ", .attr = 0x0F},
    {.row = 11, .col = 29, .text = " to exit.", .attr = 0x4F},
};

// Row order is choice order: run_menu takes actions[choice - 1], so choice 3 runs SCHEDPRTSEL.
// Texts are centred in the 50 columns with their blanks counted: 13 characters start at (50 - 13 +
// 1) / 2 + 1 = 20.
constexpr MenuItem kItems[] = {
    {.row = 4, .col = 20, .text = " Pack Report ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "PACKREPSEL"},
    {.row = 5, .col = 9, .text = " Den Shelter Reports (Attendance) ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "CAMPERSITESE"},
    {.row = 6, .col = 21, .text = " Schedules ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "SCHEDPRTSEL"},
    {.row = 7, .col = 19, .text = " Alpha Report ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "CAMPALPHA"},
    {.row = 8, .col = 16, .text = " UnPaid Camperships ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "UNPAID"},
    {.row = 9, .col = 18, .text = " Pick Up Roster ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "PICKUP"},
};

constexpr MenuLayout kLayout{
    .rows = 12, .cols = 50, .attr = 0x4E, .frame_attr = 0x4F, .help = "CAMREP",
    .field_row = 11, .field_col = 38,
    .texts = kTexts, .items = kItems,
};
constexpr const MenuDef& kMenu = MenuScreen<kLayout>::menu;
static_assert(screen::keeps_rules<well_formed(kMenu)>);

}  // namespace

void CAMPREP() { run_menu(kMenu); }

}  // namespace menus
