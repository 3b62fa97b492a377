// TOP, the main menu: camper applications, staff, the files maintenance
// menu, the reports menu and Quit.
#include "menus/menu_cycle.h"
#include "menus/menus.h"

namespace menus {

namespace {

using screen::TextDef;
using screen::text_length;

// Some texts complete the menu item on their row: "Enter" ends at column 33, " Applications "
// fills 35 to 48 and " Info" follows at 49. Moving such an item means moving its texts too. The
// centring checks below pick entries 1 to 5 by index, so a text inserted before them shifts what
// is checked.
constexpr TextDef kTexts[] = {
    {.row = 1, .col = 37, .text = "Main Menu"},
    {.row = 5, .col = 30, .text = "Welcome to Hollowfield"},
    {.row = 6, .col = 36, .text = kVersion},
    {.row = 8, .col = 32, .text = "See the information"},
    {.row = 9, .col = 27, .text = "in the README.TXT file before"},
    {.row = 10, .col = 24, .text = "using this program the first time."},
    {.row = 12, .col = 29, .text = "Enter", .attr = 0x1E},
    {.row = 12, .col = 49, .text = " Info", .attr = 0x1E},
    {.row = 14, .col = 32, .text = "Enter", .attr = 0x1E},
    {.row = 14, .col = 46, .text = "Data", .attr = 0x1E},
    {.row = 20, .col = 35, .text = " F1 ", .attr = 0x4E},
    {.row = 20, .col = 39, .text = " for help       ", .attr = 0x1E},
    {.row = 21, .col = 26, .text = "Press ", .attr = 0x1E},
    {.row = 21, .col = 32, .text = " F1 ", .attr = 0x4E},
    {.row = 21, .col = 36, .text = " for help at anytime.", .attr = 0x1E},
};

// The welcome lines stand centred in the 80 columns.
static_assert(kTexts[1].col == centred_col(text_length(kTexts[1].text), 80));
// Ties the column to the length of kVersion: 11 characters start at (80 - 11 + 1) / 2 + 1 = 36,
// while 12 would have to start at 35, and the build stops until the column is changed.
static_assert(kTexts[2].col == centred_col(text_length(kTexts[2].text), 80));
static_assert(kTexts[3].col == centred_col(text_length(kTexts[3].text), 80));
static_assert(kTexts[4].col == centred_col(text_length(kTexts[4].text), 80));
static_assert(kTexts[5].col == centred_col(text_length(kTexts[5].text), 80));

// Quit sets leaves and no calls, as well_formed wants exactly one of the two. Choosing it makes
// run_menu return, just as Esc and Ctrl+Esc do.
constexpr MenuItem kItems[] = {
    {.row = 12, .col = 35, .text = " Applications ", .attr = 0x1F, .hilite = 0x0F, .calls = "APPS"},
    {.row = 14, .col = 38, .text = " Staff ", .attr = 0x1F, .hilite = 0x0F, .calls = "STF1"},
    {.row = 15, .col = 32, .text = " Files Maintenance ", .attr = 0x1F, .hilite = 0x0F,
     .calls = "FILES1"},
    {.row = 16, .col = 34, .text = " Reports Menu ", .attr = 0x1F, .hilite = 0x0F,
     .calls = "REPORTS1"},
    {.row = 18, .col = 38, .text = " Quit ", .attr = 0x1F, .hilite = 0x8C, .leaves = true},
};

// "Main Menu" takes columns 37 to 45 of the top row, so the opening leaves one free column on
// either side; a longer title needs a new gap_col and gap_len.
constexpr MenuLayout kLayout{
    .rows = 25, .cols = 80, .attr = 0x1E, .frame_attr = 0x1F, .help = "TOP",
    .field_row = 21, .field_col = 57,
    .texts = kTexts, .items = kItems,
    // The top line leaves columns 36 to 46 open for the title.
    .gap_col = 36, .gap_len = 11,
};
constexpr const MenuDef& kMenu = MenuScreen<kLayout>::menu;
static_assert(screen::keeps_rules<well_formed(kMenu)>);

}  // namespace

void TOP() { run_menu(kMenu); }

}  // namespace menus
