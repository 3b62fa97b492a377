// CAMPERSITESE: picks a den shelter from CAMPLOOK and prints CAMPERSITE for
// it, pick after pick, until Esc. The last shelter chosen stays in
// WRK.SHELTER.
#include "reports/reports.h"
#include "reports/selection.h"
#include "store/shared.h"

namespace reports {

namespace {

using screen::TextDef;

constexpr int kCols = 50;

constexpr screen::BoxDef kFrame[] = {selection_frame(kCols)};

constexpr TextDef kOwnTexts[] = {
    {.row = 3, .col = 10, .text = "Select which D"},
    {.row = 3, .col = 24, .text = "en ", .attr = kSelectionAttr},
    {.row = 3, .col = 27, .text = "S"},
    {.row = 3, .col = 28, .text = "helter", .attr = kSelectionAttr},
    {.row = 3, .col = 35, .text = "to print"},
    {.row = 7, .col = 14, .text = "Highlight and press enter"},
};
constexpr auto kTexts = with_exit_hint(kOwnTexts, 15);

constexpr auto kFields = selection_fields(38, 16, 36);

constexpr SelectionDef kWindow{
    .screen = {.rows = kSelectionRows, .cols = kCols, .attr = kSelectionAttr, .boxes = kFrame,
               .texts = kTexts, .fields = kFields},
    .value_width = 20,
    .value_format = Format::kText,
    .shared = screen::text_var(store::WRK.SHELTER),
    .key_field = screen::text_var(store::CMP.CAMPSITE),
    .file = &store::CAMPSIT,
    .key = &store::CMP_ALPHA,
    .lookup = "CAMPLOOK",
    .report = "CAMPERSITE",
};
static_assert(screen::keeps_rules<well_formed(kWindow)>);

}  // namespace

void CAMPERSITESE() { run_selection(kWindow); }

}  // namespace reports
