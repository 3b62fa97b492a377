// CAMPLOOKIE, the den shelter table of the maintenance menu: den shelters by
// name, added, changed and deleted through CAMPADD.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

// Each piece starts where the one before it ends: " Insert " fills columns 6 to 13, so the text
// after it starts at 14. Longer wording means moving the pieces to its right.
constexpr TextDef kTexts[] = {
    {.row = 2, .col = 6, .text = "Add/Delete", .attr = 0x1E},
    {.row = 2, .col = 16, .text = " ", .attr = 0x1E},
    {.row = 2, .col = 17, .text = "Den Shelters", .attr = 0x1E},
    {.row = 22, .col = 6, .text = "Highlight the campsite", .attr = 0x1F},
    {.row = 23, .col = 5, .text = "and press ", .attr = 0x1F},
    {.row = 23, .col = 15, .text = " Enter ", .attr = 0x4F},
    {.row = 23, .col = 22, .text = ". Press", .attr = 0x1F},
    {.row = 24, .col = 6, .text = " Insert ", .attr = 0x4F},
    {.row = 24, .col = 14, .text = " to add a site.", .attr = 0x1F},
};

// The rules at 3 and 21 leave rows 4 to 20 for the list. The bar covers columns 4 to 29, one more
// on each side than the shelter columns, which fill 5 to 28.
constexpr TableLayout kLayout{
    .rows = 25, .cols = 32, .row = 1, .col = 49, .attr = 0x1F, .help = "TABLES",
    .frame = FrameStyle::kSingle, .top_rule = 3, .bottom_rule = 21,
    .area_col = 3, .area_last_col = 29,
    .placeholder_row = 24, .placeholder_col = 29,
    .list_col = 4, .bar_width = 26, .texts = kTexts,
};

constexpr TableDef kCampLookie = on_window<kLayout>({
    .file = &store::CAMPSIT,
    .key = &store::CMP_ALPHA,
    .columns = kShelterColumns,
    .form = "CAMPADD",
});
static_assert(screen::keeps_rules<well_formed(kCampLookie)>);
// 21 - 3 - 1 = 17: moving either rule changes the page size and stops the build here until this
// number follows.
static_assert(kCampLookie.PAGESIZE == 17);

}  // namespace

void CAMPLOOKIE() { browse(kCampLookie); }

}  // namespace tables
