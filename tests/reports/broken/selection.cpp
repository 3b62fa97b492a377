// Builds as it stands; with BREAK_LAYOUT defined the chosen pack number does
// not fit the window, and the build must stop naming that rule.
#include "reports/selection.h"
#include "store/records.h"
#include "store/shared.h"

namespace {

using namespace reports;

constexpr int kCols = 30;
constexpr screen::BoxDef kFrame[] = {selection_frame(kCols)};
constexpr screen::TextDef kOwnTexts[] = {{.row = 3, .col = 4, .text = "Select the pack"}};
constexpr auto kTexts = with_exit_hint(kOwnTexts, 4);
constexpr auto kFields = selection_fields(28, 27, 29);

constexpr SelectionDef kWindow{
    .screen = {.rows = kSelectionRows, .cols = kCols, .attr = kSelectionAttr, .boxes = kFrame,
               .texts = kTexts, .fields = kFields},
#ifdef BREAK_LAYOUT
    .value_width = 5,
#else
    .value_width = 3,
#endif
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
