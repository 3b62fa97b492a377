// FILES1, the files maintenance menu: the tables that keep packs, districts,
// den shelters, positions, schedules and activities.
#include "menus/menu_cycle.h"
#include "menus/menus.h"

namespace menus {

namespace {

using screen::BoxDef;
using screen::ChoiceItem;
using screen::FieldDef;
using screen::FieldKind;
using screen::FrameStyle;
using screen::TextDef;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 80, .style = FrameStyle::kDouble, .attr = 0x1F},
};

constexpr TextDef kTexts[] = {
    {.row = 7, .col = 24, .text = "Update/Create/Maintain System Files", .attr = 0x1E},
    {.row = 18, .col = 35, .text = " F1 ", .attr = 0x4E},
    {.row = 18, .col = 39, .text = " for help", .attr = 0x1E},
    {.row = 19, .col = 25, .text = " Esc ", .attr = 0x4E},
    {.row = 19, .col = 30, .text = " to back up to previous menu", .attr = 0x1E},
};

constexpr ChoiceItem kItems[] = {
    {.row = 9, .col = 32, .text = " Pack Information ", .attr = 0x1E, .hilite = 0x0F},
    {.row = 10, .col = 32, .text = " * Add District * ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 11, .col = 32, .text = " * Add Den Site * ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 12, .col = 32, .text = " * Add Positions * ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 14, .col = 30, .text = " * Set up Schedules * ", .attr = 0x1E, .hilite = 0x0F},
    {.row = 15, .col = 30, .text = " * Activity Choices * ", .attr = 0x1E, .hilite = 0x0F},
};

constexpr MenuAction kActions[] = {
    {.calls = "PACKFIND"},   {.calls = "DISTLOOKUP"}, {.calls = "CAMPLOOKIE"},
    {.calls = "POSITLOOK"},  {.calls = "SCHEDSETUP"}, {.calls = "ACTUP"},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 19, .col = 58},
    {.kind = FieldKind::kChoice, .row = 19, .col = 58, .items = kItems, .wrap = true},
};

constexpr MenuDef kMenu{
    .screen = {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1E, .help = "FILES",
               .boxes = kBoxes, .texts = kTexts, .fields = kFields},
    .actions = kActions,
};
static_assert(well_formed(kMenu));

}  // namespace

void FILES1() { run_menu(kMenu); }

}  // namespace menus
