// POSITLOOK, the staff position table of the maintenance menu: positions by
// name, with whether each is paid and needs certification, added, changed
// and deleted through POSITADD.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 5, .text = "Look up Position Title", .attr = 0x1E},
    // "Title" over the name, "P" over paid at column 22, "C" over certified at 24.
    {.row = 3, .col = 10, .text = "Title       P C"},
    {.row = 22, .col = 3, .text = "Highlight your choice &", .attr = 0x1E},
    {.row = 23, .col = 3, .text = "press ", .attr = 0x1E},
    {.row = 23, .col = 9, .text = " Enter ", .attr = 0x4F},
    {.row = 23, .col = 16, .text = ", ", .attr = 0x1E},
    {.row = 23, .col = 18, .text = " Insert ", .attr = 0x4F},
    {.row = 24, .col = 6, .text = "to add a position.", .attr = 0x1E},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 29, .row = 1, .col = 52, .attr = 0x1F, .help = "TABLES",
    .frame = FrameStyle::kSingle, .top_rule = 4, .bottom_rule = 21,
    .area_col = 4, .area_last_col = 25,
    .placeholder_row = 24, .placeholder_col = 24,
    .list_col = 5, .bar_width = 21, .texts = kTexts,
};

constexpr TableDef kPositLook = on_window<kLayout>({
    .file = &store::POSITION,
    .key = &store::POS_ALPHA,
    .columns = kPositionColumns,
    .form = "POSITADD",
});
static_assert(screen::keeps_rules<well_formed(kPositLook)>);
static_assert(kPositLook.PAGESIZE == 16);

}  // namespace

void POSITLOOK() { browse(kPositLook); }

}  // namespace tables
