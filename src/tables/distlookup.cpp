// DISTLOOKUP, the district table: districts by name, kept through the
// district form DISTADD. The files maintenance menu opens it to browse; the
// pack form PACKADD opens it to pick a district (WRK.ACTION 4), where Enter
// picks and Ins, Ctrl+Enter and Del still add, change and delete districts.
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
    {.row = 23, .col = 5, .text = "Press", .attr = 0x1E},
    {.row = 23, .col = 10, .text = " ", .attr = 0x1F},
    {.row = 23, .col = 11, .text = " Insert ", .attr = 0x4F},
    {.row = 23, .col = 19, .text = " ", .attr = 0x1F},
    {.row = 23, .col = 20, .text = "to add", .attr = 0x1E},
    {.row = 24, .col = 7, .text = "a districts name.", .attr = 0x1E},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 28, .row = 1, .col = 53, .attr = 0x1F, .help = "TABLES",
    .frame = FrameStyle::kSingle, .top_rule = 3, .bottom_rule = 20,
    .area_col = 3, .area_last_col = 26,
    .placeholder_row = 24, .placeholder_col = 24,
    .list_col = 4, .bar_width = 22, .texts = kTexts,
};

constexpr TableDef kDistLookup = on_window<kLayout>({
    .file = &store::DIST,
    .key = &store::DIS_ALPHA,
    .columns = kDistrictColumns,
    .form = "DISTADD",
});
static_assert(screen::keeps_rules<well_formed(kDistLookup)>);
static_assert(kDistLookup.PAGESIZE == 16);

}  // namespace

void DISTLOOKUP() { browse(kDistLookup); }

}  // namespace tables
