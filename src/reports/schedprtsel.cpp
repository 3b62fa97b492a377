// SCHEDPRTSEL: picks a schedule from SCHEDLOOKUP and prints SCHEDPRT for it,
// pick after pick, until Esc. The last schedule chosen stays in
// WRK.SCHEDULE. While no SCHEDPRT is registered, a pick beeps and the list
// opens again.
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
    {.row = 1, .col = 1, .rows = 12, .cols = 49, .style = FrameStyle::kDouble, .attr = 0x4F},
};

constexpr TextDef kTexts[] = {
    {.row = 3, .col = 12, .text = "Select the Schedule to print"},
    {.row = 7, .col = 6, .text = "Highlight the schedule and press enter."},
    {.row = 11, .col = 14, .text = "Press ", .attr = 0x4F},
    {.row = 11, .col = 20, .text = " Escape ", .attr = 0x0F},
    {.row = 11, .col = 28, .text = " to exit.", .attr = 0x4F},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 11, .col = 37},
    {.kind = FieldKind::kHidden, .row = 5, .col = 24},
    {.kind = FieldKind::kHidden, .row = 5, .col = 27},
};

constexpr SelectionDef kWindow{
    .screen = {.rows = 12, .cols = 49, .row = 1, .col = 1, .attr = 0x4F,
               .boxes = kBoxes, .texts = kTexts, .fields = kFields},
    .value_row = 5,
    .value_col = 24,
    .value_width = 3,
    .value_format = Format::kText,
    .shared = screen::text_var(store::WRK.SCHEDULE),
    .key_field = screen::text_var(store::SCH.SCHEDNUM),
    .file = &store::SCHEDULE,
    .key = &store::SCH_NUMERIC,
    .lookup = "SCHEDLOOKUP",
    .report = "SCHEDPRT",
};
static_assert(well_formed(kWindow));

}  // namespace

void SCHEDPRTSEL() { run_selection(kWindow); }

}  // namespace reports
