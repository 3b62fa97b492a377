// STAFFREP1, the staff reports menu: the staff roster by name and the staff
// by activity assignment.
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
    {.row = 1, .col = 1, .rows = 7, .cols = 26, .style = FrameStyle::kDouble, .attr = 0x4F},
};

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 8, .text = "Staff Reports"},
    {.row = 6, .col = 3, .text = "Press ", .attr = 0x4F},
    {.row = 6, .col = 9, .text = " Escape ", .attr = 0x0F},
    {.row = 6, .col = 17, .text = " to exit", .attr = 0x4F},
};

constexpr ChoiceItem kItems[] = {
    {.row = 4, .col = 7, .text = " Alpha Roster ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 5, .col = 3, .text = " Activity Assignments ", .attr = 0x4F, .hilite = 0x0F},
};

constexpr MenuAction kActions[] = {
    {.calls = "STAFFREP"},
    {.calls = "STFACTIVITY"},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 6, .col = 25},
    {.kind = FieldKind::kChoice, .row = 6, .col = 25, .items = kItems, .wrap = true},
};

constexpr MenuDef kMenu{
    .screen = {.rows = 7, .cols = 26, .row = 1, .col = 1, .attr = 0x4E, .help = "STFREP",
               .boxes = kBoxes, .texts = kTexts, .fields = kFields},
    .actions = kActions,
};
static_assert(well_formed(kMenu));

}  // namespace

void STAFFREP1() { run_menu(kMenu); }

}  // namespace menus
