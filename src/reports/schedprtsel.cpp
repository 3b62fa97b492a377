// SCHEDPRTSEL: picks a schedule from SCHEDLOOKUP and prints SCHEDPRT for it,
// pick after pick, until Esc. The last schedule chosen stays in
// WRK.SCHEDULE.
#include "reports/reports.h"
#include "reports/selection.h"
#include "store/shared.h"

namespace reports {

namespace {

using screen::TextDef;

constexpr int kCols = 49;

constexpr screen::BoxDef kFrame[] = {selection_frame(kCols)};

constexpr TextDef kOwnTexts[] = {
    {.row = 3, .col = 12, .text = "Select the Schedule to print"},
    {.row = 7, .col = 6, .text = "Highlight the schedule and press enter."},
};
constexpr auto kTexts = with_exit_hint(kOwnTexts, 14);

constexpr auto kFields = selection_fields(37, 24, 27);

constexpr SelectionDef kWindow{
    .screen = {.rows = kSelectionRows, .cols = kCols, .attr = kSelectionAttr, .boxes = kFrame,
               .texts = kTexts, .fields = kFields},
    .value_width = 3,
    .value_format = Format::kText,
    .shared = screen::text_var(store::WRK.SCHEDULE),
    .key_field = screen::text_var(store::SCH.SCHEDNUM),
    .file = &store::SCHEDULE,
    .key = &store::SCH_NUMERIC,
    .lookup = "SCHEDLOOKUP",
    .report = "SCHEDPRT",
};
static_assert(screen::keeps_rules<well_formed(kWindow)>);

}  // namespace

void SCHEDPRTSEL() { run_selection(kWindow); }

}  // namespace reports
