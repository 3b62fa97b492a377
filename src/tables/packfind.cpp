// PACKFIND, the pack table of the files maintenance menu: packs by number,
// kept through the pack form PACKADD.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

// The Insert label is three pieces with one attribute, columns 37 to 44. The text after it ends at
// 64, just before the placeholder at 65, so longer wording means moving the placeholder too.
constexpr TextDef kTexts[] = {
    {.row = 2, .col = 31, .text = "Edit pack information", .attr = 0x1E},
    {.row = 3, .col = 8, .text = "Pack", .attr = 0x1E},
    // "District" at column 15 and "Contact" at column 37.
    {.row = 3, .col = 14, .text = " District              Contact", .attr = 0x1E},
    {.row = 24, .col = 22, .text = " F1 ", .attr = 0x4E},
    {.row = 24, .col = 26, .text = " for help  ", .attr = 0x1E},
    {.row = 24, .col = 37, .text = " ", .attr = 0x4E},
    {.row = 24, .col = 38, .text = "Insert", .attr = 0x4E},
    {.row = 24, .col = 44, .text = " ", .attr = 0x4E},
    {.row = 24, .col = 45, .text = " to add pack to list", .attr = 0x1E},
};

// The bar spans 7 to 75: one column before the pack number at 8 and one after the telephone, whose
// 13 characters end at 74.
constexpr TableLayout kLayout{
    .rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1E, .help = "TABLES",
    .frame = FrameStyle::kDouble, .top_rule = 4, .bottom_rule = 23,
    .area_col = 7, .area_last_col = 75,
    .placeholder_row = 24, .placeholder_col = 65,
    .list_col = 7, .bar_width = 69, .texts = kTexts,
};

constexpr TableDef kPackFind = on_window<kLayout>({
    .file = &store::PACK,
    .key = &store::PAC_PACKNUM,
    .columns = kPackColumns,
    .form = "PACKADD",
});
static_assert(screen::keeps_rules<well_formed(kPackFind)>);
// Rows 5 to 22, between the rules at 4 and 23, make the 18. Another heading line would push the
// top rule down and take a row from the page.
static_assert(kPackFind.PAGESIZE == 18);

}  // namespace

void PACKFIND() { browse(kPackFind); }

}  // namespace tables
