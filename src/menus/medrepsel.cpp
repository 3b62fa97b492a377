// MEDREPSEL, the medical reports menu: medical alerts, dietary
// considerations and religious requirements.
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
    {.row = 1, .col = 1, .rows = 9, .cols = 34, .style = FrameStyle::kDouble, .attr = 0x4F},
};

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 4, .text = "Select the report to produce."},
    {.row = 8, .col = 7, .text = "Press"},
    {.row = 8, .col = 13, .text = " ", .attr = 0x0C},
    {.row = 8, .col = 14, .text = "Escape", .attr = 0x0F},
    {.row = 8, .col = 20, .text = " ", .attr = 0x0C},
    {.row = 8, .col = 22, .text = "to exit."},
};

constexpr ChoiceItem kItems[] = {
    {.row = 4, .col = 13, .text = " MED Alert ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 5, .col = 7, .text = " Dietary Consideration ", .attr = 0x4F, .hilite = 0x0F},
    {.row = 6, .col = 6, .text = " Religious Requirements ", .attr = 0x4F, .hilite = 0x0F},
};

constexpr MenuAction kActions[] = {
    {.calls = "ALLERGY"},
    {.calls = "DIET"},
    {.calls = "RELIGREQ"},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 8, .col = 30},
    {.kind = FieldKind::kChoice, .row = 8, .col = 30, .items = kItems, .wrap = true},
};

constexpr MenuDef kMenu{
    .screen = {.rows = 9, .cols = 34, .row = 1, .col = 1, .attr = 0x4F, .help = "MEDREP",
               .boxes = kBoxes, .texts = kTexts, .fields = kFields},
    .actions = kActions,
};
static_assert(well_formed(kMenu));

}  // namespace

void MEDREPSEL() { run_menu(kMenu); }

}  // namespace menus
