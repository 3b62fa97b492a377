// PACKLOOKUP, the pack lookup of the camper form: packs by number, with
// PACKADD1 to add, change or delete a pack while picking.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 21, .text = "Select ", .attr = 0x1E},
    {.row = 2, .col = 28, .text = "the"},
    {.row = 2, .col = 32, .text = "pack this cub scout belongs", .attr = 0x1E},
    {.row = 2, .col = 60, .text = "to", .attr = 0x1E},
    {.row = 3, .col = 8, .text = "Pack", .attr = 0x1E},
    // "District" at column 15 and "Contact" at column 37.
    {.row = 3, .col = 14, .text = " District              Contact", .attr = 0x1E},
    {.row = 20, .col = 23, .text = " F1 ", .attr = 0x4E},
    {.row = 20, .col = 27, .text = " for help ", .attr = 0x1E},
    {.row = 20, .col = 38, .text = " Insert ", .attr = 0x4E},
    {.row = 20, .col = 46, .text = " to add a pack", .attr = 0x1E},
};

constexpr TableLayout kLayout{
    .rows = 21, .cols = 80, .row = 5, .col = 1, .attr = 0x1E, .help = "PACKLUP",
    .frame = FrameStyle::kDouble, .top_rule = 4, .bottom_rule = 19,
    .area_col = 7, .area_last_col = 75,
    .placeholder_row = 20, .placeholder_col = 60,
    .list_col = 7, .bar_width = 69, .texts = kTexts,
};

constexpr TableDef kPackLookup = on_window<kLayout>({
    .file = &store::PACK,
    .key = &store::PAC_PACKNUM,
    .columns = kPackColumns,
    .form = "PACKADD1",
});
static_assert(screen::keeps_rules<well_formed(kPackLookup)>);

}  // namespace

void PACKLOOKUP() { browse(kPackLookup); }

}  // namespace tables
