// CAMPERSITESE: picks a den shelter from CAMPLOOK and prints CAMPERSITE for
// it, pick after pick, until Esc. The last shelter chosen stays in
// WRK.SHELTER.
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
    {.row = 3, .col = 10, .text = "Select which D"},
    {.row = 3, .col = 24, .text = "en ", .attr = 0x4F},
    {.row = 3, .col = 27, .text = "S"},
    {.row = 3, .col = 28, .text = "helter", .attr = 0x4F},
    {.row = 3, .col = 35, .text = "to print"},
    {.row = 7, .col = 14, .text = "Highlight and press enter"},
    {.row = 11, .col = 15, .text = "Press ", .attr = 0x4F},
    {.row = 11, .col = 21, .text = " Escape ", .attr = 0x0F},
    {.row = 11, .col = 29, .text = " to exit.", .attr = 0x4F},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 11, .col = 38},
    {.kind = FieldKind::kHidden, .row = 5, .col = 16},
    {.kind = FieldKind::kHidden, .row = 5, .col = 36},
};

constexpr SelectionDef kWindow{
    .screen = {.rows = 12, .cols = 50, .row = 1, .col = 1, .attr = 0x4F,
               .boxes = kBoxes, .texts = kTexts, .fields = kFields},
    .value_row = 5,
    .value_col = 16,
    .value_width = 20,
    .value_format = Format::kText,
    .shared = screen::text_var(store::WRK.SHELTER),
    .key_field = screen::text_var(store::CMP.CAMPSITE),
    .file = &store::CAMPSIT,
    .key = &store::CMP_ALPHA,
    .lookup = "CAMPLOOK",
    .report = "CAMPERSITE",
};
static_assert(well_formed(kWindow));

}  // namespace

void CAMPERSITESE() { run_selection(kWindow); }

}  // namespace reports
