// MEDREPSEL, the medical reports menu: medical alerts, dietary
// considerations and religious requirements.
#include "menus/menu_cycle.h"
#include "menus/menus.h"

namespace menus {

namespace {

using screen::TextDef;

// The single blanks at columns 13 and 20 give "Escape" a margin in their own colour. Columns 12
// and 21 are written by no text, so they separate that block from the words around it.
constexpr TextDef kTexts[] = {
    {.row = 2, .col = 4, .text = "Select the report to produce."},
    {.row = 8, .col = 7, .text = "Press"},
    {.row = 8, .col = 13, .text = " ", .attr = 0x0C},
    {.row = 8, .col = 14, .text = "Escape", .attr = 0x0F},
    {.row = 8, .col = 20, .text = " ", .attr = 0x0C},
    {.row = 8, .col = 22, .text = "to exit."},
};

constexpr MenuItem kItems[] = {
    {.row = 4, .col = 13, .text = " MED Alert ", .attr = 0x4F, .hilite = 0x0F, .calls = "ALLERGY"},
    {.row = 5, .col = 7, .text = " Dietary Consideration ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "DIET"},
    {.row = 6, .col = 6, .text = " Religious Requirements ", .attr = 0x4F, .hilite = 0x0F,
     .calls = "RELIGREQ"},
};

// The frame takes rows 1 and 9 and columns 1 and 34, which leaves rows 2 to 8 and columns 2 to 33
// for the texts, items and fields.
constexpr MenuLayout kLayout{
    .rows = 9, .cols = 34, .attr = 0x4F, .frame_attr = 0x4F, .help = "MEDREP",
    .field_row = 8, .field_col = 30,
    .texts = kTexts, .items = kItems,
};
constexpr const MenuDef& kMenu = MenuScreen<kLayout>::menu;
static_assert(screen::keeps_rules<well_formed(kMenu)>);

}  // namespace

void MEDREPSEL() { run_menu(kMenu); }

}  // namespace menus
