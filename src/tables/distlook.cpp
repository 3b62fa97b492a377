// DISTLOOK, the district lookup of the pack form PACKADD1: districts by name.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 5, .text = "Look up District Name ", .attr = 0x1E},
    {.row = 21, .col = 4, .text = "Highlight the districts", .attr = 0x1E},
    {.row = 22, .col = 4, .text = "name and press", .attr = 0x1E},
    {.row = 22, .col = 19, .text = " Enter ", .attr = 0x4F},
};

// The window ends at screen column 53 + 28 - 1 = 80. The bar runs from 4 to 25 around the
// 20-character name at 5 to 24, so a longer name needs a wider bar too.
constexpr TableLayout kLayout{
    .rows = 25, .cols = 28, .row = 1, .col = 53, .attr = 0x1F, .help = "TABLE",
    .frame = FrameStyle::kSingle, .top_rule = 3, .bottom_rule = 20,
    .area_col = 3, .area_last_col = 26,
    .placeholder_row = 22, .placeholder_col = 26,
    .list_col = 4, .bar_width = 22, .texts = kTexts,
};

// Same file, key and columns as DISTLOOKUP, but no form is named here to add or change a district
// with.
constexpr TableDef kDistLook = on_window<kLayout>({
    .file = &store::DIST,
    .key = &store::DIS_ALPHA,
    .columns = kDistrictColumns,
});
static_assert(screen::keeps_rules<well_formed(kDistLook)>);

}  // namespace

void DISTLOOK() { browse(kDistLook); }

}  // namespace tables
