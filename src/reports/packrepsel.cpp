// PACKREPSEL: picks a pack from PACKLOOK and prints PACKREP for it, pick
// after pick, until Esc. The last pack chosen stays in WRK.PACK.
#include "reports/reports.h"
#include "reports/selection.h"
#include "store/shared.h"

namespace reports {

namespace {

using screen::TextDef;

constexpr int kCols = 50;

constexpr screen::BoxDef kFrame[] = {selection_frame(kCols)};

constexpr TextDef kOwnTexts[] = {
    {.row = 3, .col = 14, .text = "Select the pack to print"},
    {.row = 7, .col = 13, .text = "Highlight the pack to print"},
    {.row = 8, .col = 18, .text = "and press enter."},
};
constexpr auto kTexts = with_exit_hint(kOwnTexts, 15);

constexpr auto kFields = selection_fields(38, 25, 28);

constexpr SelectionDef kWindow{
    .screen = {.rows = kSelectionRows, .cols = kCols, .attr = kSelectionAttr, .boxes = kFrame,
               .texts = kTexts, .fields = kFields},
    .value_width = 3,
    .value_format = Format::kPackNumber,
    .shared = screen::number_var(store::WRK.PACK),
    .key_field = screen::number_var(store::PAC.PACK),
    .file = &store::PACK,
    .key = &store::PAC_PACKNUM,
    .lookup = "PACKLOOK",
    .report = "PACKREP",
};
static_assert(screen::keeps_rules<well_formed(kWindow)>);

}  // namespace

void PACKREPSEL() { run_selection(kWindow); }

}  // namespace reports
