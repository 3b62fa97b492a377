// Builds as it stands; with BREAK_LAYOUT defined the second item both calls a
// procedure and leaves the menu, and the build must stop naming that rule.
#include "menus/menu_cycle.h"

namespace {

constexpr screen::TextDef kTexts[] = {{.row = 2, .col = 3, .text = "Menu"}};

constexpr menus::MenuItem kItems[] = {
    {.row = 4, .col = 3, .text = " Packs ", .attr = 0x1F, .hilite = 0x0F, .calls = "PACKFIND"},
#ifdef BREAK_LAYOUT
    {.row = 5, .col = 3, .text = " Quit ", .attr = 0x1F, .hilite = 0x8C, .calls = "TOP",
     .leaves = true},
#else
    {.row = 5, .col = 3, .text = " Quit ", .attr = 0x1F, .hilite = 0x8C, .leaves = true},
#endif
};

constexpr menus::MenuLayout kLayout{
    .rows = 8, .cols = 20, .attr = 0x1E, .frame_attr = 0x1F, .help = "TOP",
    .field_row = 7, .field_col = 10, .texts = kTexts, .items = kItems,
};
static_assert(screen::keeps_rules<menus::well_formed(menus::MenuScreen<kLayout>::menu)>);

}  // namespace
