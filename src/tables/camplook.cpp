// CAMPLOOK, the den shelter lookup of the camper and staff forms and of the
// den shelter report's selection window: den shelters by name.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 7, .text = "Look up ", .attr = 0x1E},
    {.row = 2, .col = 15, .text = "Den Shelters", .attr = 0x1E},
    {.row = 22, .col = 5, .text = "Highlight the ", .attr = 0x1F},
    {.row = 22, .col = 19, .text = "den shelter", .attr = 0x1F},
    {.row = 23, .col = 8, .text = "and press ", .attr = 0x1F},
    {.row = 23, .col = 18, .text = " Enter ", .attr = 0x4F},
    {.row = 23, .col = 25, .text = ". ", .attr = 0x1F},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 32, .row = 1, .col = 49, .attr = 0x1F, .help = "TABLE",
    .frame = FrameStyle::kSingle, .top_rule = 3, .bottom_rule = 21,
    .area_col = 3, .area_last_col = 29,
    .placeholder_row = 23, .placeholder_col = 27,
    .list_col = 4, .bar_width = 26, .texts = kTexts,
};

constexpr TableDef kCampLook = on_window<kLayout>({
    .file = &store::CAMPSIT,
    .key = &store::CMP_ALPHA,
    .columns = kShelterColumns,
});
static_assert(screen::keeps_rules<well_formed(kCampLook)>);

}  // namespace

void CAMPLOOK() { browse(kCampLook); }

}  // namespace tables
