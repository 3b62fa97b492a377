// PACKREPSEL: picks a pack from PACKLOOK and prints PACKREP for it, pick
// after pick, until Esc. The last pack chosen stays in WRK.PACK.
#include "reports/reports.h"
#include "reports/selection.h"
#include "store/shared.h"

namespace reports {

namespace {

using screen::BoxDef;
using screen::FieldDef;
using screen::FieldKind;
using screen::FrameStyle;
using screen::TextDef;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 12, .cols = 50, .style = FrameStyle::kDouble, .attr = 0x4F},
};

constexpr TextDef kTexts[] = {
    {.row = 3, .col = 14, .text = "Select the pack to print"},
    {.row = 7, .col = 13, .text = "Highlight the pack to print"},
    {.row = 8, .col = 18, .text = "and press enter."},
    {.row = 11, .col = 15, .text = "Press ", .attr = 0x4F},
    {.row = 11, .col = 21, .text = " Escape ", .attr = 0x0F},
    {.row = 11, .col = 29, .text = " to exit.", .attr = 0x4F},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 11, .col = 38},
    {.kind = FieldKind::kHidden, .row = 5, .col = 25},
    {.kind = FieldKind::kHidden, .row = 5, .col = 28},
};

constexpr SelectionDef kWindow{
    .screen = {.rows = 12, .cols = 50, .row = 1, .col = 1, .attr = 0x4F,
               .boxes = kBoxes, .texts = kTexts, .fields = kFields},
    .value_row = 5,
    .value_col = 25,
    .value_width = 3,
    .value_format = Format::kPackNumber,
    .shared = screen::number_var(store::WRK.PACK),
    .key_field = screen::number_var(store::PAC.PACK),
    .file = &store::PACK,
    .key = &store::PAC_PACKNUM,
    .lookup = "PACKLOOK",
    .report = "PACKREP",
};
static_assert(well_formed(kWindow));

}  // namespace

void PACKREPSEL() { run_selection(kWindow); }

}  // namespace reports
